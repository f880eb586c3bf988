// Arbitrary bytes handed to the gate as a host's saved state.

#include "FuzzedGate.h"

#include <cstdint>
#include <limits>

using qo::fuzz::FuzzedGate;

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // readState takes an int, so a larger size would not survive the cast; -1 tells libFuzzer to
    // keep the input out of the corpus.
    if (size > static_cast<size_t> (std::numeric_limits<int>::max()))
        return -1;

    auto& gate = FuzzedGate::get();
    auto& state = gate.getProcessor().getStateManager();
    const auto before = gate.snapshot();

    bool accepted = false;
    FuzzedGate::requireSmallHeap (size, [&] { accepted = state.readState (data, static_cast<int> (size)); });

    if (! accepted)
    {
        FuzzedGate::require (gate.snapshot() == before, "a refused state changes nothing");
        return 0;
    }

    gate.requireSaneParameters();

    // What was taken in must come out again unchanged.
    juce::MemoryBlock written, rewritten;
    // Compares two written states, not the input, which may express the same settings in other
    // bytes. The read in between must succeed and lose nothing that writeState puts out.
    state.writeState (written);
    FuzzedGate::require (state.readState (written.getData(), static_cast<int> (written.getSize())), "a written state reads back");
    state.writeState (rewritten);
    FuzzedGate::require (written == rewritten, "a written state round-trips");
    return 0;
}
