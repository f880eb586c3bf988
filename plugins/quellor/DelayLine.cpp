#include "DelayLine.h"

#include <algorithm>

namespace qo::plugins::quellor
{

void DelayLine::prepare (int newLength)
{
    length = std::max (0, newLength);
    for (auto& line : lines)
        line.assign (static_cast<std::size_t> (length), 0.0f);

    scratch.assign (static_cast<std::size_t> (length), 0.0f);
}

void DelayLine::clear() noexcept
{
    for (auto& line : lines)
        std::fill (line.begin(), line.end(), 0.0f);
}

void DelayLine::process (int channel, float* samples, int numSamples) noexcept
{
    if (length == 0 || numSamples <= 0)
        return;

    // The line and the block are one stream: the block's place gets its
    // first numSamples, the line keeps the last length. Each sample moves
    // once, by the library's block copies; only those that pass through the
    // line move twice.
    auto* line = lines[static_cast<std::size_t> (channel)].data();
    auto* spare = scratch.data();

    if (numSamples >= length)
    {
        std::copy (samples + numSamples - length, samples + numSamples, spare);
        std::copy_backward (samples, samples + numSamples - length, samples + numSamples);
        std::copy (line, line + length, samples);
        std::copy (spare, spare + length, line);
    }
    else
    {
        std::copy (line, line + numSamples, spare);
        std::copy (line + numSamples, line + length, line);
        std::copy (samples, samples + numSamples, line + length - numSamples);
        std::copy (spare, spare + numSamples, samples);
    }
}

} // namespace qo::plugins::quellor
