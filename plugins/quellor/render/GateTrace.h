#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace qo::plugins::quellor
{

// What the gate did over one file, one value per processing block: the peak
// level of what the detector listens to, the input or with a key the key, as it
// reached the gate (before the side-chain filters), and the lowest gain the
// gate applied. Block k covers the input from k * blockSize; its gain lands on
// the audio `latency` samples later, so on the input from k * blockSize - latency.
struct GateTrace
{
    double sampleRate = 48000.0;
    int blockSize = 256;
    int latency = 0;
    juce::int64 length = 0; // input samples
    float thresholdDb = 0.0f;
    float rangeDb = 0.0f;
    bool keyed = false; // inputPeakDb is the key's
    std::vector<float> inputPeakDb;
    std::vector<float> gainDb;

    // Gain above this counts as open: a little below 0 dB, so that the last
    // steps of an attack do not count as a separate opening.
    static constexpr float openAboveDb = -1.0f;

    double seconds() const { return static_cast<double> (length) / sampleRate; }

    double openPercent() const
    {
        const auto open = std::count_if (gainDb.begin(), gainDb.end(), [] (float g) { return g > openAboveDb; });
        return gainDb.empty() ? 0.0 : 100.0 * static_cast<double> (open) / static_cast<double> (gainDb.size());
    }

    int openings() const
    {
        int count = 0;
        auto wasOpen = false;
        for (const auto g : gainDb)
        {
            const auto open = g > openAboveDb;
            count += open && ! wasOpen ? 1 : 0;
            wasOpen = open;
        }
        return count;
    }

    float peakReductionDb() const
    {
        return gainDb.empty() ? 0.0f : -juce::jmin (0.0f, *std::min_element (gainDb.begin(), gainDb.end()));
    }
};

} // namespace qo::plugins::quellor
