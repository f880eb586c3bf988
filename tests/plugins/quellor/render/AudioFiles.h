/*
 * Round-trips sample buffers through real files, so that a test can compare samples and also the
 * format, depth and rate stored with them. The extension picks the format when writing, while
 * reading tries the formats JUCE registers as basic.
 */
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace qo::test
{

// Writes and reads the test's audio files with JUCE's own WAV and AIFF code.
struct AudioFiles final
{
    // Anything but .wav is written as AIFF. The assertions end only this function, so after a
    // failure the caller still runs on. The writer is destroyed on return, which completes the
    // file before anyone reads it.
    static void write (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate, int bits)
    {
        std::unique_ptr<juce::AudioFormat> format;
        if (file.hasFileExtension ("wav"))
            format = std::make_unique<juce::WavAudioFormat>();
        else
            format = std::make_unique<juce::AiffAudioFormat>();

        // FileOutputStream opens an existing file at its end, so without this a second write to
        // the same name would append.
        file.deleteFile();
        std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (new juce::FileOutputStream (file), sampleRate,
                                                                                  static_cast<unsigned int> (buffer.getNumChannels()),
                                                                                  bits, {}, 0));
        ASSERT_NE (writer, nullptr) << file.getFullPathName();
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()));
    }

    struct Contents
    {
        juce::AudioBuffer<float> buffer;
        double sampleRate = 0.0;
        int bits = 0;
        bool isFloat = false;
        juce::String formatName;
    };

    static Contents read (const juce::File& file)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        Contents contents;
        // An unreadable file gives empty contents with a rate of 0, which the caller's own checks
        // have to catch.
        if (reader == nullptr)
            return contents;

        contents.buffer.setSize (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
        reader->read (&contents.buffer, 0, contents.buffer.getNumSamples(), 0, true, true);
        contents.sampleRate = reader->sampleRate;
        contents.bits = static_cast<int> (reader->bitsPerSample);
        contents.isFloat = reader->usesFloatingPointData;
        contents.formatName = reader->getFormatName();
        return contents;
    }
};

} // namespace qo::test
