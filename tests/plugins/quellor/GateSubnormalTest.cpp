#include "GateHarness.h"

#include "plugins/quellor/EnvelopeFollower.h"
#include "plugins/quellor/StateVariableFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace qo::plugins::quellor;
using qo::test::GateHarness;
using qo::test::SignalBuilder;

// These tests call the gate without the processing frame, so nothing else
// switches the flush-to-zero mode on for them.
namespace
{
constexpr double sampleRate = 48000.0;

bool isSubnormal (float x)
{
    return std::fpclassify (x) == FP_SUBNORMAL;
}

// Otherwise a test here could not fail.
bool arithmeticKeepsSubnormals()
{
    volatile auto smallest = std::numeric_limits<float>::min();
    return isSubnormal (smallest * 0.5f);
}

constexpr int tailLength = 25000;

// Half a second of loud noise, then a tail falling by 0.5 % per sample
// through the subnormal range, then ten seconds of digital silence.
std::vector<float> loudThenSilent()
{
    juce::Random random (5);
    std::vector<float> signal;
    for (int i = 0; i < static_cast<int> (0.5 * sampleRate); ++i)
        signal.push_back (2.0f * random.nextFloat() - 1.0f);
    for (int n = 0; n < tailLength; ++n)
        signal.push_back (static_cast<float> (0.5 * std::pow (0.995, n)));
    signal.resize (signal.size() + static_cast<std::size_t> (10.0 * sampleRate), 0.0f);
    return signal;
}

} // namespace

// Loud material, its tail and a long silence, fed to the filter and both
// kinds of envelope as the processor feeds them: in its flush-to-zero mode,
// with what is not a normal number heard as silence. They come to rest on
// zero without ever giving out a subnormal number; an envelope landing on a
// subnormal input would keep it.
TEST (GateSubnormals, FilterAndEnvelopesReachZeroWithoutPassingSubnormals)
{
    ASSERT_TRUE (arithmeticKeepsSubnormals());
    const auto signal = loudThenSilent();
    ASSERT_TRUE (std::any_of (signal.begin(), signal.end(), isSubnormal)) << "the tail passes through the subnormal range";
    const juce::ScopedNoDenormals noDenormals;

    for (const auto cutoff : { 25.0f, 200.0f, 2000.0f })
    {
        SCOPED_TRACE ("high-pass at " + juce::String (cutoff) + " Hz");
        StateVariableFilter filter;
        filter.prepare (sampleRate);
        filter.setCutoff (cutoff);

        auto firstSubnormal = -1;
        for (std::size_t i = 0; i < signal.size(); ++i)
        {
            const auto y = filter.process (normalOrZero (ChannelPair (signal[i], -signal[i])));
            if ((isSubnormal (y.first()) || isSubnormal (y.second())) && firstSubnormal < 0)
                firstSubnormal = static_cast<int> (i);
        }

        EXPECT_EQ (firstSubnormal, -1);
        // At a low corner a decay step can underflow to zero and leave the
        // states a few hundred dB down for good: silence, and normal numbers.
        const auto atRest = filter.process ({});
        EXPECT_LT (std::abs (atRest.first()), 1.0e-30f) << "silent after the silence";
        EXPECT_LT (std::abs (atRest.second()), 1.0e-30f) << "silent after the silence";
    }

    struct Row
    {
        const char* name;
        float attackMs, releaseMs, from;
        bool hearsTheSignal; // or else aims at 0
    };

    // The detector falls towards silence; the gain in dB rises towards an open 0 dB.
    const Row rows[] = {
        { "detector", 0.1f, 2.0f, 0.0f, true },
        { "gain opening from -80 dB", 1.0f, 200.0f, -80.0f, false },
        { "gain opening from -12 dB, slow attack", 50.0f, 200.0f, -12.0f, false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        EnvelopeFollower envelope;
        envelope.prepare (sampleRate);
        envelope.setTimes (row.attackMs, row.releaseMs);
        envelope.reset (row.from);

        auto firstSubnormal = -1;
        for (std::size_t i = 0; i < signal.size(); ++i)
        {
            const auto x = row.hearsTheSignal ? abs (normalOrZero (ChannelPair (signal[i]))).first() : 0.0f;
            if (isSubnormal (envelope.process (x)) && firstSubnormal < 0)
                firstSubnormal = static_cast<int> (i);
        }

        EXPECT_EQ (firstSubnormal, -1);
        EXPECT_EQ (envelope.getState(), 0.0f);
    }
}

// The whole gate, one sample per block: neither the gain nor the output ever
// holds a subnormal number, with the filter on or off, at any range.
TEST (GateSubnormals, GateNeverOutputsSubnormals)
{
    ASSERT_TRUE (arithmeticKeepsSubnormals());
    const auto signal = loudThenSilent();

    for (const auto scHpf : { 20.0f, 150.0f })
        for (const auto rangeDb : { -80.0f, -20.0f })
        {
            SCOPED_TRACE ("scHpf " + juce::String (scHpf) + ", range " + juce::String (rangeDb));
            GateHarness gate;
            gate.set ("threshold", -40.0f);
            gate.set ("range", rangeDb);
            gate.set ("scHpf", scHpf);
            gate.prepare (sampleRate, 1);

            // One sample per call, so that each reading of the lowest gain is one sample's gain.
            juce::AudioBuffer<float> sample (2, 1);
            auto firstSubnormalGain = -1, firstSubnormalOutput = -1;
            for (std::size_t i = 0; i < signal.size(); ++i)
            {
                sample.setSample (0, 0, signal[i]);
                sample.setSample (1, 0, -signal[i]);
                gate.process (sample, 1);

                if (isSubnormal (gate.lowestGainDb()) && firstSubnormalGain < 0)
                    firstSubnormalGain = static_cast<int> (i);
                if ((isSubnormal (sample.getSample (0, 0)) || isSubnormal (sample.getSample (1, 0))) && firstSubnormalOutput < 0)
                    firstSubnormalOutput = static_cast<int> (i);
            }

            EXPECT_EQ (firstSubnormalGain, -1);
            EXPECT_EQ (firstSubnormalOutput, -1);
        }
}
