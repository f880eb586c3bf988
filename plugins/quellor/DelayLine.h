#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace qo::plugins::quellor
{

// Fixed delay of whole samples for two channels, applied to blocks in place.
class DelayLine final
{
public:
    void prepare (int newLength);

    // Silence in the line, without touching the heap.
    void clear() noexcept;

    void process (int channel, float* samples, int numSamples) noexcept;

private:
    std::array<std::vector<float>, 2> lines; // each channel's last samples, oldest first
    std::vector<float> scratch;              // samples set aside while a block or a line shifts
    int length = 0;
};

} // namespace qo::plugins::quellor
