#pragma once

#include "ChannelPair.h"
#include "EnvelopeFollower.h"
#include "GateStateMachine.h"
#include "LevelThreshold.h"
#include "StateVariableFilter.h"

namespace qo::plugins::quellor
{

// The gate's gain for each frame, from what its detector hears: the input or
// the key, the side-chain high-pass and low-pass (each faded in and out when
// switched, as is the key), a fast peak detector, the threshold with its
// hysteresis, the state machine with its hold, and the attack and release
// smoother. It knows no host: the processor hands it the parameters once a
// block.
class GainComputer final
{
public:
    struct Parameters
    {
        float thresholdDb, attackMs, holdMs, releaseMs, rangeDb, scHpfHz, scLpfHz;
        bool keyed; // the detector hears the key rather than the input
    };

    // One block's channels. A mono signal passes its channel as both.
    struct Block
    {
        const float* left;
        const float* right;
        const float* keyLeft; // the input's channels again when there is no key
        const float* keyRight;
        float* heardLeft = nullptr; // when set, gets what the detector hears
        float* heardRight = nullptr;
    };

    // Starts closed, at the range.
    void prepare (double sampleRate, const Parameters& parameters) noexcept;

    // For the frames that follow.
    void setParameters (const Parameters& parameters) noexcept;

    // The gain of each frame in dB into gainsDb, and returns the lowest.
    // Relies on the caller's flush-to-zero mode. Adds the input's frames to
    // inputLevels on the way: the gate's chain of steps leaves the core time
    // for it, where a pass of its own would cost a chain of sums.
    float process (const Block& block, float* gainsDb, int numFrames, ChannelPair::Levels& inputLevels) noexcept;

    // The peak of what the detector heard over the last process call, linear:
    // the input or the key, after the side-chain filters.
    float getDetectorPeak() const noexcept { return detectorPeak; }

private:
    // A switch of the key or of a filter fades what the detector hears; so
    // does the path that also hands it out. The others are each a steady
    // choice of source and filters, with nothing to mix.
    template <bool fading, bool keyed, bool highPassed, bool lowPassed>
    float processAs (const Block& block, float* gainsDb, int numFrames, ChannelPair::Levels& inputLevels) noexcept;

    struct Fade
    {
        float mix = 0.0f, target = 0.0f;

        // In the header, so that the block's choice of loop inlines it.
        bool isSteady() const noexcept { return mix == target; }
    };

    double sampleRate = 44100.0;
    float mixStep = 0.0f; // a fade's step per frame
    StateVariableFilter highPass { StateVariableFilter::Response::highPass };
    StateVariableFilter lowPass { StateVariableFilter::Response::lowPass };
    EnvelopeFollower detector, gainSmoother;
    LevelThreshold levelThreshold;
    GateStateMachine gate;

    // From the parameters, constant over a block.
    float rangeDb = 0.0f;
    int holdSamples = 0;

    Fade key, highPassFade, lowPassFade;
    bool highPassWasOn = false, lowPassWasOn = false;
    float lastGainDb = 1.0e6f;
    float detectorPeak = 0.0f;
};

} // namespace qo::plugins::quellor
