#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

namespace qo::core
{

// Written on the audio thread, read on the message thread by exchanging with 0:
// raising with compare-exchange means a reader never loses a block's maximum.
struct MeterTelemetry
{
    std::array<std::atomic<float>, 2> peak { 0.0f, 0.0f };
    std::array<std::atomic<float>, 2> rms { 0.0f, 0.0f };
    std::atomic<bool> clip { false };

    static void raiseTo (std::atomic<float>& target, float value) noexcept
    {
        auto current = target.load (std::memory_order_relaxed);
        while (value > current && ! target.compare_exchange_weak (current, value))
        {
        }
    }

    static void lowerTo (std::atomic<float>& target, float value) noexcept
    {
        auto current = target.load (std::memory_order_relaxed);
        while (value < current && ! target.compare_exchange_weak (current, value))
        {
        }
    }

    // One channel's levels over a block, gathered sample by sample while the
    // block is being processed anyway: the peak of juce::AudioBuffer::getMagnitude
    // and the sum of getRMSLevel, squares added in the same order and precision.
    struct BlockLevel
    {
        float peak = 0.0f;
        double sumOfSquares = 0.0;

        void add (float sample) noexcept
        {
            peak = std::max (peak, std::abs (sample));
            sumOfSquares += sample * sample;
        }
    };

    void raise (int channel, const BlockLevel& level, int numSamples) noexcept
    {
        const auto index = static_cast<size_t> (channel);
        raiseTo (peak[index], level.peak);
        raiseTo (rms[index], numSamples > 0 ? static_cast<float> (std::sqrt (level.sumOfSquares / numSamples)) : 0.0f);

        if (level.peak > 1.0f)
            clip.store (true);
    }
};

} // namespace qo::core
