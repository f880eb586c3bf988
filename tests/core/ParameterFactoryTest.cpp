#include "StandInProcessor.h"

#include "core/ParameterFactory.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
using qo::core::ParameterFactory;
using Parameters = std::vector<std::unique_ptr<juce::RangedAudioParameter>>;

// Throws on an unknown id, so a misspelt row fails its test with the id in the message. The
// reference points into the list, which must outlive it.
juce::RangedAudioParameter& find (const Parameters& parameters, const juce::String& id)
{
    for (const auto& p : parameters)
        if (p->getParameterID() == id)
            return *p;

    throw std::runtime_error ("no parameter " + id.toStdString());
}

// Made by the makers under test, with the ranges the rows below assume.
const Parameters& madeParameters()
{
    // Made on the first call and kept until the process ends, so references from find stay valid
    // across the tests.
    static const auto parameters = qo::test::StandInProcessor::makeParameters();
    return parameters;
}
} // namespace

TEST (ParameterFactory, ValueToText)
{

    struct Row
    {
        const char* id;
        float value;
        const char* text;
    };

    // The rows sit on both sides of the format changes: milliseconds have two decimals below 1,
    // one from 1 up to 10 and none from 10 on, and hertz turn into kilohertz at 1000. So 9.99
    // still gets one decimal and reads 10.0 ms, and 999.6 reads 1000 Hz.
    const Row rows[] = {
        { "threshold", -40.0f, "-40.0 dB" },
        { "threshold", 0.0f, "0.0 dB" },
        { "range", -12.34f, "-12.3 dB" },
        { "attack", 0.01f, "0.01 ms" },
        { "attack", 0.3f, "0.30 ms" },
        { "attack", 0.999f, "1.00 ms" }, // thresholds apply to the unrounded value
        { "attack", 2.0f, "2.0 ms" },
        { "attack", 9.99f, "10.0 ms" },
        { "hold", 10.0f, "10 ms" },
        { "hold", 10.5f, "11 ms" },      // halves away from zero
        { "hold", 0.0f, "0.00 ms" },
        { "release", 2000.0f, "2000 ms" },
        { "scHpf", 20.0f, "off" },
        { "scHpf", 20.05f, "off" },
        { "scHpf", 20.1f, "20 Hz" },
        { "scHpf", 999.6f, "1000 Hz" },
        { "scHpf", 1000.0f, "1.0 kHz" },
        { "scHpf", 2000.0f, "2.0 kHz" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.id) + " " + juce::String (row.value));
        const juce::String id (row.id);
        const auto text = id == "scHpf"                        ? ParameterFactory::hzToText (row.value, 20.0f, "off")
                        : id == "threshold" || id == "range" ? ParameterFactory::dbToText (row.value)
                                                             : ParameterFactory::msToText (row.value);
        EXPECT_EQ (text, row.text);

        // and the parameter shows the same text for a value it can hold exactly
        auto& p = find (madeParameters(), id);
        // The conversion to 0..1 snaps to the step, so a value off the step would show another
        // value's text: 0.999 ms becomes 1.0 on the attack's step of 0.01. Such rows are checked
        // against the formatter alone.
        const auto legal = p.getNormalisableRange().snapToLegalValue (row.value);
        if (juce::exactlyEqual (legal, row.value) && ! juce::exactlyEqual (row.value, 20.05f))
        {
            EXPECT_EQ (p.getText (p.convertTo0to1 (row.value), 0), row.text);
        }
    }
}

TEST (ParameterFactory, TextToValueReadsTheShownUnitsAndClamps)
{
    // Here the text goes through the parameter, so the result is also held to its range: 5 kHz is
    // read as 5000 and ends at 2000, 0.01 kHz is read as 10 and ends at 20.
    struct Row
    {
        const char* id;
        const char* text;
        float value;
    };

    const Row rows[] = {
        { "threshold", "-12.5 dB", -12.5f },
        { "release", "250", 250.0f },
        { "hold", "9999 ms", 500.0f },
        { "scHpf", "1.2 kHz", 1200.0f },
        { "scHpf", "1.5kHz", 1500.0f },
        { "scHpf", " 2 k", 2000.0f },
        { "scHpf", "1.5 KHZ", 1500.0f },
        { "scHpf", "1500 Hz", 1500.0f },
        { "scHpf", "440", 440.0f },
        { "scHpf", "5 kHz", 2000.0f },
        { "scHpf", "0.01 kHz", 20.0f },
        { "scHpf", "off", 20.0f },
        { "scHpf", "Off ", 20.0f },
        { "release", "1.5 s", 1500.0f },
        { "attack", "2,5", 2.5f },
        { "threshold", "-12,5 dB", -12.5f },
        { "scHpf", "1,5k", 1500.0f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.id) + " " + row.text);
        auto& p = find (madeParameters(), row.id);
        EXPECT_NEAR (p.convertFrom0to1 (p.getValueForText (row.text)), row.value, 1.0e-3f);
    }
}

// What a user types into a value field: a number in the field's units, with a
// decimal point or comma; anything else is no value at all.
TEST (ParameterFactory, TypedTextReadsTheFieldsUnitsAndCommasAndNothingElse)
{
    // Picks the reader for a row, since the same text can mean different things: 1.5 s is 1500 in
    // a millisecond field and no value in a hertz field.
    enum class Field
    {
        dB,
        ms,
        Hz
    };

    struct Row
    {
        Field field;
        const char* text;
        std::optional<float> value;
    };

    const Row rows[] = {
        { Field::ms, "1.5 s", 1500.0f },
        { Field::ms, "1.5S", 1500.0f },
        { Field::ms, "9 s", 9000.0f }, // not clamped here
        { Field::ms, "250 ms", 250.0f },
        { Field::ms, "2,5", 2.5f },
        { Field::ms, ".5", 0.5f },
        { Field::ms, "1.5k", std::nullopt },
        { Field::ms, "5 dB", std::nullopt },
        { Field::ms, "s", std::nullopt },
        { Field::ms, "1e3", std::nullopt },
        { Field::ms, "1,000.5", std::nullopt },
        { Field::ms, "1-2", std::nullopt },
        { Field::ms, "", std::nullopt },
        { Field::dB, " -12,5 dB ", -12.5f },
        { Field::dB, "-6DB", -6.0f },
        { Field::dB, "-6 ms", std::nullopt },
        { Field::dB, "off", std::nullopt },
        { Field::dB, "-", std::nullopt },
        { Field::Hz, "1.5k", 1500.0f },
        { Field::Hz, "1.5 KHZ", 1500.0f },
        { Field::Hz, "1,5 kHz", 1500.0f },
        { Field::Hz, "440 Hz", 440.0f },
        { Field::Hz, "Off", 20.0f },
        { Field::Hz, "1.5 s", std::nullopt },
        { Field::Hz, "1.5 kHzz", std::nullopt },
        { Field::Hz, "abc", std::nullopt },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.text);
        const auto read = row.field == Field::dB   ? ParameterFactory::dbFromTypedText (row.text)
                          : row.field == Field::ms ? ParameterFactory::msFromTypedText (row.text)
                                                   : ParameterFactory::hzFromTypedText (row.text, 20.0f, "off");
        // The optionals must agree before either is dereferenced; a mismatch ends the test at this
        // row.
        ASSERT_EQ (read.has_value(), row.value.has_value());
        if (read.has_value())
        {
            EXPECT_FLOAT_EQ (*read, *row.value);
        }
    }
}

TEST (ParameterFactory, ValuesSnapToTheIntervalFromTheStart)
{
    struct Row
    {
        const char* id;
        float in, snapped;
    };

    // Steps are counted from the start of the range: 123.46 Hz lies 1034.6 steps of 0.1 above 20,
    // which rounds to 1035 steps and gives 123.5.
    const Row rows[] = {
        { "attack", 0.123f, 0.12f },
        { "attack", 0.016f, 0.02f },
        { "release", 5.004f, 5.0f },
        { "release", 123.456f, 123.46f },
        { "scHpf", 20.04f, 20.0f },
        { "scHpf", 123.46f, 123.5f },
        { "range", 0.0f, 0.0f },
        { "attack", 0.99999994f, 1.0f }, // steps land on the float nearest their decimal value
        { "attack", 0.3000001f, 0.3f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.id) + " " + juce::String (row.in));
        const auto& range = find (madeParameters(), row.id).getNormalisableRange();
        // Compared exactly, not within a tolerance, so a result one float away from the literal
        // fails.
        EXPECT_EQ (range.snapToLegalValue (row.in), row.snapped);
    }
}

TEST (ParameterFactory, BypassParameter)
{
    auto bypass = qo::core::ParameterFactory::makeBypassParameter();
    EXPECT_EQ (bypass->getParameterID(), "bypass");
    EXPECT_EQ (bypass->getVersionHint(), 1);
    EXPECT_EQ (bypass->getName (100), "Bypass");
    EXPECT_FALSE (bypass->get());
    // Called through the base class, where getDefaultValue is public; JUCE's bool parameter
    // declares its override private.
    EXPECT_EQ (static_cast<juce::AudioProcessorParameter&> (*bypass).getDefaultValue(), 0.0f);
}
