#include "GainComputer.h"

#include "ChannelPair.h"

#include <algorithm>
#include <cmath>

namespace qo::plugins::quellor
{

namespace
{
    constexpr float detectorAttackMs = 0.1f;
    constexpr float detectorReleaseMs = 2.0f;
    constexpr double fadeSeconds = 0.01;
    constexpr double maxCutoffPerSampleRate = 0.49;
    // The filters read "off" up to here, and are off exactly there.
    constexpr float highPassOffUpToHz = 20.05f;
    constexpr float lowPassOffFromHz = 19999.95f;
    constexpr float gainResolutionDb = 0.001f;

    float sidechainCutoff (float hz, double sampleRate) noexcept
    {
        return static_cast<float> (std::min (static_cast<double> (hz), maxCutoffPerSampleRate * sampleRate));
    }

    bool isHighPassOn (const GainComputer::Parameters& parameters) noexcept { return parameters.scHpfHz > highPassOffUpToHz; }
    bool isLowPassOn (const GainComputer::Parameters& parameters) noexcept { return parameters.scLpfHz < lowPassOffFromHz; }

    float towards (float mix, float target, float step) noexcept
    {
        return mix < target ? std::min (mix + step, target) : std::max (mix - step, target);
    }

    ChannelPair faded (ChannelPair from, ChannelPair to, float mix) noexcept
    {
        return from + (to - from) * ChannelPair (mix);
    }

    // Sets the filter up for the next block; returns its fade's target.
    float switchFilter (StateVariableFilter& filter, bool& wasOn, bool on, float cutoffHz, double sampleRate) noexcept
    {
        if (on)
        {
            // A filter switched back on starts from rest rather than from stale states.
            if (! wasOn)
                filter.reset();

            filter.setCutoff (sidechainCutoff (cutoffHz, sampleRate));
        }
        wasOn = on;
        return on ? 1.0f : 0.0f;
    }
} // namespace

void GainComputer::prepare (double newSampleRate, const Parameters& parameters) noexcept
{
    sampleRate = newSampleRate;
    mixStep = static_cast<float> (1.0 / (sampleRate * fadeSeconds));

    highPass.prepare (sampleRate);
    highPass.setCutoff (sidechainCutoff (parameters.scHpfHz, sampleRate));
    lowPass.prepare (sampleRate);
    lowPass.setCutoff (sidechainCutoff (parameters.scLpfHz, sampleRate));
    highPassWasOn = lowPassWasOn = false;

    // No fades at the start.
    highPassFade.mix = highPassFade.target = isHighPassOn (parameters) ? 1.0f : 0.0f;
    lowPassFade.mix = lowPassFade.target = isLowPassOn (parameters) ? 1.0f : 0.0f;
    key.mix = key.target = parameters.keyed ? 1.0f : 0.0f;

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
    highPassFade.target = switchFilter (highPass, highPassWasOn, isHighPassOn (parameters), parameters.scHpfHz, sampleRate);
    lowPassFade.target = switchFilter (lowPass, lowPassWasOn, isLowPassOn (parameters), parameters.scLpfHz, sampleRate);
    key.target = parameters.keyed ? 1.0f : 0.0f;
}

float GainComputer::process (const Block& block, float* gainsDb, int numFrames, ChannelPair::Levels& inputLevels) noexcept
{
    // The mixing path chooses at run time; its other flags go unused.
    if (block.heardLeft != nullptr || ! key.isSteady() || ! highPassFade.isSteady() || ! lowPassFade.isSteady())
        return processAs<true, true, true, true> (block, gainsDb, numFrames, inputLevels);

    using Path = float (GainComputer::*) (const Block&, float*, int, ChannelPair::Levels&) noexcept;
    static constexpr Path steady[2][2][2] = {
        { { &GainComputer::processAs<false, false, false, false>, &GainComputer::processAs<false, false, false, true> },
          { &GainComputer::processAs<false, false, true, false>, &GainComputer::processAs<false, false, true, true> } },
        { { &GainComputer::processAs<false, true, false, false>, &GainComputer::processAs<false, true, false, true> },
          { &GainComputer::processAs<false, true, true, false>, &GainComputer::processAs<false, true, true, true> } },
    };

    const auto path = steady[key.mix > 0.0f][highPassFade.mix > 0.0f][lowPassFade.mix > 0.0f];
    return (this->*path) (block, gainsDb, numFrames, inputLevels);
}

template <bool fading, bool keyed, bool highPassed, bool lowPassed>
float GainComputer::processAs (const Block& block, float* gainsDb, int numFrames, ChannelPair::Levels& inputLevels) noexcept
{
    // Local copies: the compiler cannot tell the audio from the members, and
    // would otherwise store and reload every state on every sample.
    auto hp = highPass;
    auto lp = lowPass;
    auto level = detector;
    auto smoother = gainSmoother;
    auto machine = gate;
    const auto threshold = levelThreshold;
    const auto range = rangeDb;
    const auto hold = holdSamples;
    const auto step = mixStep;
    auto keyFade = key, highPassMix = highPassFade, lowPassMix = lowPassFade;
    auto lastDb = ChannelPair (lastGainDb);
    const auto resolution = ChannelPair (gainResolutionDb);
    auto lowest = 0.0f;
    auto loudest = ChannelPair();
    auto levels = inputLevels;
    const auto [left, right, keyLeft, keyRight, heardLeft, heardRight] = block;

    for (int i = 0; i < numFrames; ++i)
    {
        const auto frame = ChannelPair (left[i], right[i]);
        levels.add (frame);

        // A sample that is not a normal number would stay in the filters and
        // the detector for good, or keep the gate shut; the detector hears
        // silence instead.
        const auto source = keyed && ! fading ? ChannelPair (keyLeft[i], keyRight[i]) : frame;
        ChannelPair heardLevel;

        if constexpr (fading || highPassed || lowPassed)
        {
            auto heard = normalOrZero (source);

            if constexpr (fading)
            {
                keyFade.mix = towards (keyFade.mix, keyFade.target, step);
                if (keyFade.mix > 0.0f)
                    heard = faded (heard, normalOrZero (ChannelPair (keyLeft[i], keyRight[i])), keyFade.mix);

                highPassMix.mix = towards (highPassMix.mix, highPassMix.target, step);
                if (highPassMix.mix > 0.0f)
                    heard = faded (heard, hp.process (heard), highPassMix.mix);

                lowPassMix.mix = towards (lowPassMix.mix, lowPassMix.target, step);
                if (lowPassMix.mix > 0.0f)
                    heard = faded (heard, lp.process (heard), lowPassMix.mix);

                if (heardLeft != nullptr)
                {
                    heardLeft[i] = heard.first();
                    heardRight[i] = heard.second();
                }
            }
            else
            {
                // The fades' ends: the filtered signal alone.
                if constexpr (highPassed)
                    heard = hp.process (heard);
                if constexpr (lowPassed)
                    heard = lp.process (heard);
            }

            heardLevel = abs (heard).larger();
        }
        else
        {
            // Unfiltered, the level is the magnitude that the check for a
            // normal number finds on its way.
            heardLevel = normalMagnitudeOrZero (source).larger();
        }

        loudest = max (loudest, heardLevel);
        const auto detected = level.processWithFasterAttack (heardLevel).first();
        const auto target = machine.step (threshold.isAbove (detected), threshold.isBelow (detected), smoother.getState(), range, hold);
        const auto gainDb = smoother.processSteady (ChannelPair (target));
        lowest = std::min (lowest, gainDb.first());

        // Smaller gain moves keep the previous gain, as the audio gets it.
        // Slow moves pass the resolution at uneven steps, a pattern a branch
        // would keep guessing wrong.
        lastDb = whereGreater (abs (gainDb - lastDb), resolution, gainDb, lastDb);
        gainsDb[i] = lastDb.first();
    }

    highPass = hp;
    lowPass = lp;
    detector = level;
    gainSmoother = smoother;
    gate = machine;
    key = keyFade;
    highPassFade = highPassMix;
    lowPassFade = lowPassMix;
    lastGainDb = lastDb.first();
    detectorPeak = loudest.first();
    inputLevels = levels;
    return lowest;
}

} // namespace qo::plugins::quellor
