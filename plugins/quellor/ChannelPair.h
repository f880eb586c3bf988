#pragma once

#include "Subnormal.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
    #define QO_CHANNEL_PAIR_SSE2 1
    #include <emmintrin.h>
#else
    #define QO_CHANNEL_PAIR_SSE2 0
#endif

namespace qo::plugins::quellor
{

// Channel 0 and channel 1 of one frame, side by side: in one SSE2 register
// where the target has SSE2, else as two floats. Every operation is the
// scalar float operation on each lane, so each channel gets the scalar
// result to the bit, for half the instructions.
class ChannelPair final
{
public:
    class Levels;

    ChannelPair() noexcept : ChannelPair (0.0f) {}

#if QO_CHANNEL_PAIR_SSE2
    explicit ChannelPair (float both) noexcept : lanes (_mm_set1_ps (both)) {}
    ChannelPair (float channel0, float channel1) noexcept : lanes (_mm_setr_ps (channel0, channel1, 0.0f, 0.0f)) {}

    float first() const noexcept { return _mm_cvtss_f32 (lanes); }
    float second() const noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (lanes, lanes, _MM_SHUFFLE (1, 1, 1, 1))); }

    friend ChannelPair operator+ (ChannelPair a, ChannelPair b) noexcept { return ChannelPair (_mm_add_ps (a.lanes, b.lanes)); }
    friend ChannelPair operator- (ChannelPair a, ChannelPair b) noexcept { return ChannelPair (_mm_sub_ps (a.lanes, b.lanes)); }
    friend ChannelPair operator* (ChannelPair a, ChannelPair b) noexcept { return ChannelPair (_mm_mul_ps (a.lanes, b.lanes)); }

    friend ChannelPair abs (ChannelPair a) noexcept { return ChannelPair (_mm_andnot_ps (_mm_set1_ps (-0.0f), a.lanes)); }

    // What flushSubnormal does to a float, on each lane.
    friend ChannelPair flushSubnormal (ChannelPair a) noexcept
    {
        const auto normal = _mm_cmpnlt_ps (abs (a).lanes, _mm_set1_ps (std::numeric_limits<float>::min()));
        return ChannelPair (_mm_and_ps (a.lanes, normal));
    }

    // Lanes that are not a number or infinite become 0.
    friend ChannelPair finiteOrZero (ChannelPair a) noexcept
    {
        const auto finite = _mm_cmple_ps (abs (a).lanes, _mm_set1_ps (std::numeric_limits<float>::max()));
        return ChannelPair (_mm_and_ps (a.lanes, finite));
    }

    // Channel 0 from a, channel 1 from b.
    static ChannelPair firstOfSecondOf (ChannelPair a, ChannelPair b) noexcept { return ChannelPair (_mm_move_ss (b.lanes, a.lanes)); }

private:
    explicit ChannelPair (__m128 v) noexcept : lanes (v) {}

    __m128 lanes;
#else
    explicit ChannelPair (float both) noexcept : lanes { both, both } {}
    ChannelPair (float channel0, float channel1) noexcept : lanes { channel0, channel1 } {}

    float first() const noexcept { return lanes[0]; }
    float second() const noexcept { return lanes[1]; }

    friend ChannelPair operator+ (ChannelPair a, ChannelPair b) noexcept { return { a.lanes[0] + b.lanes[0], a.lanes[1] + b.lanes[1] }; }
    friend ChannelPair operator- (ChannelPair a, ChannelPair b) noexcept { return { a.lanes[0] - b.lanes[0], a.lanes[1] - b.lanes[1] }; }
    friend ChannelPair operator* (ChannelPair a, ChannelPair b) noexcept { return { a.lanes[0] * b.lanes[0], a.lanes[1] * b.lanes[1] }; }

    friend ChannelPair abs (ChannelPair a) noexcept { return { std::abs (a.lanes[0]), std::abs (a.lanes[1]) }; }
    friend ChannelPair flushSubnormal (ChannelPair a) noexcept { return { flushSubnormal (a.lanes[0]), flushSubnormal (a.lanes[1]) }; }

    friend ChannelPair finiteOrZero (ChannelPair a) noexcept
    {
        return { std::isfinite (a.lanes[0]) ? a.lanes[0] : 0.0f, std::isfinite (a.lanes[1]) ? a.lanes[1] : 0.0f };
    }

    static ChannelPair firstOfSecondOf (ChannelPair a, ChannelPair b) noexcept { return { a.lanes[0], b.lanes[1] }; }

private:
    float lanes[2];
#endif
};

// The peak and the sum of squares of both channels over a block, gathered
// frame by frame while the block is processed anyway: the peak that
// juce::AudioBuffer::getMagnitude finds and the sum of its getRMSLevel, the
// squares taken in float and added in double in the same order, so a meter
// reads what separate passes over the block would give it.
class ChannelPair::Levels final
{
public:
#if QO_CHANNEL_PAIR_SSE2
    void add (ChannelPair frame) noexcept
    {
        // The magnitude first: a lane that is not a number leaves the peak as it was.
        peaks = _mm_max_ps (abs (frame).lanes, peaks);
        sums = _mm_add_pd (sums, _mm_cvtps_pd (_mm_mul_ps (frame.lanes, frame.lanes)));
    }

    float peak (int channel) const noexcept { return _mm_cvtss_f32 (channel == 0 ? peaks : _mm_shuffle_ps (peaks, peaks, 1)); }
    double sumOfSquares (int channel) const noexcept { return _mm_cvtsd_f64 (channel == 0 ? sums : _mm_unpackhi_pd (sums, sums)); }

private:
    __m128 peaks = _mm_setzero_ps();
    __m128d sums = _mm_setzero_pd();
#else
    void add (ChannelPair frame) noexcept
    {
        for (int c = 0; c < 2; ++c)
        {
            peaks[c] = std::max (peaks[c], std::abs (frame.lanes[c]));
            sums[c] += frame.lanes[c] * frame.lanes[c];
        }
    }

    float peak (int channel) const noexcept { return peaks[channel]; }
    double sumOfSquares (int channel) const noexcept { return sums[channel]; }

private:
    float peaks[2] {};
    double sums[2] {};
#endif
};

} // namespace qo::plugins::quellor
