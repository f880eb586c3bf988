#include "GateHarness.h"
#include "testkit/GateLayout.h"
#include "testkit/ReferenceGate.h"

#include "plugins/quellor/StateVariableFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using qo::plugins::quellor::Processor;
using qo::plugins::quellor::StateVariableFilter;
using qo::test::GateHarness;

// The processor computes the gate in one pass per block: both filter channels
// in one register, the meters measured while the gain is applied, and the dry
// signal taken from the lookahead delay instead of a copy of its own. Each of
// these is held here against the plain formulas, sample for sample.
namespace
{
constexpr double sampleRate = 48000.0;

// Bursts of two tones over a noise floor and a hum, different on each
// channel: the gate opens and closes and the filter has work to do.
float testSignal (int channel, int n, double rate = sampleRate)
{
    const auto t = n / rate;
    const auto burst = std::fmod (t, 0.2) < 0.07 ? 0.6 : 0.0;
    const auto tone = burst * std::sin (juce::MathConstants<double>::twoPi * (channel == 0 ? 900.0 : 1300.0) * t);
    const auto hum = 0.03 * std::sin (juce::MathConstants<double>::twoPi * 50.0 * t + channel);
    const auto noise = 0.002 * std::sin (static_cast<double> ((n * (channel + 5)) % 89));
    return static_cast<float> (tone + hum + noise);
}

// The high-pass step written out from its formula: g from the corner, k = 1 / q.
struct PlainHighPass
{
    float a1, a2, a3, k = 1.0f / 0.707f;
    float ic1 = 0.0f, ic2 = 0.0f;

    explicit PlainHighPass (float cutoff)
    {
        const auto g = static_cast<float> (std::tan (juce::MathConstants<double>::pi * cutoff / sampleRate));
        a1 = 1.0f / (1.0f + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }

    float step (float x)
    {
        const auto d = x - ic2;
        const auto bp = a1 * ic1 + a2 * d;
        const auto lp = ic2 + a2 * ic1 + a3 * d;
        ic1 = 2.0f * bp - ic1;
        ic2 = 2.0f * lp - ic2;
        return x - k * bp - lp;
    }
};

// A parameter change at the start of a block, made on the gate and in the
// reference's settings alike; "bypass" is the host's switch and "listen" the
// processor's.
struct Change
{
    int block;
    const char* id;
    float value;
};

// The reference computes with the values the parameters really hold.
void applyChanges (const std::vector<Change>& changes, int block, GateHarness& gate, ReferenceGate::Settings& settings)
{
    for (const auto& change : changes)
    {
        if (change.block != block)
            continue;

        const std::string id (change.id);
        const auto on = change.value > 0.5f;
        if (id == "listen")
        {
            gate.processor.setListening (on);
            settings.listen = on;
            continue;
        }

        if (id == "bypass")
        {
            gate.setBypass (on);
            settings.bypass = on;
            continue;
        }

        gate.set (change.id, change.value);
        const auto held = gate.processor.getStateManager().getValueTreeState().getRawParameterValue (change.id)->load();
        if (id == "key")
            settings.keyed = on;
        else
            (id == "threshold" ? settings.threshold
             : id == "attack"  ? settings.attack
             : id == "hold"    ? settings.hold
             : id == "release" ? settings.release
             : id == "range"   ? settings.range
             : id == "scHpf"   ? settings.scHpf
                               : settings.scLpf) = held;
    }
}
} // namespace

// Both channels in one step follow each channel's formula on its own: the
// filter's step is that formula multiplied out, so its roundings differ, by
// far less than the detector could hear. A mono block's channel, fed to both,
// comes out of both to the bit, as one gain is worked out from the two.
TEST (GateEquivalence, StereoFilterStepFollowsThePlainFormulaPerChannel)
{
    struct Row
    {
        const char* name;
        float cutoff;
        bool mono;
    };

    const Row rows[] = {
        { "25 Hz", 25.0f, false },
        { "150 Hz", 150.0f, false },
        { "2 kHz", 2000.0f, false },
        { "highest corner", static_cast<float> (0.49 * sampleRate), false },
        { "150 Hz, mono", 150.0f, true },
        { "25 Hz, mono", 25.0f, true },
    };

    // Under flush-to-zero, as in the plug-in's processing, so that the plain
    // formula computes the same.
    juce::ScopedNoDenormals noDenormals;

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        StateVariableFilter filter;
        filter.prepare (sampleRate);
        filter.setCutoff (row.cutoff);
        PlainHighPass plain[] { PlainHighPass (row.cutoff), PlainHighPass (row.cutoff) };

        auto worst = 0.0f;
        auto firstLaneMismatch = -1;
        for (int n = 0; n < static_cast<int> (sampleRate); ++n)
        {
            const auto left = testSignal (0, n), right = row.mono ? left : testSignal (1, n);
            const auto y = filter.process ({ left, right });
            const auto expectedLeft = plain[0].step (left);
            const auto expectedRight = row.mono ? expectedLeft : plain[1].step (right);
            worst = std::max ({ worst, std::abs (y.first() - expectedLeft), std::abs (y.second() - expectedRight) });
            if (row.mono && y.first() != y.second() && firstLaneMismatch < 0)
                firstLaneMismatch = n;
        }

        EXPECT_LE (worst, 2.0e-6f);
        EXPECT_EQ (firstLaneMismatch, -1);
    }
}

// The meters are gathered while the block is gated; each block's peak, RMS
// and clip flag must be exactly what juce::AudioBuffer's separate passes find
// on the block as it came in and as it went out.
TEST (GateEquivalence, MetersEqualSeparatePassesOverEachBlock)
{
    struct Row
    {
        const char* name;
        int channels, blockSize;
        float scHpf, gain; // gain above 1 makes the bursts clip
        bool bypassFrom20;
    };

    const Row rows[] = {
        { "stereo 512", 2, 512, 150.0f, 1.0f, false },
        { "stereo 1", 2, 1, 20.0f, 1.0f, false },
        { "stereo 37, clipping", 2, 37, 150.0f, 2.5f, false },
        { "mono 64", 1, 64, 150.0f, 1.0f, false },
        { "stereo 256 through a bypass fade", 2, 256, 150.0f, 1.0f, true },
        { "mono 100 through a bypass fade, clipping", 1, 100, 20.0f, 2.0f, true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        GateHarness gate;
        gate.set ("threshold", -30.0f);
        gate.set ("hold", 10.0f);
        gate.set ("release", 40.0f);
        gate.set ("scHpf", row.scHpf);
        gate.prepare (sampleRate, row.blockSize);

        std::string firstMismatch;
        juce::AudioBuffer<float> block (row.channels, row.blockSize), input (row.channels, row.blockSize);
        for (int b = 0; b < 200 && firstMismatch.empty(); ++b)
        {
            if (row.bypassFrom20 && b == 20)
                gate.setBypass (true);

            for (int c = 0; c < row.channels; ++c)
                for (int i = 0; i < row.blockSize; ++i)
                    block.setSample (c, i, row.gain * testSignal (c, b * row.blockSize + i));
            input.makeCopyOf (block);
            gate.process (block, row.blockSize);

            for (auto* meter : { &gate.processor.inputMeter, &gate.processor.outputMeter })
            {
                const auto& measured = meter == &gate.processor.inputMeter ? input : block;
                auto clipped = false;
                for (int c = 0; c < 2; ++c)
                {
                    const auto [peak, rms] = meter->read (c);
                    const auto expectedPeak = c < row.channels ? measured.getMagnitude (c, 0, row.blockSize) : 0.0f;
                    const auto expectedRms = c < row.channels ? measured.getRMSLevel (c, 0, row.blockSize) : 0.0f;
                    clipped = clipped || expectedPeak > 1.0f;
                    if (peak != expectedPeak || rms != expectedRms)
                        firstMismatch = std::string (meter == &gate.processor.inputMeter ? "input" : "output") + " channel "
                                      + std::to_string (c) + " in block " + std::to_string (b);
                }

                if (meter->hasClipped() != clipped)
                    firstMismatch = "clip flag in block " + std::to_string (b);
                meter->clearClip();
            }
        }

        EXPECT_EQ (firstMismatch, "");
    }
}

// The whole path against the reference, which keeps a dry copy and a dry delay
// of its own: bypass fades in and out at block edges and within one prepared
// block, blocks of every size, mono and stereo, rates from 22.05 to 192 kHz,
// parameters moving. Every block's lowest gain is the reference's to the bit
// (no decision differs) and every sample within 1e-5.
TEST (GateEquivalence, OutputAndGainsEqualTheReferenceInAnyBlocking)
{
    struct Row
    {
        const char* name;
        int channels, preparedSize;
        std::vector<int> blockSizes; // taken in turn
        double rate = sampleRate;
    };

    const Row rows[] = {
        { "stereo, prepared 512", 2, 512, { 512, 64, 32, 300, 1, 511 } },
        { "mono, prepared 512", 1, 512, { 512, 64, 32, 300, 1, 511 } },
        { "stereo, prepared 64", 2, 64, { 64, 17, 1, 63 } },
        { "stereo, prepared 4096", 2, 4096, { 4096, 1000, 32 } },
        { "mono, prepared 64", 1, 64, { 64, 5, 1 } },
        { "stereo at 44.1 kHz, prepared 512", 2, 512, { 512, 64, 441, 1 }, 44100.0 },
        { "mono at 96 kHz, prepared 256", 1, 256, { 256, 32, 7 }, 96000.0 },
        { "stereo at 192 kHz, prepared 1024", 2, 1024, { 1024, 128, 1000 }, 192000.0 },
        { "stereo at 22.05 kHz, prepared 128", 2, 128, { 128, 16, 3 }, 22050.0 },
    };

    const std::vector<Change> changes = {
        { 0, "threshold", -30.0f }, { 0, "attack", 0.5f }, { 0, "hold", 15.0f }, { 0, "release", 60.0f },
        { 0, "range", -80.0f }, { 0, "scHpf", 150.0f },
        { 40, "bypass", 1.0f }, { 47, "bypass", 0.0f }, { 60, "scHpf", 20.0f }, { 80, "range", -25.0f },
        { 90, "scHpf", 400.0f }, { 100, "bypass", 1.0f }, { 140, "bypass", 0.0f }, { 150, "hold", 0.0f },
        { 150, "attack", 8.0f }, { 170, "threshold", -45.0f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        GateHarness gate;
        ReferenceGate reference;
        ReferenceGate::Settings settings;

        applyChanges (changes, 0, gate, settings);
        gate.prepare (row.rate, row.preparedSize);
        reference.prepare (row.rate, row.preparedSize, settings);

        std::string firstMismatch;
        auto worst = 0.0f;
        int position = 0;
        for (int b = 0; b < 200 && firstMismatch.empty(); ++b)
        {
            if (b > 0)
                applyChanges (changes, b, gate, settings);

            const auto size = juce::jmin (row.preparedSize, row.blockSizes[static_cast<size_t> (b) % row.blockSizes.size()]);
            juce::AudioBuffer<float> output (row.channels, size), expected (row.channels, size);
            for (int c = 0; c < row.channels; ++c)
                for (int i = 0; i < size; ++i)
                    output.setSample (c, i, testSignal (c, position + i, row.rate));
            expected.makeCopyOf (output);
            position += size;

            gate.processor.gateGain.read();
            gate.process (output, size);
            reference.minGain = 0.0f;
            {
                juce::ScopedNoDenormals noDenormals;
                reference.process (expected, settings);
            }

            if (const auto lowestDb = gate.lowestGainDb(); lowestDb != reference.minGain)
                firstMismatch = "lowest gain of block " + std::to_string (b) + ": " + std::to_string (lowestDb)
                              + " dB, reference " + std::to_string (reference.minGain) + " dB";

            for (int c = 0; c < row.channels; ++c)
                for (int i = 0; i < size; ++i)
                    worst = std::max (worst, std::abs (output.getSample (c, i) - expected.getSample (c, i)));
        }

        EXPECT_EQ (firstMismatch, "");
        EXPECT_LE (worst, 1.0e-5f);
    }
}

// The key against the reference: a quiet input gated by bursts on the key,
// mono and stereo on either bus, the key switched to and from the input, the
// low-pass and the high-pass switched on and off, listening switched on and
// off, blocks of every size, also larger than prepared. One processor goes
// through every layout, prepared anew for each, as a host changes them.
TEST (GateEquivalence, KeyedOutputEqualsTheReference)
{
    struct Row
    {
        const char* name;
        juce::AudioChannelSet main, key;
        int preparedSize;
        std::vector<int> blockSizes;
    };

    using Set = juce::AudioChannelSet;
    const Row rows[] = {
        { "stereo, stereo key", Set::stereo(), Set::stereo(), 512, { 512, 64, 1, 300 } },
        { "stereo, mono key", Set::stereo(), Set::mono(), 256, { 256, 17, 1000 } },
        { "mono, stereo key", Set::mono(), Set::stereo(), 128, { 128, 5, 700 } },
        { "mono, mono key", Set::mono(), Set::mono(), 512, { 512, 33 } },
    };

    const std::vector<Change> changes = {
        { 0, "threshold", -30.0f }, { 0, "hold", 15.0f }, { 0, "release", 60.0f }, { 0, "key", 1.0f },
        { 30, "scLpf", 2000.0f }, { 45, "key", 0.0f }, { 60, "key", 1.0f }, { 70, "scHpf", 300.0f },
        { 80, "listen", 1.0f }, { 90, "scLpf", 20000.0f }, { 100, "bypass", 1.0f }, { 110, "bypass", 0.0f },
        { 120, "listen", 0.0f }, { 130, "scLpf", 500.0f }, { 140, "key", 0.0f },
    };

    GateHarness gate;
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        ASSERT_TRUE (gate.processor.setBusesLayout (gateLayout (row.main, row.key)));
        for (auto* parameter : gate.processor.getParameters())
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
        gate.processor.setListening (false);

        ReferenceGate reference;
        ReferenceGate::Settings settings;
        applyChanges (changes, 0, gate, settings);
        gate.prepare (sampleRate, row.preparedSize);
        reference.prepare (sampleRate, row.preparedSize, settings);

        const auto mainChannels = row.main.size(), keyChannels = row.key.size();
        std::string firstMismatch;
        auto worst = 0.0f;
        auto opened = false;
        int position = 0;
        for (int b = 0; b < 160 && firstMismatch.empty(); ++b)
        {
            if (b > 0)
                applyChanges (changes, b, gate, settings);

            const auto size = row.blockSizes[static_cast<size_t> (b) % row.blockSizes.size()];
            juce::AudioBuffer<float> buffer (mainChannels + keyChannels, size), expected (mainChannels, size), key (keyChannels, size);
            for (int i = 0; i < size; ++i)
            {
                for (int c = 0; c < mainChannels; ++c)
                    buffer.setSample (c, i, 0.002f * testSignal (c, position + i)); // never above the threshold
                for (int c = 0; c < keyChannels; ++c)
                    buffer.setSample (mainChannels + c, i, testSignal (1 - c, position + i));
            }
            expected.copyFrom (0, 0, buffer, 0, 0, size);
            if (mainChannels == 2)
                expected.copyFrom (1, 0, buffer, 1, 0, size);
            for (int c = 0; c < keyChannels; ++c)
                key.copyFrom (c, 0, buffer, mainChannels + c, 0, size);
            position += size;

            gate.process (buffer, size);

            // The reference in the pieces the processor cuts a larger block into.
            reference.minGain = 0.0f;
            for (int offset = 0; offset < size; offset += row.preparedSize)
            {
                const auto length = juce::jmin (row.preparedSize, size - offset);
                juce::AudioBuffer<float> piece (expected.getArrayOfWritePointers(), mainChannels, offset, length);
                juce::AudioBuffer<float> keyPiece (key.getArrayOfWritePointers(), keyChannels, offset, length);
                juce::ScopedNoDenormals noDenormals;
                reference.process (piece, settings, &keyPiece);
            }

            const auto span = gate.processor.gateGain.read();
            ASSERT_TRUE (span.has_value());
            if (span->lowestDb != reference.minGain)
                firstMismatch = "lowest gain of block " + std::to_string (b) + ": " + std::to_string (span->lowestDb)
                              + " dB, reference " + std::to_string (reference.minGain) + " dB";
            opened = opened || span->highestDb > -0.1f;

            for (int c = 0; c < mainChannels; ++c)
                for (int i = 0; i < size; ++i)
                    worst = std::max (worst, std::abs (buffer.getSample (c, i) - expected.getSample (c, i)));
        }

        EXPECT_EQ (firstMismatch, "");
        EXPECT_LE (worst, 1.0e-5f);
        EXPECT_TRUE (opened); // by the key alone
    }
}

// A host that changes the rate prepares the same instance again: nothing
// worked out for the old rate (filter and envelope coefficients, hold,
// lookahead, bypass ramp) or heard at it may carry over. The instance must
// then sound, to the bit, like one that only ever knew the new rate.
TEST (GateEquivalence, PreparedAgainAtAnotherRateSoundsLikeAFreshInstance)
{
    struct Row
    {
        const char* name;
        double firstRate;
        int firstBlock;
        double rate;
        int block;
        bool bypassed;
    };

    const Row rows[] = {
        { "44.1 to 96 kHz", 44100.0, 512, 96000.0, 512, false },
        { "96 to 44.1 kHz, blocks 256 to 1024", 96000.0, 256, 44100.0, 1024, false },
        { "44.1 to 96 kHz, bypassed", 44100.0, 512, 96000.0, 512, true },
    };

    const auto configure = [] (GateHarness& gate, bool bypassed)
    {
        gate.set ("threshold", -30.0f);
        gate.set ("attack", 0.5f);
        gate.set ("hold", 15.0f);
        gate.set ("release", 60.0f);
        gate.set ("range", -80.0f);
        gate.set ("scHpf", 150.0f);
        gate.setBypass (bypassed);
    };

    const auto signal = [] (double rate, double seconds)
    {
        juce::AudioBuffer<float> buffer (2, static_cast<int> (seconds * rate));
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (c, i, testSignal (c, i, rate));
        return buffer;
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        GateHarness again, fresh;
        configure (again, row.bypassed);
        configure (fresh, row.bypassed);

        // Ends in a burst, with the gate open and every state busy.
        again.prepare (row.firstRate, row.firstBlock);
        auto before = signal (row.firstRate, 0.45);
        again.process (before, row.firstBlock);

        again.prepare (row.rate, row.block);
        fresh.prepare (row.rate, row.block);
        EXPECT_EQ (fresh.processor.getLatencySamples(), again.processor.getLatencySamples());

        const auto input = signal (row.rate, 1.0);
        std::string firstMismatch;
        for (int offset = 0; offset < input.getNumSamples() && firstMismatch.empty(); offset += row.block)
        {
            const auto size = juce::jmin (row.block, input.getNumSamples() - offset);
            juce::AudioBuffer<float> fromAgain (2, size), fromFresh (2, size);
            for (int c = 0; c < 2; ++c)
            {
                fromAgain.copyFrom (c, 0, input, c, offset, size);
                fromFresh.copyFrom (c, 0, input, c, offset, size);
            }
            again.lowestGainDb();
            fresh.lowestGainDb();
            again.process (fromAgain, size);
            fresh.process (fromFresh, size);

            if (again.lowestGainDb() != fresh.lowestGainDb())
                firstMismatch = "lowest gain of the block at " + std::to_string (offset);
            for (int c = 0; c < 2 && firstMismatch.empty(); ++c)
                for (int i = 0; i < size && firstMismatch.empty(); ++i)
                    if (fromAgain.getSample (c, i) != fromFresh.getSample (c, i))
                        firstMismatch = "channel " + std::to_string (c) + " at sample " + std::to_string (offset + i);
        }

        EXPECT_EQ (firstMismatch, "");
    }
}
