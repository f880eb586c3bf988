#include "DelayLine.h"

#include <algorithm>

namespace qo::plugins::quellor
{

void DelayLine::prepare (int newLength)
{
    length = std::max (0, newLength);
    for (auto& buffer : buffers)
        buffer.assign (static_cast<std::size_t> (std::max (1, length)), 0.0f);

    positions = {};
}

} // namespace qo::plugins::quellor
