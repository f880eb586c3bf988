/*
 * Runs the gate on each audio block. The gain is worked out from the input as it arrives and then
 * applied to a copy delayed by the lookahead, so the gate can begin to open before the sound that
 * triggers it comes out. Listening replaces the gated signal with what the detector heard, and the
 * bypass fades to the delayed input. prepareDsp sizes the delays and buffers that processDsp
 * writes to, so it has to run first. Gain and levels go to the telemetry and the meters at the end
 * of the block.
 */
#include "Processor.h"

#include "ChannelPair.h"
#include "GainMath.h"
#include "GateParameters.h"

#include <cmath>

namespace qo::plugins::quellor
{

namespace
{
    // Rounded to whole samples in prepareDsp: 72 at 48 kHz, and 66 at 44.1 kHz, where the exact
    // value is 66.15.
    constexpr double lookaheadSeconds = 0.0015;
    constexpr double listenFadeSeconds = 0.01;

    // Looks a parameter up by its id once, so that the audio thread later reads an atomic instead
    // of searching by string. The id must belong to a parameter in the layout; the assertion
    // reports a wrong one in debug builds only.
    std::atomic<float>& rawValue (core::ProcessorBase& processor, const char* id)
    {
        auto* value = processor.getStateManager().getValueTreeState().getRawParameterValue (id);
        jassert (value != nullptr);
        return *value;
    }
} // namespace

const core::ProcessorInfo Processor::info { "Quellor", QUELLOR_VERSION, 2, "Key", { KeyParameter::id } };

// The base is built first and takes the parameter layout, so the parameters exist by the time the
// members look up their values.
Processor::Processor()
    : ProcessorBase (info, createParameterLayout(), createFactoryPresets()),
      thresholdValue (rawValue (*this, GateParameters::threshold.id)),
      attackValue (rawValue (*this, GateParameters::attack.id)),
      holdValue (rawValue (*this, GateParameters::hold.id)),
      releaseValue (rawValue (*this, GateParameters::release.id)),
      rangeValue (rawValue (*this, GateParameters::range.id)),
      scHpfValue (rawValue (*this, GateParameters::scHpf.id)),
      scLpfValue (rawValue (*this, GateParameters::scLpf.id)),
      keyValue (rawValue (*this, KeyParameter::id))
{
}

Processor::~Processor()
{
    // Called in the destructor's body because the members are destroyed right after it, before the
    // base's destructor runs.
    holdMessageThreadWhileDestroyed();
}

std::vector<std::unique_ptr<juce::RangedAudioParameter>> Processor::createParameterLayout()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;
    for (const auto* parameter : GateParameters::all)
        parameters.push_back (parameter->create());
    parameters.push_back (KeyParameter::create());
    return parameters;
}

// Builds the presets from a table whose columns are matched by position to the fields of Row. A
// further parameter needs a field, a value in every row and an entry in the loop. SC Lowpass and
// the key are not part of a preset.
std::vector<core::FactoryPreset> Processor::createFactoryPresets()
{
    struct Row
    {
        const char* name;
        float threshold, attack, hold, release, range, scHpf;
    };

    // The first row repeats the defaults from GateParameters. An scHpf of 20 is that filter's off
    // setting.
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

// Each value is loaded on its own, so a change of several parameters may arrive spread over two
// blocks. The order must match the fields of GainComputer::Parameters.
GainComputer::Parameters Processor::currentParameters (bool keyAvailable) const noexcept
{
    // Without a key routed, "external" falls back to the input.
    const auto keyed = keyAvailable && keyValue.load() >= 0.5f;
    return { thresholdValue.load(), attackValue.load(), holdValue.load(), releaseValue.load(),
             rangeValue.load(), scHpfValue.load(), scLpfValue.load(), keyed };
}

void Processor::prepareDsp (double sampleRate, int maxBlockSize)
{
    // At least one main channel is assumed even if the bus reports none, while zero key channels
    // means that no key is routed.
    mainChannels = juce::jlimit (1, 2, getMainBusNumInputChannels());
    keyChannels = juce::jlimit (0, 2, getNumSideChainChannels());
    gainComputer.prepare (sampleRate, currentParameters (keyChannels > 0));

    // One length serves both delays and the reported latency. They must agree, or the listened
    // signal would shift against the gated one and the host would align the track wrongly.
    const auto lookaheadSamples = static_cast<int> (std::round (sampleRate * lookaheadSeconds));
    lookaheadDelay.prepare (lookaheadSamples);
    heardDelay.prepare (lookaheadSamples);
    listenMix.reset (sampleRate, listenFadeSeconds);
    // Starts at its target, so playback that begins while listening is on has no fade.
    listenMix.setCurrentAndTargetValue (isListening() ? 1.0f : 0.0f);
    bypassCrossfader.prepare (sampleRate);
    // One gain per sample: a block longer than maxBlockSize would not fit here or in heard.
    sampleGains.assign (static_cast<std::size_t> (maxBlockSize), 0.0f);
    heard.setSize (2, maxBlockSize);
    setLatencySamples (lookaheadSamples);
}

void Processor::processDsp (juce::AudioBuffer<float>& buffer)
{
    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = juce::jmin (buffer.getNumChannels(), mainChannels);
    const auto stereo = numChannels == 2;
    // A mono block's channel stands in for both, here and below.
    auto* left = buffer.getWritePointer (0);
    // For a mono block this is channel 0 again, so left and right point to the same samples.
    auto* right = buffer.getWritePointer (numChannels - 1);
    auto* gains = sampleGains.data();

    // The key's channels follow the main input's; a block that lacks them
    // leaves the detector on the input. A mono key feeds both detector channels.
    const auto keyAvailable = keyChannels > 0 && buffer.getNumChannels() >= mainChannels + keyChannels;
    const auto* keyLeft = keyAvailable ? buffer.getReadPointer (mainChannels) : left;
    // With a stereo input and a mono key, this is 2 + 1 - 1 = channel 2, the same as keyLeft.
    const auto* keyRight = keyAvailable ? buffer.getReadPointer (mainChannels + keyChannels - 1) : right;

    // Until listening is switched on, the listen fade rests at 0: nothing to
    // aim, hand out or mix in.
    const auto listening = isListening();
    // A fade back to 0 that is still running does not count as rest, so switching listening off
    // fades out before the plain path below takes over.
    const auto listenAtRest = ! listenMix.isSmoothing() && listenMix.getCurrentValue() <= 0.0f;
    const auto listenFading = listening || ! listenAtRest;
    if (listenFading)
    {
        // What was heard when listening last does not come back.
        if (listenAtRest)
            heardDelay.clear();
        listenMix.setTargetValue (listening ? 1.0f : 0.0f);
    }
    auto* heardLeft = listenFading ? heard.getWritePointer (0) : nullptr;
    auto* heardRight = listenFading ? heard.getWritePointer (1) : nullptr;

    // The gain never depends on the delayed audio, so it is worked out for the
    // whole block first, where nothing else holds up its long chain of states.
    ChannelPair::Levels inputLevels, outputLevels;
    // Has to come before the lookahead delay, which overwrites left and right in place: the
    // detector needs the undelayed input.
    gainComputer.setParameters (currentParameters (keyAvailable));
    const auto lowestGainDb = gainComputer.process ({ left, right, keyLeft, keyRight, heardLeft, heardRight }, gains, numSamples, inputLevels);
    // Taken while the gains are still in dB, since the next call converts them in place to linear
    // factors.
    const auto highestGainDb = juce::FloatVectorOperations::findMaximum (gains, numSamples);
    GainMath::dbToGains (gains, numSamples);

    // The delayed input is the dry signal the bypass fades to.
    lookaheadDelay.process (0, left, numSamples);
    // A mono block must skip this, as right is the same buffer and would be delayed twice.
    if (stereo)
        lookaheadDelay.process (1, right, numSamples);

    // When this is false the block is output without any dry signal mixed in.
    const auto bypassFading = bypassCrossfader.startBlock (isBypassed());

    if (listenFading)
    {
        // What the detector heard, as late as the audio, in place of the gated take.
        heardDelay.process (0, heardLeft, numSamples);
        heardDelay.process (1, heardRight, numSamples);

        // A mono take carries both channels the detector hears, which differ
        // only for a stereo key.
        if (! stereo)
        {
            // The average of both channels: 0.4 and 0.2 give 0.3, and equal channels stay as they
            // are.
            juce::FloatVectorOperations::add (heardLeft, heardRight, numSamples);
            juce::FloatVectorOperations::multiply (heardLeft, 0.5f, numSamples);
        }

        for (int i = 0; i < numSamples; ++i)
        {
            const auto delayed = ChannelPair (left[i], right[i]);
            const auto gated = delayed * ChannelPair (gains[i]);
            // Moves from gated to heard with the listen fade: gated 0.2, heard 0.6 and a mix of
            // 0.25 give 0.3. The bypass is mixed in afterwards, so it also fades out what is being
            // listened to.
            auto output = gated + (ChannelPair (heardLeft[i], heardRight[i]) - gated) * ChannelPair (listenMix.getNextValue());
            if (bypassFading)
                output = BypassCrossfader::mix (bypassCrossfader.nextWet(), output, delayed);
            // In mono the second value is dropped, because writing it would replace the first in
            // the shared buffer.
            left[i] = output.first();
            if (stereo)
                right[i] = output.second();
        }
    }
    else
    {
        // Either the whole block or nothing: a fading block is finished by the loop and leaves the
        // multiplications below zero samples, any other block skips the loop and is multiplied in
        // one go.
        const auto fadeSamples = bypassFading ? numSamples : 0;
        for (int i = 0; i < fadeSamples; ++i)
        {
            const auto delayed = ChannelPair (left[i], right[i]);
            const auto output = BypassCrossfader::mix (bypassCrossfader.nextWet(), delayed * ChannelPair (gains[i]), delayed);
            left[i] = output.first();
            if (stereo)
                right[i] = output.second();
        }

        juce::FloatVectorOperations::multiply (left + fadeSamples, gains + fadeSamples, numSamples - fadeSamples);
        if (stereo)
            juce::FloatVectorOperations::multiply (right + fadeSamples, gains + fadeSamples, numSamples - fadeSamples);
    }

    // What leaves the plug-in, bypassed or not.
    outputLevels.addFrames (left, right, numSamples);

    // The gain is computed even while bypassed or listening, so the view keeps showing what the
    // gate does. Both gain values are in dB.
    gateGain.publish (lowestGainDb, highestGainDb, gainComputer.getDetectorPeak());
    for (int c = 0; c < numChannels; ++c)
    {
        // The input levels were gathered by the gain computer before the delay, so they run ahead
        // of the output levels by the lookahead.
        inputMeter.raise (c, inputLevels.peak (c), inputLevels.sumOfSquares (c), numSamples);
        outputMeter.raise (c, outputLevels.peak (c), outputLevels.sumOfSquares (c), numSamples);
    }
}

int Processor::getNumMeterChannels() const
{
    // Kept to 1 or 2, so even an output bus without channels gets one meter.
    return juce::jlimit (1, 2, getMainBusNumOutputChannels());
}

} // namespace qo::plugins::quellor
