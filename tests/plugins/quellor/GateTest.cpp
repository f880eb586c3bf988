#include "GateHarness.h"

#include "plugins/quellor/EnvelopeFollower.h"
#include "plugins/quellor/GainMath.h"

#include <gtest/gtest.h>

#include <cmath>

using qo::plugins::quellor::EnvelopeFollower;
using qo::test::GateHarness;
using qo::test::SignalBuilder;

namespace
{
constexpr float thresholdDb = -40.0f;

// The detector level in dB of a signal, sample by sample, as the gate hears it
// with the side-chain filter off.
std::vector<float> detectorLevels (const std::vector<float>& signal, double sampleRate)
{
    EnvelopeFollower detector;
    detector.prepare (sampleRate);
    detector.setTimes (0.1f, 2.0f);
    detector.reset (0.0f);

    std::vector<float> levels;
    for (const auto x : signal)
        levels.push_back (qo::plugins::quellor::GainMath::levelToDb (detector.process (std::abs (x))));
    return levels;
}

// First index from `start` on where the gain falls (a release begins) or -1.
int firstFall (const std::vector<float>& gains, int start)
{
    for (auto i = static_cast<std::size_t> (juce::jmax (1, start)); i < gains.size(); ++i)
        if (gains[i] < gains[i - 1])
            return static_cast<int> (i);
    return -1;
}

int firstRise (const std::vector<float>& gains, int start)
{
    for (auto i = static_cast<std::size_t> (juce::jmax (1, start)); i < gains.size(); ++i)
        if (gains[i] > gains[i - 1])
            return static_cast<int> (i);
    return -1;
}

float peakOf (const juce::AudioBuffer<float>& buffer, int channel, int start, int end)
{
    return buffer.getMagnitude (channel, start, end - start);
}
} // namespace

TEST (Gate, SilenceKeepsTheGateClosedAtRange)
{
    for (const auto rangeDb : { -80.0f, -45.0f, -12.5f })
    {
        SCOPED_TRACE (rangeDb);
        GateHarness gate;
        gate.set ("range", rangeDb);
        gate.prepare (48000.0);

        auto signal = SignalBuilder (48000.0).silence (0.3).toBuffer();
        const auto gains = gate.processSampleBySample (signal);

        EXPECT_TRUE (std::all_of (gains.begin(), gains.end(), [&] (float g) { return g == rangeDb; }));
    }
}

// After a loud tone opened the gate, a tone with its peak some dB below the
// threshold follows. Inside the 4 dB hysteresis the gate stays open; below it
// the gate holds for "hold" from the moment the level fell under the
// threshold minus 4 dB, then releases and closes.
TEST (Gate, HysteresisAndHold)
{
    struct Row
    {
        const char* name;
        double hz;
        float belowThresholdDb, holdMs;
        bool releases;
    };

    const Row rows[] = {
        { "2 dB below stays open", 1000.0, -2.0f, 50.0f, false },
        { "5 dB below holds, releases", 1000.0, -5.0f, 50.0f, true },
        { "hold 0 passes through hold for one sample", 1000.0, -5.0f, 0.0f, true },
        { "long hold", 1000.0, -5.0f, 200.0f, true },
        // The 100 Hz envelope dips under the threshold minus 4 dB between its
        // peaks and never exceeds the threshold, so the hold runs out.
        { "100 Hz ripple", 100.0, -2.0f, 50.0f, true },
    };

    constexpr double sampleRate = 48000.0;
    constexpr float rangeDb = -80.0f;

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        GateHarness gate;
        gate.set ("threshold", thresholdDb);
        gate.set ("range", rangeDb);
        gate.set ("attack", 1.0f);
        gate.set ("hold", row.holdMs);
        gate.set ("release", 50.0f);
        gate.prepare (sampleRate);

        SignalBuilder builder (sampleRate);
        builder.sine (1000.0, -20.0f, 0.2);
        const auto switchAt = builder.position();
        builder.sine (row.hz, thresholdDb + row.belowThresholdDb, 1.5);

        auto signal = builder.toBuffer();
        const auto gains = gate.processSampleBySample (signal);
        ASSERT_GT (gains[static_cast<std::size_t> (switchAt - 1)], -0.001f) << "the loud tone opens the gate";

        const auto releaseAt = firstFall (gains, switchAt);
        if (! row.releases)
        {
            EXPECT_EQ (releaseAt, -1);
            EXPECT_GT (*std::min_element (gains.begin() + switchAt, gains.end()), -0.001f);
            continue;
        }

        const auto levels = detectorLevels (builder.getSamples(), sampleRate);
        const auto fellBelow = static_cast<int> (std::find_if (levels.begin() + switchAt, levels.end(),
                                                               [] (float db) { return db < thresholdDb - 4.0f; })
                                                 - levels.begin());
        const auto holdSamples = static_cast<int> (std::lround (row.holdMs * 0.001 * sampleRate));
        EXPECT_EQ (releaseAt, fellBelow + juce::jmax (1, holdSamples));

        // Once released the gate never reopens and ends closed.
        EXPECT_EQ (firstRise (gains, releaseAt), -1);
        EXPECT_LE (gains.back(), rangeDb + 0.5f);
    }
}

// The gain moves exponentially in dB: from "range" it passes -0.1 dB after
// ln(|range| / 0.1) attack time constants (6.7 ms for -80 dB and 1 ms) and it
// comes within 0.5 dB of "range" after ln(|range| / 0.5) release time
// constants (about 1.0 s for -80 dB and 200 ms).
TEST (Gate, GainMovesExponentiallyInDb)
{
    struct Row
    {
        double sampleRate;
        float attackMs, releaseMs, rangeDb;
    };

    const Row rows[] = {
        { 48000.0, 1.0f, 200.0f, -80.0f },
        { 44100.0, 0.3f, 50.0f, -80.0f },
        { 96000.0, 5.0f, 1000.0f, -40.0f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.sampleRate);
        GateHarness gate;
        gate.set ("threshold", thresholdDb);
        gate.set ("range", row.rangeDb);
        gate.set ("attack", row.attackMs);
        gate.set ("hold", 0.0f);
        gate.set ("release", row.releaseMs);
        gate.prepare (row.sampleRate);

        SignalBuilder builder (row.sampleRate);
        builder.silence (0.01);
        builder.constant (-20.0f, 0.5);
        const auto endAt = builder.position();
        builder.silence (6.0 * row.releaseMs * 0.001 + 0.1);

        auto signal = builder.toBuffer();
        const auto gains = gate.processSampleBySample (signal);

        // Samples the gain takes to cover a ratio in dB with a time constant.
        // The float coefficient and the float state in dB drift by a fraction
        // of a percent from the exact curve as the gain nears its target.
        const auto expectNear = [&] (int measured, float ms, float ratio)
        {
            const auto expected = static_cast<double> (ms) * 0.001 * row.sampleRate * std::log (static_cast<double> (ratio));
            EXPECT_NEAR (measured, expected, 1.0 + 0.005 * expected);
        };

        const auto levels = detectorLevels (builder.getSamples(), row.sampleRate);
        const auto crossedAt = static_cast<int> (std::find_if (levels.begin(), levels.end(), [] (float db) { return db > thresholdDb; })
                                                 - levels.begin());
        const auto openAt = static_cast<int> (std::find_if (gains.begin() + crossedAt, gains.end(),
                                                            [] (float g) { return g > -0.1f; })
                                              - gains.begin());
        expectNear (openAt - crossedAt + 1, row.attackMs, -row.rangeDb / 0.1f);

        const auto releaseAt = firstFall (gains, endAt);
        ASSERT_GT (releaseAt, endAt);
        EXPECT_GT (gains[static_cast<std::size_t> (releaseAt - 1)], -1.0e-6f) << "fully open when the release begins";

        const auto closedAt = static_cast<int> (std::find_if (gains.begin() + releaseAt, gains.end(),
                                                              [&] (float g) { return g <= row.rangeDb + 0.5f; })
                                                - gains.begin());
        expectNear (closedAt - releaseAt + 1, row.releaseMs, -row.rangeDb / 0.5f);
    }
}

// However long the release and however high the rate, the gain ends on
// "range" itself: the closed gate's floor is the one that was set. A gain
// smoothed in float once stopped 0.5 dB or more above it at 96 kHz from a
// release of about 1.4 s on, and from 0.7 s on at 192 kHz.
TEST (Gate, ReleaseEndsOnTheRangeAtEveryRate)
{
    constexpr float rangeDb = -80.0f;
    constexpr float tailDb = -60.0f; // well below the threshold, so the gate closes on it
    constexpr int blockSize = 512;

    for (const auto sampleRate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        for (const auto releaseMs : { 5.0f, 200.0f, 700.0f, 1400.0f, 2000.0f })
        {
            SCOPED_TRACE (juce::String (sampleRate) + " Hz, release " + juce::String (releaseMs) + " ms");
            GateHarness gate;
            gate.set ("threshold", thresholdDb);
            gate.set ("range", rangeDb);
            gate.set ("hold", 0.0f);
            gate.set ("release", releaseMs);
            gate.prepare (sampleRate, blockSize);

            juce::AudioBuffer<float> block (1, blockSize);
            block.clear();
            for (int i = 0; i < blockSize; ++i)
                block.setSample (0, i, i % 2 == 0 ? 0.5f : -0.5f);
            for (int n = 0; n < static_cast<int> (0.1 * sampleRate) / blockSize; ++n)
                gate.process (block, blockSize);

            // Far more release time constants than the gain needs to come within a float step of "range".
            const auto tailBlocks = static_cast<int> (15.0 * releaseMs * 0.001 * sampleRate) / blockSize + 20;
            const auto tail = juce::Decibels::decibelsToGain (tailDb);
            for (int n = 0; n < tailBlocks; ++n)
            {
                block.clear();
                juce::FloatVectorOperations::fill (block.getWritePointer (0), tail, blockSize);
                gate.processor.gateGain.read();
                gate.process (block, blockSize);
            }

            EXPECT_NEAR (gate.lowestGainDb(), rangeDb, 1.0e-3f);
            EXPECT_NEAR (juce::Decibels::gainToDecibels (block.getSample (0, blockSize - 1), -200.0f), tailDb + rangeDb, 1.0e-3f);
        }
    }
}

TEST (Gate, RangeAtZeroPassesTheInputDelayedByTheLookahead)
{
    struct Row
    {
        double sampleRate;
        int lookahead;
    };

    const Row rows[] = { { 44100.0, 66 }, { 48000.0, 72 }, { 96000.0, 144 } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.sampleRate);
        GateHarness gate;
        gate.set ("range", 0.0f);
        gate.set ("scHpf", 150.0f);
        gate.prepare (row.sampleRate, 64);
        EXPECT_EQ (gate.processor.getLatencySamples(), row.lookahead);

        // Bursts and near silence, so the gate itself opens and closes.
        juce::Random random (11);
        SignalBuilder builder (row.sampleRate);
        for (int i = 0; i < 6; ++i)
            builder.noise (-6.0f, 0.03, random).noise (-70.0f, 0.05, random);

        const auto input = builder.toBuffer();
        auto output = input;
        for (int offset = 0, size = 1; offset < output.getNumSamples(); offset += size, size = size * 3 % 200 + 1)
            gate.process (output, size, offset, juce::jmin (offset + size, output.getNumSamples()));

        int mismatches = 0;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < output.getNumSamples(); ++i)
                mismatches += output.getSample (c, i) != (i >= row.lookahead ? input.getSample (c, i - row.lookahead) : 0.0f);

        EXPECT_EQ (mismatches, 0);
    }
}

TEST (Gate, SidechainFilterHearsHumWeakerButLeavesTheAudio)
{
    constexpr double sampleRate = 48000.0;

    // A 50 Hz hum 14 dB above the threshold opens the gate; through a 200 Hz
    // high-pass the detector hears it about 24 dB weaker, below the threshold.
    for (const auto scHpf : { 20.0f, 200.0f })
    {
        SCOPED_TRACE (scHpf);
        GateHarness gate;
        gate.set ("threshold", thresholdDb);
        gate.set ("range", -80.0f);
        gate.set ("hold", 0.0f);
        gate.set ("release", 20.0f);
        gate.set ("scHpf", scHpf);
        gate.prepare (sampleRate);

        auto signal = SignalBuilder (sampleRate).sine (50.0, thresholdDb + 14.0f, 1.0).toBuffer();
        const auto inputPeak = peakOf (signal, 0, 0, signal.getNumSamples());
        gate.process (signal, 512);

        const auto gainDb = juce::Decibels::gainToDecibels (peakOf (signal, 0, 24000, 48000) / inputPeak);
        EXPECT_NEAR (gainDb, scHpf > 20.05f ? -80.0f : 0.0f, 0.1f);
    }

    // Opened by a tone the filter passes, the gate hands the hum on untouched.
    GateHarness gate;
    gate.set ("threshold", thresholdDb);
    gate.set ("scHpf", 200.0f);
    gate.prepare (sampleRate);

    const auto hum = SignalBuilder (sampleRate).sine (50.0, -26.0f, 0.5).toBuffer();
    auto input = SignalBuilder (sampleRate).sine (2000.0, -20.0f, 0.5).toBuffer();
    for (int c = 0; c < 2; ++c)
        input.addFrom (c, 0, hum, c, 0, hum.getNumSamples());

    auto output = input;
    gate.process (output, 512);

    // Once open the gain is within 0.001 dB of 0 dB.
    auto worst = 0.0f;
    for (int i = 4800; i < output.getNumSamples(); ++i)
        worst = std::max (worst, std::abs (output.getSample (0, i) - input.getSample (0, i - 72)));

    EXPECT_LT (worst, 2.0e-4f * peakOf (input, 0, 0, input.getNumSamples()));
}

// A constant level 10 dB above the threshold: the filter removes it from the
// detector, so switching the filter decides whether the gate hears it. The
// filtered signal is faded in or out over 10 ms, so the gate reacts only part
// of the way into the fade.
TEST (Gate, SidechainFilterFadesOverTenMs)
{
    struct Row
    {
        const char* name;
        float scHpfBefore, scHpfAfter;
        double earliestMs, latestMs;
    };

    const Row rows[] = {
        // The unfiltered share falls under 0.2 (-14 dB) 8 ms into the fade; the
        // detector's 2 ms release follows a little later.
        { "switching on", 20.0f, 200.0f, 9.0, 11.0 },
        // The unfiltered share rises above 0.32 (-10 dB) 3.2 ms into the fade.
        { "switching off", 200.0f, 20.0f, 3.0, 3.5 },
    };

    constexpr double sampleRate = 48000.0;

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        GateHarness gate;
        gate.set ("threshold", thresholdDb);
        gate.set ("range", -80.0f);
        gate.set ("hold", 0.0f);
        gate.set ("release", 5.0f);
        gate.set ("scHpf", row.scHpfBefore);
        gate.prepare (sampleRate);

        auto signal = SignalBuilder (sampleRate).constant (thresholdDb + 10.0f, 1.05).toBuffer();
        const auto switchAt = static_cast<int> (sampleRate);
        gate.process (signal, 480, 0, switchAt);
        gate.set ("scHpf", row.scHpfAfter);
        const auto gains = gate.processSampleBySample (signal, switchAt);

        const auto reactsAt = row.scHpfAfter > 20.05f ? firstFall (gains, 0) : firstRise (gains, 0);
        ASSERT_GE (reactsAt, 0);
        const auto ms = reactsAt * 1000.0 / sampleRate;
        EXPECT_GE (ms, row.earliestMs);
        EXPECT_LE (ms, row.latestMs);
    }
}

// The filter, switched on again, starts from rest: what it held when it was
// switched off does not reach the detector as a burst.
TEST (Gate, SidechainFilterStartsFromRest)
{
    constexpr double sampleRate = 48000.0;
    GateHarness gate;
    gate.set ("threshold", thresholdDb);
    gate.set ("hold", 0.0f);
    gate.set ("release", 5.0f);
    gate.set ("scHpf", 200.0f);
    gate.prepare (sampleRate);

    // A constant the filter holds as a low-pass state, then silence.
    auto signal = SignalBuilder (sampleRate).constant (-10.0f, 0.5).silence (0.5).toBuffer();
    const auto silenceAt = static_cast<int> (0.5 * sampleRate);
    gate.process (signal, 480, 0, silenceAt - 4800);
    gate.set ("scHpf", 20.0f);
    gate.process (signal, 480, silenceAt - 4800, silenceAt + 9600);
    gate.set ("scHpf", 200.0f);
    const auto gains = gate.processSampleBySample (signal, silenceAt + 9600);

    EXPECT_EQ (firstRise (gains, 0), -1);
    EXPECT_LE (gains.back(), -79.5f);
}

TEST (Gate, OneGainForBothChannelsAndMonoBlocks)
{
    constexpr double sampleRate = 48000.0;
    juce::Random random (5);
    SignalBuilder builder (sampleRate);
    for (int i = 0; i < 4; ++i)
        builder.noise (-10.0f, 0.02, random).silence (0.06);

    for (const auto scHpf : { 20.0f, 300.0f })
    {
        SCOPED_TRACE (scHpf);

        // Stereo: the left channel is a quiet constant that never opens the gate
        // by itself, so its output shows the gain the loud right channel set.
        GateHarness stereoGate;
        stereoGate.set ("scHpf", scHpf);
        stereoGate.set ("range", -60.0f);
        stereoGate.set ("hold", 0.0f);
        stereoGate.set ("release", 10.0f);
        stereoGate.prepare (sampleRate);
        auto stereo = builder.toBuffer();
        const auto quiet = juce::Decibels::decibelsToGain (-70.0f);
        juce::FloatVectorOperations::fill (stereo.getWritePointer (0), quiet, stereo.getNumSamples());
        const auto stereoInput = stereo;
        stereoGate.process (stereo, 256);

        auto worst = 0.0f;
        auto opened = false, closed = false;
        for (int i = 72; i < stereo.getNumSamples(); ++i)
        {
            const auto in = stereoInput.getSample (1, i - 72);
            if (std::abs (in) > 1.0e-3f)
                worst = std::max (worst, std::abs (stereo.getSample (1, i) / in - stereo.getSample (0, i) / quiet));
            opened = opened || stereo.getSample (0, i) > 0.5f * quiet;
            closed = closed || stereo.getSample (0, i) < 0.01f * quiet;
        }
        EXPECT_LT (worst, 1.0e-5f);
        EXPECT_TRUE (opened && closed);

        // Mono: gated by its single channel exactly as a stereo block with that
        // channel twice.
        GateHarness monoGate, twinGate;
        for (auto* gate : { &monoGate, &twinGate })
        {
            gate->set ("scHpf", scHpf);
            gate->prepare (sampleRate);
        }

        auto mono = builder.toBuffer (1);
        auto twin = builder.toBuffer (2);
        monoGate.process (mono, 256);
        twinGate.process (twin, 256);

        int mismatches = 0;
        for (int i = 0; i < mono.getNumSamples(); ++i)
            mismatches += mono.getSample (0, i) != twin.getSample (0, i);
        EXPECT_EQ (mismatches, 0);
        EXPECT_GT (mono.getMagnitude (0, 0, mono.getNumSamples()), 0.1f);
    }
}

// A host that passes more than it prepared for gets what one that keeps to
// it gets.
TEST (Gate, LongerBlockThanPreparedIsGatedWhole)
{
    constexpr double sampleRate = 48000.0;
    juce::Random random (21);
    SignalBuilder builder (sampleRate);
    for (int i = 0; i < 3; ++i)
        builder.noise (-10.0f, 0.02, random).silence (0.04);

    GateHarness direct, framed;
    for (auto* gate : { &direct, &framed })
    {
        gate->set ("hold", 5.0f);
        gate->set ("release", 10.0f);
        gate->prepare (sampleRate, 64);
    }

    auto whole = builder.toBuffer();
    auto pieces = whole;
    direct.process (whole, whole.getNumSamples());
    framed.process (pieces, 64);

    int mismatches = 0;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < whole.getNumSamples(); ++i)
            mismatches += whole.getSample (c, i) != pieces.getSample (c, i);
    EXPECT_EQ (mismatches, 0);
    EXPECT_GT (whole.getMagnitude (0, 0, whole.getNumSamples()), 0.1f);
}
