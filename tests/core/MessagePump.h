#pragma once

#include <juce_events/juce_events.h>

#include <functional>

// JUCE's own loop step; the public loop functions need modal loops, which the
// plug-in builds without.
namespace juce::detail
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce::detail

namespace qo::test
{

// Delivers every message already posted (async updates, button clicks).
inline void pumpMessages()
{
    while (juce::detail::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

// Runs the message loop until the condition holds, for timers that must fire
// first. The limit only stops a broken test from hanging; it measures nothing.
inline bool pumpUntil (const std::function<bool()>& done)
{
    const auto giveUp = juce::Time::getMillisecondCounter() + 5000;

    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > giveUp)
            return false;

        if (! juce::detail::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (2);
    }

    return true;
}

// Keeps the message loop running for a while, e.g. past a double-click timeout.
inline void pumpFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::detail::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (2);
}

} // namespace qo::test
