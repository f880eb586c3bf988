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
#if QO_SSE2
    states = _mm_setzero_ps();
#else
    std::fill (std::begin (states), std::end (states), 0.0f);
#endif
}

void StateVariableFilter::updateCoefficients() noexcept
{
    // The formula's coefficients from the corner as the plain filter has them
    // (g in float), multiplied out in double and rounded once each.
    const auto g = static_cast<double> (static_cast<float> (std::tan (juce::MathConstants<double>::pi * static_cast<double> (cutoff) / sampleRate)));
    const auto kk = static_cast<double> (k);
    const auto a1 = 1.0 / (1.0 + g * (g + kk));
    const auto a2 = g * a1;
    const auto a3 = g * a2;

    // ic1' = 2 bp - ic1 and ic2' = 2 lp - ic2; output x - k bp - lp for the
    // high-pass, lp = a3 x + a2 ic1 + (1 - a3) ic2 for the low-pass.
    const auto highPass = response == Response::highPass;
    const float same[] = { static_cast<float> (2.0 * a1 - 1.0), static_cast<float> (1.0 - 2.0 * a3) };
    const float input[] = { static_cast<float> (2.0 * a2), static_cast<float> (2.0 * a3) };
    const float other[] = { static_cast<float> (-2.0 * a2), static_cast<float> (2.0 * a2) };
    const float output[] = { static_cast<float> (highPass ? -(kk * a1 + a2) : a2), static_cast<float> (highPass ? kk * a2 + a3 - 1.0 : 1.0 - a3) };
    const auto direct = static_cast<float> (highPass ? 1.0 - kk * a2 - a3 : a3);

#if QO_SSE2
    fromSame = _mm_setr_ps (same[0], same[0], same[1], same[1]);
    fromInput = _mm_setr_ps (input[0], input[0], input[1], input[1]);
    fromOther = _mm_setr_ps (other[0], other[0], other[1], other[1]);
    outputFromStates = _mm_setr_ps (output[0], output[0], output[1], output[1]);
    outputFromInput = _mm_setr_ps (direct, direct, 0.0f, 0.0f);
#else
    for (int lane = 0; lane < 4; ++lane)
    {
        fromSame[lane] = same[lane / 2];
        fromInput[lane] = input[lane / 2];
        fromOther[lane] = other[lane / 2];
        outputFromStates[lane] = output[lane / 2];
        outputFromInput[lane] = direct;
    }
#endif
}

} // namespace qo::plugins::quellor
