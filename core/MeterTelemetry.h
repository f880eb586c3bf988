#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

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

    void measure (const juce::AudioBuffer<float>& buffer) noexcept
    {
        const auto channels = juce::jmin (buffer.getNumChannels(), 2);
        const auto samples = buffer.getNumSamples();

        for (int c = 0; c < channels; ++c)
        {
            const auto index = static_cast<size_t> (c);
            const auto blockPeak = buffer.getMagnitude (c, 0, samples);
            raiseTo (peak[index], blockPeak);
            raiseTo (rms[index], buffer.getRMSLevel (c, 0, samples));

            if (blockPeak > 1.0f)
                clip.store (true);
        }
    }
};

} // namespace qo::core
