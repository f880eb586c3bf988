/*
 * Checks the gate's factory presets in three ways: against a hand-written table, against the
 * processor's parameter layout, and by loading them into a running processor. The first two tests
 * read only what the static calls return, so they need no processor instance. The third drives one
 * through the harness and reads the raw parameter values after each load. Order matters
 * throughout: rows are matched by index, and so are the values inside a preset.
 */
#include "GateHarness.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <utility>

using qo::plugins::quellor::Processor;

namespace
{
// One row of the table, filled by position, so the fields must stay in the order of the columns.
struct ExpectedPreset
{
    const char* name;
    float threshold, attack, hold, release, range, scHpf;
};

// The shipped table, written out here so that a slip in the code's own copy shows.
constexpr ExpectedPreset expectedPresets[] = {
    { "Default",                   -40.0f, 1.0f,  50.0f,  200.0f, -80.0f, 20.0f  },
    { "Drums - Toms",              -45.0f, 0.3f,  100.0f, 180.0f, -80.0f, 100.0f },
    { "Drums - Tight Snare",       -35.0f, 0.1f,  40.0f,  80.0f,  -80.0f, 200.0f },
    { "Drums - Kick Focus",        -38.0f, 0.1f,  60.0f,  120.0f, -80.0f, 20.0f  },
    { "Drums - Room Control",      -42.0f, 0.5f,  120.0f, 250.0f, -18.0f, 120.0f },
    { "Vocals - Cleanup",          -50.0f, 2.0f,  100.0f, 300.0f, -25.0f, 100.0f },
    { "Vocals - Broadcast",        -45.0f, 1.0f,  150.0f, 400.0f, -40.0f, 120.0f },
    { "Vocals - Stack Tightener",  -48.0f, 1.5f,  80.0f,  250.0f, -60.0f, 150.0f },
    { "Vocals - Podcast Dialog",   -52.0f, 2.0f,  200.0f, 500.0f, -20.0f, 100.0f },
    { "Guitar - Amp Hiss",         -55.0f, 1.0f,  60.0f,  250.0f, -50.0f, 80.0f  },
    { "Guitar - Chug",             -40.0f, 0.05f, 30.0f,  60.0f,  -80.0f, 120.0f },
    { "Guitar - Hum Control",      -52.0f, 1.0f,  80.0f,  300.0f, -45.0f, 20.0f  },
    { "Bus - Drum Bus Tighten",    -45.0f, 0.3f,  100.0f, 200.0f, -12.0f, 60.0f  },
    { "Creative - Stutter Hard",   -30.0f, 0.01f, 0.0f,   5.0f,   -80.0f, 20.0f  },
    { "Creative - Gated Reverb",   -35.0f, 0.1f,  200.0f, 50.0f,  -80.0f, 150.0f },
    { "Creative - Transient Only", -30.0f, 0.05f, 20.0f,  40.0f,  -80.0f, 20.0f  },
};
} // namespace

TEST (GateFactoryPresets, TableMatchesTheShippedPresetsRowByRow)
{
    const auto presets = Processor::createFactoryPresets();

    // Stops the test here on a mismatch, because the loop uses one index for both tables and a
    // longer preset list would read past the expected one.
    ASSERT_EQ (presets.size(), std::size (expectedPresets));
    for (size_t row = 0; row < presets.size(); ++row)
    {
        const auto& preset = presets[row];
        const auto& expected = expectedPresets[row];
        SCOPED_TRACE (expected.name);

        EXPECT_EQ (preset.name, expected.name);
        // Pairs each column with its parameter id in the order a preset must store them: for
        // "Guitar - Chug", index 1 has to be "attack" with 0.05.
        const std::pair<const char*, float> expectedValues[] = {
            { "threshold", expected.threshold }, { "attack", expected.attack }, { "hold", expected.hold },
            { "release", expected.release },     { "range", expected.range },   { "scHpf", expected.scHpf },
        };
        ASSERT_EQ (preset.values.size(), std::size (expectedValues));
        for (size_t i = 0; i < preset.values.size(); ++i)
        {
            EXPECT_EQ (preset.values[i].first, expectedValues[i].first);
            EXPECT_FLOAT_EQ (preset.values[i].second, expectedValues[i].second) << expectedValues[i].first;
        }
    }
}

TEST (GateFactoryPresets, DefaultFirstEveryValueInRangeNamesUnique)
{
    const auto presets = Processor::createFactoryPresets();
    const auto parameters = Processor::createParameterLayout();

    // Also guards the front() below, which must not be called on an empty list.
    ASSERT_EQ (presets.size(), std::size (expectedPresets));
    EXPECT_EQ (presets.front().name, "Default");

    std::set<juce::String> names;
    for (const auto& preset : presets)
    {
        SCOPED_TRACE (preset.name);
        EXPECT_TRUE (names.insert (preset.name).second) << "a second preset of this name";

        // The six of 1.0, in the parameters' own order; the low-pass, the
        // key and the bypass follow them and are not stored.
        ASSERT_EQ (preset.values.size(), 6u);
        for (size_t i = 0; i < preset.values.size(); ++i)
        {
            const auto& [id, value] = preset.values[i];
            // Relies on the layout beginning with the six stored parameters; one inserted among
            // them would shift each later id and fail the comparison below.
            const auto& parameter = *parameters[i];
            const auto& range = parameter.getNormalisableRange();
            SCOPED_TRACE (id);

            EXPECT_EQ (id, parameter.getParameterID());
            EXPECT_GE (value, range.start);
            EXPECT_LE (value, range.end);
            // Comparing addresses picks out the first preset, which works because the loop holds a
            // reference and not a copy.
            if (&preset == &presets.front())
            {
                // getDefaultValue() is normalised to 0..1, so it is converted to the parameter's
                // own units before comparing.
                EXPECT_FLOAT_EQ (value, range.convertFrom0to1 (parameter.getDefaultValue()));
            }
        }
    }
}

// The bypass and the key are the session's routing: a preset leaves them as
// they are. The low-pass is a sound setting no factory preset sets: every
// one of them turns it off.
TEST (GateFactoryPresets, LoadingSetsEveryValueAndLeavesBypassAndKey)
{
    // Both states are tried, since a preset that forced either one would go unnoticed if the
    // session already had it.
    for (const auto routed : { false, true })
    {
        SCOPED_TRACE (routed ? "bypassed, keyed" : "neither bypassed nor keyed");
        // One processor takes all the presets in turn, so the routing has to survive every load
        // and not just the first.
        qo::test::GateHarness gate;
        gate.setBypass (routed);
        gate.set ("key", routed ? 1.0f : 0.0f);
        auto& state = gate.processor.getStateManager().getValueTreeState();

        for (const auto& preset : Processor::createFactoryPresets())
        {
            SCOPED_TRACE (preset.name);
            // Moved away before each load; otherwise the 20000 left by the preceding preset would
            // satisfy the last check.
            gate.set ("scLpf", 1000.0f);
            ASSERT_TRUE (gate.processor.getPresetManager().loadPreset (preset.name));
            for (const auto& [id, value] : preset.values)
                EXPECT_NEAR (state.getRawParameterValue (id)->load(), value, 1.0e-4f) << id;

            EXPECT_EQ (state.getRawParameterValue ("bypass")->load() >= 0.5f, routed);
            EXPECT_EQ (state.getRawParameterValue ("key")->load(), routed ? 1.0f : 0.0f);
            EXPECT_EQ (state.getRawParameterValue ("scLpf")->load(), 20000.0f);
        }
    }
}
