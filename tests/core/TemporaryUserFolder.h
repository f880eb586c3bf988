#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace qo::test
{

// Points the home and configuration folders at a fresh temporary folder while
// it lives, so tests never read or write the real ones. JUCE on Linux finds the
// application-data folder through HOME; XDG_CONFIG_HOME is set too, as other
// code may read it.
class TemporaryUserFolder final
{
public:
    TemporaryUserFolder()
    {
        home.createDirectory();
        redirect ("HOME", home, savedHome);
        redirect ("XDG_CONFIG_HOME", home.getChildFile (".config"), savedConfigHome);
    }

    ~TemporaryUserFolder()
    {
        restore ("HOME", savedHome);
        restore ("XDG_CONFIG_HOME", savedConfigHome);
        home.deleteRecursively();
    }

    const juce::File& getHome() const noexcept { return home; }

    TemporaryUserFolder (const TemporaryUserFolder&) = delete;
    TemporaryUserFolder& operator= (const TemporaryUserFolder&) = delete;

private:
    static void redirect (const char* variable, const juce::File& folder, std::optional<std::string>& saved)
    {
        if (const char* value = std::getenv (variable))
            saved = value;

        ::setenv (variable, folder.getFullPathName().toRawUTF8(), 1);
    }

    static void restore (const char* variable, const std::optional<std::string>& saved)
    {
        if (saved.has_value())
            ::setenv (variable, saved->c_str(), 1);
        else
            ::unsetenv (variable);
    }

    // Unique across processes too: ctest runs tests side by side.
    juce::File home = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("qo-home-" + juce::Uuid().toString());
    std::optional<std::string> savedHome, savedConfigHome;
};

} // namespace qo::test
