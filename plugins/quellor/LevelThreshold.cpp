#include "LevelThreshold.h"

#include "GainMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace qo::plugins::quellor
{

namespace
{
    std::uint32_t toBits (float value) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &value, sizeof (bits));
        return bits;
    }

    float fromBits (std::uint32_t bits) noexcept
    {
        float value;
        std::memcpy (&value, &bits, sizeof (value));
        return value;
    }

    // Non-negative floats sort like their bit patterns, so this is a binary search
    // over the bits for the lowest level that passes (every higher one passes too),
    // narrowed first to a few steps around the level the dB bound stands for.
    // Returns infinity when no finite level passes.
    template <typename Predicate>
    float lowestPassingLevel (float boundDb, Predicate passes) noexcept
    {
        constexpr std::uint32_t window = 16;
        constexpr auto infinityBits = UINT32_C (0x7f800000);

        const auto guess = static_cast<float> (std::pow (10.0, 0.05 * static_cast<double> (boundDb)));
        const auto guessBits = std::min (toBits (std::abs (guess)), infinityBits);

        std::uint32_t first = 0, last = infinityBits;
        if (guessBits > window && ! passes (fromBits (guessBits - window)))
            first = guessBits - window + 1;
        if (guessBits + window < infinityBits && passes (fromBits (guessBits + window)))
            last = guessBits + window;

        while (first < last)
        {
            const auto middle = first + (last - first) / 2;
            if (passes (fromBits (middle)))
                last = middle;
            else
                first = middle + 1;
        }

        return fromBits (first);
    }
} // namespace

void LevelThreshold::setThresholdDb (float newThresholdDb) noexcept
{
    if (newThresholdDb == thresholdDb)
        return;

    thresholdDb = newThresholdDb;
    const auto belowDb = thresholdDb - hysteresisDb;
    aboveFrom = lowestPassingLevel (thresholdDb, [this] (float level) { return GainMath::levelToDb (level) > thresholdDb; });
    belowUntil = lowestPassingLevel (belowDb, [belowDb] (float level) { return ! (GainMath::levelToDb (level) < belowDb); });
}

} // namespace qo::plugins::quellor
