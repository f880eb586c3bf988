#include "plugins/quellor/render/OptionsParser.h"

#include <gtest/gtest.h>

#include <optional>
#include <variant>

namespace
{
using qo::plugins::quellor::OptionsParser;
using qo::plugins::quellor::RenderFailure;
using qo::plugins::quellor::RenderSettings;

// The side-chain filter's value reads as the knob's value field reads it; a
// word after the number that is not a unit stays a typo.
TEST (OptionsParser, FilterFrequencyReadsAsTheValueFieldDoes)
{
    const struct
    {
        const char* text;
        std::optional<float> hz; // none: refused as not a number
    } rows[] {
        { "150", 150.0f },
        { "150 Hz", 150.0f },
        { "1.5k", 1500.0f },
        { "1.5 kHz", 1500.0f },
        { "2KHZ", 2000.0f },
        { "off", 20.0f },
        { "OFF", 20.0f },
        { "1.5x", std::nullopt },
        { "k", std::nullopt },
        { "", std::nullopt },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.text);
        const auto result = OptionsParser::parse ({ "take.wav", "--sc-hpf", row.text });

        if (! row.hz.has_value())
        {
            ASSERT_TRUE (std::holds_alternative<RenderFailure> (result));
            EXPECT_EQ (std::get<RenderFailure> (result).message, "--sc-hpf " + juce::String (row.text) + ": not a number (Hz)");
            continue;
        }

        ASSERT_TRUE (std::holds_alternative<RenderSettings> (result));
        const auto& overrides = std::get<RenderSettings> (result).overrides;
        ASSERT_EQ (overrides.size(), 1u);
        EXPECT_EQ (overrides[0].parameterId, "scHpf");
        EXPECT_FLOAT_EQ (overrides[0].value, *row.hz);
    }
}

TEST (OptionsParser, HelpListsEveryParameterWithItsRange)
{
    const auto usage = OptionsParser::usage();

    for (const auto* line : { "  --threshold DB        -80 to 0\n", "  --attack MS           0.01 to 50\n",
                              "  --hold MS             0 to 500\n", "  --release MS          5 to 2000\n",
                              "  --range DB            -80 to 0\n", "  --sc-hpf HZ           20 to 2000, or off (20)\n" })
        EXPECT_TRUE (usage.contains (line)) << line;

    EXPECT_TRUE (usage.contains ("(see --list-presets)\n  --threshold DB"));
    EXPECT_TRUE (usage.contains ("or off (20)\n  --keep-latency"));
}

// The renderer returns these codes and no other: there is no "1 anything else".
TEST (OptionsParser, HelpEndsWithTheExitCodesTheRendererReturns)
{
    EXPECT_TRUE (OptionsParser::usage().endsWith ("\n\nExit codes: 0 done, 2 bad option or value, unknown or damaged preset, 3 bad input file,\n"
                                                  "4 output exists or cannot be written.\n"));
}
} // namespace
