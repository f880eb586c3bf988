/*
 * Measures the bypass crossfade from the audio that comes out, then checks what a fully bypassed
 * gate still does inside. Each case sets its parameters, prepares the processor and runs one
 * buffer in place through it in sections, changing bypass or reading telemetry between them. The
 * signals are built so that the expected output follows from the input, the lookahead delay and
 * the fade position. Gain and meter readings are tied to the section just played, so the order of
 * processing and reading matters.
 */
#include "GateHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using qo::test::GateHarness;
using qo::test::SignalBuilder;

namespace
{
constexpr float thresholdDb = -40.0f;
constexpr float rangeDb = -80.0f;
constexpr int blockSize = 256;
} // namespace

// A constant 20 dB under the threshold keeps the gate closed, so the processed
// signal is that level at "range" and the dry signal the level itself; where
// the output lies between them shows the crossfade's weight sample by sample.
TEST (GateBypass, CrossfadesLinearlyOverThirtyMs)
{
    struct Row
    {
        const char* name;
        double sampleRate;
        // Fade length in samples, 0.03 times the sample rate: 44100 * 0.03 = 1323.
        int steps;
        bool bypassedWhenPrepared;
    };

    const Row rows[] = {
        { "44.1 kHz", 44100.0, 1323, false },
        { "48 kHz", 48000.0, 1440, false },
        { "96 kHz", 96000.0, 2880, false },
        // Preparing returns to the processed signal; the next block fades to dry.
        { "prepared while bypassed", 48000.0, 1440, true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        GateHarness gate;
        gate.set ("threshold", thresholdDb);
        gate.set ("range", rangeDb);
        gate.setBypass (row.bypassedWhenPrepared);
        gate.prepare (row.sampleRate, blockSize);

        // Block-aligned switching points, each followed by more than a whole fade.
        const auto onAt = row.bypassedWhenPrepared ? 0 : 40 * blockSize;
        // 40 blocks are 10240 samples, more than three times the longest fade of 2880, so each
        // fade ends before the next switch.
        const auto offAt = onAt + 40 * blockSize;
        const auto endAt = offAt + 40 * blockSize;
        ASSERT_GT (offAt - onAt, row.steps);

        const auto level = juce::Decibels::decibelsToGain (thresholdDb - 20.0f);
        const auto processed = level * juce::Decibels::decibelsToGain (rangeDb);
        auto signal = SignalBuilder (row.sampleRate).constant (thresholdDb - 20.0f, endAt / row.sampleRate).toBuffer();
        const auto lookahead = gate.processor.getLatencySamples();

        // With onAt at 0 this range is empty, and the fade to dry starts with the very first
        // sample.
        gate.process (signal, blockSize, 0, onAt);
        gate.setBypass (true);
        gate.process (signal, blockSize, onAt, offAt);
        gate.setBypass (false);
        gate.process (signal, blockSize, offAt, endAt);

        auto worst = 0.0f;
        // Starts after the lookahead, because until then the delay puts out silence instead of the
        // constant level and the weight would mean nothing.
        for (int i = lookahead; i < endAt; ++i)
        {
            const auto expected = i < onAt    ? 1.0f
                                : i < offAt   ? juce::jmax (0.0f, 1.0f - static_cast<float> (i - onAt + 1) / static_cast<float> (row.steps))
                                              : juce::jmin (1.0f, static_cast<float> (i - offAt + 1) / static_cast<float> (row.steps));
            // Solves the mix for the share of the gated signal: 0 when the output is the dry
            // level, 1 when it is the gated level. At 48 kHz the 720th sample of the fade to dry
            // should give 1 - 720 / 1440 = 0.5.
            const auto weight = (level - signal.getSample (1, i)) / (level - processed);
            worst = juce::jmax (worst, std::abs (weight - expected));
        }

        EXPECT_LT (worst, 1.0e-4f);
    }
}

// Fully bypassed, the host hears the input delayed by the lookahead, and the
// output meter shows just that, while the gate keeps running underneath.
TEST (GateBypass, FullyBypassedPassesTheDelayedInputWhileTheGateRuns)
{
    constexpr double sampleRate = 48000.0;
    constexpr int lookahead = 72;
    GateHarness gate;
    gate.set ("threshold", thresholdDb);
    gate.set ("range", rangeDb);
    gate.set ("hold", 0.0f);
    gate.set ("release", 20.0f);
    gate.setBypass (true);
    gate.prepare (sampleRate, blockSize);

    juce::Random random (8);
    SignalBuilder builder (sampleRate);
    // 50 ms of silence outlasts the 30 ms fade to dry that follows prepare, so from loudAt on the
    // output is purely dry.
    builder.silence (0.05);
    const auto loudAt = builder.position();
    builder.noise (-10.0f, 0.1, random);
    const auto quietAt = builder.position();
    builder.noise (-60.0f, 0.3, random);
    const auto lastPartAt = builder.position() - static_cast<int> (0.05 * sampleRate);

    const auto input = builder.toBuffer();
    // Processing overwrites its buffer, so the untouched input is kept for comparison.
    auto output = input;

    const auto readOutputMeter = [&] { return gate.processor.outputMeter.read (0).peak; };
    const auto delayedInputPeak = [&] (int from, int to)
    {
        auto peak = 0.0f;
        for (int i = from; i < to; ++i)
            peak = std::max (peak, std::abs (input.getSample (0, i - lookahead)));
        return peak;
    };

    gate.process (output, blockSize, 0, loudAt);
    readOutputMeter();
    gate.process (output, blockSize, loudAt, quietAt - blockSize);
    // Discards the gains gathered while the gate was opening, so the next reading covers just the
    // last block of the loud part. The output is dry here, so this telemetry is what proves the
    // gate runs.
    gate.processor.gateGain.read();
    gate.process (output, blockSize, quietAt - blockSize, quietAt);
    EXPECT_GT (gate.lowestGainDb(), -1.0f) << "the gate opened for the loud part";
    EXPECT_EQ (readOutputMeter(), delayedInputPeak (loudAt, quietAt));

    gate.process (output, blockSize, quietAt, lastPartAt);
    // 250 ms into the quiet part, with no hold and a 20 ms release, the gate has had time to
    // close. Both readings are dropped so that the checks below cover the last 50 ms alone.
    gate.processor.gateGain.read();
    readOutputMeter();
    gate.process (output, blockSize, lastPartAt, output.getNumSamples());
    EXPECT_LE (gate.lowestGainDb(), rangeDb + 0.5f) << "and closed again";
    EXPECT_EQ (readOutputMeter(), delayedInputPeak (lastPartAt, output.getNumSamples()));

    int mismatches = 0;
    // Compared for exact equality: at full bypass no trace of the gated signal or of rounding may
    // remain.
    for (int c = 0; c < 2; ++c)
        for (int i = loudAt; i < output.getNumSamples(); ++i)
            mismatches += output.getSample (c, i) != input.getSample (c, i - lookahead);
    EXPECT_EQ (mismatches, 0);
}
