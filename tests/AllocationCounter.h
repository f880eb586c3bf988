#pragma once

#include <cstddef>

// JUCE allocates with both operator new and malloc (HeapBlock), so both are
// counted, except under a sanitizer that owns malloc (GCC and clang say so
// differently).
#if defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  #define QO_SANITIZER_OWNS_MALLOC 1
 #endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(QO_SANITIZER_OWNS_MALLOC)
 #define QO_COUNT_MALLOC 0
#else
 #define QO_COUNT_MALLOC 1
#endif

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
