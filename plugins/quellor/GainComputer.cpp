#include "GainComputer.h"

#include "ChannelPair.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace qo::plugins::quellor
{

namespace
{
    constexpr float detectorAttackMs = 0.1f;
    constexpr float detectorReleaseMs = 2.0f;
    constexpr double filterFadeSeconds = 0.01;
    constexpr double maxCutoffPerSampleRate = 0.49;
    // The filter reads "off" up to here, and is off exactly there.
    constexpr float filterOffUpToHz = 20.05f;
    constexpr float gainResolutionDb = 0.001f;

    float sidechainCutoff (float scHpfHz, double sampleRate) noexcept
    {
        return static_cast<float> (std::min (static_cast<double> (scHpfHz), maxCutoffPerSampleRate * sampleRate));
    }
} // namespace

void GainComputer::prepare (double newSampleRate, const Parameters& parameters) noexcept
{
    sampleRate = newSampleRate;
    filterMixStep = static_cast<float> (1.0 / (sampleRate * filterFadeSeconds));

    sidechainFilter.prepare (sampleRate);
    sidechainFilter.setCutoff (sidechainCutoff (parameters.scHpfHz, sampleRate));
    filterWasOn = false;
    filterMix = parameters.scHpfHz > filterOffUpToHz ? 1.0f : 0.0f;

    detector.prepare (sampleRate);
    detector.setTimes (detectorAttackMs, detectorReleaseMs);
    detector.reset (0.0f);

    gainSmoother.prepare (sampleRate);
    gainSmoother.setTimes (parameters.attackMs, parameters.releaseMs);
    gainSmoother.reset (parameters.rangeDb);

    gate.reset();
    lastGainDb = 1.0e6f; // forces the first conversion
}

void GainComputer::setParameters (const Parameters& parameters) noexcept
{
    levelThreshold.setThresholdDb (parameters.thresholdDb);
    gainSmoother.setTimes (parameters.attackMs, parameters.releaseMs);
    rangeDb = parameters.rangeDb;
    holdSamples = std::max (0, static_cast<int> (std::round (static_cast<double> (parameters.holdMs) * 0.001 * sampleRate)));
    filterMixTarget = 0.0f;

    const auto filterOn = parameters.scHpfHz > filterOffUpToHz;
    if (filterOn)
    {
        // A filter switched back on starts from rest rather than from stale states.
        if (! filterWasOn)
            sidechainFilter.reset();

        sidechainFilter.setCutoff (sidechainCutoff (parameters.scHpfHz, sampleRate));
        filterMixTarget = 1.0f;
    }
    filterWasOn = filterOn;
}

float GainComputer::process (const float* left, const float* right, float* gainsDb, int numFrames, ChannelPair::Levels& inputLevels) noexcept
{
    if (! juce::exactlyEqual (filterMix, filterMixTarget))
        return processAs<Detection::fading> (left, right, gainsDb, numFrames, inputLevels);

    return filterMix > 0.0f ? processAs<Detection::filtered> (left, right, gainsDb, numFrames, inputLevels)
                            : processAs<Detection::direct> (left, right, gainsDb, numFrames, inputLevels);
}

template <GainComputer::Detection detection>
float GainComputer::processAs (const float* left, const float* right, float* gainsDb, int numFrames, ChannelPair::Levels& inputLevels) noexcept
{
    // Local copies: the compiler cannot tell the audio from the members, and
    // would otherwise store and reload every state on every sample.
    auto filter = sidechainFilter;
    auto level = detector;
    auto smoother = gainSmoother;
    auto machine = gate;
    const auto threshold = levelThreshold;
    const auto range = rangeDb;
    const auto hold = holdSamples;
    const auto mixTarget = filterMixTarget;
    const auto mixStep = filterMixStep;
    auto mix = filterMix;
    auto lastDb = ChannelPair (lastGainDb);
    const auto resolution = ChannelPair (gainResolutionDb);
    auto lowest = 0.0f;
    auto loudest = ChannelPair();
    auto levels = inputLevels;

    for (int i = 0; i < numFrames; ++i)
    {
        const auto frame = ChannelPair (left[i], right[i]);
        levels.add (frame);

        // A sample that is not a normal number would stay in the filter and the
        // detector for good, or keep the gate shut; the detector hears silence instead.
        const auto heard = normalOrZero (frame);

        auto detectorInput = heard;
        if constexpr (detection == Detection::filtered)
        {
            // The fade's end: the filtered signal alone.
            detectorInput = filter.process (heard);
        }
        else if constexpr (detection == Detection::fading)
        {
            mix = mix < mixTarget ? std::min (mix + mixStep, mixTarget) : std::max (mix - mixStep, mixTarget);
            if (mix > 0.0f)
                detectorInput = heard + (filter.process (heard) - heard) * ChannelPair (mix);
        }

        const auto heardLevel = abs (detectorInput).larger();
        loudest = max (loudest, heardLevel);
        const auto detected = level.process (heardLevel).first();
        const auto target = machine.step (threshold.isAbove (detected), threshold.isBelow (detected), smoother.getState(), range, hold);
        const auto gainDb = smoother.processSteady (ChannelPair (target));
        lowest = std::min (lowest, gainDb.first());

        // Smaller gain moves keep the previous gain, as the audio gets it.
        // Slow moves pass the resolution at uneven steps, a pattern a branch
        // would keep guessing wrong.
        lastDb = whereGreater (abs (gainDb - lastDb), resolution, gainDb, lastDb);
        gainsDb[i] = lastDb.first();
    }

    sidechainFilter = filter;
    detector = level;
    gainSmoother = smoother;
    gate = machine;
    filterMix = mix;
    lastGainDb = lastDb.first();
    detectorPeak = loudest.first();
    inputLevels = levels;
    return lowest;
}

} // namespace qo::plugins::quellor
