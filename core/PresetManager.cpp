#include "PresetManager.h"

#include "ParameterFactory.h"
#include "UserFolder.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace qo::core
{

namespace
{
    constexpr auto presetExtension = ".qopreset";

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

    void applyValue (juce::RangedAudioParameter& parameter, float value)
    {
        const auto& range = parameter.getNormalisableRange();
        setIfChanged (parameter, range.convertTo0to1 (range.snapToLegalValue (value)));
    }

    // The whole text must be a number: a hand-edited "loud", "" or "300 ms"
    // reading as 0 or as a part of it would move the parameter somewhere nobody
    // chose, so such a value counts as absent.
    std::optional<float> readNumber (const juce::String& rawText)
    {
        // The framework's reader overflows an int on an exponent of many
        // digits; past three, every exponent means the same infinity or zero.
        auto text = rawText;
        if (const auto e = text.indexOfAnyOf ("eE"); e >= 0)
        {
            auto digits = e + 1;
            if (text[digits] == '+' || text[digits] == '-')
                ++digits;

            auto end = digits;
            while (juce::CharacterFunctions::isDigit (text[end]))
                ++end;

            if (text.substring (digits, end).trimCharactersAtStart ("0").length() > 3)
                text = text.substring (0, digits) + "999" + text.substring (end);
        }

        auto end = text.getCharPointer();
        const auto value = juce::CharacterFunctions::readDoubleValue (end);
        const auto digitsRead = juce::String (text.getCharPointer(), end).containsAnyOf ("0123456789");

        if (std::isnan (value) || ! (digitsRead || std::isinf (value)) || juce::String (end).trim().isNotEmpty())
            return {};

        // A double beyond the float range has no float; the range clamps it anyway.
        constexpr auto largest = static_cast<double> (std::numeric_limits<float>::max());
        return static_cast<float> (juce::jlimit (-largest, largest, value));
    }

    // The framework's parser loops for ever on a processing instruction
    // inside an element followed by text, as in "<a><?x?> b</a>". We never
    // write one after the XML declaration, so a file with one is damaged.
    bool holdsInstructionAfterDeclaration (const juce::String& text)
    {
        auto body = text.trimStart();

        if (body.startsWith ("<?xml"))
            body = body.fromFirstOccurrenceOf ("?>", false, false);

        return body.contains ("<?");
    }

    // The framework's parser steps over a multi-byte sequence by its lead byte
    // alone, so a broken one walks it past the end of the text, and its own
    // check lets continuation bytes of any value pass. A UTF-16 file (a text
    // editor's "Unicode") arrives converted and passes.
    bool isWellFormedUtf8 (const juce::String& text)
    {
        for (auto* byte = reinterpret_cast<const unsigned char*> (text.toRawUTF8()); *byte != 0;)
        {
            const auto lead = *byte++;
            const auto continuations = lead < 0x80 ? 0 : lead < 0xc2 ? -1 : lead < 0xe0 ? 1 : lead < 0xf0 ? 2 : lead < 0xf5 ? 3 : -1;

            if (continuations < 0)
                return false;

            // The terminating zero fails this test too, so it is never passed.
            for (int i = 0; i < continuations; ++i)
                if ((*byte++ & 0xc0) != 0x80)
                    return false;
        }

        return true;
    }

    // An ampersand must start a reference ("&amp;", "&#60;", "&#x3c;"): the
    // framework's parser reads a stray one with what follows as markup of its
    // own and runs past the end of that text.
    bool holdsOnlyWellFormedReferences (const juce::String& text)
    {
        // Byte by byte in one pass (no byte of a multi-byte UTF-8 sequence is
        // ASCII): searching the string by index starts over from its beginning
        // every time, which made the check quadratic in the length of the file.
        const auto isDigit = [] (char ch) { return ch >= '0' && ch <= '9'; };
        const auto isHexDigit = [&] (char ch) { return isDigit (ch) || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F'); };
        const auto isNameChar = [&] (char ch)
        {
            return isDigit (ch) || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || ch == '.' || ch == '_' || ch == '-';
        };

        for (auto* c = std::strchr (text.toRawUTF8(), '&'); c != nullptr; c = std::strchr (c, '&'))
        {
            ++c;
            const auto numeric = *c == '#';
            const auto hex = numeric && (c[1] == 'x' || c[1] == 'X');
            c += hex ? 2 : numeric ? 1 : 0;

            const auto* const name = c;
            while (hex ? isHexDigit (*c) : numeric ? isDigit (*c) : isNameChar (*c))
                ++c;

            if (c == name || *c != ';')
                return false;
        }

        return true;
    }

    // The framework's parser accepts a file cut off inside the root's start tag
    // as an empty root, which would reset every parameter; a complete document
    // ends with '>'.
    juce::ValueTree readPresetFile (const juce::File& file)
    {
        if (! file.existsAsFile())
            return {};

        const auto text = file.loadFileAsString();

        // A document type brings entity declarations, whose expansion the
        // framework's parser can loop on for ever; we never write one.
        if (! isWellFormedUtf8 (text) || ! text.trimEnd().endsWithChar ('>') || holdsInstructionAfterDeclaration (text)
            || text.contains ("<!DOCTYPE") || ! holdsOnlyWellFormedReferences (text))
            return {};

        if (const auto xml = juce::XmlDocument::parse (text))
            return juce::ValueTree::fromXml (*xml);

        return {};
    }
} // namespace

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

    if (! folder.isDirectory())
        return {};

    juce::StringArray names;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + presetExtension))
        names.add (file.getFileNameWithoutExtension());

    names.sortNatural();
    return names;
}

juce::StringArray PresetManager::getAllPresetNames() const
{
    auto names = getFactoryPresetNames();
    names.addArray (getUserPresetNames());
    return names;
}

bool PresetManager::loadPreset (const juce::String& name)
{
    const StateManager::ScopedAccess access (stateManager);

    for (const auto& preset : factoryPresets)
    {
        if (preset.name == name)
        {
            stateManager.beginUndoTransaction();
            resetToDefaults();

            for (const auto& [id, value] : preset.values)
                if (auto* parameter = valueTreeState.getParameter (id))
                    applyValue (*parameter, value);

            setCurrentPresetName (name);
            return true;
        }
    }

    const auto file = getUserPresetFile (name);
    const auto preset = readPresetFile (file);

    if (! preset.isValid())
        return false;

    stateManager.beginUndoTransaction();
    resetToDefaults();

    for (const auto& entry : preset)
    {
        const auto id = entry.getProperty ("id").toString();

        if (id.isEmpty() || id == ParameterFactory::bypassId || ! entry.hasProperty ("value"))
            continue;

        if (auto* parameter = valueTreeState.getParameter (id))
            if (const auto value = readNumber (entry.getProperty ("value").toString()))
                applyValue (*parameter, *value);
    }

    // The name as the list shows it, so stepping finds it there.
    setCurrentPresetName (file.getFileNameWithoutExtension());
    return true;
}

bool PresetManager::savePreset (const juce::String& name)
{
    const StateManager::ScopedAccess access (stateManager);
    const auto file = getUserPresetFile (name);

    if (file == juce::File() || getFactoryPresetNames().contains (file.getFileNameWithoutExtension())
        || ! file.getParentDirectory().createDirectory().wasOk())
        return false;

    auto state = valueTreeState.copyState().createCopy();

    for (auto i = state.getNumChildren(); --i >= 0;)
        if (state.getChild (i).getProperty ("id").toString() == ParameterFactory::bypassId)
            state.removeChild (i, nullptr);

    // writeTo goes through a temporary file that replaces the target, so a
    // failed write leaves an existing preset as it was.
    const auto xml = state.createXml();

    if (xml == nullptr || ! xml->writeTo (file))
        return false;

    setCurrentPresetName (file.getFileNameWithoutExtension());
    return true;
}

void PresetManager::deletePreset (const juce::String& name)
{
    if (getFactoryPresetNames().contains (name))
        return;

    const StateManager::ScopedAccess access (stateManager);

    const auto file = getUserPresetFile (name);

    if (file.existsAsFile())
        file.deleteFile();

    if (currentPresetName == file.getFileNameWithoutExtension())
        currentPresetName.clear();

    sendChangeMessage();
}

bool PresetManager::wouldReplaceAnotherPreset (const juce::String& name)
{
    const auto file = getUserPresetFile (name);
    return file.existsAsFile() && file.getFileNameWithoutExtension() != getCurrentPresetName();
}

void PresetManager::stepPreset (int delta)
{
    const StateManager::ScopedAccess access (stateManager);
    const auto names = getAllPresetNames();

    if (names.isEmpty())
        return;

    const auto index = names.indexOf (currentPresetName);
    loadPreset (names[index < 0 ? 0 : juce::negativeAwareModulo (index + delta, names.size())]);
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
    const auto fileName = juce::File::createLegalFileName (name);

    // "", "." and ".." would give hidden or dot-only files that do not list
    // back as the name that was typed.
    if (folder == juce::File() || fileName.removeCharacters (".").isEmpty())
        return {};

    // Not getChildFile: it reads a leading '~' as someone's home folder.
    return juce::File (folder.getFullPathName() + juce::File::getSeparatorString() + fileName + presetExtension);
}

void PresetManager::resetToDefaults()
{
    // The host's bypass is not part of a preset.
    forEachParameter (valueTreeState.processor, [] (juce::RangedAudioParameter& parameter)
    {
        if (parameter.getParameterID() != ParameterFactory::bypassId)
            setIfChanged (parameter, parameter.getDefaultValue());
    });
}

void PresetManager::captureBaseline()
{
    baseline.clear();
    forEachParameter (valueTreeState.processor, [this] (juce::RangedAudioParameter& parameter)
    {
        baseline[parameter.getParameterID()] = parameter.getValue();
    });
}

void PresetManager::setCurrentPresetName (const juce::String& name)
{
    currentPresetName = name;
    captureBaseline();
    sendChangeMessage();
}

} // namespace qo::core
