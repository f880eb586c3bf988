/*
 * Drives a hosted plug-in and a reference gate with the same generated audio and keeps the largest
 * gap between their outputs. Constructing a KeyedRun does the whole run: bus layout first, then
 * default parameters, then preparing both sides, then the block loop, where each due change goes
 * to both before they process. The caller checks the public fields against its own limits
 * afterwards.
 */
#pragma once

#include "TestSignal.h"
#include "testkit/GateLayout.h"
#include "testkit/ReferenceGate.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <algorithm>

// A hosted gate with its key bus on: a quiet input that never reaches the
// threshold, bursts on the key, the key switched between "input" and
// "external", the low-pass and the high-pass switched, held against the
// reference sample by sample. What a run found:
struct KeyedRun
{
    float worstDifference = 0.0f; // from the reference
    bool openedWhileExternal = false;
    bool openedWhileInput = false; // once the key's last burst has faded

    KeyedRun (juce::AudioPluginInstance& instance, const juce::AudioChannelSet& main, const juce::AudioChannelSet& key)
    {
        const auto layout = gateLayout (main, key);
        // A refused layout is recorded as a failure, yet the run goes on: gtest's fatal assertions
        // cannot be used in a constructor.
        EXPECT_TRUE (instance.setBusesLayout (layout));
        const auto channels = main.size(), keyChannels = key.size();

        const double sampleRate = 48000.0;
        const int maxBlock = 512;
        const auto& parameters = instance.getParameters();
        // Parameters the table below leaves alone keep these defaults, so the reference's initial
        // Settings have to agree with them.
        for (auto* p : parameters)
            p->setValueNotifyingHost (p->getDefaultValue());

        instance.setRateAndBufferSizeDetails (sampleRate, maxBlock);
        instance.prepareToPlay (sampleRate, maxBlock);

        ReferenceGate reference;
        ReferenceGate::Settings settings;
        reference.prepare (sampleRate, maxBlock, settings);

        struct Change
        {
            int block;
            const char* name;
            const char* text;
        };

        // The filter changes at blocks 50, 120 and 140 all fall while the key is external.
        const Change changes[] = {
            { 0, "Threshold", "-30" }, { 0, "Hold", "20" }, { 0, "Release", "60" }, { 20, "Key", "external" },
            { 50, "SC Lowpass", "2000" }, { 70, "Key", "input" }, { 100, "Key", "external" }, { 120, "SC Filter", "300" },
            { 140, "SC Lowpass", "20000" }, // off: an LV2 host reads no "off"
        };

        juce::AudioBuffer<float> hosted (channels + keyChannels, maxBlock), expected (channels, maxBlock), keyed (keyChannels, maxBlock);
        juce::MidiBuffer midi;
        int64_t position = 0;
        int lastKeyChange = 0;

        for (int block = 0; block < 170; ++block)
        {
            for (const auto& change : changes)
            {
                if (change.block != block)
                    continue;

                const juce::String name (change.name), text (change.text);
                auto* p = *std::find_if (parameters.begin(), parameters.end(), [&] (auto* q) { return q->getName (100) == name; });
                // The host side takes a normalised value, the reference below the plain number
                // from the same text.
                p->setValueNotifyingHost (p->getValueForText (text));

                // Any name not tested here ends up in scHpf, as "SC Filter" does; a new parameter
                // in the table needs its own branch.
                if (name == "Key")
                {
                    settings.keyed = text == "external";
                    lastKeyChange = block;
                }
                else if (name == "SC Lowpass")
                    settings.scLpf = text.getFloatValue();
                else
                    (name == "Threshold" ? settings.threshold : name == "Hold" ? settings.hold : name == "Release" ? settings.release : settings.scHpf) =
                        text.getFloatValue();
            }

            // Sizes vary from 200 to 512, never above the prepared maximum: block 1 has 237
            // samples, block 3 has 512.
            const auto samples = block % 3 == 0 ? maxBlock : 200 + (block * 37) % 300;
            hosted.setSize (channels + keyChannels, samples, false, false, true);
            expected.setSize (channels, samples, false, false, true);
            keyed.setSize (keyChannels, samples, false, false, true);
            for (int i = 0; i < samples; ++i)
            {
                for (int c = 0; c < channels; ++c)
                    hosted.setSample (c, i, 0.002f * testSignal (c, position + i, sampleRate));
                // Key channels follow the main ones in the buffer and take the test signal's
                // channels swapped; a disabled key bus has none.
                for (int c = 0; c < keyChannels; ++c)
                    hosted.setSample (channels + c, i, testSignal (1 - c, position + i, sampleRate));
            }
            // Both copies must be taken before processBlock, which overwrites hosted in place.
            for (int c = 0; c < channels; ++c)
                expected.copyFrom (c, 0, hosted, c, 0, samples);
            for (int c = 0; c < keyChannels; ++c)
                keyed.copyFrom (c, 0, hosted, channels + c, 0, samples);
            position += samples;

            const auto inputPeak = hosted.getMagnitude (0, 0, samples);
            instance.processBlock (hosted, midi);
            reference.minGain = 0.0f;
            {
                juce::ScopedNoDenormals noDenormals;
                reference.process (expected, settings, &keyed);
            }

            // Open: the quiet input passes at its own level, not 80 dB down.
            const auto open = hosted.getMagnitude (0, 0, samples) > 0.5f * inputPeak;
            // After a switch to "input" the gate gets time to close: with the switch at block 70,
            // only blocks 91 to 99 count.
            if (settings.keyed)
                openedWhileExternal = openedWhileExternal || open;
            else if (block - lastKeyChange > 20)
                openedWhileInput = openedWhileInput || open;

            // Equal indices are compared without a latency shift, so the reference must delay its
            // output just as the plug-in does.
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < samples; ++i)
                    worstDifference = std::max (worstDifference, std::abs (hosted.getSample (c, i) - expected.getSample (c, i)));
        }

        instance.releaseResources();
    }
};
