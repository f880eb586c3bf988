/*
 * Checks the bottom bar's layout and painting by building real bars on a test processor. The
 * bypass toggle is the bar's one child component, so its bounds can be read directly, while logo
 * and text are judged pixel by pixel from a snapshot image. The theme and colours below are shared
 * by the tests; each test creates its processor before the bar that is built on it.
 */
#include "FrameProcessor.h"
#include "MouseClicks.h"
#include "TestBranding.h"
#include "gui/BottomBar.h"
#include "gui/qo_Typography.h"

#include <gtest/gtest.h>

namespace
{

const auto theme = qo::gui::makeTheme (juce::Colour (0xff5f7a1e));
const juce::Colour barBackground (0xffa0b8d9), stroke (0xff7e97bc), textDisabled (0xff6f7d9c);

juce::Image paintBar (qo::gui::BottomBar& bar)
{
    // At scale 1 an image pixel and a bar coordinate are the same, so the tests can use layout
    // numbers directly.
    return bar.createComponentSnapshot (bar.getLocalBounds(), true, 1.0f);
}

TEST (BottomBar, TheBypassToggleSitsAtTheLeftAndSwitchesTheBypass)
{
    qo::test::FrameProcessor processor;
    qo::gui::BottomBar bar (processor, theme, qo::test::testBranding());

    // The 28 pixel toggle is centred by height: (44 - 28) / 2 gives y 8, (60 - 28) / 2 gives y 16.
    const struct
    {
        int height;
        juce::Rectangle<int> toggle;
    } cases[] {
        { 44, { 14, 8, 28, 28 } },
        { 60, { 14, 16, 28, 28 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.height);
        bar.setBounds (0, 0, 560, c.height);
        ASSERT_EQ (1, bar.getNumChildComponents());
        EXPECT_EQ (c.toggle, bar.getChildComponent (0)->getBounds());
    }

    auto& toggle = *bar.getChildComponent (0);
    EXPECT_EQ ("bypass: plugin klanglos durchschleifen", toggle.getProperties()["qoTooltip"].toString().toStdString());

    // The middle of the 28 by 28 toggle, in its own coordinates.
    qo::test::clickAt (toggle, { 14.0f, 14.0f });
    EXPECT_FLOAT_EQ (1.0f, processor.getStateManager().getParameter ("bypass").getValue());
}

TEST (BottomBar, TheLogoSitsBetweenToggleAndText)
{
    qo::test::FrameProcessor processor;
    qo::gui::BottomBar bar (processor, theme, qo::test::testBranding());
    bar.setBounds (0, 0, 560, 44);
    const auto image = paintBar (bar);

    // Drawn 15 high from y 14.5 and 83.8 wide from x 54: nothing of it outside.
    auto inked = 0;
    // Row 0 is left out because it holds the stroke, checked below. The columns run from beside
    // the toggle, which ends at 42, to just before the text box at 145.
    for (int y = 1; y < 44; ++y)
    {
        for (int x = 43; x < 145; ++x)
        {
            // Rounded outwards to whole pixels: 54 + 83.8 is 137.8, so column 137 may be partly
            // inked, and rows 14 to 29 cover 14.5 to 29.5.
            const auto inside = x >= 54 && x < 138 && y >= 14 && y < 30;
            if (! inside)
            {
                ASSERT_EQ (barBackground, image.getPixelAt (x, y)) << x << ", " << y;
            }
            else if (image.getPixelAt (x, y) != barBackground)
            {
                ++inked;
            }
        }
    }
    EXPECT_GT (inked, 100);
    EXPECT_EQ (stroke, image.getPixelAt (300, 0));
}

// The text box starts after the logo at x 145 and ends 220 pixels plus a
// margin short of the right edge (191 wide in a 560 bar, 31 in a 400 one);
// what does not fit falls back to the caption, then to the version alone.
TEST (BottomBar, ShowsCaptionAndVersionOrWhatFits)
{
    const juce::String dot (juce::CharPointer_UTF8 ("\xc2\xb7"));

    const struct
    {
        const char* name;
        juce::String version;
        int width;
        juce::String shown;
        juce::Rectangle<int> textBox;
    } cases[] {
        { "all of it", "1.0.0", 560, "noise gate  " + dot + "  v1.0.0", { 145, 0, 191, 44 } },
        { "a long version", "1.0.0-beta.7+build.20261213.abcdef0123456789", 560, "noise gate", { 145, 0, 191, 44 } },
        { "no room for the caption", "1.0.0", 400, "v1.0.0", { 145, 0, 31, 44 } },
        { "no room at all", "1.0.0-beta.7+build.20261213", 400, "v1.0.0-beta.7+build.20261213", { 145, 0, 31, 44 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        qo::test::FrameProcessor processor (c.version);
        qo::gui::BottomBar bar (processor, theme, qo::test::testBranding());
        bar.setBounds (0, 0, c.width, 44);
        const auto image = paintBar (bar);

        juce::Image expected (juce::Image::ARGB, c.width, 44, true);
        {
            juce::Graphics g (expected);
            g.fillAll (barBackground);
            g.setColour (textDisabled);
            g.setFont (qo::gui::displayFont (10.5f));
            // The last argument allows an ellipsis, so where even the version is too wide,
            // shortened text is expected.
            g.drawText (c.shown, c.textBox, juce::Justification::centredLeft, true);
        }

        auto differing = 0;
        // Starting at 140 also covers part of the gap between logo and text. Counting gives one
        // failure per case, not one per pixel.
        for (int y = 1; y < 44; ++y)
            for (int x = 140; x < c.width; ++x)
                differing += image.getPixelAt (x, y) != expected.getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (0, differing);
    }
}

} // namespace
