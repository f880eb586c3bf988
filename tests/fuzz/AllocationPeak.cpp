/*
 * Measures heap growth through process-wide malloc and free hooks, installed once during static
 * initialisation. An AllocationPeak object zeroes the shared counters and opens the measurement,
 * and its destructor closes it, so two objects must not overlap.
 */
#include "AllocationPeak.h"

#include <sanitizer/allocator_interface.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace qo::fuzz
{

namespace
{
    std::atomic<bool> measuring { false };
    std::atomic<long long> live { 0 }, peak { 0 };

    void onMalloc (const volatile void*, size_t size)
    {
        if (! measuring.load (std::memory_order_relaxed))
            return;

        // fetch_add returns the old total, so the size is added again: 100 live plus a block of 50
        // gives 150.
        const auto now = live.fetch_add (static_cast<long long> (size), std::memory_order_relaxed) + static_cast<long long> (size);
        auto seen = peak.load (std::memory_order_relaxed);
        // A failed exchange reloads `seen`, so the loop ends once another thread has stored a peak
        // at least this high.
        while (now > seen && ! peak.compare_exchange_weak (seen, now, std::memory_order_relaxed))
        {
        }
    }

    // Blocks allocated before the measurement count as freed here too, so a
    // call that releases old memory may go below zero: only the peak matters.
    void onFree (const volatile void* pointer)
    {
        if (measuring.load (std::memory_order_relaxed) && pointer != nullptr)
            live.fetch_sub (static_cast<long long> (__sanitizer_get_allocated_size (const_cast<const void*> (pointer))),
                            std::memory_order_relaxed);
    }

    const int installed = __sanitizer_install_malloc_and_free_hooks (onMalloc, onFree);
} // namespace

AllocationPeak::AllocationPeak()
{
    if (installed == 0)
    {
        std::fputs ("the allocator hooks could not be installed\n", stderr);
        std::abort();
    }

    live = 0;
    peak = 0;
    measuring = true;
}

AllocationPeak::~AllocationPeak()
{
    measuring = false;
}

size_t AllocationPeak::getPeakBytes() const noexcept
{
    // The peak starts at zero and only rises within a measurement, so the cast never meets a
    // negative number.
    return static_cast<size_t> (peak.load());
}

} // namespace qo::fuzz
