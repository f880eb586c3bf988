/*
 * Draws a parameter's value in a pill and lets it be changed by dragging, clicking, typing, keys
 * or a screen reader. A choice parameter steps on each click; other parameters open a text field
 * after a single click and return to their default on a double one. Typed, stepped and spoken
 * values meet in applyValue, which snaps them and writes one undoable gesture, while a drag keeps
 * one gesture open from its start to the mouse's release. The attachment's callback then repaints
 * the chip, whoever changed the value. With an unknown parameter id the chip stays disabled and
 * its handlers return early.
 */
#include "ValueChip.h"
#include "TooltipLayer.h"
#include "core/ParameterFactory.h"

#include "qo_Typography.h"

namespace qo::gui
{

namespace
{
    // Accepts an optional sign and an optional point before the first digit: "-.5" passes, while
    // "off", "+ 5" and an empty text do not.
    bool startsWithNumber (const juce::String& text)
    {
        auto c = text.getCharPointer();

        if (*c == '+' || *c == '-')
            ++c;

        if (*c == '.')
            ++c;

        return juce::CharacterFunctions::isDigit (*c);
    }

    // The parameter keeps its default as 0 to 1, while the attachment takes plain units, so it is
    // converted and snapped here.
    float defaultValueOf (const juce::RangedAudioParameter& parameter)
    {
        return parameter.getNormalisableRange().snapToLegalValue (
            parameter.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter.getDefaultValue())));
    }
} // namespace

class ValueChip::AccessibleValue final : public juce::AccessibilityValueInterface
{
public:
    explicit AccessibleValue (ValueChip& c) : chip (c) {}

    bool isReadOnly() const override { return chip.parameter == nullptr; }

    double getCurrentValue() const override
    {
        // Plain units, the same scale as getRange and setValue, not the parameter's 0 to 1.
        const auto* p = chip.parameter;
        return p == nullptr ? 0.0 : (double) p->convertFrom0to1 (p->getValue());
    }

    juce::String getCurrentValueAsString() const override { return chip.getValueText(); }

    void setValue (double newValue) override { chip.applyValue ((float) newValue); }

    void setValueAsString (const juce::String& newValue) override { chip.applyText (newValue); }

    AccessibleValueRange getRange() const override
    {
        if (chip.parameter == nullptr)
            return {};

        // A step a screen reader can hear: the parameter's own interval, or a
        // thousandth of the range where that is finer (0.01 ms across 2 s).
        const auto& range = chip.parameter->getNormalisableRange();
        // With a range of 0 to 2000 and an interval of 0.01, the step is the larger of 0.01 and 2,
        // so 2.
        return { { (double) range.start, (double) range.end },
                 juce::jmax ((double) range.interval, 0.001 * (double) (range.end - range.start)) };
    }

private:
    ValueChip& chip;
};

ValueChip::ValueChip (core::StateManager& sm, const juce::String& parameterId, const Theme& t, const juce::String& tooltip)
    : theme (t),
      shadow (t.controlShadow),
      stateManager (sm)
{
    // Looked up here first because the state manager hands out a reference, which cannot say that
    // the id is unknown.
    if (stateManager.getValueTreeState().getParameter (parameterId) != nullptr)
    {
        parameter = &stateManager.getParameter (parameterId);
        attachment = std::make_unique<juce::ParameterAttachment> (
            *parameter,
            [this] (float)
            {
                // Runs for changes from the host, from undo and from this chip alike, so the
                // writing methods need no repaint of their own for the value.
                repaint();
                if (auto* handler = getAccessibilityHandler())
                    handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
            },
            nullptr);
        // The title and cursor below need the parameter, but the callback has to run once here to
        // bring the chip in step with its current value.
        attachment->sendInitialUpdate();
        setTitle (parameter->getName (256));
    }
    else
    {
        setEnabled (false);
    }

    if (tooltip.isNotEmpty())
        setTooltip (*this, tooltip);

    setMouseCursor (isChoice() ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::UpDownResizeCursor);
}

ValueChip::~ValueChip()
{
    // The chip can be destroyed while its field is open, and the desktop would then keep a pointer
    // to a dead listener. Removing one that was not added does nothing.
    juce::Desktop::getInstance().removeGlobalMouseListener (&pressOutside);
}

void ValueChip::PressOutside::mouseDown (const juce::MouseEvent& e)
{
    // Hears presses across the whole application, because a click on something that takes no
    // keyboard focus would not close the field through focus loss. Presses inside the field or its
    // children are left to it.
    if (auto* field = chip.editor.get(); field != nullptr && e.eventComponent != field && ! field->isParentOf (e.eventComponent))
        chip.commitEditor (true);
}

void ValueChip::paint (juce::Graphics& g)
{
    const auto w = juce::jmax ((float) getWidth() - 2.0f, 0.0f);
    const auto h = juce::jmax ((float) getHeight() - 2.0f, 0.0f);

    juce::Path pill;
    pill.addRoundedRectangle (1.0f, 1.0f, w, h, h / 2.0f);

    shadow.render (g, pill);
    g.setColour (theme.surface);
    g.fillPath (pill);

    const auto highlight = dragHighlight || showsFocusRing();
    g.setColour (highlight ? theme.accent : theme.surfaceStroke);
    // The outline sits half a pixel further in than the fill, so a stroke 1 px wide covers whole
    // pixels.
    g.drawRoundedRectangle ({ 1.5f, 1.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f) }, h / 2.0f,
                            highlight ? 1.4f : 1.0f);

    // While the field is open it shows the text itself, so the value is not drawn beneath it.
    if (editor == nullptr && parameter != nullptr)
    {
        g.setColour (theme.textPrimary);
        g.setFont (bodyFont (juce::jmin (h * 0.68f, 13.5f)));
        g.drawText (getValueText(), juce::Rectangle<float> (1.0f, 1.0f, w, h), juce::Justification::centred, true);
    }
}

void ValueChip::resized()
{
    if (editor != nullptr)
        editor->setBounds (getEditorBounds());
}

juce::Rectangle<int> ValueChip::getEditorBounds() const
{
    return { 2, 2, juce::jmax (getWidth() - 4, 0), juce::jmax (getHeight() - 4, 0) };
}

void ValueChip::mouseDown (const juce::MouseEvent& e)
{
    // A second press within the double-click time, or a press that starts a drag, must stop the
    // field from opening.
    openAfterClick.stopTimer();

    if (parameter == nullptr)
        return;

    // Kept as 0 to 1, so a drag covers the same share of the range per pixel of travel along the
    // parameter's own curve.
    dragStartValue = parameter->getValue();
    dragStartY = lastDragY = e.position.y;
    dragFine = e.mods.isShiftDown();
    dragging = false;
}

void ValueChip::mouseDrag (const juce::MouseEvent& e)
{
    if (parameter == nullptr)
        return;

    // Up to 3 px of movement still counts as a click. Past that, the undo transaction is opened
    // before the gesture, so the whole drag can be undone in one step.
    if (! dragging && e.getDistanceFromDragStart() > 3)
    {
        dragging = true;
        dragHighlight = true;
        stateManager.beginUndoTransaction();
        attachment->beginGesture();
        repaint();
    }

    if (! dragging)
    {
        lastDragY = e.position.y;
        return;
    }

    // A new scale measured from the mouse-down would move the value at once,
    // so the drag starts afresh from the last event: only the movement since
    // then takes the new scale.
    if (e.mods.isShiftDown() != dragFine)
    {
        dragFine = e.mods.isShiftDown();
        dragStartValue = parameter->getValue();
        dragStartY = lastDragY;
    }

    lastDragY = e.position.y;
    const auto pixelsForRange = dragFine ? 900.0f : 220.0f;
    // Up is negative y and raises the value: from 0.5, 22 px up gives 0.5 + 22 / 220 = 0.6, while
    // with Shift the same travel gives about 0.524.
    const auto dy = (float) juce::roundToInt (e.position.y - dragStartY);
    const auto n = juce::jlimit (0.0f, 1.0f, dragStartValue - dy / pixelsForRange);
    attachment->setValueAsPartOfGesture (parameter->getNormalisableRange().snapToLegalValue (parameter->convertFrom0to1 (n)));
}

void ValueChip::mouseUp (const juce::MouseEvent& e)
{
    if (parameter == nullptr)
        return;

    if (dragging)
    {
        // Closes the gesture begun in mouseDrag; hosts expect the two in pairs.
        attachment->endGesture();
        dragHighlight = false;
        repaint();
    }
    else if (getLocalBounds().contains (e.getPosition()))
    {
        // Every click of a choice is a step, the second of a double-click too.
        if (isChoice())
            stepChoice (1, true);
        else if (e.getNumberOfClicks() == 1)
            openAfterClick.startTimer (juce::MouseEvent::getDoubleClickTimeout());
    }
}

bool ValueChip::isChoice() const
{
    return dynamic_cast<const juce::AudioParameterChoice*> (parameter) != nullptr;
}

// Call it only for a choice parameter, as the cast is not checked. With wrap, index 3 of 4 steps
// to (3 + 1 + 4) % 4 = 0; adding count keeps a backward step from going negative. Without wrap it
// stops at either end.
void ValueChip::stepChoice (int step, bool wrap)
{
    const auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (parameter);
    const auto count = choice->choices.size();
    const auto next = wrap ? (choice->getIndex() + step + count) % count : juce::jlimit (0, count - 1, choice->getIndex() + step);

    // A step that goes nowhere opens no empty undo transaction.
    if (next != choice->getIndex())
        applyValue ((float) next);
}

bool ValueChip::keyPressed (const juce::KeyPress& key)
{
    // Returning false passes the key on to the parent components.
    if (! isChoice())
        return false;

    const auto code = key.getKeyCode();

    // These two match without modifiers, whereas the arrows below are compared by key code and
    // work with modifiers held too.
    if (key == juce::KeyPress::spaceKey || key == juce::KeyPress::returnKey)
        stepChoice (1, true);
    else if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        stepChoice (1, false);
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        stepChoice (-1, false);
    else
        return false;

    return true;
}

void ValueChip::mouseDoubleClick (const juce::MouseEvent&)
{
    // The reset takes the place of the field the first click was about to open.
    openAfterClick.stopTimer();

    if (parameter == nullptr || isChoice())
        return;

    stateManager.beginUndoTransaction();
    attachment->setValueAsCompleteGesture (defaultValueOf (*parameter));
}

void ValueChip::openEditor()
{
    if (parameter == nullptr)
        return;

    editor = std::make_unique<juce::TextEditor>();
    addAndMakeVisible (*editor);
    editor->setBounds (getEditorBounds());

    // Only now: text added before the editor had a parent took the colours
    // of JUCE's dark scheme.
    editor->setColour (juce::TextEditor::backgroundColourId, theme.surface);
    editor->setColour (juce::TextEditor::textColourId, theme.textPrimary);
    editor->setColour (juce::TextEditor::outlineColourId, theme.surfaceStroke);
    editor->setColour (juce::TextEditor::focusedOutlineColourId, theme.accent);
    editor->setColour (juce::TextEditor::highlightColourId, theme.accentSoft);
    editor->setColour (juce::TextEditor::highlightedTextColourId, theme.textPrimary);
    editor->setColour (juce::CaretComponent::caretColourId, theme.textPrimary);

    editor->setJustification (juce::Justification::centred);
    editor->setFont (bodyFont (12.0f));
    // The parameter's own text, not the one shownText makes for display, so that applyText can
    // read it back. It is also what commitEditor compares with to tell whether anything was typed.
    textWhenOpened = parameter->getCurrentValueAsText();
    editor->setText (textWhenOpened, false);
    editor->setSelectAllWhenFocused (true);
    // Added after the text and before the focus, so the chip hears the field from the moment the
    // user can type.
    editor->addListener (this);

    editor->grabKeyboardFocus();
    juce::Desktop::getInstance().addGlobalMouseListener (&pressOutside);
    repaint();
}

void ValueChip::commitEditor (bool apply)
{
    // Return, Escape, focus loss and an outside press can all lead here, so a second call finds no
    // editor and does nothing.
    if (editor == nullptr)
        return;

    const auto text = editor->getText().trim();
    juce::Desktop::getInstance().removeGlobalMouseListener (&pressOutside);
    // Must come before the focus is given away, or the focus loss would call commitEditor again
    // and apply a text that Escape had dropped.
    editor->removeListener (this);

    // Otherwise the framework hands the focus to the next control that takes
    // it, where the keys meant for the field would press a button.
    editor->giveAwayKeyboardFocus();
    removeChildComponent (editor.get());

    // This runs inside the editor's own callbacks, so it must outlive them.
    juce::MessageManager::callAsync ([doomed = std::shared_ptr<juce::TextEditor> (std::move (editor))]() mutable { doomed.reset(); });

    // Leaving without typing must not write the rounded text back.
    if (apply && text != textWhenOpened)
        applyText (text);

    repaint();
}

juce::String ValueChip::getValueText() const
{
    if (parameter == nullptr)
        return {};

    // The display and screen readers both use this text, so they agree.
    const auto text = parameter->getCurrentValueAsText();
    return shownText != nullptr ? shownText (text) : text;
}

bool ValueChip::applyText (const juce::String& text)
{
    if (parameter == nullptr)
        return false;

    const auto trimmed = text.trim();

    // Our own parameters know their units: "1.5 s" in a millisecond field is
    // 1500 ms, and "1.5k" there is a slip, not 1.5 ms.
    if (auto* typed = dynamic_cast<const core::ParameterFactory::FloatParameter*> (parameter))
    {
        const auto plain = typed->readTypedText (trimmed);

        // Unreadable text leaves the value alone, and the false result tells the caller so.
        if (plain.has_value())
            applyValue (*plain);

        return plain.has_value();
    }

    const auto normalised = parameter->getValueForText (trimmed);

    // JUCE reads any text without a leading number as 0, which would throw
    // the value to wherever 0 lies; words the parameter shows, like "off",
    // read back as what they show.
    if (! startsWithNumber (trimmed) && ! parameter->getText (normalised, 0).equalsIgnoreCase (trimmed))
        return false;

    applyValue (parameter->convertFrom0to1 (normalised));
    return true;
}

// Takes plain units, for a choice its index. Snapping brings the value to the parameter's interval
// and, by default, within its range: 1500 in a range ending at 1000 becomes 1000.
void ValueChip::applyValue (float plainValue)
{
    if (parameter == nullptr)
        return;

    // A fresh transaction keeps this change apart from the one before it, so each is undone by
    // itself.
    stateManager.beginUndoTransaction();
    attachment->setValueAsCompleteGesture (parameter->getNormalisableRange().snapToLegalValue (plainValue));
}

std::unique_ptr<juce::AccessibilityValueInterface> ValueChip::createAccessibleValue()
{
    return std::make_unique<AccessibleValue> (*this);
}

std::unique_ptr<juce::AccessibilityHandler> ValueChip::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::slider, juce::AccessibilityActions(),
                                                         juce::AccessibilityHandler::Interfaces { createAccessibleValue() });
}

void ValueChip::textEditorReturnKeyPressed (juce::TextEditor&)
{
    commitEditor (true);

    // Reported after the field is gone, and for Return and Escape alone, so the listener can move
    // the focus without disturbing a user who clicked elsewhere.
    if (onFieldClosedByKey)
        onFieldClosedByKey();
}

void ValueChip::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    commitEditor (false);

    if (onFieldClosedByKey)
        onFieldClosedByKey();
}

// Moving the focus away keeps what was typed, as Return does, but does not call
// onFieldClosedByKey.
void ValueChip::textEditorFocusLost (juce::TextEditor&) { commitEditor (true); }

} // namespace qo::gui
