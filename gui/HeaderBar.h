#pragma once

#include "Branding.h"
#include "FocusRinged.h"
#include "Theme.h"
#include "core/ProcessorBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qo::gui
{

// The bar across the top of every editor: logo and name, preset stepping and
// the current preset's name, A/B, undo, redo, help and the settings menu.
class HeaderBar final : public juce::Component,
                        private juce::ChangeListener,
                        private juce::Timer
{
public:
    HeaderBar (core::ProcessorBase& processor, const Theme& theme, const Branding& branding);
    ~HeaderBar() override;

    std::function<void()> onPresetsClicked;
    std::function<void()> onHelpClicked;
    std::function<void (float scale)> onScaleChosen;

    // Rebuilds the shown name, the A/B lights and the undo and redo states.
    void refresh();
    void chooseSnapshot (int slot);

    // Shows help mode on the ? button, which the editor switches.
    void setHelpMode (bool on);
    int leftWidth() const;

    juce::PopupMenu createSettingsMenu();
    void showSettingsMenu();

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    class IconButton final : public FocusRinged<juce::Button>
    {
    public:
        enum Icon
        {
            undo,
            redo,
            help,
            settings
        };

        IconButton (const juce::String& name, int icon, const Theme* theme);

        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

        // The square the icon and its round background take.
        juce::Rectangle<float> getIconSquare() const;

    private:
        int icon;
        const Theme* theme;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconButton)
    };

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;
    juce::String lowerCaseName() const;
    void showPresetName();

    core::ProcessorBase* processor;
    Theme theme;
    const char* productImage;

    FocusRinged<juce::TextButton> prevButton, nextButton, presetButton, aButton, bButton;
    juce::String presetName;
    bool presetModified = false;
    IconButton undoButton { "undo", IconButton::undo, &theme };
    IconButton redoButton { "redo", IconButton::redo, &theme };
    IconButton helpButton { "help", IconButton::help, &theme };
    IconButton settingsButton { "settings", IconButton::settings, &theme };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderBar)
};

} // namespace qo::gui
