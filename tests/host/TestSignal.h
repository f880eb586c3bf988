#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdint>

// Bursts of a tone over a noise floor and a 50 Hz hum: the gate keeps opening
// and closing, and the side-chain filter has something to remove.
inline float testSignal (int channel, int64_t n, double sampleRate)
{
    const auto t = static_cast<double> (n) / sampleRate;
    const auto burst = std::fmod (t, 0.25) < 0.08 ? 0.5 : 0.0;
    const auto tone = burst * std::sin (2.0 * juce::MathConstants<double>::pi * (channel == 0 ? 1000.0 : 700.0) * t);
    const auto hum = 0.02 * std::sin (2.0 * juce::MathConstants<double>::pi * 50.0 * t);
    const auto noise = 0.001 * std::sin (static_cast<double> (n * (channel + 7) % 97));
    return static_cast<float> (tone + hum + noise);
}
