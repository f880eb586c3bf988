#pragma once

#include <limits>

namespace qo::plugins::quellor
{

// Answers the gate's two questions about the detector level, "above the
// threshold" and "below the threshold minus the hysteresis", on the linear
// level. Each bound is the exact lowest level at which the comparison of
// GainMath::levelToDb changes, found once per threshold, so the answers are
// those of the dB comparisons without a logarithm per sample.
class LevelThreshold final
{
public:
    static constexpr float hysteresisDb = 4.0f;

    void setThresholdDb (float newThresholdDb) noexcept;

    bool isAbove (float level) const noexcept { return level >= aboveFrom; }

    // Written so that a level that is not a number counts as silence, as it does in dB.
    bool isBelow (float level) const noexcept { return ! (level >= belowUntil); }

private:
    float thresholdDb = std::numeric_limits<float>::quiet_NaN();
    float aboveFrom = std::numeric_limits<float>::infinity();
    float belowUntil = 0.0f;
};

} // namespace qo::plugins::quellor
