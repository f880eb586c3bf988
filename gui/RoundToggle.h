#pragma once

#include "FocusRinged.h"
#include "Shadow.h"
#include "Theme.h"
#include "core/StateManager.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace qo::gui
{

// A circular on/off button with a vector icon, bound to a parameter that
// reads as on above 0.5. Space or Return toggles it when it has the keys.
class RoundToggle final : public FocusRinged<juce::Component>
{
public:
    enum class Icon
    {
        Power = 0
    };

    RoundToggle (core::StateManager& stateManager, const juce::String& parameterId, Icon icon,
                 const Theme& theme, const juce::String& tooltip);

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    class ToggleAccessibilityHandler;

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void toggle();
    void drawPowerIcon (juce::Graphics& g, juce::Rectangle<float> box) const;

    core::StateManager& stateManager;
    const Theme theme;
    const Icon icon;
    DropShadow shadow;
    juce::RangedAudioParameter* parameter = nullptr;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    bool isOn = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoundToggle)
};

} // namespace qo::gui
