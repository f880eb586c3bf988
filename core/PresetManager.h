#pragma once

#include "FactoryPreset.h"
#include "StateManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

namespace qo::core
{

// Factory presets compiled into the plug-in plus user presets as files, and
// whether the parameters moved since the last load or save. Its work runs
// under the state's lock, as everything else that touches the state.
class PresetManager final : public juce::ChangeBroadcaster
{
public:
    PresetManager (StateManager& state, juce::String pluginName, std::vector<FactoryPreset> factoryPresets);
    ~PresetManager() override = default;

    juce::File getPresetFolder() const;
    juce::StringArray getFactoryPresetNames() const;
    juce::StringArray getUserPresetNames() const;
    juce::StringArray getAllPresetNames() const;

    // Why a load, save or delete did not happen, for the panel to say.
    enum class Problem
    {
        none,
        missing,        // no preset of the name, or its file went away
        damaged,        // the file is not a preset file
        unusableName,   // the name gives no file name the file systems can hold
        factoryName,
        folderReadOnly, // the folder cannot be created or written into
        diskFull,       // the file could not be written to its end
        cannotReplace,  // the old file stays: a folder, or locked
        locked,         // the file cannot be removed
    };

    struct Outcome
    {
        Problem problem = Problem::none;
        explicit operator bool() const noexcept { return problem == Problem::none; }
    };

    Outcome loadPreset (const juce::String& name);

    // Saves under the name the file gets, which the list shows and which
    // becomes the current name. Refuses a factory preset's name: loading or
    // deleting it would always mean the factory preset. A failed save leaves
    // an existing file as it was.
    Outcome savePreset (const juce::String& name);

    // A file that is already gone still clears the current name if it was
    // this one; one that cannot be removed changes nothing. Deleting the
    // current preset leaves none current, and the values then count as
    // modified against the first factory preset.
    Outcome deletePreset (const juce::String& name);

    // Whether saving under this name would replace another user preset's
    // file than the current one's.
    bool wouldReplaceAnotherPreset (const juce::String& name);
    // Loads the neighbour in the list, round at the ends; with no current
    // preset, the first factory preset's neighbour, as the header names that one.
    void stepPreset (int delta);

    juce::String getCurrentPresetName();
    bool isModified();

    // Takes the parameters as they are now as unmodified, e.g. after the host
    // restored a project. Callable from any thread.
    void takeCurrentValuesAsBaseline();

private:

    // The file a user preset of this name lives in; no file for a name that
    // would not name one inside the preset folder.
    juce::File getUserPresetFile (const juce::String& name) const;
    void resetToDefaults();
    void captureBaseline();
    void takeFirstFactoryPresetAsBaseline();
    void setCurrentPresetName (const juce::String& name);

    StateManager& stateManager;
    juce::AudioProcessorValueTreeState& valueTreeState;
    juce::String pluginName;
    std::vector<FactoryPreset> factoryPresets;
    juce::String currentPresetName;
    std::map<juce::String, float> baseline;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};

} // namespace qo::core
