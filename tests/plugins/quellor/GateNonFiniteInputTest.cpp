#include "GateHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using qo::test::GateHarness;
using qo::test::SignalBuilder;

// One sample that is not a number or infinite, in the middle of a burst, must
// not shut the gate for good: apart from that sample itself, which leaves the
// lookahead delay like any other, the output is that of the clean signal,
// including a second burst that opens the gate again after it closed.
TEST (GateNonFiniteInput, OneBadSampleLeavesTheGateAsTheCleanSignalWould)
{
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto inf = std::numeric_limits<float>::infinity();

    struct Row
    {
        const char* name;
        float bad, scHpf;
    };

    const Row rows[] = {
        {"NaN, filter off", nan, 20.0f},
        {"+inf, filter off", inf, 20.0f},
        {"-inf, filter off", -inf, 20.0f},
        {"NaN, filter on", nan, 200.0f},
        {"+inf, filter on", inf, 200.0f},
        {"-inf, filter on", -inf, 200.0f},
    };

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    constexpr int lookahead = 72; // 1.5 ms at 48 kHz
    constexpr float burstDb = -10.0f;

    SignalBuilder builder (sampleRate);
    builder.silence (0.05);
    const auto firstBurst = builder.position();
    builder.sine (1000.0, burstDb, 0.2).silence (0.6);
    const auto secondBurst = builder.position();
    builder.sine (1000.0, burstDb, 0.2).silence (0.1);
    const auto secondBurstEnd = secondBurst + static_cast<int> (0.2 * sampleRate);
    const auto badAt = firstBurst + static_cast<int> (0.1 * sampleRate) + 3; // not on a block boundary

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);

        GateHarness clean, poisoned;
        for (auto* gate : {&clean, &poisoned})
        {
            gate->set ("threshold", -40.0f);
            gate->set ("attack", 1.0f);
            gate->set ("hold", 20.0f);
            gate->set ("release", 50.0f);
            gate->set ("range", -80.0f);
            gate->set ("scHpf", row.scHpf);
            gate->prepare (sampleRate, blockSize);
        }

        auto expected = builder.toBuffer();
        auto output = builder.toBuffer();
        output.setSample (0, badAt, row.bad);

        clean.process (expected, blockSize);
        poisoned.process (output, blockSize);

        // The clean run itself closes between the bursts and lets the second through at 0 dB.
        ASSERT_LT (expected.getMagnitude (0, secondBurst - lookahead, lookahead), 1.0e-3f);
        ASSERT_NEAR (juce::Decibels::gainToDecibels (expected.getMagnitude (0, secondBurstEnd - 1000, 1000)), burstDb, 0.01f);

        auto worst = 0.0f;
        auto firstMismatch = -1;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < output.getNumSamples(); ++i)
            {
                if (c == 0 && i == badAt + lookahead)
                    continue;

                const auto difference = std::abs (output.getSample (c, i) - expected.getSample (c, i));
                if (!(difference <= 1.0e-4f) && firstMismatch < 0)
                    firstMismatch = i;
                worst = std::max (worst, std::isfinite (difference) ? difference : inf);
            }

        EXPECT_LE (worst, 1.0e-4f) << "first differing sample " << firstMismatch << ", bad sample at " << badAt;
    }
}
