#pragma once

#include "GateTrace.h"
#include "RenderFailure.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <variant>

namespace qo::plugins::quellor
{

class Processor;

// Runs one audio file through a gate processor that is already set up, and
// writes the result through a temporary file beside the output, renamed into
// place only when complete.
class FileRenderer final
{
public:
    // The file the detector hears instead of the input, as openKey found it.
    struct Key
    {
        juce::File file;
        std::unique_ptr<juce::AudioFormatReader> reader;
    };

    struct Options
    {
        bool keepLatency = false;
        int bitDepth = 0;         // 0: the input's
        const Key* key = nullptr; // the processor's key bus is laid out for it
    };

    // Processing block: also the time resolution of the trace.
    static constexpr int blockSize = 256;

    FileRenderer();

    // WAV or AIFF, by the file's extension; null for anything else.
    juce::AudioFormat* formatFor (const juce::File& file);

    // A key fit for any input: readable, mono or stereo. Its rate is checked
    // against each input's.
    std::variant<Key, RenderFailure> openKey (const juce::File& file);

    std::variant<GateTrace, RenderFailure> render (Processor& processor, const juce::File& input, const juce::File& output,
                                                   const Options& options, const std::function<void (double)>& progress = {});

private:
    std::variant<std::unique_ptr<juce::AudioFormatReader>, RenderFailure> openAudio (const juce::File& file, const juce::String& name,
                                                                                     const juce::String& channelRule);

    juce::AudioFormatManager formats;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileRenderer)
};

} // namespace qo::plugins::quellor
