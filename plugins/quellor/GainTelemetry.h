#pragma once

#include "core/AtomicExtremes.h"

#include <atomic>
#include <limits>
#include <optional>

namespace qo::plugins::quellor
{

// The gate's gain over the blocks since the last read, its lowest and its
// highest: published by the audio thread, taken by one reader (the activity
// view, the renderer), which starts the next span.
class GainTelemetry final
{
public:
    struct Span
    {
        float lowestDb, highestDb;
    };

    void publish (float lowestDb, float highestDb) noexcept
    {
        core::lowerTo (lowest, lowestDb);
        core::raiseTo (highest, highestDb);
    }

    // Nothing when no block ran since the last read.
    std::optional<Span> read() noexcept
    {
        const auto lowestDb = lowest.exchange (noBlock);
        const auto highestDb = highest.exchange (-noBlock);

        if (lowestDb == noBlock)
            return std::nullopt;

        return Span { lowestDb, highestDb };
    }

private:
    static constexpr float noBlock = std::numeric_limits<float>::infinity();

    std::atomic<float> lowest { noBlock }, highest { -noBlock };
};

} // namespace qo::plugins::quellor
