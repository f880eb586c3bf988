/*
 * Pins what a host sees of the gate's parameters: ids, names, order, ranges, skews, defaults and
 * display text. The first test walks the shared layout by index against a table, so the table's
 * order is part of the check. The bypass is not in that layout, so the order test builds a whole
 * processor and reads its list. Key and low-pass are created on their own, to check text in both
 * directions.
 */
#include "plugins/quellor/GateParameters.h"
#include "plugins/quellor/Processor.h"

#include <gtest/gtest.h>

namespace
{
const std::vector<std::unique_ptr<juce::RangedAudioParameter>>& gateParameters()
{
    // Built on the first call and kept for the rest of the run, so the returned reference outlives
    // the call.
    static const auto parameters = qo::plugins::quellor::Processor::createParameterLayout();
    return parameters;
}
} // namespace

TEST (GateParameters, RangesDefaultsAndSkews)
{
    struct Row
    {
        const char* id;
        const char* name;
        // centre is the value at the normalised midpoint 0.5 and fixes the skew as log(0.5) /
        // log((centre - min) / (max - min)). For attack that is (2 - 0.01) / 49.99 = 0.0398,
        // giving 0.2150; a linear range such as threshold has its centre halfway and skew 1.
        float min, max, defaultValue, interval, skew, centre;
        const char* defaultText;
    };

    const Row rows[] = {
        { "threshold", "Threshold", -80.0f, 0.0f, -40.0f, 0.01f, 1.0f, -40.0f, "-40.0 dB" },
        { "attack", "Attack", 0.01f, 50.0f, 1.0f, 0.01f, 0.2150f, 2.0f, "1.0 ms" },
        { "hold", "Hold", 0.0f, 500.0f, 50.0f, 0.01f, 0.3782f, 80.0f, "50 ms" },
        { "release", "Release", 5.0f, 2000.0f, 200.0f, 0.01f, 0.2981f, 200.0f, "200 ms" },
        { "range", "Range", -80.0f, 0.0f, -80.0f, 0.01f, 1.0f, -40.0f, "-80.0 dB" },
        { "scHpf", "SC Filter", 20.0f, 2000.0f, 20.0f, 0.1f, 0.2891f, 200.0f, "off" },
        { "scLpf", "SC Lowpass", 200.0f, 20000.0f, 20000.0f, 0.1f, 0.2891f, 2000.0f, "off" }, // centred as "scHpf"
    };

    // The key follows them.
    ASSERT_EQ (gateParameters().size(), std::size (rows) + 1);

    for (size_t i = 0; i < std::size (rows); ++i)
    {
        const auto& row = rows[i];
        SCOPED_TRACE (row.id);
        auto& p = *gateParameters()[i];
        const auto& range = p.getNormalisableRange();

        EXPECT_EQ (p.getParameterID(), row.id); // order is the host's parameter order
        EXPECT_EQ (p.getName (100), row.name);
        EXPECT_EQ (p.getVersionHint(), 1);
        EXPECT_FLOAT_EQ (range.start, row.min);
        EXPECT_FLOAT_EQ (range.end, row.max);
        EXPECT_FLOAT_EQ (range.interval, row.interval);
        EXPECT_NEAR (range.skew, row.skew, 1.0e-4f);
        EXPECT_FALSE (range.symmetricSkew);
        EXPECT_EQ (range.convertFrom0to1 (p.getDefaultValue()), row.defaultValue); // exactly: presets and blobs store it
        // The tolerance scales with the centre, 0.0002 for 2 ms; abs keeps it positive where the
        // centre is -40 dB.
        EXPECT_NEAR (range.convertFrom0to1 (0.5f), row.centre, std::abs (row.centre) * 1.0e-4f);
        EXPECT_EQ (p.getText (p.getDefaultValue(), 0), row.defaultText);
        EXPECT_TRUE (p.isAutomatable());
        EXPECT_FALSE (p.isMetaParameter());
        // The unit is part of the text, as in "-40.0 dB", so a label would repeat it.
        EXPECT_TRUE (p.getLabel().isEmpty());
    }
}

// The six of 1.0 keep their places; the bypass stays last, as hosts that
// show it at the end of the list expect.
TEST (GateParameters, BypassIsLastAfterTheKey)
{
    qo::plugins::quellor::Processor processor;
    juce::StringArray ids;
    for (auto* parameter : processor.getParameters())
        ids.add (dynamic_cast<juce::RangedAudioParameter&> (*parameter).getParameterID());

    EXPECT_EQ (ids.joinIntoString (" "), "threshold attack hold release range scHpf scLpf key bypass");
    EXPECT_EQ (processor.getBypassParameter(), processor.getParameters().getLast());
}

TEST (GateParameters, KeyChoosesInputOrExternal)
{
    const auto parameter = qo::plugins::quellor::KeyParameter::create();
    auto* choice = parameter.get();
    const juce::RangedAudioParameter* key = choice;

    EXPECT_EQ (key->getParameterID(), "key");
    EXPECT_EQ (key->getName (100), "Key");
    EXPECT_EQ (key->getVersionHint(), 1);
    EXPECT_EQ (choice->choices, juce::StringArray ({ "input", "external" }));
    EXPECT_EQ (choice->getIndex(), 0);
    EXPECT_EQ (key->getText (key->getDefaultValue(), 0), "input");
    // Two choices sit at the ends of the normalised range: 0.0 is index 0, 1.0 is index 1.
    EXPECT_EQ (key->getText (1.0f, 0), "external");
    EXPECT_FLOAT_EQ (key->getValueForText ("external"), 1.0f);
    EXPECT_TRUE (key->isAutomatable());
    EXPECT_FALSE (key->isMetaParameter());
}

TEST (GateParameters, LowPassReadsOffAtTheTop)
{
    const auto parameter = qo::plugins::quellor::GateParameters::scLpf.create();
    juce::RangedAudioParameter& p = *parameter;
    const auto& range = p.getNormalisableRange();

    struct Row
    {
        float value;
        const char* text;
    };

    // The unit is chosen before rounding: 999.6 is below 1000, so it stays in Hz and rounds up to
    // "1000 Hz". At the top, 19999.95 already reads "off", while 19999.9, one interval below the
    // maximum, still shows a number.
    const Row rows[] = {
        { 20000.0f, "off" }, { 19999.95f, "off" }, { 19999.9f, "20.0 kHz" }, { 1500.0f, "1.5 kHz" }, { 999.6f, "1000 Hz" }, { 200.0f, "200 Hz" },
    };

    for (const auto& row : rows)
        EXPECT_EQ (p.getText (range.convertTo0to1 (row.value), 0), row.text) << row.value;

    EXPECT_FLOAT_EQ (range.convertFrom0to1 (p.getValueForText ("off")), 20000.0f);
    EXPECT_FLOAT_EQ (range.convertFrom0to1 (p.getValueForText ("1.2 kHz")), 1200.0f);
}
