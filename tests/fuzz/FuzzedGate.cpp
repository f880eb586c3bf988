#include "FuzzedGate.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace qo::fuzz
{

namespace
{
    // Removed at exit, after the gate that writes its log there.
    struct ThrowAwayHome
    {
        ThrowAwayHome()
        {
            folder.createDirectory();
            ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
            ::setenv ("XDG_CONFIG_HOME", folder.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
        }

        ~ThrowAwayHome() { folder.deleteRecursively(); }

        // JUCE's temporary folder ignores TMPDIR; honouring it lets a long run
        // keep its preset writes on a RAM disk, where a rename costs no disk flush.
        static juce::File temporaryFolder()
        {
            const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("TMPDIR", {});
            if (juce::File::isAbsolutePath (fromEnvironment) && juce::File (fromEnvironment).isDirectory())
                return juce::File (fromEnvironment);
            return juce::File::getSpecialLocation (juce::File::tempDirectory);
        }

        const juce::File folder = temporaryFolder().getNonexistentChildFile ("qo-fuzz-home", {}, false);
    };
} // namespace

FuzzedGate& FuzzedGate::get()
{
    static const ThrowAwayHome home;
    // Never shut down: JUCE's own statics may be gone by the time exit
    // handlers run, and the process ends anyway.
    static const auto* const initialiser = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (initialiser);
    static FuzzedGate gate;
    return gate;
}

FuzzedGate::FuzzedGate() = default;

juce::MemoryBlock FuzzedGate::snapshot()
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    auto& presets = processor.getPresetManager();
    state.append (presets.getCurrentPresetName().toRawUTF8(), presets.getCurrentPresetName().getNumBytesAsUTF8());
    state.append (presets.isModified() ? "*" : "-", 1);
    return state;
}

void FuzzedGate::require (bool condition, const char* what)
{
    if (! condition)
    {
        std::fprintf (stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

void FuzzedGate::requireSaneParameters()
{
    for (auto* parameter : processor.getParameters())
    {
        const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        require (ranged != nullptr, "every parameter is ranged");

        const auto& range = ranged->getNormalisableRange();
        const auto value = range.convertFrom0to1 (ranged->getValue());
        require (std::isfinite (value) && value >= range.start && value <= range.end, "parameter inside its range");
    }

    const auto scale = processor.getStateManager().getEditorScale();
    require (std::isfinite (scale), "editor scale is finite");
}

} // namespace qo::fuzz
