#include "StateVariableFilter.h"

#include <juce_core/juce_core.h>

namespace qo::plugins::quellor
{

void StateVariableFilter::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    reset();
    updateCoefficients();
}

void StateVariableFilter::setCutoff (float newCutoffHz) noexcept
{
    // Called for every block; the tangent is worth skipping.
    if (juce::exactlyEqual (newCutoffHz, cutoff))
        return;

    cutoff = newCutoffHz;
    updateCoefficients();
}

void StateVariableFilter::reset() noexcept
{
    ic1 = ic2 = {};
}

void StateVariableFilter::updateCoefficients() noexcept
{
    const auto g = static_cast<float> (std::tan (juce::MathConstants<double>::pi * static_cast<double> (cutoff) / sampleRate));
    const auto c1 = 1.0f / (1.0f + g * (g + k));
    const auto c2 = g * c1;
    a1 = ChannelPair (c1);
    a2 = ChannelPair (c2);
    a3 = ChannelPair (g * c2);
}

} // namespace qo::plugins::quellor
