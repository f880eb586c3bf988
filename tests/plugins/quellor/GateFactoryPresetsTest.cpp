#include "GateHarness.h"

#include <gtest/gtest.h>

#include <set>

using qo::plugins::quellor::Processor;

TEST (GateFactoryPresets, DefaultFirstEveryValueInRangeNamesUnique)
{
    const auto presets = Processor::createFactoryPresets();
    const auto parameters = Processor::createParameterLayout();

    ASSERT_EQ (presets.size(), 16u);
    EXPECT_EQ (presets.front().name, "Default");

    std::set<juce::String> names;
    for (const auto& preset : presets)
    {
        SCOPED_TRACE (preset.name);
        EXPECT_TRUE (names.insert (preset.name).second) << "a second preset of this name";

        // Every parameter but "bypass", in the parameters' own order.
        ASSERT_EQ (preset.values.size(), parameters.size());
        for (size_t i = 0; i < parameters.size(); ++i)
        {
            const auto& [id, value] = preset.values[i];
            const auto& parameter = *parameters[i];
            const auto& range = parameter.getNormalisableRange();
            SCOPED_TRACE (id);

            EXPECT_EQ (id, parameter.getParameterID());
            EXPECT_GE (value, range.start);
            EXPECT_LE (value, range.end);
            if (&preset == &presets.front())
            {
                EXPECT_FLOAT_EQ (value, range.convertFrom0to1 (parameter.getDefaultValue()));
            }
        }
    }
}

TEST (GateFactoryPresets, LoadingSetsEveryValueAndLeavesBypass)
{
    for (const auto bypassed : { false, true })
    {
        SCOPED_TRACE (bypassed);
        qo::test::GateHarness gate;
        gate.setBypass (bypassed);
        auto& state = gate.processor.getStateManager().getValueTreeState();

        for (const auto& preset : Processor::createFactoryPresets())
        {
            SCOPED_TRACE (preset.name);
            ASSERT_TRUE (gate.processor.getPresetManager().loadPreset (preset.name));
            for (const auto& [id, value] : preset.values)
                EXPECT_NEAR (state.getRawParameterValue (id)->load(), value, 1.0e-4f) << id;

            EXPECT_EQ (state.getRawParameterValue ("bypass")->load() >= 0.5f, bypassed);
        }
    }
}
