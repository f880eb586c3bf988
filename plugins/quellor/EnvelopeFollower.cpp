/*
 * Turns attack and release times into the per-sample factors that the process methods multiply by.
 * A new rate or new times recompute both, and leave the smoothed state alone.
 */
#include "EnvelopeFollower.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace qo::plugins::quellor
{

void EnvelopeFollower::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    updateCoefficients();
}

void EnvelopeFollower::setTimes (float newAttackMs, float newReleaseMs) noexcept
{
    // Called for every block; the exponentials are worth skipping.
    if (juce::exactlyEqual (newAttackMs, attackMs) && juce::exactlyEqual (newReleaseMs, releaseMs))
        return;

    attackMs = newAttackMs;
    releaseMs = newReleaseMs;
    updateCoefficients();
}

float EnvelopeFollower::coefficient (float ms, double sampleRate) noexcept
{
    if (ms <= 0.0f || sampleRate <= 0.0)
        return 0.0f;

    // The distance left after one sample: 10 ms at 48000 Hz is 480 samples, so exp (-1 / 480),
    // about 0.9979.
    return static_cast<float> (std::exp (-1.0 / (static_cast<double> (ms) * 0.001 * sampleRate)));
}

void EnvelopeFollower::updateCoefficients() noexcept
{
    const auto attack = coefficient (attackMs, sampleRate), release = coefficient (releaseMs, sampleRate);
    attackCoef = ChannelPair (attack);
    releaseCoef = ChannelPair (release);
    // The smaller factor is the faster; process picks maximum or minimum by this, so it must
    // change with the factors.
    attackIsFaster = attack <= release;
}

} // namespace qo::plugins::quellor
