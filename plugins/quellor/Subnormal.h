#pragma once

#include <cmath>
#include <limits>

namespace qo::plugins::quellor
{

// Unless the host's thread flushes them, states decaying towards zero pass
// through subnormal numbers, or settle among them, and every sample that
// touches one is many times slower. Past the smallest normal float they are
// silence by any measure.
inline float flushSubnormal (float x) noexcept
{
    return std::abs (x) < std::numeric_limits<float>::min() ? 0.0f : x;
}

} // namespace qo::plugins::quellor
