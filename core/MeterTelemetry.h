#pragma once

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
};

} // namespace qo::core
