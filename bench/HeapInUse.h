#pragma once

#include <malloc.h>

#include <cstddef>

namespace qo::bench
{

// Bytes the C library's allocator has handed out and not taken back, mapped
// blocks included: the difference across creating instances is their memory.
inline std::size_t heapInUse()
{
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

} // namespace qo::bench
