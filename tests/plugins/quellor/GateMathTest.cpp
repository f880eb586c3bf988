#include "plugins/quellor/GainMath.h"
#include "plugins/quellor/LevelThreshold.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

using qo::plugins::quellor::GainMath;
using qo::plugins::quellor::LevelThreshold;

TEST (GateMath, DbToGainFollowsPowWithin1e5)
{
    // Every 0.0001 dB across all gains the gate can reach, and beyond.
    auto worst = 0.0;
    auto worstDb = 0.0f;
    for (int step = -1300000; step <= 60000; ++step)
    {
        const auto db = static_cast<float> (step) * 1.0e-4f;
        const auto reference = static_cast<double> (std::pow (10.0f, 0.05f * db));
        const auto error = std::abs (static_cast<double> (GainMath::dbToGain (db)) - reference) / reference;
        if (error > worst)
        {
            worst = error;
            worstDb = db;
        }
    }

    EXPECT_LT (worst, 1.0e-5) << "at " << worstDb << " dB";
    EXPECT_EQ (GainMath::dbToGain (0.0f), 1.0f); // an open gate passes the audio untouched
}

// The block conversion works four gains at a time: each must be the single
// conversion's to the bit, at every position of a block of any length.
TEST (GateMath, DbToGainsEqualsDbToGainToTheBit)
{
    std::vector<float> db;
    for (int step = -1300000; step <= 60000; step += 7)
        db.push_back (static_cast<float> (step) * 1.0e-4f);
    // Around the ends of the exponent's range, where the clamp takes over.
    for (const auto edge : { -1000.0f, -758.6f, -758.5f, 764.6f, 764.7f, 1000.0f, -0.0f, 1.0e-30f })
        db.push_back (edge);
    // Runs of one gain, as an open or a closed gate holds it, of lengths that
    // end on and between groups of four, and a run that comes back.
    for (const auto& [value, count] : { std::pair { 0.0f, 13 }, { -80.0f, 8 }, { -79.9f, 4 }, { -80.0f, 9 }, { -12.5f, 6 }, { 0.0f, 3 }, { -12.5f, 12 } })
        db.insert (db.end(), static_cast<std::size_t> (count), value);

    for (const auto length : { 1, 3, 4, 5, 7, 512 })
    {
        SCOPED_TRACE (length);
        auto gains = db;
        for (std::size_t start = 0; start < gains.size(); start += static_cast<std::size_t> (length))
            GainMath::dbToGains (gains.data() + start, std::min (length, static_cast<int> (gains.size() - start)));

        std::optional<float> firstMismatch;
        for (std::size_t i = 0; i < db.size() && ! firstMismatch; ++i)
            if (gains[i] != GainMath::dbToGain (db[i]))
                firstMismatch = db[i];

        EXPECT_FALSE (firstMismatch) << "first mismatch at " << firstMismatch.value_or (0.0f) << " dB";
    }
}

TEST (GateMath, LevelToDbFloorsSilence)
{
    EXPECT_EQ (GainMath::levelToDb (0.0f), -120.0f);
    EXPECT_EQ (GainMath::levelToDb (1.0e-9f), -120.0f);
    EXPECT_FLOAT_EQ (GainMath::levelToDb (0.1f), -20.0f);
    EXPECT_FLOAT_EQ (GainMath::levelToDb (1.0f), 0.0f);
}

// The gate decides on the linear level; every decision must be the one the
// comparison of the level in dB makes, at and around each bound.
TEST (GateMath, ThresholdDecisionsEqualTheDbComparisons)
{
    LevelThreshold threshold;
    int mismatches = 0;
    std::ostringstream first;

    const auto check = [&] (float thresholdDb, float level)
    {
        const auto levelDb = GainMath::levelToDb (level);
        const auto above = levelDb > thresholdDb;
        const auto below = levelDb < thresholdDb - 4.0f;
        if (threshold.isAbove (level) != above || threshold.isBelow (level) != below)
        {
            if (mismatches++ == 0)
                first << "threshold " << thresholdDb << " dB, level " << level << " (" << levelDb << " dB)";
        }
    };

    const auto checkAround = [&] (float thresholdDb)
    {
        threshold.setThresholdDb (thresholdDb);
        for (const auto boundDb : { thresholdDb, thresholdDb - 4.0f })
        {
            auto level = static_cast<float> (std::pow (10.0, boundDb / 20.0));
            for (int i = 0; i < 40; ++i)
                level = std::nextafter (level, 0.0f);
            for (int i = 0; i < 80; ++i, level = std::nextafter (level, 1.0f))
                check (thresholdDb, level);
        }

        for (const auto level : { 0.0f, 1.0e-30f, 1.0e-6f, 0.5f, 1.0f, 8.0f })
            check (thresholdDb, level);
    };

    // Every value the parameter can take...
    for (int step = 0; step <= 8000; ++step)
        checkAround (-80.0f + 0.01f * static_cast<float> (step));

    // ...and values off its grid, as a host's automation might send them raw.
    juce::Random random (42);
    for (int i = 0; i < 2000; ++i)
        checkAround (-90.0f + 95.0f * random.nextFloat());

    EXPECT_EQ (mismatches, 0) << "first at " << first.str();
}
