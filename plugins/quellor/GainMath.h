#pragma once

#include "Sse2.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace qo::plugins::quellor
{

// The gate's conversions between linear levels and decibels.
struct GainMath final
{
    static constexpr float silenceDb = -120.0f;

    static float levelToDb (float level) noexcept
    {
        return level > 0.0f ? std::max (20.0f * std::log10 (level), silenceDb) : silenceDb;
    }

    // 10^(db / 20) as 2^t: the whole part of t goes straight into the exponent
    // bits, a polynomial covers the fraction. The library's pow would dominate
    // the cost of a moving gain; this stays within 2e-6 of it and gives exactly
    // 1 at 0 dB, so an open gate leaves the audio untouched.
    static float dbToGain (float db) noexcept
    {
        const auto t = std::clamp (db * log2Of10Over20, -126.0f, 127.0f);
        auto whole = static_cast<int> (t);
        if (static_cast<float> (whole) > t)
            --whole;

        const auto f = t - static_cast<float> (whole);
        const auto fraction = 1.0f + f * (c1 + f * (c2 + f * (c3 + f * (c4 + f * (c5 + f * c6)))));

        const auto scaleBits = static_cast<std::uint32_t> (whole + 127) << 23;
        float scale;
        std::memcpy (&scale, &scaleBits, sizeof (scale));
        return fraction * scale;
    }

    // dbToGain on every value, in place, four at a time where the target has
    // SSE2: each lane goes through the very operations of the scalar version,
    // so every gain is the same to the bit.
    static void dbToGains (float* values, int numValues) noexcept
    {
        int i = 0;
#if QO_SSE2
        const auto toT = _mm_set1_ps (log2Of10Over20);
        const auto lowest = _mm_set1_ps (-126.0f), highest = _mm_set1_ps (127.0f);
        const auto one = _mm_set1_ps (1.0f);
        const auto bias = _mm_set1_epi32 (127);
        // An open or closed gate holds its gain for long stretches: four values
        // as the last four convert as those did, and are not worked out again.
        auto lastDb = _mm_set1_ps (std::numeric_limits<float>::quiet_NaN()), lastGains = lastDb;
        for (; i + 4 <= numValues; i += 4)
        {
            const auto db = _mm_loadu_ps (values + i);
            if (_mm_movemask_ps (_mm_cmpeq_ps (db, lastDb)) == 0xf)
            {
                _mm_storeu_ps (values + i, lastGains);
                continue;
            }

            lastDb = db;
            const auto t = _mm_max_ps (_mm_min_ps (_mm_mul_ps (db, toT), highest), lowest);
            // Truncation rounds a negative t up; the comparison's all-ones lane is -1.
            auto whole = _mm_cvttps_epi32 (t);
            whole = _mm_add_epi32 (whole, _mm_castps_si128 (_mm_cmpgt_ps (_mm_cvtepi32_ps (whole), t)));

            const auto f = _mm_sub_ps (t, _mm_cvtepi32_ps (whole));
            auto p = _mm_mul_ps (f, _mm_set1_ps (c6));
            p = _mm_mul_ps (f, _mm_add_ps (_mm_set1_ps (c5), p));
            p = _mm_mul_ps (f, _mm_add_ps (_mm_set1_ps (c4), p));
            p = _mm_mul_ps (f, _mm_add_ps (_mm_set1_ps (c3), p));
            p = _mm_mul_ps (f, _mm_add_ps (_mm_set1_ps (c2), p));
            p = _mm_mul_ps (f, _mm_add_ps (_mm_set1_ps (c1), p));
            const auto fraction = _mm_add_ps (one, p);

            const auto scale = _mm_castsi128_ps (_mm_slli_epi32 (_mm_add_epi32 (whole, bias), 23));
            lastGains = _mm_mul_ps (fraction, scale);
            _mm_storeu_ps (values + i, lastGains);
        }
#endif
        for (; i < numValues; ++i)
            values[i] = dbToGain (values[i]);
    }

private:
    static constexpr float log2Of10Over20 = 0.166096404744368117f;

    // Chebyshev fit of (2^f - 1) / f on [0, 1].
    static constexpr float c1 = 0.69314717086497653f;
    static constexpr float c2 = 0.24022720418109815f;
    static constexpr float c3 = 0.055496023564022933f;
    static constexpr float c4 = 0.0096521950560147358f;
    static constexpr float c5 = 0.0012692166069140853f;
    static constexpr float c6 = 0.00020817915043540743f;
};

} // namespace qo::plugins::quellor
