/*
 * Paints a round toggle into an image to read single pixels, and clicks, hovers and invokes it as
 * a user or a screen reader would. The fixture supplies the processor whose parameters the toggles
 * are bound to by id, and the theme the pixels are compared with. Edits go into the parameter, and
 * the tests read them back from there, from the host's listener calls, from the undo history and
 * from a fresh painting. The last test covers a switch that has no parameter and reports to a
 * callback instead.
 */
#include "gui/RoundToggle.h"
#include "ComponentPixels.h"
#include "OnScreen.h"
#include "OneParameterProcessor.h"
#include "testkit/RepaintCounter.h"
#include "UserEdit.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
using qo::gui::RoundToggle;

class RoundToggleTest : public testing::Test
{
protected:
    qo::core::StateManager& state() { return processor.getStateManager(); }
    juce::RangedAudioParameter& parameter (const juce::String& id) { return state().getParameter (id); }

    // As a knob would.
    void set (const juce::String& id, float plain) { qo::test::editAsUser (parameter (id), plain); }

    float value (const juce::String& id) { return parameter (id).convertFrom0to1 (parameter (id).getValue()); }

    // The tests' pixel and mouse positions count on the 28 x 28 size: (14, 14) is the middle, (4,
    // 14) lies on the fill and (40, 14) is outside.
    std::unique_ptr<RoundToggle> makeToggle (const juce::String& id)
    {
        auto toggle = std::make_unique<RoundToggle> (state(), id, RoundToggle::Icon::Power, theme, "Bypass an/aus");
        toggle->setSize (28, 28);
        return toggle;
    }

    const qo::gui::Theme theme = qo::gui::makeTheme (juce::Colour (0xff5f7a1e));
    // "mix" is a plain 0..1 value that can sit at 0.5.
    qo::test::OneParameterProcessor processor { "Toggles", std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "mix", 1 }, "Mix",
                                                                                                         juce::NormalisableRange<float> { 0.0f, 1.0f }, 0.0f) };
};

// Records the order in which the host would hear of a parameter's changes.
struct HostView final : juce::AudioProcessorParameter::Listener
{
    // Registers at once, so edits made before a HostView is built are not in its events. The
    // parameter must outlive it, because the destructor deregisters.
    explicit HostView (juce::AudioProcessorParameter& p)
        : parameter (p)
    {
        parameter.addListener (this);
    }
    ~HostView() override { parameter.removeListener (this); }

    // The value arrives normalised and is kept with one decimal, so 0 is recorded as "value 0.0".
    void parameterValueChanged (int, float v) override { events.push_back ("value " + juce::String (v, 1).toStdString()); }
    void parameterGestureChanged (int, bool starting) override { events.push_back (starting ? "begin" : "end"); }

    juce::AudioProcessorParameter& parameter;
    std::vector<std::string> events;
};
} // namespace

TEST_F (RoundToggleTest, CircleAndPowerIconSitWhereTheyShouldAtTwentyEightPixels)
{
    set ("bypass", 1.0f);
    auto toggle = makeToggle ("bypass");

    // At scale 5 the circle (diameter 26 at 1, 1) spans pixels 5 to 134 and
    // the icon box (side 10.4 at 8.8, 8.8) 44 to 96: its ring has radius 26
    // around (70, 70), 9 px thick; the bar runs at x 65.5..74.5 from y 39.
    const auto image = paintAt (*toggle, 5.0f);
    const auto fill = theme.textPrimary, icon = theme.onActive;

    struct Row
    {
        const char* pixel;
        int x, y;
        std::optional<juce::Colour> expected; // none: outside the circle, at most shadow
    };

    // The ring's radius of 26 and thickness of 9 put its ink between 21.5 and 30.5 px from (70,
    // 70). So (70, 96), at 26, is ink, while (70, 89), at 19, and (70, 102), at 32, are fill. (62,
    // 46) is about 25.3 away and would be ink if the ring were closed; it also lies left of the
    // bar.
    const Row rows[]{
        { "left edge of the circle", 5, 70, fill },
        { "left of the circle", 4, 70, std::nullopt },
        { "right edge of the circle", 134, 70, fill },
        { "right of the circle", 135, 70, std::nullopt },
        { "top edge of the circle", 70, 5, fill },
        { "above the circle", 70, 4, std::nullopt },
        { "bottom edge of the circle", 70, 134, fill },
        { "below the circle", 70, 135, std::nullopt },
        { "ring, bottom", 70, 96, icon },
        { "ring, left", 44, 70, icon },
        { "inside the ring", 70, 89, fill },
        { "outside the ring", 70, 102, fill },
        { "gap of the ring at the top", 62, 46, fill },
        { "bar", 70, 50, icon },
        { "above the bar", 70, 36, fill },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.pixel);
        const auto pixel = image.getPixelAt (row.x, row.y);

        // 0x40 is about 25 % alpha, which leaves room above the shadow's 16 % yet fails if the
        // solid fill spills over the circle's edge.
        if (row.expected.has_value())
            EXPECT_TRUE (near (pixel, *row.expected, 10)); // edge pixels are 97 % covered
        else
            EXPECT_LT (pixel.getAlpha(), 0x40) << "shadows are at most 16 % dark";
    }
}

TEST_F (RoundToggleTest, FillShowsTheParameterAboveHalf)
{
    struct Row
    {
        float mix;
        bool on;
    };

    // The threshold is strict: exactly 0.5 still paints as off, 0.51 as on. Each row builds a new
    // toggle after setting the value, so the fill comes from the value found then.
    for (const auto row : { Row { 0.0f, false }, Row { 0.5f, false }, Row { 0.51f, true }, Row { 1.0f, true } })
    {
        SCOPED_TRACE (row.mix);
        set ("mix", row.mix);
        auto toggle = makeToggle ("mix");

        // (4, 14): inside the circle, clear of its outline and of the icon
        EXPECT_TRUE (near (paintAt (*toggle, 1.0f).getPixelAt (4, 14), row.on ? theme.textPrimary : theme.surface, 1));
    }
}

TEST_F (RoundToggleTest, FillFollowsTheParameterWhenItReportsBack)
{
    auto toggle = makeToggle ("bypass");
    EXPECT_TRUE (near (paintAt (*toggle, 1.0f).getPixelAt (4, 14), theme.surface, 1));

    set ("bypass", 1.0f);
    EXPECT_TRUE (near (paintAt (*toggle, 1.0f).getPixelAt (4, 14), theme.textPrimary, 1));
}

TEST_F (RoundToggleTest, ClickWhileOnSwitchesOffInOneCompleteGesture)
{
    set ("bypass", 1.0f);
    auto toggle = makeToggle ("bypass");
    OnScreen screen (*toggle);
    // Built after the set above, so it records the click's calls alone.
    HostView host (parameter ("bypass"));

    screen.click ({ 14, 14 });

    // The whole list is compared, so a second value or a gesture left open would fail too.
    EXPECT_EQ (host.events, (std::vector<std::string> { "begin", "value 0.0", "end" }));
    EXPECT_EQ (value ("bypass"), 0.0f);
    EXPECT_TRUE (near (paintAt (*toggle, 1.0f).getPixelAt (4, 14), theme.surface, 1));
}

TEST_F (RoundToggleTest, PressInsideReleasedOutsideChangesNothing)
{
    auto toggle = makeToggle ("bypass");
    OnScreen screen (*toggle);
    HostView host (parameter ("bypass"));

    screen.move ({ 14, 14 });
    screen.press ({ 14, 14 });
    // x 40 lies beyond the 28 px width. The empty event list also shows that the press alone opens
    // no gesture.
    screen.release ({ 40, 14 });

    EXPECT_TRUE (host.events.empty());
    EXPECT_EQ (value ("bypass"), 0.0f);
}

TEST_F (RoundToggleTest, ClickIsItsOwnUndoStep)
{
    set ("bypass", 1.0f);
    state().beginUndoTransaction(); // a knob drag before the click
    set ("mix", 0.8f);

    auto toggle = makeToggle ("bypass");
    OnScreen screen (*toggle);
    screen.click ({ 14, 14 });
    ASSERT_EQ (value ("bypass"), 0.0f);

    // Had the click joined the knob's transaction, this one undo would have taken mix back to 0 as
    // well.
    state().undo();
    EXPECT_EQ (value ("bypass"), 1.0f);
    EXPECT_FLOAT_EQ (value ("mix"), 0.8f) << "the knob drag is a step of its own";

    state().undo();
    EXPECT_FLOAT_EQ (value ("mix"), 0.0f);
}

TEST_F (RoundToggleTest, HoverRepaintsAndOutlinesTheOffToggle)
{
    auto toggle = makeToggle ("bypass");
    RepaintCounter window (*toggle);
    OnScreen screen (window);

    // At scale 2 the outline ring (radius 12.5, 1.2 thick, around 14, 14)
    // covers pixel (2, 28) completely.
    const auto outline = [&]
    { return paintAt (*toggle, 2.0f).getPixelAt (2, 28); };
    // At scale 2 pixel 2 spans x 1.0 to 1.5, and the ring's left side reaches from 14 - 13.1 = 0.9
    // to 14 - 11.9 = 2.1, so no edge blending disturbs the colour.
    EXPECT_TRUE (near (outline(), theme.surfaceStroke, 1));

    // Zeroed before each move, since showing and painting may already have asked for repaints.
    window.count = 0;
    screen.move ({ 14, 14 });
    EXPECT_GT (window.count, 0) << "entering repaints";
    EXPECT_TRUE (near (outline(), theme.textSecondary, 1));

    window.count = 0;
    screen.move ({ 60, 60 });
    EXPECT_GT (window.count, 0) << "leaving repaints";
    EXPECT_TRUE (near (outline(), theme.surfaceStroke, 1));
}

TEST_F (RoundToggleTest, UnknownParameterLeavesADisabledOffToggleWithItsTooltip)
{
    auto toggle = makeToggle ("nope");

    EXPECT_FALSE (toggle->isEnabled());
    EXPECT_EQ (toggle->getProperties()["qoTooltip"].toString(), "Bypass an/aus");
    EXPECT_TRUE (near (paintAt (*toggle, 1.0f).getPixelAt (4, 14), theme.surface, 1));
}

TEST_F (RoundToggleTest, ScreenReadersSeeANamedToggleButtonTheyCanFlip)
{
    auto toggle = makeToggle ("bypass");
    OnScreen screen (*toggle);
    // JUCE returns a handler only for a component with a native window, so OnScreen has to come
    // first.
    auto* handler = toggle->getAccessibilityHandler();
    ASSERT_NE (handler, nullptr);

    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::toggleButton);
    EXPECT_EQ (handler->getTitle(), "Bypass");
    EXPECT_TRUE (handler->getCurrentState().isCheckable());
    EXPECT_FALSE (handler->getCurrentState().isChecked());

    // A knob edit just before the toggle: the undo below must leave this 0.3 alone.
    set ("mix", 0.3f);
    ASSERT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::toggle));
    EXPECT_EQ (value ("bypass"), 1.0f);
    EXPECT_TRUE (handler->getCurrentState().isChecked());

    state().undo();
    EXPECT_EQ (value ("bypass"), 0.0f);
    EXPECT_FLOAT_EQ (value ("mix"), 0.3f) << "the toggle is its own undo step here too";
}

// A switch of the window's own, such as listen: no parameter, no undo step;
// a click, Space or a screen reader flips it and tells the owner, which may
// also set it without being told back.
TEST_F (RoundToggleTest, ASwitchKeepsItsOwnStateLitInTheAccent)
{
    RoundToggle listen ("Listen", RoundToggle::Icon::Headphones, theme, "Listen an/aus");
    listen.setSize (28, 28);
    std::vector<bool> reported;
    listen.onSwitched = [&reported] (bool on) { reported.push_back (on); };
    OnScreen screen (listen);
    const auto fill = [&] { return paintAt (listen, 1.0f).getPixelAt (4, 14); };

    EXPECT_TRUE (near (fill(), theme.surface, 1));
    screen.click ({ 14, 14 });
    EXPECT_TRUE (listen.getOn());
    EXPECT_TRUE (near (fill(), theme.accent, 1));

    EXPECT_TRUE (listen.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_FALSE (listen.getOn());

    auto* handler = listen.getAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getTitle(), "Listen");
    ASSERT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::toggle));
    EXPECT_TRUE (handler->getCurrentState().isChecked());
    // Click on, Space off, screen reader on: one report per flip, each with the new state.
    EXPECT_EQ (reported, (std::vector<bool> { true, false, true }));

    // Tab's ring shows on the lit switch too, inside its rim.
    listen.focusGained (juce::Component::focusChangedByTabKey);
    // x 3 is one pixel left of the spot read for the fill, which is accent while lit, so onActive
    // here can only be the ring.
    EXPECT_TRUE (near (paintAt (listen, 1.0f).getPixelAt (3, 14), theme.onActive, 8));
    listen.focusLost (juce::Component::focusChangedDirectly);

    // The count of reports stays at 3, while the state a screen reader sees does follow.
    listen.setOn (false);
    EXPECT_EQ (reported.size(), 3u) << "setOn reported back";
    EXPECT_FALSE (handler->getCurrentState().isChecked());
    EXPECT_FALSE (state().canUndo());
}
