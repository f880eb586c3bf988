#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace qo::plugins::quellor
{

// Fixed delay of whole samples for two channels, each with its own position,
// so a channel that sits out some samples keeps its own timing.
class DelayLine final
{
public:
    void prepare (int newLength);

    // Stores x and hands out the sample stored length steps of this channel ago.
    float process (int channel, float x) noexcept
    {
        if (length == 0)
            return x;

        const auto index = static_cast<std::size_t> (channel);
        auto& position = positions[index];
        auto& slot = buffers[index][static_cast<std::size_t> (position)];
        const auto y = slot;
        slot = x;
        if (++position == length)
            position = 0;

        return y;
    }

private:
    std::array<std::vector<float>, 2> buffers;
    std::array<int, 2> positions {};
    int length = 0;
};

} // namespace qo::plugins::quellor
