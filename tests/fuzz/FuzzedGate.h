#pragma once

#include "AllocationPeak.h"
#include "plugins/quellor/Processor.h"

namespace qo::fuzz
{

// One gate for the whole run, as a host keeps its instance: whatever an input
// did must not break the ones after it. The process gets a throw-away home so
// the log and the presets stay out of the user's folders.
class FuzzedGate final
{
public:
    static FuzzedGate& get();

    plugins::quellor::Processor& getProcessor() noexcept { return processor; }

    // Everything a host or the preset list would see of the settings.
    juce::MemoryBlock snapshot();

    // Stops the run with a crash report, so libFuzzer keeps the input.
    static void require (bool condition, const char* what);

    // Every parameter finite and inside its range.
    void requireSaneParameters();

    // Runs the call and requires its heap to stay within a small multiple of the input.
    template <typename Call>
    static void requireSmallHeap (size_t inputSize, Call&& call)
    {
        size_t peakBytes = 0;
        {
            const AllocationPeak peak;
            call();
            peakBytes = peak.getPeakBytes();
        }
        require (peakBytes <= 64 * inputSize + 256 * 1024, "memory stays within a small multiple of the input");
    }

private:
    FuzzedGate();

    plugins::quellor::Processor processor;
};

} // namespace qo::fuzz
