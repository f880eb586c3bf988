#include "Processor.h"

#include "Editor.h"

#include "ChannelPair.h"
#include "GainMath.h"
#include "GateParameters.h"

#include <cmath>

namespace qo::plugins::quellor
{

namespace
{
    constexpr float detectorAttackMs = 0.1f;
    constexpr float detectorReleaseMs = 2.0f;
    constexpr double lookaheadSeconds = 0.0015;
    constexpr double filterFadeSeconds = 0.01;
    constexpr double maxCutoffPerSampleRate = 0.49;
    // The filter reads "off" up to here, and is off exactly there.
    constexpr float filterOffUpToHz = 20.05f;
    constexpr float gainResolutionDb = 0.001f;

    std::atomic<float>& rawValue (core::ProcessorBase& processor, const GateParameter& parameter)
    {
        auto* value = processor.getStateManager().getValueTreeState().getRawParameterValue (parameter.id);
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
      thresholdValue (rawValue (*this, GateParameters::threshold)),
      attackValue (rawValue (*this, GateParameters::attack)),
      holdValue (rawValue (*this, GateParameters::hold)),
      releaseValue (rawValue (*this, GateParameters::release)),
      rangeValue (rawValue (*this, GateParameters::range)),
      scHpfValue (rawValue (*this, GateParameters::scHpf))
{
}

Processor::~Processor() = default;

std::vector<std::unique_ptr<juce::RangedAudioParameter>> Processor::createParameterLayout()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;
    for (const auto* parameter : GateParameters::all)
        parameters.push_back (parameter->create());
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
                             { { GateParameters::threshold.id, row.threshold },
                               { GateParameters::attack.id, row.attack },
                               { GateParameters::hold.id, row.hold },
                               { GateParameters::release.id, row.release },
                               { GateParameters::range.id, row.range },
                               { GateParameters::scHpf.id, row.scHpf } } });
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
    sampleGains.assign (static_cast<std::size_t> (juce::jmax (1, maxBlockSize)), 0.0f);
    setLatencySamples (lookaheadSamples);
}

void Processor::processDsp (juce::AudioBuffer<float>& buffer)
{
    // Only a direct call can come before prepareDsp; the frame never does.
    if (sampleGains.empty())
        return;

    // The frame sets this mode too, but a direct call has no frame; the
    // states below rely on it rather than flushing subnormals one by one.
    const juce::ScopedNoDenormals noDenormals;

    levelThreshold.setThresholdDb (thresholdValue.load());
    gainSmoother.setTimes (attackValue.load(), releaseValue.load());

    GainSettings settings;
    settings.rangeDb = rangeValue.load();
    settings.holdSamples = std::max (0, static_cast<int> (std::round (static_cast<double> (holdValue.load()) * 0.001 * sampleRate)));
    settings.mixStep = static_cast<float> (1.0 / (sampleRate * filterFadeSeconds));

    const auto scHpf = scHpfValue.load();
    const auto filterOn = scHpf > filterOffUpToHz;
    if (filterOn)
    {
        // A filter switched back on starts from rest rather than from stale states.
        if (! filterWasOn)
            sidechainFilter.reset();

        sidechainFilter.setCutoff (sidechainCutoff (scHpf, sampleRate));
        settings.mixTarget = 1.0f;
    }
    filterWasOn = filterOn;

    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = juce::jmin (buffer.getNumChannels(), 2);
    const auto stereo = numChannels == 2;
    // A mono block's channel stands in for both, here and below.
    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (numChannels - 1);
    auto* gains = sampleGains.data();
    const auto maxPiece = static_cast<int> (sampleGains.size());

    // A fade reaches no further than one prepared block into a longer one.
    const auto fadeSamples = bypassCrossfader.startBlock (isBypassed()) ? juce::jmin (numSamples, maxPiece) : 0;

    ChannelPair::Levels inputLevels, outputLevels;
    inputLevels.addFrames (left, right, numSamples);
    auto blockMinGain = 0.0f;
    auto blockMaxGain = noBlockHighestGainDb;

    // The gain never depends on the delayed audio, so it is worked out for a
    // piece first, where nothing else holds up its long chain of states; then
    // the piece is delayed and gained. A block is one piece, unless a caller
    // passes more than was prepared.
    for (int start = 0; start < numSamples; start += maxPiece)
    {
        const auto pieceSize = juce::jmin (maxPiece, numSamples - start);
        auto* pieceLeft = left + start;
        auto* pieceRight = right + start;

        const auto steady = juce::exactlyEqual (filterMix, settings.mixTarget);
        const auto pieceMinGain = ! steady            ? computeGainsDb<Detection::fading> (pieceLeft, pieceRight, pieceSize, settings)
                                : filterMix > 0.0f    ? computeGainsDb<Detection::filtered> (pieceLeft, pieceRight, pieceSize, settings)
                                                      : computeGainsDb<Detection::direct> (pieceLeft, pieceRight, pieceSize, settings);
        blockMinGain = std::min (blockMinGain, pieceMinGain);
        blockMaxGain = std::max (blockMaxGain, juce::FloatVectorOperations::findMaximum (gains, pieceSize));
        GainMath::dbToGains (gains, pieceSize);

        // The delayed input is the dry signal the bypass fades to.
        lookaheadDelay.process (0, pieceLeft, pieceSize);
        if (stereo)
            lookaheadDelay.process (1, pieceRight, pieceSize);

        const auto pieceFade = start == 0 ? fadeSamples : 0;
        for (int i = 0; i < pieceFade; ++i)
        {
            const auto delayed = ChannelPair (pieceLeft[i], pieceRight[i]);
            const auto output = BypassCrossfader::mix (bypassCrossfader.nextWet(), delayed * ChannelPair (gains[i]), delayed);
            pieceLeft[i] = output.first();
            if (stereo)
                pieceRight[i] = output.second();
        }

        juce::FloatVectorOperations::multiply (pieceLeft + pieceFade, gains + pieceFade, pieceSize - pieceFade);
        if (stereo)
            juce::FloatVectorOperations::multiply (pieceRight + pieceFade, gains + pieceFade, pieceSize - pieceFade);

        // What leaves the plug-in, bypassed or not.
        outputLevels.addFrames (pieceLeft, pieceRight, pieceSize);
    }

    core::MeterTelemetry::lowerTo (gateGainDb, blockMinGain);
    core::MeterTelemetry::raiseTo (gateGainHighestDb, blockMaxGain);
    for (int c = 0; c < numChannels; ++c)
    {
        inputMeter.raise (c, inputLevels.peak (c), inputLevels.sumOfSquares (c), numSamples);
        outputMeter.raise (c, outputLevels.peak (c), outputLevels.sumOfSquares (c), numSamples);
    }
}

template <Processor::Detection detection>
float Processor::computeGainsDb (const float* left, const float* right, int numSamples, const GainSettings& settings) noexcept
{
    // Local copies: the compiler cannot tell the audio from the members, and
    // would otherwise store and reload every state on every sample.
    auto filter = sidechainFilter;
    auto level = detector;
    auto smoother = gainSmoother;
    auto machine = gate;
    const auto threshold = levelThreshold;
    auto mix = filterMix;
    auto lastDb = lastGainDb;
    auto* gainsDb = sampleGains.data();
    auto lowest = 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        // A sample that is not a normal number would stay in the filter and the
        // detector for good, or keep the gate shut; the detector hears silence instead.
        const auto heard = normalOrZero (ChannelPair (left[i], right[i]));

        auto detectorInput = heard;
        if constexpr (detection == Detection::filtered)
        {
            // The fade's formula at its end, where the factor is 1 and exact.
            detectorInput = heard + (filter.process (heard) - heard);
        }
        else if constexpr (detection == Detection::fading)
        {
            mix = mix < settings.mixTarget ? std::min (mix + settings.mixStep, settings.mixTarget)
                                           : std::max (mix - settings.mixStep, settings.mixTarget);
            if (mix > 0.0f)
                detectorInput = heard + (filter.process (heard) - heard) * ChannelPair (mix);
        }

        const auto magnitudes = abs (detectorInput);
        const auto detected = level.process (std::max (magnitudes.first(), magnitudes.second()));
        const auto target = machine.step (threshold.isAbove (detected), threshold.isBelow (detected),
                                          smoother.getState(), settings.rangeDb, settings.holdSamples);
        const auto gainDb = smoother.process (target);
        lowest = std::min (lowest, gainDb);

        // Smaller gain moves keep the previous gain, as the audio gets it.
        if (std::abs (gainDb - lastDb) > gainResolutionDb)
            lastDb = gainDb;

        gainsDb[i] = lastDb;
    }

    sidechainFilter = filter;
    detector = level;
    gainSmoother = smoother;
    gate = machine;
    filterMix = mix;
    lastGainDb = lastDb;
    return lowest;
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
