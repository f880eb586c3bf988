#pragma once

#include "Subnormal.h"

#include <array>
#include <cstddef>

namespace qo::plugins::quellor
{

// Trapezoidal (topology-preserving) state-variable filter for two channels,
// used for its high-pass output only.
class StateVariableFilter final
{
public:
    static constexpr float q = 0.707f;
    static constexpr float k = 1.0f / q;

    void prepare (double newSampleRate) noexcept;
    void setCutoff (float newCutoffHz) noexcept;
    void reset() noexcept;

    float processSample (int channel, float x) noexcept
    {
        auto& s = channelState[static_cast<std::size_t> (channel)];
        const auto d = x - s.ic2;
        const auto bp = a1 * s.ic1 + a2 * d;
        const auto lp = s.ic2 + a2 * s.ic1 + a3 * d;
        s.ic1 = flushSubnormal (2.0f * bp - s.ic1);
        s.ic2 = flushSubnormal (2.0f * lp - s.ic2);
        // The detector goes on computing with what comes out, too.
        return flushSubnormal (x - k * bp - lp);
    }

private:
    void updateCoefficients() noexcept;

    struct ChannelState
    {
        float ic1 = 0.0f, ic2 = 0.0f;
    };

    std::array<ChannelState, 2> channelState {};
    double sampleRate = 44100.0;
    float cutoff = 1000.0f;
    float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
};

} // namespace qo::plugins::quellor
