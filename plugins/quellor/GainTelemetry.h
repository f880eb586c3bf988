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

    void publish (float lowestDb, float highestDb, float detectorPeak) noexcept
    {
        core::lowerTo (lowest, lowestDb);
        core::raiseTo (highest, highestDb);
        core::raiseTo (heard, detectorPeak);
    }

    // Nothing when no block ran since the last read.
    std::optional<Span> read() noexcept
    {
        const auto lowestDb = lowest.exchange (noBlock);
        const auto highestDb = highest.exchange (-noBlock);
        const auto detectorPeak = heard.exchange (0.0f);

        if (lowestDb == noBlock)
            return std::nullopt;

        return Span { lowestDb, highestDb, detectorPeak };
    }

private:
    static constexpr float noBlock = std::numeric_limits<float>::infinity();

    std::atomic<float> lowest { noBlock }, highest { -noBlock }, heard { 0.0f };
};

} // namespace qo::plugins::quellor
