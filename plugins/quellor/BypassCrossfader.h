#pragma once

#include "DelayLine.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace qo::plugins::quellor
{

// Keeps the input, delayed like the processed path, and fades between the two
// so that switching bypass never clicks.
class BypassCrossfader final
{
public:
    static constexpr double fadeSeconds = 0.03;

    void prepare (double sampleRate, int maxBlockSize, int latencySamples);

    // Call with the block as it arrives, before it is processed.
    void captureDry (const juce::AudioBuffer<float>& input) noexcept;

    // Call with the processed block; mixes the dry signal back in as far as the fade has got.
    void process (juce::AudioBuffer<float>& output, bool bypassed) noexcept;

private:
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> wet;
    juce::AudioBuffer<float> dryBuffer;
    DelayLine dryDelay;
};

} // namespace qo::plugins::quellor
