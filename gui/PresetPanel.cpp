#include "PresetPanel.h"

#include "qo_Typography.h"

namespace qo::gui
{

PresetPanel::PresetPanel (core::PresetManager& manager, const Theme& t)
    : presetManager (manager), theme (t)
{
    list.setModel (this);
    list.setRowHeight (24);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);

    nameEditor.setFont (bodyFont (13.0f));
    nameEditor.setJustification (juce::Justification::centredLeft); // text sits mid-height, as in the buttons beside it
    nameEditor.setTextToShowWhenEmpty ("Preset-Name...", theme.textDisabled);

    saveButton.onClick = [this] { saveClicked(); };
    deleteButton.onClick = [this] { deleteClicked(); };

    addAndMakeVisible (list);
    addAndMakeVisible (nameEditor);
    addAndMakeVisible (saveButton);
    addAndMakeVisible (deleteButton);
}

void PresetPanel::refreshList()
{
    names = presetManager.getFactoryPresetNames();
    names.addArray (presetManager.getUserPresetNames());
    list.updateContent();
    list.repaint();
}

void PresetPanel::visibilityChanged()
{
    if (isVisible())
        refreshList();
}

int PresetPanel::getNumRows()
{
    return names.size();
}

void PresetPanel::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    if (! juce::isPositiveAndBelow (row, names.size()))
        return;

    if (presetManager.loadPreset (names[row]))
    {
        if (onPresetChosen)
            onPresetChosen();

        return;
    }

    // The file went away since the list was built: show what is there now.
    list.deselectAllRows();
    refreshList();
}

// The rows move after a save or delete, so a kept selection would point at a
// preset the user never chose.
void PresetPanel::saveClicked()
{
    const auto name = nameEditor.getText().trim();

    if (name.isEmpty())
        return;

    presetManager.savePreset (name);
    list.deselectAllRows();
    refreshList();
}

void PresetPanel::deleteClicked()
{
    const auto row = list.getSelectedRow (0);

    if (! juce::isPositiveAndBelow (row, names.size()))
        return;

    presetManager.deletePreset (names[row]);
    list.deselectAllRows();
    refreshList();
}

void PresetPanel::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();

    g.setColour (theme.shadowInk.withAlpha (static_cast<juce::uint8> (0x59)));
    g.fillRoundedRectangle (bounds.translated (0.0f, 2.0f), theme.panelRadius);

    g.setColour (theme.raisedPanel);
    g.fillRoundedRectangle (bounds, theme.panelRadius);

    g.setColour (theme.stroke);
    g.drawRoundedRectangle ({ 0.5f, 0.5f, juce::jmax (0.0f, bounds.getWidth() - 1.0f), juce::jmax (0.0f, bounds.getHeight() - 1.0f) },
                            theme.panelRadius, 1.0f);
}

void PresetPanel::resized()
{
    auto area = getLocalBounds().reduced (10);
    auto bottom = area.removeFromBottom (30);
    area.removeFromBottom (6);
    list.setBounds (area);

    deleteButton.setBounds (bottom.removeFromRight (60));
    bottom.removeFromRight (6);
    saveButton.setBounds (bottom.removeFromRight (60));
    bottom.removeFromRight (6);
    nameEditor.setBounds (bottom);
}

void PresetPanel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (! juce::isPositiveAndBelow (row, names.size()))
        return;

    if (selected)
    {
        g.setColour (theme.accentSoft);
        g.fillRoundedRectangle (0.0f, 1.0f, static_cast<float> (width), static_cast<float> (height - 2), theme.itemRadius);
    }

    const auto factory = presetManager.getFactoryPresetNames().contains (names[row]);

    g.setColour (factory ? theme.textSecondary : theme.textPrimary);
    g.setFont (bodyFont (13.0f));
    g.drawText (names[row], 10, 0, width - 20, height, juce::Justification::centredLeft, true);

    if (factory)
    {
        g.setColour (theme.textDisabled);
        g.setFont (displayFont (9.0f).withExtraKerningFactor (0.02f));
        g.drawText ("FACTORY", 0, 0, width - 10, height, juce::Justification::centredRight, true);
    }
}

} // namespace qo::gui
