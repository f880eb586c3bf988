/*
 * Drives a value chip by calling its mouse, key and focus methods directly with made-up events,
 * then reads back the parameter, the undo history and the text editor it may have opened. On a
 * numeric parameter a drag moves the value, and a click opens the editor only after the
 * double-click time has passed, so those tests pump the message loop before looking. On a choice
 * parameter a click steps to the next choice at once and opens no editor.
 */
#include "OneParameterProcessor.h"
#include "ToolkitFixture.h"
#include "gui/ValueChip.h"

namespace
{
using qo::gui::ValueChip;
using namespace qo::test;

// Tells whether the chip is being edited: the editor is its child while open, and nullptr means
// there is none. It is gone from the chip once editing ends, so ask again rather than keep the
// pointer past that.
juce::TextEditor* editorOf (ValueChip& chip)
{
    for (auto* child : chip.getChildren())
        if (auto* editor = dynamic_cast<juce::TextEditor*> (child))
            return editor;

    return nullptr;
}

// Replaces the editor's text the way a user does: select all, then type.
void type (juce::TextEditor& editor, const juce::String& text)
{
    editor.keyPressed (juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 0));

    // Empty text gives the loop below nothing to type, so the selection has to be deleted by a key
    // of its own.
    if (text.isEmpty())
        editor.keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey));

    // The third argument is the character TextEditor inserts; the key code alone would type
    // nothing.
    for (auto c : text)
        editor.keyPressed (juce::KeyPress ((int) c, {}, c));
}

class ValueChipTest : public ToolkitTest
{
protected:
    // The 64 x 20 size fixes where centre lies and the bounds expected of the editor.
    std::unique_ptr<ValueChip> makeChip (const juce::String& id)
    {
        auto chip = std::make_unique<ValueChip> (state(), id, theme, "tip");
        chip->setSize (64, 20);
        return chip;
    }

    // One press and release without travel. clicks is the count the event carries, so 2 marks the
    // second click of a double-click; mouseDoubleClick is left to the caller.
    static void click (ValueChip& chip, juce::Point<float> at, int clicks = 1)
    {
        chip.mouseDown (mouseEvent (chip, at, at, leftButton, clicks));
        chip.mouseUp (mouseEvent (chip, at, at, juce::ModifierKeys(), clicks));
    }

    const juce::Point<float> centre { 32.0f, 10.0f };
    // A click's editor opens once this many milliseconds have passed; the tests wait 150 more to
    // be beyond it.
    const int clickTimeout = juce::MouseEvent::getDoubleClickTimeout();
};
} // namespace

TEST_F (ValueChipTest, DragMovesTheValueAndShiftChangesTheScaleWithoutAJump)
{
    struct Step
    {
        // Measured from the mouse-down point, not from the step before.
        float dy;
        bool shift;
        float expected; // normalised
    };

    struct Row
    {
        const char* name;
        float start;
        bool shiftAtMouseDown;
        std::vector<Step> steps;
    };

    // Each change of scale goes on from the value reached so far. In the third row 55 px give 0.25
    // + 55/220 = 0.5, the next 90 with Shift add 90/900 = 0.1, and the last 22 without it 22/220 =
    // 0.1 again, ending at 0.7. In the fifth, 110 px down would give 0.25 - 0.5, which stops at 0.
    const Row rows[] = {
        { "220 px cover the range", 0.25f, false, { { -110.0f, false, 0.75f } } },
        { "900 px with Shift held throughout", 0.25f, true, { { -110.0f, true, 0.25f + 110.0f / 900.0f } } },
        { "Shift pressed mid-drag goes on from there", 0.25f, false,
          { { -55.0f, false, 0.5f }, { -145.0f, true, 0.5f + 90.0f / 900.0f }, { -167.0f, false, 0.6f + 22.0f / 220.0f } } },
        { "Shift released mid-drag goes on from there", 0.25f, true,
          { { -90.0f, true, 0.35f }, { -112.0f, false, 0.45f } } },
        { "down lowers and stops at the bottom", 0.25f, false, { { 44.0f, false, 0.05f }, { 110.0f, false, 0.0f } } },
        { "back to the start, back to the start value", 0.25f, false, { { -50.0f, false, 0.25f + 50.0f / 220.0f }, { 0.0f, false, 0.25f } } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto chip = makeChip ("threshold");
        // threshold runs from -80 to 0 dB, so a start of 0.25 is -60 dB.
        setValue ("threshold", -80.0f + 80.0f * row.start);

        const auto down = centre;
        chip->mouseDown (mouseEvent (*chip, down, down, row.shiftAtMouseDown ? leftButtonShift : leftButton));

        for (const auto& step : row.steps)
        {
            chip->mouseDrag (mouseEvent (*chip, down.translated (0.0f, step.dy), down, step.shift ? leftButtonShift : leftButton));
            EXPECT_NEAR (parameter ("threshold").getValue(), step.expected, 2.0e-4f) << "at dy " << step.dy;
        }

        chip->mouseUp (mouseEvent (*chip, down.translated (0.0f, row.steps.back().dy), down, {}));
    }
}

TEST_F (ValueChipTest, ThreePixelsOfTravelAreAClickFourADrag)
{
    struct Row
    {
        float dx, dy;
        bool drags;
    };

    // The straight-line distance is rounded to whole pixels: (2, -2) is 2.8 and counts as 3, still
    // a click.
    const Row rows[] = {
        { 0.0f, -3.0f, false },
        { 0.0f, -4.0f, true },
        { 3.0f, -2.0f, true }, // 3.6 px rounds to 4
        { 2.0f, -2.0f, false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.dx) + ", " + juce::String (row.dy));
        auto chip = makeChip ("threshold");
        setValue ("threshold", -40.0f);

        const auto up = centre.translated (row.dx, row.dy);
        chip->mouseDown (mouseEvent (*chip, centre, centre));
        chip->mouseDrag (mouseEvent (*chip, up, centre));
        chip->mouseUp (mouseEvent (*chip, up, centre, {}));

        EXPECT_EQ (value ("threshold") > -40.0f, row.drags);

        pumpFor (clickTimeout + 150);
        EXPECT_EQ (editorOf (*chip) != nullptr, ! row.drags);
    }
}

TEST_F (ValueChipTest, ClickOpensTheEditorOnlyOnceNoDoubleClickCanFollow)
{
    auto chip = makeChip ("threshold");
    setValue ("threshold", -12.34f);

    click (*chip, centre);
    EXPECT_EQ (editorOf (*chip), nullptr); // a second click could still come

    pumpFor (clickTimeout + 150);
    auto* editor = editorOf (*chip);
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getText(), "-12.3 dB");
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (2, 2, 60, 16));
}

TEST_F (ValueChipTest, DoubleClickResetsToTheDefaultAsOneUndoStepAndOpensNoEditor)
{
    auto chip = makeChip ("scHpf");
    setValue ("scHpf", 800.0f);

    // JUCE's order for a double-click: the first click complete, then the second press and
    // release, then mouseDoubleClick. The first click has by then set an editor waiting, and the
    // double-click must call that off.
    click (*chip, centre, 1);
    chip->mouseDown (mouseEvent (*chip, centre, centre, leftButton, 2));
    chip->mouseUp (mouseEvent (*chip, centre, centre, {}, 2));
    chip->mouseDoubleClick (mouseEvent (*chip, centre, centre, {}, 2));

    EXPECT_FLOAT_EQ (value ("scHpf"), 20.0f);
    pumpFor (clickTimeout + 150);
    EXPECT_EQ (editorOf (*chip), nullptr);

    // A single undo brings back 800, so the two clicks added no steps of their own.
    state().undo();
    EXPECT_FLOAT_EQ (value ("scHpf"), 800.0f);
}

TEST_F (ValueChipTest, EditorEndsWithReturnEscapeOrFocusLoss)
{
    enum class End
    {
        returnKey,
        escapeKey,
        focusLoss
    };

    struct Row
    {
        const char* name;
        const char* id;
        float start;
        // An empty string is different from null: it clears the editor's text.
        const char* typed; // null: nothing typed
        End end;
        float expected;
    };

    // Where expected equals start, nothing may be applied. A start of -12.34 is shown as -12.3, so
    // applying untouched text would lose the second decimal. Units convert to the parameter's own:
    // 1.5 kHz is 1500 Hz, 0.3s is 300 ms, and "off" is the bottom of scHpf, 20. A unit of another
    // kind refuses the whole entry, so "-6 ms" does not become -6 dB.
    const Row rows[] = {
        { "Return applies", "threshold", -12.34f, "-20", End::returnKey, -20.0f },
        { "Escape discards", "threshold", -12.34f, "-20", End::escapeKey, -12.34f },
        { "focus loss applies", "threshold", -12.34f, "-20", End::focusLoss, -20.0f },
        { "focus loss without typing keeps the unrounded value", "threshold", -12.34f, nullptr, End::focusLoss, -12.34f },
        { "Return without typing keeps the unrounded value", "threshold", -12.34f, nullptr, End::returnKey, -12.34f },
        { "unit after the number", "threshold", -12.34f, "-6 dB", End::returnKey, -6.0f },
        { "no number", "threshold", -12.34f, "abc", End::returnKey, -12.34f },
        { "empty text", "threshold", -12.34f, "", End::returnKey, -12.34f },
        { "kilohertz", "scHpf", 200.0f, "1.5 kHz", End::returnKey, 1500.0f },
        { "the off label", "scHpf", 1000.0f, "off", End::returnKey, 20.0f },
        { "a word that is not the off label", "scHpf", 1000.0f, "abc", End::returnKey, 1000.0f },
        { "seconds in a millisecond field", "release", 200.0f, "1.5 s", End::returnKey, 1500.0f },
        { "seconds without a space", "release", 200.0f, "0.3s", End::returnKey, 300.0f },
        { "milliseconds", "release", 200.0f, "750 ms", End::returnKey, 750.0f },
        { "a decimal comma", "threshold", -12.34f, "-2,5", End::returnKey, -2.5f },
        { "a decimal comma before the unit", "release", 200.0f, "1,5 s", End::returnKey, 1500.0f },
        { "a decimal comma in kilohertz", "scHpf", 200.0f, "1,5 kHz", End::returnKey, 1500.0f },
        { "kilo without hertz", "scHpf", 200.0f, "1.5k", End::returnKey, 1500.0f },
        { "a unit the millisecond field does not know", "release", 200.0f, "1.5k", End::returnKey, 200.0f },
        { "hertz in a millisecond field", "release", 200.0f, "50 Hz", End::returnKey, 200.0f },
        { "milliseconds in a decibel field", "threshold", -12.34f, "-6 ms", End::returnKey, -12.34f },
        { "a word after the number", "threshold", -12.34f, "-6 abc", End::returnKey, -12.34f },
        { "a comma and a point", "release", 200.0f, "1,000.5", End::returnKey, 200.0f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto chip = makeChip (row.id);
        setValue (row.id, row.start);
        // The rows share one processor, so an earlier row's undo step would still be there. This
        // comes after setValue so that the state saved and restored holds the row's start value.
        clearUndoHistory();

        chip->openEditor();
        auto* editor = editorOf (*chip);
        ASSERT_NE (editor, nullptr);

        if (row.typed != nullptr)
            type (*editor, row.typed);

        switch (row.end)
        {
            case End::returnKey: editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); break;
            case End::escapeKey: editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); break;
            case End::focusLoss: editor->focusLost (juce::Component::focusChangedByMouseClick); break;
        }

        // Lets messages posted on ending the edit run first. The editor may be deleted meanwhile,
        // so the old pointer is not used again.
        pumpMessages();

        EXPECT_FLOAT_EQ (value (row.id), row.expected);
        // An undo step appears exactly when the value changed; a refused or unchanged entry leaves
        // none.
        EXPECT_EQ (state().canUndo(), ! juce::exactlyEqual (row.expected, row.start));
        EXPECT_EQ (editorOf (*chip), nullptr);
    }
}

TEST_F (ValueChipTest, EditorTextIsDrawnInThePrimaryTextColour)
{
    auto chip = makeChip ("threshold");
    chip->openEditor();
    const auto image = paintAt (*chip);

    // The darkest pixel of the editor is glyph ink; white ink on the light
    // surface would leave only the outline as the darkest.
    auto darkest = juce::Colours::white;
    // The editor covers x 2 to 61 and y 2 to 17; staying one pixel inside keeps its outline out of
    // the search.
    for (int y = 3; y < 17; ++y)
        for (int x = 3; x < 61; ++x)
            if (image.getPixelAt (x, y).getPerceivedBrightness() < darkest.getPerceivedBrightness())
                darkest = image.getPixelAt (x, y);

    EXPECT_TRUE (near (darkest, theme.textPrimary, 24)) << darkest.toDisplayString (true);
    EXPECT_EQ (image.getPixelAt (4, 10), theme.surface); // editor background, left of the text
}

TEST_F (ValueChipTest, ChipWithoutItsParameterIsDisabledAndIgnoresTheMouse)
{
    auto chip = makeChip ("missing");
    setValue ("threshold", -40.0f);
    EXPECT_FALSE (chip->isEnabled());

    click (*chip, centre);
    chip->openEditor();
    chip->mouseDoubleClick (mouseEvent (*chip, centre, centre, {}, 2));
    // A delayed editor would have opened by the end of this wait, so finding none below is
    // conclusive.
    pumpFor (clickTimeout + 150);

    EXPECT_EQ (editorOf (*chip), nullptr);
    EXPECT_FALSE (state().canUndo());
    EXPECT_EQ (chip->getProperties()["qoTooltip"].toString(), "tip");
}

TEST_F (ValueChipTest, ScreenReadersReadAndSetTheValue)
{
    auto chip = makeChip ("scHpf");
    setValue ("scHpf", 20.0f);

    // Made directly, so no window is needed. valueInterface belongs to the handler and is valid
    // only as long as it.
    const auto handler = chip->createAccessibilityHandler();
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::slider);
    EXPECT_EQ (handler->getTitle(), "SC Filter");

    auto* valueInterface = handler->getValueInterface();
    ASSERT_NE (valueInterface, nullptr);
    EXPECT_FALSE (valueInterface->isReadOnly());
    EXPECT_EQ (valueInterface->getCurrentValueAsString(), "off");
    EXPECT_DOUBLE_EQ (valueInterface->getRange().getMinimumValue(), 20.0);
    EXPECT_DOUBLE_EQ (valueInterface->getRange().getMaximumValue(), 2000.0);

    struct Row
    {
        const char* text; // null: set the number instead
        double number;
        float expected;
        const char* shown;
    };

    // The rows run in order on one chip: "abc" is refused, so 440 from the row before stays, and
    // 5000 is held to the top of the range, 2000.
    const Row rows[] = {
        { "1.5 kHz", 0.0, 1500.0f, "1.5 kHz" },
        { nullptr, 440.0, 440.0f, "440 Hz" },
        { "abc", 0.0, 440.0f, "440 Hz" },
        { nullptr, 5000.0, 2000.0f, "2.0 kHz" },
        { "off", 0.0, 20.0f, "off" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.text != nullptr ? row.text : juce::String (row.number).toRawUTF8());

        if (row.text != nullptr)
            valueInterface->setValueAsString (row.text);
        else
            valueInterface->setValue (row.number);

        EXPECT_NEAR (value ("scHpf"), row.expected, 0.05f);
        EXPECT_NEAR (valueInterface->getCurrentValue(), row.expected, 0.05);
        EXPECT_EQ (valueInterface->getCurrentValueAsString(), row.shown);
    }

    // each change a screen reader makes is its own undo step
    state().undo();
    // The last row went from 2000 to "off", so one undo returns to 2000.
    EXPECT_NEAR (value ("scHpf"), 2000.0f, 0.05f);
}

namespace
{
// chip is built from the processor's state and the theme, so it has to stay the last member: built
// after them and destroyed before them.
class ChoiceChipTest : public testing::Test
{
protected:
    juce::String shown() { return chip.getValueText(); }

    void click (int clicks = 1)
    {
        const juce::Point<float> at { 32.0f, 10.0f };
        chip.mouseDown (mouseEvent (chip, at, at, leftButton, clicks));
        chip.mouseUp (mouseEvent (chip, at, at, juce::ModifierKeys(), clicks));
        // As in JUCE, mouseDoubleClick follows the second release. A full double-click is
        // therefore click() and then click (2).
        if (clicks == 2)
            chip.mouseDoubleClick (mouseEvent (chip, at, at, juce::ModifierKeys(), clicks));
    }

    // One choice parameter of three, so that stepping on from the last choice
    // shows whether it wraps.
    OneParameterProcessor processor { "Choices", qo::core::ParameterFactory::makeChoice ("mode", 1, "Mode", { "soft", "hard", "wild" }, 0) };
    qo::core::StateManager& state = processor.getStateManager();
    const qo::gui::Theme theme = qo::gui::makeTheme (juce::Colour (0xff5f7a1e));
    ValueChip chip { state, "mode", theme, "tip" };
};
} // namespace

// A click is a step to the next choice, round to the first after the last,
// and a step of its own for undo; a double-click is two steps, not a reset,
// and no value field opens.
TEST_F (ChoiceChipTest, AClickStepsToTheNextChoice)
{
    chip.setSize (64, 20);
    click();
    EXPECT_EQ (shown(), "hard");
    click();
    EXPECT_EQ (shown(), "wild");
    click();
    EXPECT_EQ (shown(), "soft");
    click();
    click (2);
    // From soft the first click gave hard and the second wild; mouseDoubleClick itself must
    // neither step again nor reset.
    EXPECT_EQ (shown(), "wild");

    pumpFor (juce::MouseEvent::getDoubleClickTimeout() + 150);
    EXPECT_EQ (editorOf (chip), nullptr);

    state.undo();
    EXPECT_EQ (shown(), "hard");
}

// Space and Return go round the choices; the arrows stop at the ends.
TEST_F (ChoiceChipTest, KeysStepTheChoice)
{
    // Starting at soft, the second up finds wild already last and stays, Space wraps to soft, and
    // down stays there because soft is first.
    const struct
    {
        int key;
        const char* shown;
    } steps[] {
        { juce::KeyPress::upKey, "hard" },      { juce::KeyPress::rightKey, "wild" }, { juce::KeyPress::upKey, "wild" },
        { juce::KeyPress::spaceKey, "soft" },   { juce::KeyPress::downKey, "soft" },  { juce::KeyPress::returnKey, "hard" },
        { juce::KeyPress::leftKey, "soft" },
    };

    for (const auto& step : steps)
    {
        // A key counts as used even when the choice cannot move, as at either end.
        EXPECT_TRUE (chip.keyPressed (juce::KeyPress (step.key)));
        EXPECT_EQ (shown(), step.shown);
    }

    EXPECT_FALSE (chip.keyPressed (juce::KeyPress ('x'))) << "a letter is the host's";
}

// The owner may say more than the parameter can: what the chip paints and
// what a screen reader hears.
TEST_F (ChoiceChipTest, TheOwnerMayAddToTheShownText)
{
    // Changes the text alone; the parameter's choice is still soft.
    chip.shownText = [] (const juce::String& text) { return text + ": none"; };
    EXPECT_EQ (shown(), "soft: none");

    const auto handler = chip.createAccessibilityHandler();
    ASSERT_NE (handler->getValueInterface(), nullptr);
    EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), "soft: none");
}
