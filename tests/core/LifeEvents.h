#pragma once

#include "core/Diagnostics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace qo::test
{

// One plug-in's life in a process and the exact lines each step leaves in the
// log, played on every platform. The processor base and the typeface cache log
// through the same call the steps make here.
struct LifeEvent
{
    const char* name;
    std::function<void (core::Diagnostics&)> happen;
    std::vector<std::string> lines;
};

inline const std::vector<LifeEvent>& lifeEvents()
{
    static const std::vector<LifeEvent> events {
        { "the first processor is created", [] (core::Diagnostics& d) { d.processorCreated ("Quellor"); },
          { "=== session start ===", "watchdog started" } },
        { "its constructor ends", [] (core::Diagnostics& d) { d.log ("processor CTOR %s v%s", "Quellor", "1.0.0"); },
          { "processor CTOR Quellor v1.0.0" } },
        { "the host prepares it", [] (core::Diagnostics& d) { d.log ("prepareToPlay sr=%.0f block=%d", 44100.0, 256); },
          { "prepareToPlay sr=44100 block=256" } },
        { "an editor opens", [] (core::Diagnostics& d) { d.editorOpened(); }, { "editor OPEN  (now 1)" } },
        { "the typefaces load", [] (core::Diagnostics& d) { d.log ("typeface cache BUILD (must stay rare - see qo_Typography.h)"); },
          { "typeface cache BUILD (must stay rare - see qo_Typography.h)" } },
        { "a second editor opens", [] (core::Diagnostics& d) { d.editorOpened(); }, { "editor OPEN  (now 2)" } },
        { "both editors close", [] (core::Diagnostics& d) { d.editorClosed(); d.editorClosed(); },
          { "editor CLOSE (now 1)", "editor CLOSE (now 0)" } },
        { "the processor's destructor starts", [] (core::Diagnostics& d) { d.log ("processor DTOR %s", "Quellor"); },
          { "processor DTOR Quellor" } },
        { "the last processor is gone", [] (core::Diagnostics& d) { d.processorDestroyed(); }, { "watchdog stopped" } },
    };

    return events;
}

// Plays the events and checks each one's lines as they arrive; the watchdog
// writes from its own thread, so every step waits for its lines. readMessages
// gives the log's messages without their time and thread stamps.
inline void playLifeEvents (core::Diagnostics& diagnostics, const std::function<std::vector<std::string>()>& readMessages)
{
    std::size_t seen = 0;

    for (const auto& event : lifeEvents())
    {
        SCOPED_TRACE (event.name);
        event.happen (diagnostics);

        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
        auto written = readMessages();

        while (written.size() < seen + event.lines.size() && std::chrono::steady_clock::now() < deadline)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
            written = readMessages();
        }

        const std::vector<std::string> arrived (written.begin() + static_cast<std::ptrdiff_t> (std::min (seen, written.size())), written.end());
        EXPECT_EQ (arrived, event.lines);
        seen += event.lines.size();
    }
}

} // namespace qo::test
