#include "plugins/quellor/render/OptionsParser.h"

#include <gtest/gtest.h>

#include <optional>
#include <variant>

namespace
{
using qo::plugins::quellor::OptionsParser;
using qo::plugins::quellor::RenderFailure;
using qo::plugins::quellor::RenderSettings;

// The side-chain filters' values read as the knobs' value fields read them;
// a word after the number that is not a unit stays a typo. The high-pass is
// off at the bottom, the low-pass at the top.
TEST (OptionsParser, FilterFrequencyReadsAsTheValueFieldDoes)
{
    const struct
    {
        const char* option;
        const char* text;
        std::optional<float> hz; // none: refused as not a number
    } rows[] {
        { "--sc-hpf", "150", 150.0f },
        { "--sc-hpf", "150 Hz", 150.0f },
        { "--sc-hpf", "1.5k", 1500.0f },
        { "--sc-hpf", "1.5 kHz", 1500.0f },
        { "--sc-hpf", "2KHZ", 2000.0f },
        { "--sc-hpf", "off", 20.0f },
        { "--sc-hpf", "OFF", 20.0f },
        { "--sc-hpf", "1.5x", std::nullopt },
        { "--sc-hpf", "k", std::nullopt },
        { "--sc-hpf", "", std::nullopt },
        { "--sc-lpf", "off", 20000.0f },
        { "--sc-lpf", "Off", 20000.0f },
        { "--sc-lpf", "2.5k", 2500.0f },
        { "--sc-lpf", "800 Hz", 800.0f },
        { "--sc-lpf", "5kk", std::nullopt },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.option) + " " + row.text);
        const auto result = OptionsParser::parse ({ "take.wav", row.option, row.text });

        if (! row.hz.has_value())
        {
            ASSERT_TRUE (std::holds_alternative<RenderFailure> (result));
            EXPECT_EQ (std::get<RenderFailure> (result).message, juce::String (row.option) + " " + row.text + ": not a number (Hz)");
            continue;
        }

        ASSERT_TRUE (std::holds_alternative<RenderSettings> (result));
        const auto& overrides = std::get<RenderSettings> (result).overrides;
        ASSERT_EQ (overrides.size(), 1u);
        EXPECT_EQ (overrides[0].parameterId, juce::String (row.option) == "--sc-hpf" ? "scHpf" : "scLpf");
        EXPECT_FLOAT_EQ (overrides[0].value, *row.hz);
    }
}

// The key file and listening, wherever they stand among the inputs; neither
// is an override of a parameter in a preset.
TEST (OptionsParser, KeyAndListen)
{
    const auto result = OptionsParser::parse ({ "a.wav", "--key", "kick.wav", "b.wav", "--listen" });
    ASSERT_TRUE (std::holds_alternative<RenderSettings> (result));
    const auto& settings = std::get<RenderSettings> (result);
    EXPECT_EQ (settings.key, "kick.wav");
    EXPECT_TRUE (settings.listen);
    EXPECT_EQ (settings.inputs, juce::StringArray ({ "a.wav", "b.wav" }));
    EXPECT_TRUE (settings.overrides.empty());

    const auto plain = OptionsParser::parse ({ "a.wav" });
    ASSERT_TRUE (std::holds_alternative<RenderSettings> (plain));
    EXPECT_EQ (std::get<RenderSettings> (plain).key, "");
    EXPECT_FALSE (std::get<RenderSettings> (plain).listen);
}

TEST (OptionsParser, HelpListsEveryParameterWithItsRange)
{
    const auto usage = OptionsParser::usage();

    for (const auto* line : { "  --threshold DB        -80 to 0\n", "  --attack MS           0.01 to 50\n",
                              "  --hold MS             0 to 500\n", "  --release MS          5 to 2000\n",
                              "  --range DB            -80 to 0\n", "  --sc-hpf HZ           20 to 2000, or off (20)\n",
                              "  --sc-lpf HZ           200 to 20000, or off (20000)\n" })
        EXPECT_TRUE (usage.contains (line)) << line;

    EXPECT_TRUE (usage.contains ("(see --list-presets)\n  --threshold DB"));
    EXPECT_TRUE (usage.contains ("or off (20)\n  --sc-lpf HZ"));
    EXPECT_TRUE (usage.contains ("\n  --key FILE  "));
    EXPECT_TRUE (usage.contains ("\n  --listen  "));
}

// The renderer returns these codes and no other: there is no "1 anything else".
TEST (OptionsParser, HelpEndsWithTheExitCodesTheRendererReturns)
{
    EXPECT_TRUE (OptionsParser::usage().endsWith ("\n\nExit codes: 0 done, 2 bad option or value, unknown or damaged preset, 3 bad input or key\n"
                                                  "file, 4 output exists or cannot be written.\n"));
}
} // namespace
