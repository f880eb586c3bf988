#pragma once

#include <cstddef>

namespace qo::test
{

// Counts heap allocations made by the calling thread while it lives. The
// global operator new of the test binary is replaced to make this possible.
class ScopedAllocationCounter final
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();

    std::size_t count() const;

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;
};

} // namespace qo::test
