#include "Processor.h"

#include "Editor.h"

#include "ChannelPair.h"
#include "GainMath.h"
#include "Subnormal.h"
#include "core/ParameterFactory.h"

#include <cmath>

namespace qo::plugins::quellor
{

using core::ParameterFactory;

namespace
{
    constexpr float detectorAttackMs = 0.1f;
    constexpr float detectorReleaseMs = 2.0f;
    constexpr double lookaheadSeconds = 0.0015;
    constexpr double filterFadeSeconds = 0.01;
    constexpr double maxCutoffPerSampleRate = 0.49;
    // "scHpf" reads "off" up to here, and the filter is off exactly there.
    constexpr float filterOffUpToHz = 20.05f;
    // Smaller gain moves keep the previous linear gain.
    constexpr float gainResolutionDb = 0.001f;

    std::atomic<float>& rawValue (core::ProcessorBase& processor, const char* id)
    {
        auto* value = processor.getStateManager().getValueTreeState().getRawParameterValue (id);
        jassert (value != nullptr);
        return *value;
    }

    float sidechainCutoff (float scHpf, double sampleRate) noexcept
    {
        return static_cast<float> (std::min (static_cast<double> (scHpf), maxCutoffPerSampleRate * sampleRate));
    }
} // namespace

Processor::Processor()
    : ProcessorBase ({ "Quellor", "1.0.0", 2 }, createParameterLayout(), createFactoryPresets()),
      thresholdValue (rawValue (*this, "threshold")),
      attackValue (rawValue (*this, "attack")),
      holdValue (rawValue (*this, "hold")),
      releaseValue (rawValue (*this, "release")),
      rangeValue (rawValue (*this, "range")),
      scHpfValue (rawValue (*this, "scHpf"))
{
}

Processor::~Processor() = default;

std::vector<std::unique_ptr<juce::RangedAudioParameter>> Processor::createParameterLayout()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;
    parameters.push_back (ParameterFactory::makeDb ("threshold", 1, "Threshold", -80.0f, 0.0f, -40.0f));
    parameters.push_back (ParameterFactory::makeMs ("attack", 1, "Attack", 0.01f, 50.0f, 1.0f, 2.0f));
    parameters.push_back (ParameterFactory::makeMs ("hold", 1, "Hold", 0.0f, 500.0f, 50.0f, 80.0f));
    parameters.push_back (ParameterFactory::makeMs ("release", 1, "Release", 5.0f, 2000.0f, 200.0f, 200.0f));
    parameters.push_back (ParameterFactory::makeDb ("range", 1, "Range", -80.0f, 0.0f, -80.0f));
    parameters.push_back (ParameterFactory::makeHz ("scHpf", 1, "SC Filter", 20.0f, 2000.0f, 20.0f, "off"));
    return parameters;
}

std::vector<core::FactoryPreset> Processor::createFactoryPresets()
{
    struct Row
    {
        const char* name;
        float threshold, attack, hold, release, range, scHpf;
    };

    static constexpr Row table[] = {
        { "Default",                   -40.0f, 1.0f,   50.0f,  200.0f, -80.0f, 20.0f  },
        { "Drums - Toms",              -45.0f, 0.3f,   100.0f, 180.0f, -80.0f, 100.0f },
        { "Drums - Tight Snare",       -35.0f, 0.1f,   40.0f,  80.0f,  -80.0f, 200.0f },
        { "Drums - Kick Focus",        -38.0f, 0.1f,   60.0f,  120.0f, -80.0f, 20.0f  },
        { "Drums - Room Control",      -42.0f, 0.5f,   120.0f, 250.0f, -18.0f, 120.0f },
        { "Vocals - Cleanup",          -50.0f, 2.0f,   100.0f, 300.0f, -25.0f, 100.0f },
        { "Vocals - Broadcast",        -45.0f, 1.0f,   150.0f, 400.0f, -40.0f, 120.0f },
        { "Vocals - Stack Tightener",  -48.0f, 1.5f,   80.0f,  250.0f, -60.0f, 150.0f },
        { "Vocals - Podcast Dialog",   -52.0f, 2.0f,   200.0f, 500.0f, -20.0f, 100.0f },
        { "Guitar - Amp Hiss",         -55.0f, 1.0f,   60.0f,  250.0f, -50.0f, 80.0f  },
        { "Guitar - Chug",             -40.0f, 0.05f,  30.0f,  60.0f,  -80.0f, 120.0f },
        { "Guitar - Hum Control",      -52.0f, 1.0f,   80.0f,  300.0f, -45.0f, 20.0f  },
        { "Bus - Drum Bus Tighten",    -45.0f, 0.3f,   100.0f, 200.0f, -12.0f, 60.0f  },
        { "Creative - Stutter Hard",   -30.0f, 0.01f,  0.0f,   5.0f,   -80.0f, 20.0f  },
        { "Creative - Gated Reverb",   -35.0f, 0.1f,   200.0f, 50.0f,  -80.0f, 150.0f },
        { "Creative - Transient Only", -30.0f, 0.05f,  20.0f,  40.0f,  -80.0f, 20.0f  },
    };

    std::vector<core::FactoryPreset> presets;
    for (const auto& row : table)
        presets.push_back ({ row.name,
                             { { "threshold", row.threshold },
                               { "attack", row.attack },
                               { "hold", row.hold },
                               { "release", row.release },
                               { "range", row.range },
                               { "scHpf", row.scHpf } } });
    return presets;
}

void Processor::prepareDsp (double newSampleRate, int maxBlockSize)
{
    sampleRate = newSampleRate;
    const auto scHpf = scHpfValue.load();

    sidechainFilter.prepare (sampleRate);
    sidechainFilter.setCutoff (sidechainCutoff (scHpf, sampleRate));
    filterWasOn = false;
    filterMix = scHpf > filterOffUpToHz ? 1.0f : 0.0f;

    detector.prepare (sampleRate);
    detector.setTimes (detectorAttackMs, detectorReleaseMs);
    detector.reset (0.0f);

    // The gate starts closed.
    gainSmoother.prepare (sampleRate);
    gainSmoother.setTimes (attackValue.load(), releaseValue.load());
    gainSmoother.reset (rangeValue.load());

    gate.reset();
    lastGainDb = 1.0e6f; // forces the first conversion

    const auto lookaheadSamples = static_cast<int> (std::round (sampleRate * lookaheadSeconds));
    lookaheadDelay.prepare (lookaheadSamples);
    bypassCrossfader.prepare (sampleRate);
    sampleGainsDb.assign (static_cast<std::size_t> (juce::jmax (1, maxBlockSize)), 0.0f);
    setLatencySamples (lookaheadSamples);
}

void Processor::processDsp (juce::AudioBuffer<float>& buffer)
{
    // Only a direct call can come before prepareDsp; the frame never does.
    if (sampleGainsDb.empty())
        return;

    const auto rangeDb = rangeValue.load();
    const auto scHpf = scHpfValue.load();
    levelThreshold.setThresholdDb (thresholdValue.load());
    gainSmoother.setTimes (attackValue.load(), releaseValue.load());
    const auto holdSamples = std::max (0, static_cast<int> (std::round (static_cast<double> (holdValue.load()) * 0.001 * sampleRate)));

    const auto filterOn = scHpf > filterOffUpToHz;
    auto mixTarget = 0.0f;
    if (filterOn)
    {
        // A filter switched back on starts from rest rather than from stale states.
        if (! filterWasOn)
            sidechainFilter.reset();

        sidechainFilter.setCutoff (sidechainCutoff (scHpf, sampleRate));
        mixTarget = 1.0f;
    }
    filterWasOn = filterOn;
    const auto mixStep = static_cast<float> (1.0 / (sampleRate * filterFadeSeconds));

    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = juce::jmin (buffer.getNumChannels(), 2);
    const auto stereo = numChannels == 2;
    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (numChannels - 1);
    auto* gainsDb = sampleGainsDb.data();
    const auto maxPiece = static_cast<int> (sampleGainsDb.size());

    // A fade reaches no further than one prepared block into a longer one.
    const auto fadeSamples = bypassCrossfader.startBlock (isBypassed()) ? juce::jmin (numSamples, maxPiece) : 0;

    // Local copies: the compiler cannot tell the audio writes from the members,
    // and would otherwise store and reload every state on every sample.
    auto filter = sidechainFilter;
    auto level = detector;
    auto smoother = gainSmoother;
    auto machine = gate;
    const auto threshold = levelThreshold;
    auto mix = filterMix;
    auto lastDb = lastGainDb;
    auto fade = bypassCrossfader;
    auto blockMinGain = 0.0f;
    ChannelPair::Levels inputLevels, outputLevels;
    // Outside a filter fade the mix stays where it is for the whole block.
    const auto mixSteady = juce::exactlyEqual (mix, mixTarget);

    // The input is measured in a pass of its own: its sums would otherwise
    // take registers the gain pass needs for its states. A mono block's
    // channel sits in both lanes, here and below.
    for (int i = 0; i < numSamples; ++i)
        inputLevels.add ({ left[i], right[i] });

    // The gain never depends on the delayed audio, so it is worked out for a
    // piece first; then one pass delays, gates, mixes in the dry signal while
    // a fade is on, and measures the output. Kept apart, the second pass need
    // not wait for the long chains of the first. A block is one piece, unless
    // a caller passes more than was prepared.
    for (int start = 0; start < numSamples; start += maxPiece)
    {
        const auto pieceSize = juce::jmin (maxPiece, numSamples - start);
        for (int i = 0; i < pieceSize; ++i)
        {
            // A sample that is not a number or infinite would stay in the filter and the
            // detector for good and keep the gate shut; the detector hears silence instead.
            const auto heard = finiteOrZero (ChannelPair (left[start + i], right[start + i]));

            if (! mixSteady)
            {
                if (mix < mixTarget)
                    mix = std::min (mix + mixStep, mixTarget);
                else if (mix > mixTarget)
                    mix = std::max (mix - mixStep, mixTarget);
            }

            auto detectorInput = heard;
            if (mix > 0.0f)
            {
                const auto filtered = stereo ? filter.processStereo (heard) : ChannelPair (filter.processSample (0, heard.first()));
                detectorInput = heard + (filtered - heard) * ChannelPair (mix);
            }

            const auto magnitudes = abs (detectorInput);
            const auto detected = level.process (std::max (magnitudes.first(), magnitudes.second()));
            const auto target = machine.step (threshold.isAbove (detected), threshold.isBelow (detected),
                                              smoother.getState(), rangeDb, holdSamples);
            const auto gainDb = smoother.process (target);
            blockMinGain = std::min (blockMinGain, gainDb);

            if (std::abs (gainDb - lastDb) > gainResolutionDb)
                lastDb = gainDb;

            gainsDb[i] = lastDb;
        }

        // The delayed input is the dry signal the bypass fades to.
        auto* delayedLeft = left + start;
        auto* delayedRight = right + start;
        lookaheadDelay.process (0, delayedLeft, pieceSize);
        if (stereo)
            lookaheadDelay.process (1, delayedRight, pieceSize);

        const auto pieceFade = start == 0 ? fadeSamples : 0;
        for (int i = 0; i < pieceSize; ++i)
        {
            const auto delayed = ChannelPair (delayedLeft[i], delayedRight[i]);
            // Converted here, the power function need not hold up the gain pass.
            // A faint tail times a closed gate's gain can fall below the normal floats.
            auto output = flushSubnormal (delayed * ChannelPair (GainMath::dbToGain (gainsDb[i])));
            if (i < pieceFade)
                output = BypassCrossfader::mix (fade.nextWet(), output, delayed);

            outputLevels.add (output);
            delayedLeft[i] = output.first();
            if (stereo)
                delayedRight[i] = output.second();
        }
    }

    sidechainFilter = filter;
    detector = level;
    gainSmoother = smoother;
    gate = machine;
    filterMix = mix;
    lastGainDb = lastDb;
    bypassCrossfader = fade;

    core::MeterTelemetry::lowerTo (gateGainDb, blockMinGain);
    for (int c = 0; c < numChannels; ++c)
    {
        inputMeter.raise (c, inputLevels.peak (c), inputLevels.sumOfSquares (c), numSamples);
        // What leaves the plug-in, bypassed or not.
        outputMeter.raise (c, outputLevels.peak (c), outputLevels.sumOfSquares (c), numSamples);
    }
}

int Processor::getNumMeterChannels() const
{
    return juce::jlimit (1, 2, getMainBusNumOutputChannels());
}

juce::AudioProcessorEditor* Processor::createEditor()
{
    return new Editor (*this);
}

} // namespace qo::plugins::quellor
