#pragma once

#include "platform/Platform.h"

#include <juce_core/juce_core.h>

namespace qo::core
{

// The per-user folder of one plug-in of ours, where its presets and its
// interface settings live, beside the vendor's "diag" log folder; no file
// when the user folder is unknown (the path would otherwise start at the
// root of the drive).
inline juce::File getPluginUserFolder (const juce::String& pluginName)
{
#if JUCE_WINDOWS
    // APPDATA, as the log has it, so that a process given a folder of its own
    // (a test run) keeps out of the user's, and the log never sits apart; read
    // wide, so any user name works. Windows sets it to the shell's folder,
    // which stands in where it is unset.
    const auto appData = juce::SystemStats::getEnvironmentVariable ("APPDATA", {});
    const auto userFolder = juce::File::isAbsolutePath (appData)
                                ? juce::File (appData)
                                : juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
#else
    // The log's own rule (XDG_CONFIG_HOME, else ~/.config), so that one user
    // never gets two "Zo Radid" folders.
    const auto path = juce::String::fromUTF8 (platform::userDataFolder().c_str());
    const auto userFolder = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
#endif

    if (userFolder == juce::File())
        return {};

    return userFolder.getChildFile ("Zo Radid").getChildFile (pluginName);
}

} // namespace qo::core
