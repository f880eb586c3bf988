#pragma once

#include <juce_core/juce_core.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace qo::test
{
// The host's frozen interface, as the freeze report must name it: exported
// from the test binary on Linux, and read from its DWARF 4 by Wine's dbghelp.
__attribute__ ((noinline)) inline void blockMessageThreadFor (std::chrono::seconds duration)
{
    const auto end = std::chrono::steady_clock::now() + duration;

    while (std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
}
} // namespace qo::test

// The first freeze report in a stretch of the plug-in's log, as the host
// tests read it after blocking their message thread.
struct FreezeReport
{
    unsigned long long uiAgeMs = 0, audioAgeMs = 0;
    int openEditors = 0;
    juce::StringArray messages; // the log's lines without their time stamps
    int line = -1;              // where the report starts; -1: none

    // Whether the log holds a finished report after byte offset from.
    bool read (const juce::File& log, juce::int64 from)
    {
        juce::FileInputStream in (log);
        in.setPosition (from);
        messages.clear();
        messages.addLines (in.readEntireStreamAsString());

        for (auto& message : messages)
            message = message.fromFirstOccurrenceOf ("] ", false, false);

        line = -1;
        for (int i = 0; i < messages.size() && line < 0; ++i)
            if (std::sscanf (messages[i].toRawUTF8(),
                             "!!! FREEZE DETECTED: UI-Thread seit %llu ms ohne Herzschlag (Audio vor %llu ms, Editoren %d)",
                             &uiAgeMs, &audioAgeMs, &openEditors)
                == 3)
                line = i;

        return line >= 0 && messages.indexOf ("!!! Freeze-Daten geschrieben", false, line) > line;
    }

    // Whether the report's stack of the given thread names the function.
    bool stackNames (unsigned long thread, const juce::String& function) const
    {
        const auto header = messages.indexOf ("--- Stack Thread " + juce::String (thread) + " ---", false, line);

        if (line < 0 || header < 0)
            return false;

        for (int i = header + 1; i < messages.size() && messages[i].startsWith ("    "); ++i)
            if (messages[i].contains (function))
                return true;

        return false;
    }

    juce::String text() const { return messages.joinIntoString ("\n"); }
};
