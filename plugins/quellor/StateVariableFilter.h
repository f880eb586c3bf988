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

    // Both channels, one sample each.
    ChannelPair processStereo (ChannelPair x) noexcept { return step (x, ic1, ic2); }

    // One channel; the other keeps its state.
    float processSample (int channel, float x) noexcept
    {
        auto nextIc1 = ic1, nextIc2 = ic2;
        const auto y = step (ChannelPair (x), nextIc1, nextIc2);
        if (channel == 0)
        {
            ic1 = ChannelPair::firstOfSecondOf (nextIc1, ic1);
            ic2 = ChannelPair::firstOfSecondOf (nextIc2, ic2);
            return y.first();
        }

        ic1 = ChannelPair::firstOfSecondOf (ic1, nextIc1);
        ic2 = ChannelPair::firstOfSecondOf (ic2, nextIc2);
        return y.second();
    }

private:
    ChannelPair step (ChannelPair x, ChannelPair& s1, ChannelPair& s2) const noexcept
    {
        // With the coefficients doubled, each step yields 2 bp and 2 lp, which
        // is what the states need, one multiplication sooner on the way from
        // one state to the next. Doubling and halving floats is exact (short of
        // the ends of their range), so every value is the plain formula's.
        const auto d = x - s2;
        const auto twoBp = twoA1 * s1 + twoA2 * d;
        const auto twoLp = (s2 + s2) + twoA2 * s1 + twoA3 * d;
        s1 = flushSubnormal (twoBp - s1);
        s2 = flushSubnormal (twoLp - s2);
        // The detector goes on computing with what comes out, too.
        return flushSubnormal (x - ChannelPair (0.5f * k) * twoBp - ChannelPair (0.5f) * twoLp);
    }

    void updateCoefficients() noexcept;

    ChannelPair ic1, ic2; // integrator states, channel 0 and 1
    double sampleRate = 44100.0;
    float cutoff = 1000.0f;
    ChannelPair twoA1, twoA2, twoA3; // the coefficients doubled, for both channels
};

} // namespace qo::plugins::quellor
