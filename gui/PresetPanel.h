#pragma once

#include "Theme.h"
#include "core/PresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qo::gui
{

// The drop-down list of factory and user presets: a click loads a preset and
// picks its row, the name field with Save and Delete manages the user's own.
// Delete acts on a row picked since the panel opened, and like a Save that
// would replace another preset, only when clicked a second time: the first
// click makes the button say what will happen. A load, save or delete that
// fails says why in one line above the name field, until the next action.
class PresetPanel final : public juce::Component,
                          private juce::ListBoxModel
{
public:
    PresetPanel (core::PresetManager& presetManager, const Theme& theme);

    void refreshList();

    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;

    void saveClicked();
    void deleteClicked();
    void disarm();

    // What the user does next replaces what the panel said about the last action.
    void beginAction();
    void showProblem (const juce::String& action, core::PresetManager::Problem problem);

    static constexpr int confirmationMs = 3000;

    core::PresetManager& presetManager;
    Theme theme;
    juce::StringArray names;
    juce::ListBox list;
    juce::TextEditor nameEditor;
    juce::TextButton saveButton { "Save" }, deleteButton { "Delete" };
    juce::Label problemLine;

    // The name a first click on Save or Delete was about; empty when neither waits.
    juce::String armedSave, armedDelete;
    juce::TimedCallback confirmationTimeout { [this] { disarm(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetPanel)
};

} // namespace qo::gui
