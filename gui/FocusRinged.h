#pragma once

#include "Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qo::gui
{

// A control that shows a ring while it holds the keys, when Tab gave them:
// a click's focus is plain to see where the pointer is.
template <typename ControlBase>
class FocusRinged : public ControlBase
{
public:
    using ControlBase::ControlBase;

    bool showsFocusRing() const noexcept { return focusFromKeyboard; }

    void focusGained (juce::Component::FocusChangeType cause) override
    {
        focusFromKeyboard = cause == juce::Component::focusChangedByTabKey;
        ControlBase::focusGained (cause);
        this->repaint();
    }

    void focusLost (juce::Component::FocusChangeType cause) override
    {
        focusFromKeyboard = false;
        ControlBase::focusLost (cause);
        this->repaint();
    }

private:
    bool focusFromKeyboard = false;
};

// The ring every control draws for keyboard focus, along the inside of area.
inline void drawFocusRing (juce::Graphics& g, const Theme& theme, juce::Rectangle<float> area, float cornerSize)
{
    g.setColour (theme.accent);
    g.drawRoundedRectangle (area, cornerSize, 1.5f);
}

} // namespace qo::gui
