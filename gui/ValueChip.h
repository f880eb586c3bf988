#pragma once

#include "FocusRinged.h"
#include "Shadow.h"
#include "Theme.h"
#include "core/StateManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qo::gui
{

// The pill that shows a parameter's value as text and edits it: drag it
// vertically, click it to type a value, double-click it to reset. A chip of a
// choice steps to the next choice on a click instead, and, given the keys,
// on Space, Return or an arrow.
class ValueChip final : public FocusRinged<juce::Component>,
                        public juce::TextEditor::Listener
{
public:
    ValueChip (core::StateManager& stateManager, const juce::String& parameterId, const Theme& theme, const juce::String& tooltip);
    ~ValueChip() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;

    void openEditor();
    void commitEditor (bool apply);

    // Called after Return or Escape closed the field, for the knob to take
    // the keys back.
    std::function<void()> onFieldClosedByKey;

    // The parameter's value as shown; empty without a parameter.
    juce::String getValueText() const;

    // What the chip shows for the parameter's text, for an owner that knows
    // more than the parameter can tell; the owner repaints when that changes.
    std::function<juce::String (const juce::String& valueText)> shownText;

    // Sets the value a user typed, as one undo step. Text that is neither a
    // number in the parameter's units nor a word it shows itself changes nothing.
    bool applyText (const juce::String& text);

    // Sets a value, snapped to the parameter's steps, as one undo step and one
    // gesture: the chip's own entries, screen readers and the knob's keys.
    void applyValue (float plainValue);

    // For the knob, which speaks for its chip to screen readers.
    std::unique_ptr<juce::AccessibilityValueInterface> createAccessibleValue();

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;

private:
    class AccessibleValue;

    // Knobs, meters and the background take no keyboard focus, so a click on
    // them would leave the field open and typing into it: any press outside
    // the field ends the edit.
    struct PressOutside final : juce::MouseListener
    {
        explicit PressOutside (ValueChip& c) : chip (c) {}
        void mouseDown (const juce::MouseEvent& e) override;
        ValueChip& chip;
    };

    juce::Rectangle<int> getEditorBounds() const;
    bool isChoice() const;
    void stepChoice (int step, bool wrap);

    Theme theme;
    DropShadow shadow;
    core::StateManager& stateManager;
    juce::RangedAudioParameter* parameter = nullptr;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    std::unique_ptr<juce::TextEditor> editor;
    juce::String textWhenOpened;
    PressOutside pressOutside { *this };

    // A single click opens the editor only once it cannot be the first half
    // of a double-click, which would otherwise land on the editor.
    juce::TimedCallback openAfterClick { [this] { openAfterClick.stopTimer(); openEditor(); } };

    float dragStartValue = 0.0f;
    float dragStartY = 0.0f;
    float lastDragY = 0.0f;
    bool dragFine = false;
    bool dragging = false;
    bool dragHighlight = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueChip)
};

} // namespace qo::gui
