#pragma once

#include <juce_core/juce_core.h>

namespace qo::core
{

// The per-user folder of one plug-in of ours, where its presets and its
// interface settings live; no file when the user folder is unknown (the path
// would otherwise start at the root of the drive).
inline juce::File getPluginUserFolder (const juce::String& pluginName)
{
    const auto userFolder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);

    if (userFolder == juce::File())
        return {};

    return userFolder.getChildFile ("Zo Radid").getChildFile (pluginName);
}

} // namespace qo::core
