#pragma once

#include "Shadow.h"
#include "Theme.h"
#include "ValueChip.h"
#include "core/StateManager.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace qo::gui
{

// The rotary control of one float parameter: caption, disc with track and
// value arcs, and a value chip under it. An invisible slider over the disc
// does the mouse work; the disc is drawn once per size and pixel scale.
class Knob final : public juce::Component
{
public:
    enum class Size
    {
        Large = 0,
        Medium = 1,
        Small = 2
    };

    // Dragged linearly, up or right to raise; with Shift ten times finer.
    class SilentSlider final : public juce::Slider
    {
    public:
        SilentSlider() : juce::Slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox) {}
        void paint (juce::Graphics&) override {}
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

        // False for a wheel notch that follows another within half a second:
        // a turn of the wheel is one undo step, not one per notch.
        bool startsUndoStep() const noexcept { return ! continuingWheel; }

        // Arrows step by a hundredth of the range (Shift: a thousandth),
        // Page Up and Down by a tenth, Home and End go to the ends, Delete or
        // Backspace back to the default, Return opens the value field.
        bool keyPressed (const juce::KeyPress& key) override;
        void focusGained (FocusChangeType cause) override;
        void focusLost (FocusChangeType cause) override;

        // Focus that came from the keyboard shows as a ring; a click's does not.
        bool showsFocus() const noexcept { return focusFromKeyboard; }

        // Takes the keys as Tab gives them, ring and all.
        void grabFocusFromKeyboard();

        std::function<void (double proportion)> onKeyStep;
        std::function<void()> onKeyReset, onKeyOpenField;

    private:
        void anchorDrag (juce::Point<float> position, bool shiftDown);

        juce::Point<float> anchorPosition, lastPosition;
        double anchorProportion = 0.0;
        bool fine = false;
        bool continuingWheel = false;
        bool focusFromKeyboard = false;
        juce::uint32 lastWheelMs = 0;
    };

    Knob (core::StateManager& stateManager, const juce::String& parameterId, const juce::String& label, const Theme& theme,
          bool bipolar, const juce::String& tooltip, Size size);

    ~Knob() override;

    void resized() override;
    void moved() override;
    void parentHierarchyChanged() override;
    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    // The pre-rendered disc; null until the first paint.
    const juce::Image& getBodyCache() const noexcept { return bodyCache; }

    // The disc's shadow reaches past the knob's box, to which the knob's own
    // painting is clipped: a sibling just behind the knob draws that part.
    class ShadowOverhang final : public juce::Component
    {
    public:
        explicit ShadowOverhang (Knob& knob);
        void paint (juce::Graphics& g) override;

    private:
        Knob& knob;
    };

private:
    juce::Rectangle<float> getDiscBounds() const;
    void renderBodyCache (float scale);
    void paintBody (juce::Graphics& g);
    void placeShadowOverhang();

    SilentSlider slider;
    Theme theme;
    juce::String label;
    bool bipolar;
    bool hovered = false;
    bool dragging = false;
    Size size;
    DropShadow outerShadow;
    DropShadow contactShadow;
    InnerShadow innerHighlight;
    core::StateManager& stateManager;
    juce::RangedAudioParameter* parameter = nullptr;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    std::unique_ptr<ValueChip> chip;
    juce::Rectangle<int> labelArea;
    juce::Rectangle<int> knobArea;
    juce::Image bodyCache;
    float bodyCacheScale = 0.0f;
    ShadowOverhang shadowOverhang { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};

} // namespace qo::gui
