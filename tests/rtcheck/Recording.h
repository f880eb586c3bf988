#pragma once

#include <array>

namespace qo::test::rtcheck
{

// One forbidden call, as the hook saw it: the raw return addresses only, since
// naming them would allocate and lock on the thread being checked.
struct Event
{
    const char* call = nullptr;
    int depth = 0;
    std::array<void*, 48> frames {};
};

// Filled by the hooks on the thread inside a scope, read once the scope ends.
struct Recording
{
    std::array<Event, 256> events;
    int count = 0;
    int lost = 0;
};

// Points the calling thread's hooks at a recording, or at none (nullptr).
void recordInto (Recording* recording) noexcept;

} // namespace qo::test::rtcheck
