#pragma once

#include "ChannelPair.h"

namespace qo::plugins::quellor
{

// Trapezoidal (topology-preserving) state-variable filter for two channels,
// used for its high-pass or its low-pass output. Both channels' states sit
// side by side, so a stereo step computes the two channels in one go.
class StateVariableFilter final
{
public:
    static constexpr float q = 0.707f;
    static constexpr float k = 1.0f / q;

    enum class Response { highPass, lowPass };

    explicit StateVariableFilter (Response r = Response::highPass) noexcept : response (r) {}

    void prepare (double newSampleRate) noexcept;
    void setCutoff (float newCutoffHz) noexcept;
    void reset() noexcept;

    // Both channels, one sample each; a mono block feeds its channel to both.
    // Relies on the caller's flush-to-zero mode: a decaying state would
    // otherwise pass through subnormal numbers.
    //
    // The step is the filter's formula multiplied out: each new state and the
    // output are sums of products of the old states and the input, with the
    // coefficients worked out once per corner. That is half the additions of
    // the formula as written, and two of them from one state to the next.
    ChannelPair process (ChannelPair x) noexcept
    {
#if QO_SSE2
        // Lanes: ic1 of channel 0 and 1, then ic2 of channel 0 and 1.
        const auto xx = _mm_movelh_ps (x.lanes, x.lanes);
        const auto swapped = _mm_shuffle_ps (states, states, _MM_SHUFFLE (1, 0, 3, 2));
        const auto terms = _mm_mul_ps (outputFromStates, states);
        const auto y = _mm_add_ps (_mm_add_ps (_mm_mul_ps (outputFromInput, x.lanes), terms), _mm_movehl_ps (terms, terms));
        states = _mm_add_ps (_mm_add_ps (_mm_mul_ps (fromSame, states), _mm_mul_ps (fromInput, xx)), _mm_mul_ps (fromOther, swapped));
        return ChannelPair (y);
#else
        ChannelPair y;
        for (int c = 0; c < 2; ++c)
        {
            const auto ic1 = states[c], ic2 = states[2 + c], in = x.lanes[c];
            y.lanes[c] = outputFromInput[c] * in + outputFromStates[c] * ic1 + outputFromStates[2 + c] * ic2;
            states[c] = fromSame[c] * ic1 + fromInput[c] * in + fromOther[c] * ic2;
            states[2 + c] = fromSame[2 + c] * ic2 + fromInput[2 + c] * in + fromOther[2 + c] * ic1;
        }
        return y;
#endif
    }

private:
    void updateCoefficients() noexcept;

    Response response;
    double sampleRate = 44100.0;
    float cutoff = 1000.0f;
#if QO_SSE2
    __m128 states = _mm_setzero_ps();
    // Per lane: the new state's share of its own old state, of the input, of
    // the other state; the output's share of the state and of the input.
    __m128 fromSame, fromInput, fromOther, outputFromStates, outputFromInput;
#else
    float states[4] {};
    float fromSame[4], fromInput[4], fromOther[4], outputFromStates[4], outputFromInput[4];
#endif
};

} // namespace qo::plugins::quellor
