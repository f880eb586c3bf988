/*
 * Derives the filter's coefficients from cutoff and sample rate. A new cutoff leaves the
 * integrator states alone, so the signal runs on through the change; only prepare() and reset()
 * clear them.
 */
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
    // The tangent puts the corner exactly at the cutoff, which must stay below half the sample
    // rate.
    const auto g = static_cast<float> (std::tan (juce::MathConstants<double>::pi * static_cast<double> (cutoff) / sampleRate));
    const auto a1 = 1.0f / (1.0f + g * (g + k));
    const auto a2 = g * a1;
    const auto a3 = g * a2;
    twoA1 = ChannelPair (2.0f * a1);
    twoA2 = ChannelPair (2.0f * a2);
    twoA3 = ChannelPair (2.0f * a3);
}

} // namespace qo::plugins::quellor
