#pragma once

#include <cstddef>

namespace qo::fuzz
{

// The most heap one call held at once beyond what was live before it, read
// from the sanitizer's allocator on every thread.
class AllocationPeak final
{
public:
    AllocationPeak();
    ~AllocationPeak();

    size_t getPeakBytes() const noexcept;

    AllocationPeak (const AllocationPeak&) = delete;
    AllocationPeak& operator= (const AllocationPeak&) = delete;
};

} // namespace qo::fuzz
