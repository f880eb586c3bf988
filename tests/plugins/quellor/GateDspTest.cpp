#include "plugins/quellor/DelayLine.h"
#include "plugins/quellor/EnvelopeFollower.h"
#include "plugins/quellor/GainMath.h"
#include "plugins/quellor/GateStateMachine.h"
#include "plugins/quellor/StateVariableFilter.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <string>

using namespace qo::plugins::quellor;

namespace
{
constexpr double sampleRate = 48000.0;

// The peak is 1, or 0 dB, so measured levels in dB read directly as relative to the peak.
float sineSample (double hz, int i)
{
    return static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * hz * i / sampleRate));
}
} // namespace

// The detector's own ripple decides how close to the threshold a steady tone
// may come before the gate starts to flutter.
TEST (GateDsp, DetectorEnvelopeOfSteadySines)
{
    struct Row
    {
        double hz;
        float highestDb, lowestDb, toleranceDb; // relative to the sine's peak
    };

    const Row rows[] = {
        { 1000.0, -0.47f, -1.16f, 0.05f }, // about 0.5 to 1.2 dB below the peak
        { 100.0, -0.02f, -5.53f, 0.05f },  // ripples down by about 5.5 dB
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.hz);
        EnvelopeFollower detector;
        detector.prepare (sampleRate);
        // Rises within 0.1 ms and falls over 2 ms. Rectified peaks are 5 ms apart at 100 Hz but
        // 0.5 ms apart at 1 kHz, so the envelope sags much further between them at the low
        // frequency.
        detector.setTimes (0.1f, 2.0f);
        detector.reset (0.0f);

        auto highest = -1000.0f, lowest = 1000.0f;
        for (int i = 0; i < static_cast<int> (0.2 * sampleRate); ++i)
        {
            const auto levelDb = GainMath::levelToDb (detector.process (std::abs (sineSample (row.hz, i))));
            // Skips the first 50 ms, where the rise from the reset value of 0 would count as the
            // lowest level. The 150 ms left hold 15 whole periods even at 100 Hz.
            if (i >= static_cast<int> (0.05 * sampleRate))
            {
                highest = std::max (highest, levelDb);
                lowest = std::min (lowest, levelDb);
            }
        }

        EXPECT_NEAR (highest, row.highestDb, row.toleranceDb);
        EXPECT_NEAR (lowest, row.lowestDb, row.toleranceDb);
    }
}

// Times are in milliseconds: 1 ms at 48 kHz is 48 samples, giving exp (-1 / 48), about 0.979. A
// time or a sample rate of zero must give 0 instead of a division by zero.
TEST (GateDsp, EnvelopeCoefficients)
{
    EXPECT_FLOAT_EQ (EnvelopeFollower::coefficient (1.0f, 48000.0), static_cast<float> (std::exp (-1.0 / 48.0)));
    EXPECT_EQ (EnvelopeFollower::coefficient (0.0f, 48000.0), 0.0f);
    EXPECT_EQ (EnvelopeFollower::coefficient (1.0f, 0.0), 0.0f);

    // With a coefficient of 0 the output follows at once.
    EnvelopeFollower instant;
    instant.prepare (48000.0);
    instant.setTimes (0.0f, 0.0f);
    instant.reset (0.0f);
    // One step up and one step down, so that both the rising and the falling coefficient are
    // exercised.
    EXPECT_EQ (instant.process (0.25f), 0.25f);
    EXPECT_EQ (instant.process (0.125f), 0.125f);
}

// Each step is the plain formula, x + (state - x) * (x > state ? attack : release),
// landing on x when it cannot move, to the bit: with the attack faster than
// the release (the detector, most settings), slower (a 50 ms attack with a
// 5 ms release), the two equal, and an instant attack; both the step without
// a branch and the steady one.
TEST (GateDsp, EnvelopeStepIsThePlainFormulaToTheBit)
{
    struct Row
    {
        const char* name;
        float attackMs, releaseMs;
    };

    const Row rows[] = {
        { "detector", 0.1f, 2.0f },
        { "attack slower than release", 50.0f, 5.0f },
        { "equal times", 5.0f, 5.0f },
        { "instant attack", 0.0f, 200.0f },
    };

    // Under flush-to-zero, as the gate runs it.
    juce::ScopedNoDenormals noDenormals;

    for (const auto steady : { false, true })
    {
        for (const auto& row : rows)
        {
            SCOPED_TRACE (std::string (row.name) + (steady ? ", steady step" : ""));
            EnvelopeFollower envelope;
            envelope.prepare (sampleRate);
            envelope.setTimes (row.attackMs, row.releaseMs);
            envelope.reset (-80.0f);

            const auto attack = EnvelopeFollower::coefficient (row.attackMs, sampleRate);
            const auto release = EnvelopeFollower::coefficient (row.releaseMs, sampleRate);
            auto expected = -80.0f;
            auto firstMismatch = -1;

            // Steps between 0 and -80, as the gain smoother takes them, then a noisy
            // level around 0.1, as the detector hears it.
            juce::Random random (7);
            for (int i = 0; i < 4 * static_cast<int> (sampleRate) && firstMismatch < 0; ++i)
            {
                const auto x = i < 2 * static_cast<int> (sampleRate) ? ((i / 9000) % 2 == 0 ? 0.0f : -80.0f) : 0.1f * random.nextFloat();
                const auto next = x + (expected - x) * (x > expected ? attack : release);
                expected = next == expected ? x : next;

                const auto stepped = steady ? envelope.processSteady (ChannelPair (x)).first() : envelope.process (x);
                if (stepped != expected)
                    firstMismatch = i;
            }

            EXPECT_EQ (firstMismatch, -1);
        }
    }
}

// One pass through every transition, with a hold of three samples and the
// range at -60 dB.
TEST (GateDsp, StateMachineTransitions)
{
    constexpr float range = -60.0f;
    // These name the argument they stand in for: above and below are both true, and the negated
    // forms just fill the other slot.
    constexpr bool above = true, below = true, neither = false;

    struct Step
    {
        const char* what;
        bool above, below;
        // The gain is dictated by the script, since the machine returns a target and leaves the
        // movement towards it to its caller.
        float gainDb;
        GateState state;
        float target;
    };

    // Each row starts from the state the previous one left, so rows can't be reordered or dropped
    // alone. Entering hold counts as its first sample: with a hold of 3, three steps report hold
    // and the fourth releases. A hold entered from attack keeps the target at 0 dB, so the gain
    // may go on rising. The closing bound is inclusive: -59.5 dB closes, -59.4 dB is still
    // releasing.
    const Step script[] = {
        { "silence", neither, below, range, GateState::closed, range },
        { "opens", above, ! below, range, GateState::attack, 0.0f },
        { "between the bounds", neither, neither, -30.0f, GateState::attack, 0.0f },
        { "gain not yet past -0.1 dB", neither, neither, -0.11f, GateState::attack, 0.0f },
        { "gain past -0.1 dB, before looking at the level", neither, below, -0.09f, GateState::open, 0.0f },
        { "inside the hysteresis", neither, neither, -0.01f, GateState::open, 0.0f },
        { "below: hold 3", neither, below, 0.0f, GateState::hold, 0.0f },
        { "hold 2, counting on between the bounds", neither, neither, 0.0f, GateState::hold, 0.0f },
        { "hold 1", neither, below, 0.0f, GateState::hold, 0.0f },
        { "above during hold", above, ! below, 0.0f, GateState::open, 0.0f },
        { "full hold again", neither, below, 0.0f, GateState::hold, 0.0f },
        { "hold 2", neither, below, 0.0f, GateState::hold, 0.0f },
        { "hold 1", neither, below, 0.0f, GateState::hold, 0.0f },
        { "hold over", neither, below, 0.0f, GateState::release, range },
        { "releasing", neither, below, range + 0.6f, GateState::release, range },
        { "above during release", above, ! below, range + 0.6f, GateState::attack, 0.0f },
        { "attack falls below", neither, below, -20.0f, GateState::hold, 0.0f },
        { "hold 2", neither, below, -10.0f, GateState::hold, 0.0f },
        { "hold 1", neither, below, -5.0f, GateState::hold, 0.0f },
        { "hold over", neither, below, -3.0f, GateState::release, range },
        { "within 0.5 dB of the range", neither, below, range + 0.5f, GateState::closed, range },
        { "stays closed between the bounds", neither, neither, range, GateState::closed, range },
    };

    GateStateMachine machine;
    machine.reset();
    for (const auto& step : script)
    {
        SCOPED_TRACE (step.what);
        EXPECT_EQ (machine.step (step.above, step.below, step.gainDb, range, 3), step.target);
        EXPECT_EQ (machine.getState(), step.state);
    }

    // With no hold the gate passes through Hold for one sample.
    machine.reset();
    // Two steps bring the machine to open: the level starts the attack, then a gain of -0.01 dB,
    // past the -0.1 dB bound, completes it.
    machine.step (above, ! below, range, range, 0);
    machine.step (neither, neither, -0.01f, range, 0);
    EXPECT_EQ (machine.step (neither, below, 0.0f, range, 0), 0.0f);
    EXPECT_EQ (machine.getState(), GateState::hold);
    EXPECT_EQ (machine.step (neither, below, 0.0f, range, 0), range);
    EXPECT_EQ (machine.getState(), GateState::release);
}

TEST (GateDsp, HighPassResponse)
{
    struct Row
    {
        double hz;
        float expectedDb, toleranceDb;
    };

    // 12 dB per octave below the 200 Hz corner, -3 dB at it (q 0.707), flat above.
    const Row rows[] = {
        { 50.0, -24.1f, 0.2f },
        { 100.0, -12.3f, 0.2f },
        { 200.0, -3.0f, 0.1f },
        { 2000.0, 0.0f, 0.05f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.hz);
        StateVariableFilter filter;
        filter.prepare (sampleRate);
        filter.setCutoff (200.0f);

        // Steady-state amplitude from the power over whole periods, which a
        // sampled peak would miss by up to a sample's phase.
        auto energy = 0.0;
        auto mirrored = true;
        // Half a second to settle, then as long again to measure, which holds 25 whole periods at
        // 50 Hz.
        const auto settled = static_cast<int> (0.5 * sampleRate);
        for (int i = 0; i < 2 * settled; ++i)
        {
            const auto x = sineSample (row.hz, i);
            // The second channel gets the negated input. Negation is exact in floating point, so
            // separate states must give an exact mirror image, while a shared state would break
            // it.
            const auto y = filter.process ({ x, -x });
            mirrored = mirrored && y.second() == -y.first(); // the channels keep their own states
            if (i >= settled)
                energy += static_cast<double> (y.first()) * y.first();
        }

        // A sine of amplitude A has a mean square of A * A / 2, so doubling the mean gives the
        // squared amplitude. At the corner that is about 0.5, or -3 dB.
        EXPECT_NEAR (10.0 * std::log10 (2.0 * energy / settled), row.expectedDb, row.toleranceDb);
        EXPECT_TRUE (mirrored);
    }
}

// The output must not depend on how the signal is cut into blocks; a length of 0 must pass it
// through unchanged.
TEST (GateDsp, DelayLineDelaysByItsLengthInAnyBlocking)
{
    juce::Random random (3);
    for (const auto length : { 0, 1, 5, 66, 72, 144 })
    {
        SCOPED_TRACE (length);
        DelayLine delay;
        delay.prepare (length);

        std::vector<float> input (3000);
        for (auto& x : input)
            x = random.nextFloat();

        // Both channels, in blocks shorter and longer than the delay.
        std::array<std::vector<float>, 2> output { input, input };
        for (int offset = 0; offset < static_cast<int> (input.size());)
        {
            // Between 1 and 300 samples, cut to what is left. A block longer than the delay must
            // return some of its own input, a shorter one only what earlier blocks stored.
            const auto size = juce::jmin (1 + random.nextInt (300), static_cast<int> (input.size()) - offset);
            for (int c = 0; c < 2; ++c)
                delay.process (c, output[static_cast<std::size_t> (c)].data() + offset, size);
            offset += size;
        }

        int mismatches = 0;
        for (int i = 0; i < static_cast<int> (input.size()); ++i)
        {
            // Before the delay has filled it gives zeros: with a length of 5, samples 0 to 4 are 0
            // and sample 5 is the first input.
            const auto expected = i >= length ? input[static_cast<std::size_t> (i - length)] : 0.0f;
            mismatches += output[0][static_cast<std::size_t> (i)] != expected;
            mismatches += output[1][static_cast<std::size_t> (i)] != expected;
        }
        EXPECT_EQ (mismatches, 0);
    }
}
