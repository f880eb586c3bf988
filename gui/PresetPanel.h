#pragma once

#include "Theme.h"
#include "core/PresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qo::gui
{

// The drop-down list of factory and user presets: a click loads a preset,
// the name field with Save and Delete manages the user's own.
class PresetPanel final : public juce::Component,
                          private juce::ListBoxModel
{
public:
    PresetPanel (core::PresetManager& presetManager, const Theme& theme);

    // Called after a clicked row's preset was loaded.
    std::function<void()> onPresetChosen;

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

    core::PresetManager& presetManager;
    Theme theme;
    juce::StringArray names;
    juce::ListBox list;
    juce::TextEditor nameEditor;
    juce::TextButton saveButton { "Save" }, deleteButton { "Delete" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetPanel)
};

} // namespace qo::gui
