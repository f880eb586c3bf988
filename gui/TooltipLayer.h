#pragma once

#include "Shadow.h"
#include "Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qo::gui
{

// A component that wants a tooltip carries its text under this property.
inline const juce::Identifier tooltipProperty { "qoTooltip" };

// Gives c its tooltip, and screen readers the same text as its help.
void setTooltip (juce::Component& c, const juce::String& text);

// The interface's own tooltips: one box, shown just below (or above) the
// hovered control after a short delay, or at once in help mode. A component
// declares its text in its "qoTooltip" property; the owner says which one
// the pointer is over.
class TooltipLayer final : public juce::Component, public juce::Timer
{
public:
    explicit TooltipLayer (const Theme& theme);

    void showFor (juce::Component& target, const juce::String& text);
    void hideSoon();

    // Help mode: tips show without delay; leaving it hides the tip.
    void setInstant (bool shouldBeInstant);
    bool isInstant() const noexcept { return instant; }

    const juce::String& getText() const noexcept { return text; }

    // Where the tip stands in the parent: the box with a 6 px rim. The layer
    // itself reaches further, so the box's shadow is never cut off square.
    juce::Rectangle<int> getTipBounds() const;

    void timerCallback() override;
    void paint (juce::Graphics& g) override;

private:
    // Measures, places and shows the box for target and text.
    void showNow();

    juce::Component::SafePointer<juce::Component> target;
    juce::String text;
    bool hidePending = false;
    bool instant = false;

    const Theme theme;
    DropShadow shadow;
    const juce::Font font;
    juce::String shownText;
    const int shadowReach;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TooltipLayer)
};

} // namespace qo::gui
