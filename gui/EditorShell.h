#pragma once

#include "BottomBar.h"
#include "Branding.h"
#include "HeaderBar.h"
#include "LookAndFeel.h"
#include "PresetPanel.h"
#include "Theme.h"
#include "TooltipLayer.h"
#include "UiText.h"
#include "core/ProcessorBase.h"
#include "qo_Typography.h"

namespace qo::gui
{

// The window every plug-in of ours shares: header, bottom bar, preset panel,
// tooltips and the bypass scrim around a content area the plug-in fills.
// Everything is laid out once at the base size and scaled as a whole.
class EditorShell : public juce::AudioProcessorEditor
{
public:
    EditorShell (core::ProcessorBase& processor, const Branding& branding, int baseWidth, int baseHeight);
    ~EditorShell() override;

    juce::File getScaleFile() const;
    void saveScaleFile();

    // The tooltips' and help texts' language, the user's choice from the
    // settings menu, remembered beside the scale.
    Language getLanguage() const noexcept { return language; }
    void chooseLanguage (Language chosen);
    juce::File getLanguageFile() const;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
    void parentHierarchyChanged() override;

protected:
    // Gives the plug-in's own controls their texts in getLanguage(); called
    // on every switch.
    virtual void applyLanguage() {}

    core::ProcessorBase& processor;
    const Theme theme;
    juce::Component content; // the plug-in's own controls, at base size

private:
    struct Corner final : juce::ResizableCornerComponent
    {
        Corner (juce::Component* owner, juce::ComponentBoundsConstrainer* constrainer, const Theme* t);
        void paint (juce::Graphics& g) override;
        const Theme* theme;
    };

    struct Scrim final : juce::Component
    {
        void paint (juce::Graphics& g) override;
        const Theme* theme = nullptr;
    };

    struct DebounceTimer final : juce::Timer
    {
        void timerCallback() override;
        std::function<void()> callback;
    };

    struct UiBeatTimer final : juce::Timer
    {
        void timerCallback() override;
    };

    void layOutFrame();
    void connectHeader();
    void followBypass();
    float initialScale() const;
    Language savedLanguage() const;
    void showLanguage();
    juce::File userFile (const char* name) const;
    void makeResizable();
    void toggleHelpMode();

    juce::SharedResourcePointer<TypefaceCache> typefaces; // loaded while the window is open
    LookAndFeel lookAndFeel;
    const int baseWidth, baseHeight;
    bool layoutGuard = false;
    Language language = Language::german;
    UiBeatTimer uiBeatTimer;
    DebounceTimer debounceTimer;
    juce::Component root;
    Scrim scrim;
    HeaderBar header;
    BottomBar bottomBar;
    PresetPanel presetPanel;
    TooltipLayer tooltipLayer;
    std::unique_ptr<Corner> corner;
    std::unique_ptr<juce::ParameterAttachment> bypassAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorShell)
};

} // namespace qo::gui
