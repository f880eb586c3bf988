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
        Power = 0,
        Headphones = 1
    };

    RoundToggle (core::StateManager& stateManager, const juce::String& parameterId, Icon icon,
                 const Theme& theme, const juce::String& tooltip);

    // A switch of the window's own, bound to no parameter: it keeps its state
    // and reports each click through onSwitched. Lit in the accent, since what
    // it changes is no part of the sound and must not pass for it.
    RoundToggle (const juce::String& title, Icon icon, const Theme& theme, const juce::String& tooltip);

    std::function<void (bool on)> onSwitched;

    // For a switch: shows the state without reporting it.
    void setOn (bool shouldBeOn);
    bool getOn() const noexcept { return isOn; }

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    class ToggleAccessibilityHandler;

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void toggle();
    void drawPowerIcon (juce::Graphics& g, juce::Rectangle<float> box) const;
    void drawHeadphonesIcon (juce::Graphics& g, juce::Rectangle<float> box) const;

    core::StateManager* stateManager = nullptr;
    const Theme theme;
    const Icon icon;
    DropShadow shadow;
    juce::RangedAudioParameter* parameter = nullptr;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    bool isOn = false;
    bool isSwitch = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoundToggle)
};

} // namespace qo::gui
