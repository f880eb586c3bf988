/*
 * Checks where, when and how the tooltip box appears, calling the layer's timer callback directly
 * so that no test waits for real time. The fixture nests a target in an inset panel, with the
 * layer as the panel's sibling; tests place them with arrange, ask for a tip and read the box back
 * in window coordinates. Expected sizes rest on measured text widths, which the first test guards
 * for the others.
 */
#include "gui/TooltipLayer.h"
#include "ComponentPixels.h"
#include "gui/qo_Typography.h"

#include <gtest/gtest.h>

namespace
{
float measure (const juce::String& text)
{
    return juce::GlyphArrangement::getStringWidth (qo::gui::bodyFont (11.5f), text);
}

// Texts of known widths in the tooltip font.
const juce::String hundredPixels = "Hochpass im Detektor";
const juce::String fiveHundredPixels = "Schwelle in dB, ab der das Gate oeffnet. Faellt der Pegel darunter, "
                                       "schliesst es nach Haltezeit und Freigabe wieder.";
// Under 480 px, but no two of its words fit on one 240 px line together.
const juce::String threeLongWords = "Seitenkettenhochpassfilter Detektorempfindlichkeitsregelung Ausloeseschwellenwert";

// A window with a panel inset by (20, 10), the target inside the panel, and
// the layer on top, as the editor holds them.
class TooltipLayerTest : public testing::Test
{
protected:
    // The layer goes in last, to be in front, and through addChildComponent, which leaves it
    // hidden until a tip is shown. The parents own nothing: reverse member order destroys the
    // children first.
    TooltipLayerTest()
    {
        window.addAndMakeVisible (panel);
        panel.addAndMakeVisible (target);
        window.addChildComponent (layer);
    }

    void arrange (int windowWidth, int windowHeight, juce::Rectangle<int> targetInPanel)
    {
        window.setSize (windowWidth, windowHeight);
        panel.setBounds (20, 10, windowWidth - 40, windowHeight - 20);
        target.setBounds (targetInPanel);
    }

    // At once, as in help mode.
    void showFor (const juce::String& text)
    {
        layer.setInstant (true);
        layer.showFor (target, text);
    }

    const qo::gui::Theme theme = qo::gui::makeTheme (juce::Colour (0xff5f7a1e));
    juce::Component window, panel, target;
    qo::gui::TooltipLayer layer { theme };
};

struct ScopedButtons
{
    // currentModifiers is a static shared by the whole process, so a value left behind would reach
    // later tests. The destructor clears it even when a failed ASSERT returns early, and releasing
    // twice changes nothing.
    explicit ScopedButtons (juce::ModifierKeys buttons) { juce::ModifierKeys::currentModifiers = buttons; }
    ~ScopedButtons() { release(); }
    void release() { juce::ModifierKeys::currentModifiers = {}; }
};
} // namespace

TEST_F (TooltipLayerTest, TheTextsMeasureWhatTheirNamesSay)
{
    EXPECT_EQ ((int) std::ceil (measure (hundredPixels)), 100);
    EXPECT_GT (measure (fiveHundredPixels), 480.0f);
    EXPECT_LT (measure (fiveHundredPixels), 520.0f);
    // The bound is 480 less the 8 px added to the text width: dividing the total by 240 would give
    // two lines, while laying the words out gives three.
    EXPECT_LT (measure (threeLongWords), 472.0f);
}

TEST_F (TooltipLayerTest, BoxIsSizedByLayingTheTextOutAtTheBoxWidth)
{
    struct Row
    {
        const char* text;
        juce::String tip;
        int width, height;
    };

    // Width: text + 8, at most 240, plus 28. Height: 14 per line plus 20,
    // with room for two lines at least and three at most.
    const Row rows[]{
        { "one short line", hundredPixels, 136, 48 },
        { "about 500 px of words", fiveHundredPixels, 268, 62 },
        { "under 480 px, yet three lines", threeLongWords, 268, 62 },
        { "far more than three lines", fiveHundredPixels + " " + fiveHundredPixels, 268, 62 },
    };

    arrange (400, 300, { 100, 20, 40, 20 });

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.text);
        // For the first row 100 + 8 + 28 gives 136, and its one line is raised to two: 2 * 14 + 20
        // is 48. Later rows must resize a box that is already showing.
        showFor (row.tip);

        EXPECT_TRUE (layer.isVisible());
        EXPECT_EQ (layer.getTipBounds().getWidth(), row.width);
        EXPECT_EQ (layer.getTipBounds().getHeight(), row.height);
    }
}

TEST_F (TooltipLayerTest, BoxStaysInsideTheWindow)
{
    struct Row
    {
        const char* where;
        int windowWidth;
        juce::Rectangle<int> targetInPanel, expected;
    };

    // A 136 x 48 box; the panel starts at (20, 10), the window is 300 x 200
    // unless the row says otherwise.
    const Row rows[]{
        { "in the middle: centred, 4 px below", 300, { 80, 40, 40, 20 }, { 52, 74, 136, 48 } },
        { "at the bottom edge: above, 4 px clear", 300, { 80, 160, 40, 20 }, { 52, 118, 136, 48 } },
        { "tall, at the bottom edge: 2 px from the top", 300, { 80, 20, 40, 160 }, { 52, 2, 136, 48 } },
        { "at the left edge: from x 2", 300, { -20, 40, 20, 20 }, { 2, 74, 136, 48 } },
        { "at the right edge: ends 2 px before it", 300, { 240, 40, 20, 20 }, { 162, 74, 136, 48 } },
        { "box wider than the window: from x 2", 120, { 80, 40, 20, 20 }, { 2, 74, 136, 48 } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.where);
        // First row: the target spans x 100 to 140 and y 50 to 70 in the window, so the box starts
        // at 120 - 68 = 52 and 70 + 4 = 74. In the second a box from 194 would pass 200, so it
        // moves up to 170 - 4 - 48 = 118. Where the margins cannot both hold, as at width 120, the
        // left one wins.
        arrange (row.windowWidth, 200, row.targetInPanel);
        showFor (hundredPixels);

        EXPECT_EQ (layer.getTipBounds(), row.expected);
    }
}

TEST_F (TooltipLayerTest, NeverShowsWhileAButtonIsHeld)
{
    arrange (300, 200, { 80, 40, 40, 20 });

    for (const auto button : { juce::ModifierKeys::leftButtonModifier, juce::ModifierKeys::rightButtonModifier,
                               juce::ModifierKeys::middleButtonModifier })
    {
        SCOPED_TRACE (button);
        layer.setVisible (false);
        ScopedButtons held ((juce::ModifierKeys (button)));

        // Instant mode is on, yet a held button turns the request into a retry after 200 ms.
        showFor (hundredPixels);
        EXPECT_FALSE (layer.isVisible());
        EXPECT_TRUE (layer.isTimerRunning());
        EXPECT_EQ (layer.getTimerInterval(), 200);

        layer.timerCallback(); // still held: tries again
        EXPECT_FALSE (layer.isVisible());
        EXPECT_EQ (layer.getTimerInterval(), 200);

        held.release();
        layer.timerCallback();
        EXPECT_TRUE (layer.isVisible());
        EXPECT_FALSE (layer.isTimerRunning());
    }
}

TEST_F (TooltipLayerTest, HideAskedForWhileHeldWins)
{
    arrange (300, 200, { 80, 40, 40, 20 });
    showFor (hundredPixels);
    ASSERT_TRUE (layer.isVisible());

    ScopedButtons held ((juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
    showFor (threeLongWords); // re-targeted during a click: waits
    // Replaces the pending retry: the interval drops from 200 to 120, and the next callback must
    // hide the old box instead of showing the new text.
    layer.hideSoon();
    EXPECT_EQ (layer.getTimerInterval(), 120);

    held.release();
    layer.timerCallback();
    EXPECT_FALSE (layer.isVisible());
}

TEST_F (TooltipLayerTest, HideSoonHidesAShownBoxAtTheTimer)
{
    arrange (300, 200, { 80, 40, 40, 20 });
    showFor (hundredPixels);
    ASSERT_TRUE (layer.isVisible());

    layer.hideSoon();
    EXPECT_TRUE (layer.isVisible()) << "not before the timer";
    EXPECT_EQ (layer.getTimerInterval(), 120);

    layer.timerCallback();
    EXPECT_FALSE (layer.isVisible());
}

TEST_F (TooltipLayerTest, ShowsNothingWithoutTargetTextOrParent)
{
    arrange (300, 200, { 80, 40, 40, 20 });

    {
        juce::Component gone;
        // Called directly, since the helper's instant mode would act while the component still
        // exists. Here the request is pending when the block destroys it, so the callback has to
        // cope with a dead target.
        layer.showFor (gone, hundredPixels);
    }
    layer.timerCallback(); // the hover delay runs out
    EXPECT_FALSE (layer.isVisible()) << "target destroyed";

    showFor ({});
    EXPECT_FALSE (layer.isVisible()) << "empty text";

    window.removeChildComponent (&layer);
    showFor (hundredPixels);
    EXPECT_FALSE (layer.isVisible()) << "no parent";
}

TEST_F (TooltipLayerTest, BoxIsASurfaceWithAnOutlineInsetForItsShadow)
{
    arrange (300, 200, { 80, 40, 40, 20 });
    showFor (hundredPixels);
    const auto image = paintAt (layer, 1.0f);
    const auto tip = layer.getTipBounds().getPosition() - layer.getPosition();
    // The tip is in window coordinates and the image in the layer's, hence the subtraction. Row 24
    // is halfway down the 48 px tip, and column 10 lies between the outline at 6 and the text at
    // 14.
    const auto at = [&] (int x, int y) { return image.getPixelAt (tip.x + x, tip.y + y); };

    // Within the tip the box is (6, 6, 124, 36); the text starts at x 14.
    EXPECT_LT (at (2, 24).getAlpha(), 0x40) << "shadow only, left of the box";
    EXPECT_TRUE (near (at (6, 24), theme.surfaceStroke, 3)) << "outline";
    EXPECT_TRUE (near (at (10, 24), theme.surface)) << "fill";
}

TEST_F (TooltipLayerTest, ShadowFadesOutBeyondTheTipInsteadOfEndingSquare)
{
    arrange (400, 300, { 180, 40, 40, 20 });
    showFor (hundredPixels);
    const auto tip = layer.getTipBounds();
    // Painting through the window clips the layer to its bounds, so a layer too small for its
    // shadow would show a hard edge. The tip ends at y 122, which puts the lowest sample at 162.
    const auto image = paintAt (window);

    // The shadow falls 10 px down: just below the tip's rim it is still
    // there, and it has faded to nothing well below.
    const auto below = [&] (int pixels) { return image.getPixelAt (tip.getCentreX(), tip.getBottom() + pixels).getAlpha(); };
    EXPECT_GT (below (1), 8) << "the shadow is cut off at the tip's edge";
    EXPECT_GT (below (1), below (12));
    EXPECT_LT (below (40), 2);
}
