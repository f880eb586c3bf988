#pragma once

#include "Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qo::gui
{

// A centred caption between two thin rules, titling a group of controls.
// It never takes clicks, so it cannot block the controls around it.
class SectionLabel final : public juce::Component
{
public:
    SectionLabel (const juce::String& text, const Theme& theme);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    const juce::String text;
    const Theme theme;

    juce::Font font;
    juce::Rectangle<int> leftRule, rightRule;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SectionLabel)
};

} // namespace qo::gui
