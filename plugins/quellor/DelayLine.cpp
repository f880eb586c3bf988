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

void DelayLine::clear() noexcept
{
    for (auto& buffer : buffers)
        std::fill (buffer.begin(), buffer.end(), 0.0f);
}

void DelayLine::process (int channel, float* samples, int numSamples) noexcept
{
    if (length == 0)
        return;

    const auto index = static_cast<std::size_t> (channel);
    auto& position = positions[index];

    // Swapping the block with the ring, piece by piece up to the ring's end,
    // hands out the oldest samples and keeps the new ones in one pass.
    while (numSamples > 0)
    {
        const auto piece = std::min (numSamples, length - position);
        auto* ring = buffers[index].data() + position;

        // Four at a time with all loads before the stores, which the compiler
        // turns into vector moves; the swap would go sample by sample.
        int i = 0;
        for (; i + 4 <= piece; i += 4)
        {
            const float older[] = { ring[i], ring[i + 1], ring[i + 2], ring[i + 3] };
            const float newer[] = { samples[i], samples[i + 1], samples[i + 2], samples[i + 3] };
            std::copy (newer, newer + 4, ring + i);
            std::copy (older, older + 4, samples + i);
        }
        std::swap_ranges (samples + i, samples + piece, ring + i);

        samples += piece;
        numSamples -= piece;
        position += piece;
        if (position == length)
            position = 0;
    }
}

} // namespace qo::plugins::quellor
