/*
 * Pins the exact ARGB values that makeTheme derives from an accent colour, and the ones the accent
 * must not influence. Both tests build a theme and compare packed 32-bit colours, so a change of a
 * single alpha step already fails.
 */
#include "gui/Theme.h"

#include <gtest/gtest.h>

using qo::gui::makeTheme;
using qo::gui::ShadowSpec;
using qo::gui::Theme;

TEST (Theme, SoftAccentAndScrimReplaceTheAlpha)
{
    struct Row
    {
        const char* name;
        juce::uint32 accent, accentSoft;
    };

    const Row rows[] = {
        { "the gate's accent", 0xff5f7a1e, 0x4c5f7a1e },
        { "a translucent accent keeps its colour, not its alpha", 0x805f7a1e, 0x4c5f7a1e },
        { "another colour", 0xff2060d0, 0x4c2060d0 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto theme = makeTheme (juce::Colour (row.accent));
        EXPECT_EQ (theme.accent.getARGB(), row.accent);
        EXPECT_EQ (theme.accentSoft.getARGB(), row.accentSoft);
        // 0.55 of 255 is 140.25, stored as 140, or 0x8c. The expected value is the same in each
        // row, so the scrim must not pick up the accent.
        EXPECT_EQ (theme.scrim.getARGB(), 0x8c9ab4d6u) << "the background at 0.55";
    }
}

TEST (Theme, ShadowsAreTheInkAtTheirOwnAlpha)
{
    struct Row
    {
        const char* name;
        // A pointer to member lets one loop read five different shadows from a single theme.
        ShadowSpec Theme::*shadow;
        juce::uint32 colour;
        int radius;
        juce::Point<int> offset;
    };

    const Row rows[] = {
        { "knob", &Theme::knobShadow, 0x521c2334, 14, { 0, 6 } },
        { "knob contact", &Theme::knobContactShadow, 0x2e1c2334, 4, { 0, 2 } },
        { "control", &Theme::controlShadow, 0x291c2334, 6, { 0, 2 } },
        { "panel", &Theme::panelShadow, 0x141c2334, 12, { 0, 4 } },
        { "popup", &Theme::popupShadow, 0x401c2334, 24, { 0, 10 } },
    };

    const auto theme = makeTheme (juce::Colour (0xff5f7a1e));
    EXPECT_EQ (theme.shadowInk.getARGB(), 0xff1c2334u);

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto& shadow = theme.*row.shadow;
        EXPECT_EQ (shadow.colour.getARGB(), row.colour);
        EXPECT_EQ (shadow.radius, row.radius);
        EXPECT_EQ (shadow.offset, row.offset);
    }
}
