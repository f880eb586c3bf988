/*
 * Lets the user load, save and delete presets through the preset manager. The list draws its rows
 * from names, a copy that refreshList rebuilds, so the copy must be refreshed after the presets
 * change. Actions begin with beginAction, which withdraws a waiting confirmation and the last
 * message; the save and delete handlers therefore compare with the armed name before they call it.
 * A first click arms a name and starts a timeout, and a second click for the same name carries the
 * action out.
 */
#include "PresetPanel.h"

#include "qo_Typography.h"

namespace qo::gui
{

PresetPanel::PresetPanel (core::PresetManager& manager, const Theme& t)
    : presetManager (manager), theme (t)
{
    // names is still empty here, so the list has no rows until refreshList runs, which happens
    // when the panel is shown.
    list.setModel (this);
    list.setRowHeight (24);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);

    nameEditor.setFont (bodyFont (13.0f));
    nameEditor.setJustification (juce::Justification::centredLeft); // text sits mid-height, as in the buttons beside it
    nameEditor.setTextToShowWhenEmpty ("Preset-Name...", theme.textDisabled);

    saveButton.onClick = [this] { saveClicked(); };
    deleteButton.onClick = [this] { deleteClicked(); };
    // Editing the name also withdraws a waiting "Replace?", since that question was about the name
    // as it stood.
    nameEditor.onTextChange = [this] { beginAction(); };

    // The field keeps Escape to itself; it closes the panel as it would anywhere else.
    nameEditor.onEscapeKey = [this] { setVisible (false); };

    problemLine.setFont (bodyFont (12.0f));
    problemLine.setColour (juce::Label::textColourId, theme.clip);
    problemLine.setJustificationType (juce::Justification::centredLeft);
    problemLine.setBorderSize ({});
    // At full scale a long message is cut short with an ellipsis instead of being squeezed.
    problemLine.setMinimumHorizontalScale (1.0f);

    addAndMakeVisible (list);
    addAndMakeVisible (nameEditor);
    addAndMakeVisible (saveButton);
    addAndMakeVisible (deleteButton);
    addChildComponent (problemLine);
}

void PresetPanel::refreshList()
{
    // Factory names come first, and the row number is an index into this joined list. The repaint
    // makes new names show even if the number of rows is unchanged.
    names = presetManager.getFactoryPresetNames();
    names.addArray (presetManager.getUserPresetNames());
    list.updateContent();
    list.repaint();
}

// A row picked in an earlier opening may no longer be what the user has in
// mind: header stepping loads other presets without touching the list.
void PresetPanel::visibilityChanged()
{
    // This runs on hiding as well as on showing, so closing the panel also drops a waiting
    // confirmation.
    beginAction();
    list.deselectAllRows();

    if (isVisible())
        refreshList();
}

int PresetPanel::getNumRows()
{
    return names.size();
}

void PresetPanel::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    // Clicking a row ends any waiting question, so a Delete armed for one preset cannot be
    // confirmed after another was picked.
    beginAction();

    if (! juce::isPositiveAndBelow (row, names.size()))
        return;

    const auto loaded = presetManager.loadPreset (names[row]);

    // After a successful load the row stays selected, which makes it the one Delete acts on.
    if (loaded)
        return;

    showProblem ("could not load", loaded.problem);

    // The file went away since the list was built: show what is there now.
    if (loaded.problem == core::PresetManager::Problem::missing)
    {
        list.deselectAllRows();
        refreshList();
    }
}

// The rows move after a save or delete, so a kept selection would point at a
// preset the user never chose.
void PresetPanel::saveClicked()
{
    const auto name = nameEditor.getText().trim();
    // Must be read before beginAction clears armedSave. An empty name equals an empty armedSave
    // and so counts as confirmed, but the check for an empty name returns before that matters.
    const auto confirmed = name == armedSave;
    beginAction();

    if (name.isEmpty())
        return;

    if (! confirmed && presetManager.wouldReplaceAnotherPreset (name))
    {
        // Arming comes after beginAction, which would clear it again. A second click within 3
        // seconds finds the same name and goes on to save; a later one finds nothing armed and
        // asks again.
        armedSave = name;
        saveButton.setButtonText ("Replace?");
        confirmationTimeout.startTimer (confirmationMs);
        return;
    }

    if (const auto saved = presetManager.savePreset (name); ! saved)
    {
        showProblem ("could not save", saved.problem);
        return;
    }

    list.deselectAllRows();
    refreshList();
}

void PresetPanel::deleteClicked()
{
    // The row is turned into a name at once, and the confirmation compares names, not row numbers.
    // With no selection the row is -1 and the name stays empty.
    const auto row = list.getSelectedRow (0);
    const auto name = juce::isPositiveAndBelow (row, names.size()) ? names[row] : juce::String();
    const auto confirmed = name.isNotEmpty() && name == armedDelete;
    beginAction();

    // Factory presets cannot be deleted; asking would promise otherwise.
    if (name.isEmpty() || presetManager.getFactoryPresetNames().contains (name))
        return;

    if (! confirmed)
    {
        // The armed name has to be set before resized, which looks at it to give the button the
        // whole row. The list is repainted because the armed row gets an outline.
        armedDelete = name;
        deleteButton.setButtonText ("Delete " + name + "?");
        nameEditor.setVisible (false);
        saveButton.setVisible (false);
        confirmationTimeout.startTimer (confirmationMs);
        resized();
        list.repaint();
        return;
    }

    const auto deleted = presetManager.deletePreset (name);
    // Called on success too, where the problem is expected to be none and the line stays hidden. A
    // preset whose file was already gone is treated like a deleted one, but its message remains.
    showProblem ("could not delete", deleted.problem);

    // A file that is still there keeps its row.
    if (deleted || deleted.problem == core::PresetManager::Problem::missing)
    {
        list.deselectAllRows();
        refreshList();
    }
}

void PresetPanel::disarm()
{
    // The timer repeats until it is stopped, and this function is both its callback and a step of
    // every beginAction. Running it with nothing armed just sets the resting state again.
    confirmationTimeout.stopTimer();
    armedSave.clear();
    armedDelete.clear();
    saveButton.setButtonText ("Save");
    deleteButton.setButtonText ("Delete");
    nameEditor.setVisible (true);
    saveButton.setVisible (true);
    resized();
    list.repaint();
}

void PresetPanel::beginAction()
{
    disarm();
    showProblem ({}, core::PresetManager::Problem::none);
}

// Shows the action and its reason, as in "could not save: disk full". Problem::none has no reason,
// so the line is emptied and hidden whatever the action. The layout is redone only when the line
// appears or goes, since that is when the list's height changes.
void PresetPanel::showProblem (const juce::String& action, core::PresetManager::Problem problem)
{
    using Problem = core::PresetManager::Problem;

    const auto reason = [problem]() -> juce::String
    {
        switch (problem)
        {
            case Problem::none:           return {};
            case Problem::missing:        return "the file is gone";
            case Problem::damaged:        return "damaged file";
            case Problem::unusableName:   return "the name cannot be a file name";
            case Problem::factoryName:    return "a factory preset has this name";
            case Problem::folderReadOnly: return "the folder is read-only";
            case Problem::diskFull:       return "disk full";
            case Problem::cannotReplace:  return "the old file cannot be replaced";
            case Problem::locked:         return "the file is locked";
        }
        // Reached only by a value outside the listed cases; it counts as no problem. Leaving out a
        // default lets the compiler warn when a new enumerator has no text.
        return {};
    }();

    problemLine.setText (reason.isEmpty() ? juce::String() : action + ": " + reason, juce::dontSendNotification);

    if (problemLine.isVisible() != reason.isNotEmpty())
    {
        problemLine.setVisible (reason.isNotEmpty());
        resized();
    }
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

// In a panel 300 by 400, the inner area is 280 by 380. The list gets 344 px of the height, or 322
// while the problem line shows, and the name field 148 px beside the two buttons.
void PresetPanel::resized()
{
    auto area = getLocalBounds().reduced (10);
    auto bottom = area.removeFromBottom (30);
    area.removeFromBottom (6);

    // The line takes the list's lowest rows while it shows.
    if (problemLine.isVisible())
    {
        problemLine.setBounds (area.removeFromBottom (18));
        area.removeFromBottom (4);
    }

    list.setBounds (area);

    // Copied before the buttons are cut out of bottom, for the delete question below.
    const auto row = bottom;
    deleteButton.setBounds (bottom.removeFromRight (60));
    bottom.removeFromRight (6);
    saveButton.setBounds (bottom.removeFromRight (60));
    bottom.removeFromRight (6);
    nameEditor.setBounds (bottom);

    // The question names the preset, which needs the whole row.
    if (armedDelete.isNotEmpty())
        deleteButton.setBounds (row);
}

void PresetPanel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // A list box may ask for rows beyond the last one when it is taller than its content.
    if (! juce::isPositiveAndBelow (row, names.size()))
        return;

    if (selected)
    {
        g.setColour (theme.accentSoft);
        g.fillRoundedRectangle (0.0f, 1.0f, static_cast<float> (width), static_cast<float> (height - 2), theme.itemRadius);

        // The outline marks the preset that the waiting delete question is about.
        if (names[row] == armedDelete)
        {
            g.setColour (theme.accent);
            g.drawRoundedRectangle (0.75f, 1.75f, static_cast<float> (width) - 1.5f, static_cast<float> (height) - 3.5f, theme.itemRadius, 1.5f);
        }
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
