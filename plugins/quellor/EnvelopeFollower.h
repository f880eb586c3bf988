#pragma once

namespace qo::plugins::quellor
{

// One-pole smoother that rises with one time constant and falls with another.
class EnvelopeFollower final
{
public:
    void prepare (double newSampleRate) noexcept;
    void setTimes (float newAttackMs, float newReleaseMs) noexcept;
    void reset (float newState) noexcept { state = newState; }

    // Relies on the caller's flush-to-zero mode, and on x being zero rather
    // than subnormal: a state landing on x would keep it.
    float process (float x) noexcept
    {
        const auto coef = x > state ? attackCoef : releaseCoef;
        const auto next = x + (state - x) * coef;

        // With long times at high rates a step can become too small to move the
        // float, far enough from x (half a dB and more for the gain) to matter;
        // the state lands on x instead of stopping short of it for good.
        state = next == state ? x : next;
        return state;
    }

    float getState() const noexcept { return state; }

    // exp (-1 / (ms * 0.001 * sampleRate)), or 0 (follow at once) when either is not positive.
    static float coefficient (float ms, double sampleRate) noexcept;

private:
    void updateCoefficients() noexcept;

    double sampleRate = 0.0;
    float attackMs = 0.0f, releaseMs = 0.0f;
    float attackCoef = 0.0f, releaseCoef = 0.0f;
    float state = 0.0f;
};

} // namespace qo::plugins::quellor
