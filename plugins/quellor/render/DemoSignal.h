#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace qo::plugins::quellor
{

// A short stereo take to try the gate on: kick, snare and tom hits over a
// hiss and hum floor that a gate should remove between the hits.
struct DemoSignal final
{
    static constexpr double seconds = 8.0;

    static juce::AudioBuffer<float> make (double sampleRate);
};

} // namespace qo::plugins::quellor
