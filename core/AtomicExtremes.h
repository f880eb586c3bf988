#pragma once

#include <atomic>

namespace qo::core
{

// Raising and lowering with compare-exchange: a value written between a
// reader's load and its exchange is never lost.
inline void raiseTo (std::atomic<float>& target, float value) noexcept
{
    auto current = target.load (std::memory_order_relaxed);
    while (value > current && ! target.compare_exchange_weak (current, value))
    {
    }
}

inline void lowerTo (std::atomic<float>& target, float value) noexcept
{
    auto current = target.load (std::memory_order_relaxed);
    while (value < current && ! target.compare_exchange_weak (current, value))
    {
    }
}

} // namespace qo::core
