#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Reading the call stacks of the process's other threads, one source file per system.
namespace qo::core::platform
{

struct ThreadStack
{
    static constexpr int maxFrames = 40;

    unsigned long threadId = 0;
    int numFrames = 0;
    // frames[0] is where the thread was stopped, the rest are return addresses.
    std::uintptr_t frames[maxFrames] {};
};

// Stops every other thread of the process in turn just long enough to read its
// stack, and hands each stack that could be read to visit while the thread runs again.
void forEachOtherThreadStack (const std::function<void (const ThreadStack&)>& visit);

struct FrameDescription
{
    std::string module = "?"; // file name without its folder
    std::string symbol;       // empty when the address has no known symbol
    std::uint64_t offset = 0; // from the symbol's start
    // The address as the module's file numbers it, which stays the same from run
    // to run: what addr2line (Linux) or a debugger (Windows) looks up.
    bool inModule = false;
    std::uint64_t moduleOffset = 0;
};

FrameDescription describeFrame (const ThreadStack& stack, int index);

// Gives back whatever reading the stacks took from the process, such as a signal
// handler, so that nothing of ours stays reachable once the module may be unloaded.
// The next reading takes it again.
void stopReadingThreadStacks();

} // namespace qo::core::platform
