#pragma once

#include "ChannelPair.h"

namespace qo::plugins::quellor
{

// Trapezoidal (topology-preserving) state-variable filter for two channels,
// used for its high-pass output only. Both channels' states sit side by side,
// so a stereo step computes the two channels in one go.
class StateVariableFilter final
{
public:
    static constexpr float q = 0.707f;
    static constexpr float k = 1.0f / q;

    void prepare (double newSampleRate) noexcept;
    void setCutoff (float newCutoffHz) noexcept;
    void reset() noexcept;

    // Both channels, one sample each; a mono block feeds its channel to both.
    // Relies on the caller's flush-to-zero mode: a decaying state would
    // otherwise pass through subnormal numbers.
    ChannelPair process (ChannelPair x) noexcept
    {
        // With the coefficients doubled, each step yields 2 bp and 2 lp, which
        // is what the states need, one multiplication sooner on the way from
        // one state to the next. Doubling and halving floats is exact (short of
        // the ends of their range), so every value is the plain formula's.
        const auto d = x - ic2;
        const auto twoBp = twoA1 * ic1 + twoA2 * d;
        const auto twoLp = (ic2 + ic2) + twoA2 * ic1 + twoA3 * d;
        ic1 = twoBp - ic1;
        ic2 = twoLp - ic2;
        return x - ChannelPair (0.5f * k) * twoBp - ChannelPair (0.5f) * twoLp;
    }

private:
    void updateCoefficients() noexcept;

    ChannelPair ic1, ic2; // integrator states, channel 0 and 1
    double sampleRate = 44100.0;
    float cutoff = 1000.0f;
    ChannelPair twoA1, twoA2, twoA3; // the coefficients doubled, for both channels
};

} // namespace qo::plugins::quellor
