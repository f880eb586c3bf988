#pragma once

#include "AtomicExtremes.h"

#include <array>
#include <atomic>
#include <cmath>

namespace qo::core
{

// A meter's levels: raised by the audio thread block by block, taken by one
// reader (a meter, the renderer), which starts the next span.
class MeterTelemetry
{
public:
    struct Levels
    {
        float peak = 0.0f, rms = 0.0f;
    };

    // A block's levels of one channel: its peak magnitude, and its sum of
    // squares, of which the RMS is taken as juce::AudioBuffer::getRMSLevel does.
    void raise (int channel, float blockPeak, double sumOfSquares, int numSamples) noexcept
    {
        const auto index = static_cast<size_t> (channel);
        raiseTo (peak[index], blockPeak);
        raiseTo (rms[index], numSamples > 0 ? static_cast<float> (std::sqrt (sumOfSquares / numSamples)) : 0.0f);

        if (blockPeak > 1.0f)
            clip.store (true);
    }

    // The highest levels of the channel since the last read; 0 when no block ran.
    Levels read (int channel) noexcept
    {
        const auto index = static_cast<size_t> (channel);
        return { peak[index].exchange (0.0f), rms[index].exchange (0.0f) };
    }

    // Stays set from a block that went over full scale until cleared.
    bool hasClipped() const noexcept { return clip.load(); }
    void clearClip() noexcept { clip.store (false); }

private:
    std::array<std::atomic<float>, 2> peak { 0.0f, 0.0f };
    std::array<std::atomic<float>, 2> rms { 0.0f, 0.0f };
    std::atomic<bool> clip { false };
};

} // namespace qo::core
