/*
 * Drives a rotary knob and its value chip, then reads back the parameter, the slider, painted
 * pixels, undo history and accessibility data. Input takes one of two routes: direct calls to the
 * mouse and key handlers, or events sent through OnScreen, which is built around the component
 * first. Many numbers follow from threshold running from -80 to 0 dB with its default at the
 * middle, -40. The undo tests need a history that is empty at the start, because undoing their own
 * steps must lead back to that default.
 */
#include "OnScreen.h"
#include "ToolkitFixture.h"
#include "gui/Knob.h"

namespace
{
using qo::gui::Knob;
using qo::gui::ValueChip;
using namespace qo::test;

class KnobTest : public ToolkitTest
{
protected:
    // The id picks the parameter and may match none, which gives an unbound knob; the literal
    // after it is the caption and stays the same. At 90 x 130 the centre of the knob area is (45,
    // 60), the point many probes and presses are measured from.
    std::unique_ptr<Knob> makeKnob (const juce::String& id, bool bipolar = false)
    {
        auto knob = std::make_unique<Knob> (state(), id, "threshold", theme, bipolar, "tip", Knob::Size::Large);
        knob->setSize (90, 130);
        return knob;
    }

    // Both helpers rely on the child order, slider first and chip second. They suit bound knobs
    // alone: a knob without its parameter has no children, so getChildComponent would return null
    // and the dereference would be undefined.
    static juce::Slider& sliderOf (Knob& knob) { return dynamic_cast<juce::Slider&> (*knob.getChildComponent (0)); }
    static ValueChip& chipOf (Knob& knob) { return dynamic_cast<ValueChip&> (*knob.getChildComponent (1)); }

    static bool isOpaqueDark (juce::Colour c) { return c.getAlpha() >= 250 && c.getPerceivedBrightness() < 0.35f; }
};
} // namespace

TEST_F (KnobTest, LargeKnobLayout)
{
    auto knob = makeKnob ("threshold");

    EXPECT_EQ (sliderOf (*knob).getBounds(), juce::Rectangle<int> (0, 15, 90, 90)); // the knob area
    EXPECT_EQ (chipOf (*knob).getBounds(), juce::Rectangle<int> (13, 110, 64, 20));

    // The disc is 76 px wide at (7, 22): probes two pixels inside and outside
    // each edge, where only the disc is opaque (shadows are translucent).
    struct Row
    {
        float x, y;
        bool onDisc;
    };

    const Row rows[] = {
        { 9.0f, 60.0f, true }, { 5.0f, 60.0f, false },   // left edge at 7
        { 81.0f, 60.0f, true }, { 85.0f, 60.0f, false }, // right edge at 83
        { 45.0f, 24.0f, true }, { 45.0f, 20.0f, false }, // top edge at 22
        { 45.0f, 96.0f, true }, { 45.0f, 100.0f, false } // bottom edge at 98
    };

    for (const auto scale : { 1.0f, 2.0f })
    {
        const auto image = paintAt (*knob, scale);

        for (const auto& row : rows)
        {
            const auto pixel = image.getPixelAt (juce::roundToInt (row.x * scale), juce::roundToInt (row.y * scale));
            EXPECT_EQ (pixel.getAlpha() == 255, row.onDisc)
                << "scale " << scale << " at " << row.x << ", " << row.y << ": " << pixel.toDisplayString (true);
        }
    }
}

TEST_F (KnobTest, KnobWithoutItsParameterIsDisabledWithoutChipOrArcs)
{
    struct Row
    {
        const char* id;
        bool bound;
    };

    for (const auto& row : { Row { "threshold", true }, Row { "missing", false } })
    {
        SCOPED_TRACE (row.id);
        auto knob = makeKnob (row.id);
        const auto image = paintAt (*knob);

        EXPECT_EQ (knob->isEnabled(), row.bound);
        EXPECT_EQ (knob->getNumChildComponents(), row.bound ? 2 : 0);
        EXPECT_EQ (knob->getProperties().contains ("qoTooltip"), row.bound);

        // 3 o'clock on the track ring (radius 43 around (45, 60)); the value
        // arc of -40 dB ends at 12 o'clock, so only the track reaches it.
        EXPECT_EQ (static_cast<bool> (near (image.getPixelAt (87, 60), theme.arcTrack, 2)), row.bound) << image.getPixelAt (87, 60).toDisplayString (true);
        EXPECT_TRUE (isOpaqueDark (image.getPixelAt (45, 70))); // the disc is there either way
    }
}

TEST_F (KnobTest, EveryUserActionIsItsOwnUndoStep)
{
    auto knob = makeKnob ("threshold");
    auto& slider = sliderOf (*knob);
    auto& chip = chipOf (*knob);

    // The same gestures on the knob's slider and on its chip.
    const auto drag = [] (juce::Component& c, juce::Point<float> down, float dy)
    {
        c.mouseDown (mouseEvent (c, down, down));
        // The last position stays that of the press, so each event reports its distance from
        // there: -17 and then -34 px in the first row. Two drag events also show that one gesture
        // makes a single undo step.
        c.mouseDrag (mouseEvent (c, down.translated (0.0f, dy / 2.0f), down));
        c.mouseDrag (mouseEvent (c, down.translated (0.0f, dy), down));
        c.mouseUp (mouseEvent (c, down.translated (0.0f, dy), down, {}));
    };

    const auto doubleClick = [] (juce::Component& c, juce::Point<float> at)
    {
        // JUCE delivers a double-click in this order: the second press and release carry a click
        // count of 2, and mouseDoubleClick follows that release. The plain presses must leave no
        // undo steps, or the undo loop below would meet more steps than rows.
        c.mouseDown (mouseEvent (c, at, at));
        c.mouseUp (mouseEvent (c, at, at, {}));
        c.mouseDown (mouseEvent (c, at, at, leftButton, 2));
        c.mouseUp (mouseEvent (c, at, at, {}, 2));
        c.mouseDoubleClick (mouseEvent (c, at, at, {}, 2));
    };

    const juce::Point<float> onKnob { 45.0f, 60.0f }, onChip { 32.0f, 10.0f };

    const auto chipTypes = [&chip] (const juce::String& text)
    {
        chip.openEditor();
        auto& editor = dynamic_cast<juce::TextEditor&> (*chip.getChildComponent (0));
        editor.keyPressed (juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 0));
        for (auto c : text)
            editor.keyPressed (juce::KeyPress ((int) c, {}, c));
        editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        // JUCE's TextEditor reports the return key through a posted message, so the commit waits
        // for the message loop. A value read before this call could still be the old one.
        pumpMessages();
    };

    struct Row
    {
        const char* action;
        std::function<void()> perform;
        float after; // dB
    };

    // Knob: 170 px cover the range; chip: 220 px. Threshold starts at -40 dB.
    const Row rows[] = {
        { "knob drag 34 px up", [&] { drag (slider, onKnob, -34.0f); }, -24.0f },
        { "chip commit", [&] { chipTypes ("-12"); }, -12.0f },
        { "knob double-click", [&] { doubleClick (slider, onKnob); }, -40.0f },
        { "chip drag 44 px down", [&] { drag (chip, onChip, 44.0f); }, -56.0f },
        { "chip double-click", [&] { doubleClick (chip, onChip); }, -40.0f },
    };

    // Each row starts from the value the last one left. 34 of 170 px is a fifth of 80 dB, so -40
    // rises by 16 to -24; 44 of 220 px is also a fifth, so -40 falls by 16 to -56.
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.action);
        row.perform();
        EXPECT_NEAR (value ("threshold"), row.after, 1.0e-3f);
        EXPECT_NEAR ((float) slider.getValue(), row.after, 1.0e-3f);
    }

    // Shifts the table by one row, since undoing an action restores what the action before it
    // left. The list becomes -40, -24, -12, -40, -56 and is read from its end, as the last action
    // is undone first.
    auto before = -40.0f;
    std::vector<float> expectedAfterUndo;
    for (const auto& row : rows)
    {
        expectedAfterUndo.push_back (before);
        before = row.after;
    }

    for (size_t i = std::size (rows); i-- > 0;)
    {
        SCOPED_TRACE (juce::String ("undo of ") + rows[i].action);
        ASSERT_TRUE (state().undo());
        EXPECT_NEAR (value ("threshold"), expectedAfterUndo[i], 1.0e-3f);
    }

    // The values above would not reveal a surplus step at the bottom of the stack; an empty
    // history does.
    EXPECT_FALSE (state().canUndo());
}

// Dragging the disc through the window's own event route: 170 pixels cover
// threshold's 80 dB, with Shift ten times as many; the pointer stays visible.
TEST_F (KnobTest, ShiftDragsTenTimesFinerWithoutAJump)
{
    auto knob = makeKnob ("threshold");
    OnScreen screen (*knob);
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);

    // One pixel is worth 80 / 170 = 0.47 dB, or 0.047 dB with Shift. So 20 px lead to -40 + 9.41 =
    // -30.59, and with Shift to -40 + 0.94 = -39.06. The tolerance of 0.006 allows for rounding to
    // two decimals.
    const struct
    {
        int pixelsUp;
        bool fine;
        float after; // dB, from -40
    } rows[] {
        { 1, false, -39.53f }, { 5, false, -37.65f }, { 20, false, -30.59f },
        { 1, true, -39.95f },  { 5, true, -39.76f },  { 20, true, -39.06f },
    };

    // Each press lands elsewhere: two presses at one spot in quick succession
    // are a double-click, which resets the knob.
    auto x = 20.0f;

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.pixelsUp) + " px" + (row.fine ? " with Shift" : ""));
        setValue ("threshold", -40.0f);
        const auto keys = row.fine ? shift : juce::ModifierKeys();
        // x grows before it is used, so the presses land at 28, 36 and so on up to 68, all within
        // the disc, which spans 7 to 83 at this height.
        const auto start = juce::Point<float> { x += 8.0f, 60.0f };

        screen.move (start);
        screen.press (start, keys);
        screen.drag (start.translated (0.0f, (float) -row.pixelsUp), keys);
        // This has to be asked during the drag. JUCE turns unbounded movement off when the button
        // is released, so a later check would pass either way.
        EXPECT_FALSE (juce::Desktop::getInstance().getMainMouseSource().isUnboundedMouseMovementEnabled()) << "the pointer was hidden";
        screen.release (start.translated (0.0f, (float) -row.pixelsUp));
        EXPECT_NEAR (value ("threshold"), row.after, 0.006f);
    }

    // Shift going down and up again mid-drag moves nothing by itself.
    setValue ("threshold", -40.0f);
    const juce::Point<float> start { 45.0f, 80.0f };
    screen.move (start);
    screen.press (start);
    screen.drag (start.translated (0.0f, -10.0f));
    const auto coarse = value ("threshold");
    screen.drag (start.translated (0.0f, -10.0f), shift);
    EXPECT_FLOAT_EQ (value ("threshold"), coarse);
    // The 10 px already dragged keep their coarse worth of 4.71 dB, and the next 20 px count at
    // the fine rate. Rescaling the whole distance instead would make the value jump back.
    screen.drag (start.translated (0.0f, -30.0f), shift);
    const auto fine = value ("threshold");
    EXPECT_NEAR (fine - coarse, 20.0f * 80.0f / 1700.0f, 0.006f);
    screen.drag (start.translated (0.0f, -30.0f));
    EXPECT_FLOAT_EQ (value ("threshold"), fine);
    screen.release (start.translated (0.0f, -30.0f));
}

// Twenty notches in one turn of the wheel are one undo step; a turn after a
// pause is the next.
TEST_F (KnobTest, ATurnOfTheWheelIsOneUndoStep)
{
    auto knob = makeKnob ("threshold");
    OnScreen screen (*knob);
    const juce::Point<float> onDisc { 45.0f, 60.0f };
    screen.move (onDisc);

    const auto turn = [&]
    {
        for (int notch = 0; notch < 20; ++notch)
            screen.wheel (onDisc, 0.1f);
    };

    turn();
    const auto afterFirst = value ("threshold");
    ASSERT_GT (afterFirst, -40.0f) << "the wheel did not reach the knob";
    // The pause is what parts the two turns. Without it all forty notches could join into one undo
    // step, and the first undo would go straight back to -40.
    pumpFor (600);
    turn();
    ASSERT_GT (value ("threshold"), afterFirst);

    ASSERT_TRUE (state().undo());
    EXPECT_FLOAT_EQ (value ("threshold"), afterFirst);
    ASSERT_TRUE (state().undo());
    EXPECT_FLOAT_EQ (value ("threshold"), -40.0f);
    EXPECT_FALSE (state().canUndo());
}

// Keys on a focused knob, each change its own undo step and gesture:
// threshold spans 80 dB, so a hundredth is 0.8 dB.
TEST_F (KnobTest, KeysStepTheValueEachAsOneUndoStep)
{
    auto knob = makeKnob ("threshold");
    auto& slider = sliderOf (*knob);

    struct Gestures final : juce::AudioProcessorParameter::Listener
    {
        int begun = 0, ended = 0;
        void parameterValueChanged (int, float) override {}
        void parameterGestureChanged (int, bool starting) override { ++(starting ? begun : ended); }
    } gestures;
    parameter ("threshold").addListener (&gestures);

    // The rows build on each other: an arrow moves 0.8 dB, Shift makes it 0.08, and a page key
    // moves a tenth of the range, 8 dB, as from -39.12 to -31.12. Home and End go to the limits,
    // Delete and Backspace to the default.
    const struct
    {
        const char* name;
        juce::KeyPress key;
        float after;
    } rows[] {
        { "up", juce::KeyPress (juce::KeyPress::upKey), -39.2f },
        { "right", juce::KeyPress (juce::KeyPress::rightKey), -38.4f },
        { "shift up", juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0), -38.32f },
        { "down", juce::KeyPress (juce::KeyPress::downKey), -39.12f },
        { "page up", juce::KeyPress (juce::KeyPress::pageUpKey), -31.12f },
        { "page down", juce::KeyPress (juce::KeyPress::pageDownKey), -39.12f },
        { "end", juce::KeyPress (juce::KeyPress::endKey), 0.0f },
        { "home", juce::KeyPress (juce::KeyPress::homeKey), -80.0f },
        { "delete", juce::KeyPress (juce::KeyPress::deleteKey), -40.0f },
        { "left", juce::KeyPress (juce::KeyPress::leftKey), -40.8f },
        { "backspace", juce::KeyPress (juce::KeyPress::backspaceKey), -40.0f },
    };

    std::vector<float> before;
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        before.push_back (value ("threshold"));
        EXPECT_TRUE (slider.keyPressed (row.key));
        EXPECT_NEAR (value ("threshold"), row.after, 0.006f);
    }

    EXPECT_EQ (gestures.begun, (int) std::size (rows));
    EXPECT_EQ (gestures.ended, (int) std::size (rows));
    // The parameter holds a pointer to this local listener, so it must be removed before the test
    // returns. The checks up to here are EXPECTs for that reason to hold: a failing ASSERT would
    // return early and leave the pointer dangling.
    parameter ("threshold").removeListener (&gestures);

    for (auto i = before.size(); i-- > 0;)
    {
        SCOPED_TRACE (juce::String ("undo of ") + rows[i].name);
        ASSERT_TRUE (state().undo());
        EXPECT_NEAR (value ("threshold"), before[i], 0.006f);
    }

    // Return opens the value field; other keys are not the knob's.
    EXPECT_TRUE (slider.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_NE (dynamic_cast<juce::TextEditor*> (chipOf (*knob).getChildComponent (0)), nullptr);
    EXPECT_FALSE (slider.keyPressed (juce::KeyPress ('9')));
}

// The ring shows for focus that came with Tab, not for a click's.
TEST_F (KnobTest, AFocusRingOnlyForKeyboardFocus)
{
    juce::Component window;
    window.setSize (200, 130);
    auto first = makeKnob ("range");
    auto knob = makeKnob ("threshold");
    window.addAndMakeVisible (*first);
    window.addAndMakeVisible (*knob);
    knob->setTopLeftPosition (100, 0);
    OnScreen screen (window);

    // The ring runs along the top of the disc area; near its corner it is clear of the arcs.
    const auto ringPixel = [&] { return paintAt (*knob, 1.0f).getPixelAt (12, 16); };
    // Taken before any click or focus change as the baseline. The pixel is 33 px across and 44 px
    // up from the centre (45, 60), so 55 px away, beyond the arcs at radius 43.
    const auto without = ringPixel();
    EXPECT_FALSE (near (without, theme.accent));

    screen.click ({ 145.0f, 60.0f }); // a click on the disc
    EXPECT_TRUE (sliderOf (*knob).hasKeyboardFocus (false)) << "a click gives the knob the keys";
    EXPECT_EQ (ringPixel(), without);

    // The click left the focus on the second knob, so it first moves to the other one. The
    // traversal that follows reaches the slider as a focus change by Tab, which a direct grab
    // would not.
    sliderOf (*first).grabKeyboardFocus();
    sliderOf (*first).moveKeyboardFocusToSibling (true); // what Tab does
    ASSERT_TRUE (sliderOf (*knob).hasKeyboardFocus (false));
    EXPECT_TRUE (near (ringPixel(), theme.accent));
}

TEST_F (KnobTest, RepaintingReusesTheCachedBodyUntilScaleOrSizeChange)
{
    auto knob = makeKnob ("threshold");
    EXPECT_FALSE (knob->getBodyCache().isValid());

    paintAt (*knob, 1.0f);
    // Copies of a juce::Image share their pixels, so this one keeps the old body alive. The
    // pointer comparison needs that: the address of a freed body could be reused for the new one
    // and pass for the same image.
    const auto atScale1 = knob->getBodyCache();
    ASSERT_TRUE (atScale1.isValid());
    EXPECT_EQ (atScale1.getBounds(), juce::Rectangle<int> (130, 130)); // knob area with 20 px around

    const auto sameImage = [&knob] (const juce::Image& image) { return knob->getBodyCache().getPixelData() == image.getPixelData(); };

    setValue ("threshold", -10.0f);
    paintAt (*knob, 1.0f);
    EXPECT_TRUE (sameImage (atScale1)) << "a value change re-rendered the body";

    paintAt (*knob, 1.005f);
    EXPECT_TRUE (sameImage (atScale1)) << "a scale within tolerance re-rendered the body";

    paintAt (*knob, 2.0f);
    const auto atScale2 = knob->getBodyCache();
    EXPECT_FALSE (sameImage (atScale1));
    EXPECT_EQ (atScale2.getBounds(), juce::Rectangle<int> (260, 260));

    setValue ("threshold", -70.0f);
    paintAt (*knob, 2.0f);
    EXPECT_TRUE (sameImage (atScale2));

    knob->setSize (100, 130);
    paintAt (*knob, 2.0f);
    EXPECT_FALSE (sameImage (atScale2));
    // Only the width of the knob area grew: (100 + 2 x 20) x 2 = 280, while the height stays (90 +
    // 2 x 20) x 2 = 260.
    EXPECT_EQ (knob->getBodyCache().getBounds(), juce::Rectangle<int> (280, 260));
}

TEST_F (KnobTest, ScreenReadersSeeOneSliderNamedAfterTheParameter)
{
    auto knob = makeKnob ("threshold");
    setValue ("threshold", -12.34f);

    // Created directly because JUCE gives out a component's own handler once it has a native
    // window, and this knob is not on screen.
    const auto handler = knob->createAccessibilityHandler();
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::slider);
    EXPECT_EQ (handler->getTitle(), "Threshold");
    EXPECT_FALSE (sliderOf (*knob).isAccessible()); // the knob speaks for both
    EXPECT_FALSE (chipOf (*knob).isAccessible());

    auto* valueInterface = handler->getValueInterface();
    ASSERT_NE (valueInterface, nullptr);
    EXPECT_EQ (valueInterface->getCurrentValueAsString(), "-12.3 dB");
    // A step one hears: a thousandth of the 80 dB, not the 0.01 dB interval.
    EXPECT_DOUBLE_EQ (valueInterface->getRange().getInterval(), 0.08);
    EXPECT_NEAR (valueInterface->getCurrentValue(), -12.34, 1.0e-4);

    valueInterface->setValue (-20.0);
    EXPECT_FLOAT_EQ (value ("threshold"), -20.0f);
    EXPECT_FLOAT_EQ ((float) sliderOf (*knob).getValue(), -20.0f);
    EXPECT_EQ (valueInterface->getCurrentValueAsString(), "-20.0 dB");

    valueInterface->setValueAsString ("-6.5 dB");
    EXPECT_FLOAT_EQ (value ("threshold"), -6.5f);

    auto unbound = makeKnob ("missing");
    const auto unboundHandler = unbound->createAccessibilityHandler();
    // With no parameter to name it, the knob falls back to the caption from its constructor, hence
    // the lower case.
    EXPECT_EQ (unboundHandler->getTitle(), "threshold");
    EXPECT_EQ (unboundHandler->getValueInterface(), nullptr);
}
