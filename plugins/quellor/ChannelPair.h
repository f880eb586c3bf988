#pragma once

#include "Sse2.h"

#include <algorithm>
#include <cmath>
#include <limits>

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

#if QO_SSE2
    explicit ChannelPair (float both) noexcept : lanes (_mm_set1_ps (both)) {}
    ChannelPair (float channel0, float channel1) noexcept : lanes (_mm_setr_ps (channel0, channel1, 0.0f, 0.0f)) {}

    float first() const noexcept { return _mm_cvtss_f32 (lanes); }
    float second() const noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (lanes, lanes, _MM_SHUFFLE (1, 1, 1, 1))); }

    friend ChannelPair operator+ (ChannelPair a, ChannelPair b) noexcept { return ChannelPair (_mm_add_ps (a.lanes, b.lanes)); }
    friend ChannelPair operator- (ChannelPair a, ChannelPair b) noexcept { return ChannelPair (_mm_sub_ps (a.lanes, b.lanes)); }
    friend ChannelPair operator* (ChannelPair a, ChannelPair b) noexcept { return ChannelPair (_mm_mul_ps (a.lanes, b.lanes)); }

    // The sign bit cleared with andps, whose result may take the value's
    // register: andnps overwrites the mask, which then costs a copy.
    friend ChannelPair abs (ChannelPair a) noexcept { return ChannelPair (_mm_and_ps (a.lanes, _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff)))); }
    friend ChannelPair max (ChannelPair a, ChannelPair b) noexcept { return ChannelPair (_mm_max_ps (a.lanes, b.lanes)); }
    friend ChannelPair min (ChannelPair a, ChannelPair b) noexcept { return ChannelPair (_mm_min_ps (a.lanes, b.lanes)); }

    // The larger of the two channels in both lanes (the second's when either is not a number).
    ChannelPair larger() const noexcept { return ChannelPair (_mm_max_ps (lanes, _mm_shuffle_ps (lanes, lanes, _MM_SHUFFLE (2, 3, 0, 1)))); }

    // Each lane of ifGreater where a's lane is greater than b's, else of
    // otherwise: a choice without a branch, for choices no branch foresees.
    friend ChannelPair whereGreater (ChannelPair a, ChannelPair b, ChannelPair ifGreater, ChannelPair otherwise) noexcept
    {
        // otherwise's bits, flipped to ifGreater's where the lane is chosen:
        // three operations in place, where and, andnot and or need copies.
        const auto greater = _mm_cmpgt_ps (a.lanes, b.lanes);
        return ChannelPair (_mm_xor_ps (otherwise.lanes, _mm_and_ps (_mm_xor_ps (ifGreater.lanes, otherwise.lanes), greater)));
    }

    // Lanes that are not a number, infinite or subnormal become 0.
    friend ChannelPair normalOrZero (ChannelPair a) noexcept { return ChannelPair (_mm_and_ps (a.lanes, normalLanes (a))); }

    // abs (normalOrZero (a)), without a second pass for the sign.
    friend ChannelPair normalMagnitudeOrZero (ChannelPair a) noexcept { return ChannelPair (_mm_and_ps (abs (a).lanes, normalLanes (a))); }

private:
    friend class StateVariableFilter;

    explicit ChannelPair (__m128 v) noexcept : lanes (v) {}

    // All ones in the lanes that hold a normal number.
    static __m128 normalLanes (ChannelPair a) noexcept
    {
        const auto magnitude = abs (a).lanes;
        return _mm_and_ps (_mm_cmple_ps (magnitude, _mm_set1_ps (std::numeric_limits<float>::max())),
                           _mm_cmpge_ps (magnitude, _mm_set1_ps (std::numeric_limits<float>::min())));
    }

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
    // As maxps and minps: the second lane's value when either is not a number.
    friend ChannelPair max (ChannelPair a, ChannelPair b) noexcept { return { a.lanes[0] > b.lanes[0] ? a.lanes[0] : b.lanes[0], a.lanes[1] > b.lanes[1] ? a.lanes[1] : b.lanes[1] }; }
    friend ChannelPair min (ChannelPair a, ChannelPair b) noexcept { return { a.lanes[0] < b.lanes[0] ? a.lanes[0] : b.lanes[0], a.lanes[1] < b.lanes[1] ? a.lanes[1] : b.lanes[1] }; }

    ChannelPair larger() const noexcept { return ChannelPair (lanes[0] > lanes[1] ? lanes[0] : lanes[1]); }

    friend ChannelPair whereGreater (ChannelPair a, ChannelPair b, ChannelPair ifGreater, ChannelPair otherwise) noexcept
    {
        return { a.lanes[0] > b.lanes[0] ? ifGreater.lanes[0] : otherwise.lanes[0], a.lanes[1] > b.lanes[1] ? ifGreater.lanes[1] : otherwise.lanes[1] };
    }

    friend ChannelPair normalOrZero (ChannelPair a) noexcept
    {
        return { std::isnormal (a.lanes[0]) ? a.lanes[0] : 0.0f, std::isnormal (a.lanes[1]) ? a.lanes[1] : 0.0f };
    }

    friend ChannelPair normalMagnitudeOrZero (ChannelPair a) noexcept { return abs (normalOrZero (a)); }

private:
    friend class StateVariableFilter;

    float lanes[2];
#endif
};

// The peak and the sum of squares of both channels over a block, both
// channels in one pass: the peak that juce::AudioBuffer::getMagnitude finds
// and the sum of its getRMSLevel, the squares taken in float and added in
// double in the same order, so a meter reads what JUCE's passes would give it.
class ChannelPair::Levels final
{
public:
#if QO_SSE2
    void add (ChannelPair frame) noexcept
    {
        // The magnitude first: a lane that is not a number leaves the peak as it was.
        peaks = _mm_max_ps (abs (frame).lanes, peaks);
        sums = _mm_add_pd (sums, _mm_cvtps_pd (_mm_mul_ps (frame.lanes, frame.lanes)));
    }

    // A block's frames, four at a time, with the very squares and sums of add.
    void addFrames (const float* left, const float* right, int numFrames) noexcept
    {
        auto leftPeaks = _mm_setzero_ps(), rightPeaks = _mm_setzero_ps();
        int i = 0;
        for (; i + 4 <= numFrames; i += 4)
        {
            const auto l = _mm_loadu_ps (left + i), r = _mm_loadu_ps (right + i);
            leftPeaks = _mm_max_ps (abs (ChannelPair (l)).lanes, leftPeaks);
            rightPeaks = _mm_max_ps (abs (ChannelPair (r)).lanes, rightPeaks);

            const auto leftSquares = _mm_mul_ps (l, l), rightSquares = _mm_mul_ps (r, r);
            const auto frames01 = _mm_unpacklo_ps (leftSquares, rightSquares);
            const auto frames23 = _mm_unpackhi_ps (leftSquares, rightSquares);
            sums = _mm_add_pd (sums, _mm_cvtps_pd (frames01));
            sums = _mm_add_pd (sums, _mm_cvtps_pd (_mm_movehl_ps (frames01, frames01)));
            sums = _mm_add_pd (sums, _mm_cvtps_pd (frames23));
            sums = _mm_add_pd (sums, _mm_cvtps_pd (_mm_movehl_ps (frames23, frames23)));
        }

        // The peaks are whole maxima of numbers, the same in any order.
        const auto peakOf = [] (__m128 v)
        {
            v = _mm_max_ps (v, _mm_movehl_ps (v, v));
            return _mm_max_ss (v, _mm_shuffle_ps (v, v, 1));
        };
        peaks = _mm_max_ps (_mm_unpacklo_ps (peakOf (leftPeaks), peakOf (rightPeaks)), peaks);

        for (; i < numFrames; ++i)
            add ({ left[i], right[i] });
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

    void addFrames (const float* left, const float* right, int numFrames) noexcept
    {
        for (int i = 0; i < numFrames; ++i)
            add ({ left[i], right[i] });
    }

    float peak (int channel) const noexcept { return peaks[channel]; }
    double sumOfSquares (int channel) const noexcept { return sums[channel]; }

private:
    float peaks[2] {};
    double sums[2] {};
#endif
};

} // namespace qo::plugins::quellor
