#include "gui/SectionLabel.h"
#include "ComponentPixels.h"
#include "gui/qo_Typography.h"

#include <gtest/gtest.h>

namespace
{
const qo::gui::Theme theme = qo::gui::makeTheme (juce::Colour (0xff5f7a1e));

// Caption font at a label height of 20 px.
float measure (const juce::String& caption)
{
    return juce::GlyphArrangement::getStringWidth (qo::gui::displayFont (12.5f), caption);
}
} // namespace

TEST (SectionLabelTest, RulesLeaveFourPixelsEachSideOfTheCaptionBox)
{
    struct Row
    {
        const char* caption;
        float minWidth, maxWidth; // what the caption must measure for the row to hold
        int rule;                 // length of each rule
    };

    // 100 px wide: a 30 px caption gets a box of 46 and rules of 23 at x 0
    // and 77; one wider than 60 px has its box clamped to 76, and the rules
    // shrink to 8 (under 76 px the caption stays inside the box).
    const Row rows[]{
        { "meters", 29.0f, 30.0f, 23 },
        { "sidechain filter", 60.0f, 74.0f, 8 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.caption);
        ASSERT_GT (measure (row.caption), row.minWidth);
        ASSERT_LE (measure (row.caption), row.maxWidth);

        qo::gui::SectionLabel label (row.caption, theme);
        label.setSize (100, 20);
        const auto image = paintAt (label, 1.0f);

        // The rules are one pixel high at y 10; the 4 px beside them stay clear.
        for (int x = 0; x < 100; ++x)
        {
            const auto onRule = x < row.rule || x >= 100 - row.rule;
            const auto beside = (x >= row.rule && x < row.rule + 4) || (x >= 100 - row.rule - 4 && x < 100 - row.rule);

            if (onRule)
            {
                EXPECT_TRUE (near (image.getPixelAt (x, 10), theme.stroke)) << "rule at x " << x;
            }
            else if (beside)
            {
                EXPECT_EQ (image.getPixelAt (x, 10).getAlpha(), 0) << "gap at x " << x;
            }
        }

        EXPECT_EQ (image.getPixelAt (2, 9).getAlpha(), 0) << "one pixel high";
        EXPECT_EQ (image.getPixelAt (2, 11).getAlpha(), 0) << "one pixel high";
    }
}

TEST (SectionLabelTest, ClicksReachTheControlsUnderIt)
{
    juce::Component panel, control;
    qo::gui::SectionLabel label ("gate", theme);
    panel.setSize (100, 20);
    panel.setVisible (true);
    panel.addAndMakeVisible (control);
    panel.addAndMakeVisible (label);
    control.setBounds (panel.getLocalBounds());
    label.setBounds (panel.getLocalBounds());

    EXPECT_EQ (panel.getComponentAt (50, 10), &control);
}
