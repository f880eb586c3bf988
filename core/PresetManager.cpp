/*
 * Keeps the presets of a plug-in: lists, loads, saves, deletes and steps through them, and tells
 * whether the parameters have moved since. A name is looked up among the compiled-in presets
 * first, then as a file in the user's folder. Loading puts the parameters back to their defaults
 * before applying the preset, so a value the preset lacks does not linger from the one before.
 * Loads and saves end in setCurrentPresetName, whose snapshot of normalised values is what
 * isModified compares against. Session parameters are left alone by the reset and kept out of user
 * files.
 */
#include "PresetManager.h"

#include "PresetFileReader.h"
#include "UserFolder.h"

#include <cmath>
#include <optional>

namespace qo::core
{

namespace
{
    constexpr auto presetExtension = ".qopreset";

    // Takes a normalised value (0 to 1). A parameter already there sends the host nothing, so a
    // load does not report edits for values that stay put; the begin and end calls let the host
    // record the change as one gesture.
    void setIfChanged (juce::RangedAudioParameter& parameter, float normalised)
    {
        if (std::abs (parameter.getValue() - normalised) > 0.000001f)
        {
            parameter.beginChangeGesture();
            parameter.setValueNotifyingHost (normalised);
            parameter.endChangeGesture();
        }
    }

    template <typename Visit>
    void forEachParameter (juce::AudioProcessor& processor, Visit&& visit)
    {
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                visit (*ranged);
    }

    // Only the part before the first dot counts, in any case: "nul.txt" gives "NUL" and "com1.v2"
    // gives "COM1", both reserved, while "COM0" and "COM10" pass.
    bool isWindowsDeviceName (const juce::String& fileName)
    {
        const auto stem = fileName.upToFirstOccurrenceOf (".", false, false).trimEnd().toUpperCase();

        if (juce::StringArray { "CON", "PRN", "AUX", "NUL" }.contains (stem))
            return true;

        return stem.length() == 4 && (stem.startsWith ("COM") || stem.startsWith ("LPT")) && stem.getLastCharacter() >= '1'
            && stem.getLastCharacter() <= '9';
    }

    // Snapping comes first because it also clamps: in a linear range of 0 to 10 with steps of 1,
    // 12.3 becomes 10 and then 1.0.
    float normalisedValue (const juce::RangedAudioParameter& parameter, float value)
    {
        const auto& range = parameter.getNormalisableRange();
        return range.convertTo0to1 (range.snapToLegalValue (value));
    }

    void applyValue (juce::RangedAudioParameter& parameter, float value)
    {
        setIfChanged (parameter, normalisedValue (parameter, value));
    }
} // namespace

// The state must outlive this object, which keeps references to it. No preset is current yet, and
// the values found here count as unmodified.
PresetManager::PresetManager (StateManager& state, juce::String name, std::vector<FactoryPreset> presets)
    : stateManager (state),
      valueTreeState (state.getValueTreeState()),
      pluginName (std::move (name)),
      factoryPresets (std::move (presets))
{
    captureBaseline();
}

juce::File PresetManager::getPresetFolder() const
{
    // An empty folder is handed on as empty rather than extended to a path, so getUserPresetFile
    // can recognise it and refuse.
    const auto folder = getPluginUserFolder (pluginName);
    return folder == juce::File() ? juce::File() : folder.getChildFile ("Presets");
}

juce::StringArray PresetManager::getFactoryPresetNames() const
{
    juce::StringArray names;
    for (const auto& preset : factoryPresets)
        names.add (preset.name);
    return names;
}

juce::StringArray PresetManager::getUserPresetNames() const
{
    const auto folder = getPresetFolder();

    // savePreset creates the folder, so before the first save there may be none, which simply
    // means no user presets.
    if (! folder.isDirectory())
        return {};

    juce::StringArray names;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + presetExtension))
        names.add (file.getFileNameWithoutExtension());

    // Natural order puts "Pad 2" before "Pad 10". stepPreset walks the list in this order.
    names.sortNatural();
    return names;
}

juce::StringArray PresetManager::getAllPresetNames() const
{
    // Factory presets must stay in front: stepPreset takes index 0 for the first of them.
    auto names = getFactoryPresetNames();
    names.addArray (getUserPresetNames());
    return names;
}

PresetManager::Outcome PresetManager::loadPreset (const juce::String& name)
{
    // stepPreset already holds an access when it calls this, so accesses have to nest.
    const StateManager::ScopedAccess access (stateManager);

    for (const auto& preset : factoryPresets)
    {
        if (preset.name == name)
        {
            stateManager.beginUndoTransaction();
            resetToDefaults();

            // An id that matches no parameter is passed over, and the rest of the preset still
            // applies.
            for (const auto& [id, value] : preset.values)
                if (auto* parameter = valueTreeState.getParameter (id))
                    applyValue (*parameter, value);

            setCurrentPresetName (name);
            return {};
        }
    }

    // The file is read in full before any parameter is touched, so a missing or damaged one leaves
    // the current sound and name as they are.
    const auto file = getUserPresetFile (name);
    const auto preset = PresetFileReader::read (file);

    if (! preset.isValid())
        return { file.existsAsFile() ? Problem::damaged : Problem::missing };

    stateManager.beginUndoTransaction();
    resetToDefaults();

    for (const auto& entry : preset)
    {
        const auto id = entry.getProperty ("id").toString();

        // savePreset strips session parameters, but a file edited by hand may still hold one; it
        // must not change the user's bypass or routing.
        if (id.isEmpty() || stateManager.isSessionParameter (id) || ! entry.hasProperty ("value"))
            continue;

        // A value that is no number, such as "300 ms", leaves the parameter at the default the
        // reset gave it.
        if (auto* parameter = valueTreeState.getParameter (id))
            if (const auto value = PresetFileReader::readNumber (entry.getProperty ("value").toString()))
                applyValue (*parameter, *value);
    }

    // The name as the list shows it, so stepping finds it there.
    setCurrentPresetName (file.getFileNameWithoutExtension());
    return {};
}

PresetManager::Outcome PresetManager::savePreset (const juce::String& name)
{
    const StateManager::ScopedAccess access (stateManager);
    const auto file = getUserPresetFile (name);

    if (file == juce::File())
        return { Problem::unusableName };

    // Compares the name the file gets, not the typed one: "Warm?" loses its question mark and
    // would otherwise slip past a factory preset called "Warm".
    if (getFactoryPresetNames().contains (file.getFileNameWithoutExtension()))
        return { Problem::factoryName };

    if (! file.getParentDirectory().createDirectory().wasOk())
        return { Problem::folderReadOnly };

    // A copy, so that dropping the session entries below does not take them out of the live state.
    auto state = valueTreeState.copyState().createCopy();

    // Backwards, because removing a child shifts the ones after it, which have already been
    // checked.
    for (auto i = state.getNumChildren(); --i >= 0;)
        if (stateManager.isSessionParameter (state.getChild (i).getProperty ("id").toString()))
            state.removeChild (i, nullptr);

    const auto xml = state.createXml();

    if (xml == nullptr)
        return { Problem::cannotReplace };

    // Through a temporary file that replaces the target, so a failed write
    // leaves an existing preset as it was. On a full disk the stream's last
    // write can stop short without an error: only the size tells.
    const auto text = xml->toString();
    // Bytes, not characters, since the file's size is compared with it: "ü" counts as two.
    const auto size = text.getNumBytesAsUTF8();
    // Lies beside the target, so it can be moved into place, and is deleted by its destructor on
    // the early returns below.
    juce::TemporaryFile temporary (file);
    {
        // The inner block closes the stream before the size is read and the file moved; Windows
        // does not let an open file be replaced like that.
        juce::FileOutputStream out (temporary.getFile());

        if (! out.openedOk())
            return { Problem::folderReadOnly };

        out.write (text.toRawUTF8(), size);
        out.flush();

        if (out.getStatus().failed())
            return { Problem::diskFull };
    }

    if (temporary.getFile().getSize() != static_cast<juce::int64> (size))
        return { Problem::diskFull };

    if (! temporary.overwriteTargetFileWithTemporary())
        return { Problem::cannotReplace };

    setCurrentPresetName (file.getFileNameWithoutExtension());
    return {};
}

PresetManager::Outcome PresetManager::deletePreset (const juce::String& name)
{
    // Needs no lock, as the factory presets never change after construction.
    if (getFactoryPresetNames().contains (name))
        return { Problem::factoryName };

    const StateManager::ScopedAccess access (stateManager);

    const auto file = getUserPresetFile (name);
    // Also true for a folder of that name, which the next test then refuses to delete.
    const auto existed = file.exists();

    // What lies there but is no file is not ours to remove.
    if (existed && (! file.existsAsFile() || ! file.deleteFile()))
        return { file.getParentDirectory().hasWriteAccess() ? Problem::locked : Problem::folderReadOnly };

    // The header then names the first factory preset, so the values count as
    // modified against that one, not against the preset that is gone.
    if (currentPresetName == file.getFileNameWithoutExtension())
    {
        currentPresetName.clear();
        takeFirstFactoryPresetAsBaseline();
    }

    // Sent even if another preset is current, because the list has changed. Listeners hear of it
    // later, on the message thread.
    sendChangeMessage();
    return { existed ? Problem::none : Problem::missing };
}

bool PresetManager::wouldReplaceAnotherPreset (const juce::String& name)
{
    // Goes through the same clean-up of the name as savePreset, so it asks about the very file a
    // save would write.
    const auto file = getUserPresetFile (name);
    return file.existsAsFile() && file.getFileNameWithoutExtension() != getCurrentPresetName();
}

void PresetManager::stepPreset (int delta)
{
    const StateManager::ScopedAccess access (stateManager);
    const auto names = getAllPresetNames();

    if (names.isEmpty())
        return;

    // No current preset is the first factory preset, which the header names.
    const auto index = juce::jmax (0, names.indexOf (currentPresetName));
    // The modulo wraps both ways: with five names, index 0 and a delta of -1 give 4, and index 4
    // and a delta of 1 give 0.
    loadPreset (names[juce::negativeAwareModulo (index + delta, names.size())]);
}

juce::String PresetManager::getCurrentPresetName()
{
    const StateManager::ScopedAccess access (stateManager, StateManager::ScopedAccess::Purpose::read);
    return currentPresetName;
}

bool PresetManager::isModified()
{
    const StateManager::ScopedAccess access (stateManager, StateManager::ScopedAccess::Purpose::read);
    auto modified = false;
    forEachParameter (valueTreeState.processor, [this, &modified] (juce::RangedAudioParameter& parameter)
    {
        // The tolerance is a ten-thousandth of the normalised range, far wider than the difference
        // setIfChanged ignores, so a value it left in place does not read as modified.
        if (auto it = baseline.find (parameter.getParameterID()); it != baseline.end())
            modified = modified || std::abs (parameter.getValue() - it->second) > 0.0001f;
    });
    return modified;
}

void PresetManager::takeCurrentValuesAsBaseline()
{
    const StateManager::ScopedAccess access (stateManager, StateManager::ScopedAccess::Purpose::read);
    captureBaseline();
    sendChangeMessage();
}

juce::File PresetManager::getUserPresetFile (const juce::String& name) const
{
    const auto folder = getPresetFolder();
    // Drops characters such as '/' and '?', so "a/b" becomes "ab" and the name cannot lead into
    // another folder.
    const auto fileName = juce::File::createLegalFileName (name);

    // "", "." and ".." would give hidden or dot-only files that do not list
    // back as the name that was typed. Windows keeps device names for itself,
    // with any extension; presets travel between systems.
    if (folder == juce::File() || fileName.removeCharacters (".").isEmpty() || isWindowsDeviceName (fileName))
        return {};

    // Not getChildFile: it reads a leading '~' as someone's home folder.
    return juce::File (folder.getFullPathName() + juce::File::getSeparatorString() + fileName + presetExtension);
}

void PresetManager::resetToDefaults()
{
    // The host's bypass and the routing are not part of a preset.
    forEachParameter (valueTreeState.processor, [this] (juce::RangedAudioParameter& parameter)
    {
        // The default is already normalised, so it needs no conversion.
        if (! stateManager.isSessionParameter (parameter.getParameterID()))
            setIfChanged (parameter, parameter.getDefaultValue());
    });
}

// Apart from the constructor, callers hold the state's lock, so the snapshot and the current name
// change together.
void PresetManager::captureBaseline()
{
    baseline.clear();
    forEachParameter (valueTreeState.processor, [this] (juce::RangedAudioParameter& parameter)
    {
        baseline[parameter.getParameterID()] = parameter.getValue();
    });
}

// The values loading the first factory preset sets; the bypass and the
// routing as they are.
void PresetManager::takeFirstFactoryPresetAsBaseline()
{
    // Follows the steps of loadPreset on the baseline alone, moving no parameter: everything as it
    // is, then defaults, then the preset's values. The order matters, as each step overwrites the
    // one before.
    captureBaseline();

    forEachParameter (valueTreeState.processor, [this] (juce::RangedAudioParameter& parameter)
    {
        if (! stateManager.isSessionParameter (parameter.getParameterID()))
            baseline[parameter.getParameterID()] = parameter.getDefaultValue();
    });

    // Without factory presets the defaults remain as the baseline.
    if (factoryPresets.empty())
        return;

    // Converted the same way as applyValue does, so actually loading that preset would leave
    // nothing modified.
    for (const auto& [id, value] : factoryPresets.front().values)
        if (auto* parameter = valueTreeState.getParameter (id))
            baseline[id] = normalisedValue (*parameter, value);
}

// Call it only once the parameters have their new values: the baseline is taken here, and values
// set afterwards would show as modified.
void PresetManager::setCurrentPresetName (const juce::String& name)
{
    currentPresetName = name;
    captureBaseline();
    sendChangeMessage();
}

} // namespace qo::core
