#pragma once

#include "ChannelPair.h"

namespace qo::plugins::quellor
{

// One-pole smoother that rises with one time constant and falls with another.
class EnvelopeFollower final
{
public:
    void prepare (double newSampleRate) noexcept;
    void setTimes (float newAttackMs, float newReleaseMs) noexcept;
    void reset (float newState) noexcept { state = ChannelPair (newState); }

    // Relies on the caller's flush-to-zero mode, and on x being zero rather
    // than subnormal: a state landing on x would keep it.
    float process (float x) noexcept { return process (ChannelPair (x)).first(); }

    // The same step with one value in both lanes, as the gate's loop holds
    // its level and its gain: in a vector register a choice between two
    // states stays a branch, where a float would go through a conditional
    // move, and its trip to an integer register and back, on every step.
    ChannelPair process (ChannelPair x) noexcept
    {
        // x + (state - x) * (x > state ? attackCoef : releaseCoef), to the bit:
        // rounding keeps the order of products, so with the faster attack a
        // rising input's product (negative) is the larger of the two. The
        // maximum takes the comparison out of the chain from state to state,
        // and the guesswork out of a choice that noise makes at random.
        if (attackIsFaster)
            return processWithFasterAttack (x);

        const auto toState = state - x;
        return land (x, x + min (toState * attackCoef, toState * releaseCoef));
    }

    // The same step for a follower whose attack is at least as fast as its
    // release, as the gate's detector's is at every rate: one test fewer on
    // every sample of the gate's loop.
    ChannelPair processWithFasterAttack (ChannelPair x) noexcept
    {
        const auto toState = state - x;
        return land (x, x + max (toState * attackCoef, toState * releaseCoef));
    }

    // The same step, to the bit, for an input that seldom crosses the state,
    // as the gain's target does: there a branch is foreseen, and choosing the
    // coefficient by it leaves the chain from state to state one subtraction,
    // one multiplication and one addition.
    ChannelPair processSteady (ChannelPair x) noexcept
    {
        const auto toState = state - x;
        ChannelPair next;
        if (x.first() > state.first())
            next = x + toState * attackCoef;
        else
            next = x + toState * releaseCoef;
        return land (x, next);
    }

    float getState() const noexcept { return state.first(); }

    // exp (-1 / (ms * 0.001 * sampleRate)), or 0 (follow at once) when either is not positive.
    static float coefficient (float ms, double sampleRate) noexcept;

private:
    void updateCoefficients() noexcept;

    // With long times at high rates a step can become too small to move the
    // float, far enough from x (half a dB and more for the gain) to matter;
    // the state lands on x instead of stopping short of it for good.
    ChannelPair land (ChannelPair x, ChannelPair next) noexcept
    {
        state = next.first() == state.first() ? x : next;
        return state;
    }

    double sampleRate = 0.0;
    float attackMs = 0.0f, releaseMs = 0.0f;
    ChannelPair attackCoef, releaseCoef;
    bool attackIsFaster = true; // attackCoef <= releaseCoef
    ChannelPair state;
};

} // namespace qo::plugins::quellor
