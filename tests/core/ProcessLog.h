#pragma once

#include "core/platform/Platform.h"

#include <juce_core/juce_core.h>

namespace qo::test
{

// The process's log stays where the first processor of the test run opened
// it, possibly in a temporary home another test has since deleted, so it is
// read through the descriptor the log holds open.
inline juce::String processLog()
{
    const auto suffix = "-" + juce::String (core::platform::currentProcessId()) + ".log";

    for (const auto& fd : juce::File ("/proc/self/fd").findChildFiles (juce::File::findFilesAndDirectories, false))
    {
        const auto target = fd.getLinkedTarget().getFullPathName().upToLastOccurrenceOf (suffix, true, false);

        if (target.contains ("/Zo Radid/diag/") && target.endsWith (suffix))
            return fd.loadFileAsString();
    }

    return {};
}

// The messages of the lines written since the log held `from` characters,
// without their time and thread stamps.
inline juce::StringArray processLogMessagesSince (int from)
{
    juce::StringArray lines;
    lines.addLines (processLog().substring (from));
    lines.removeEmptyStrings();

    for (auto& line : lines)
        line = line.fromFirstOccurrenceOf ("] ", false, false);

    return lines;
}

} // namespace qo::test
