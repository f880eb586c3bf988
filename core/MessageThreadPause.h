#pragma once

#include <juce_events/juce_events.h>

#include <chrono>

namespace qo::core
{

// Holds the message thread between two messages for as long as it lives,
// when made on another thread: none of an object's timers, async updates or
// change messages can then run while a host destroys it there. Gives up after
// a limit rather than deadlock with a message thread that waits for the
// caller, or that nobody runs.
class MessageThreadPause final
{
public:
    explicit MessageThreadPause (std::chrono::milliseconds limit);
    ~MessageThreadPause();

    // False when the message thread could not be paused in time.
    bool isHeld() const noexcept { return held; }

    // True on the message thread itself and where there is none: nothing to pause.
    static bool isNeeded();

private:
    juce::MessageManager::Lock lock;
    bool held = false;

    JUCE_DECLARE_NON_COPYABLE (MessageThreadPause)
};

} // namespace qo::core
