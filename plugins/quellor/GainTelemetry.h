#pragma once

#include "core/AtomicExtremes.h"

#include <atomic>
#include <limits>
#include <optional>

namespace qo::plugins::quellor
{

// The gate's gain over the blocks since the last read, its lowest and its
// highest, and the peak of what its detector heard: published by the audio
// thread, taken by one reader (the activity view, the renderer), which
// starts the next span.
class GainTelemetry final
{
public:
    struct Span
    {
        float lowestDb, highestDb;
        float detectorPeak; // linear
    };

    // The lowest gain last: it tells the reader that a block ran, and the
    // block's other values are then there to be taken with it.
    void publish (float lowestDb, float highestDb, float detectorPeak) noexcept
    {
        core::raiseTo (heard, detectorPeak);
        core::raiseTo (highest, highestDb);
        core::lowerTo (lowest, lowestDb);
    }

    // Nothing when no block ran since the last read. Values a block raised
    // before its lowest gain arrived stay for the next read, with that gain.
    std::optional<Span> read() noexcept
    {
        const auto lowestDb = lowest.exchange (noBlock);
        if (lowestDb == noBlock)
            return std::nullopt;

        return Span { lowestDb, highest.exchange (-noBlock), heard.exchange (0.0f) };
    }

private:
    static constexpr float noBlock = std::numeric_limits<float>::infinity();

    std::atomic<float> lowest { noBlock }, highest { -noBlock }, heard { 0.0f };
};

} // namespace qo::plugins::quellor
