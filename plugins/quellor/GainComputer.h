#pragma once

#include "ChannelPair.h"
#include "EnvelopeFollower.h"
#include "GateStateMachine.h"
#include "LevelThreshold.h"
#include "StateVariableFilter.h"

namespace qo::plugins::quellor
{

// The gate's gain for each frame, from what its detector hears: the side-chain
// high-pass (faded in and out when switched), a fast peak detector, the
// threshold with its hysteresis, the state machine with its hold, and the
// attack and release smoother. It knows no host: the processor hands it the
// parameters once a block.
class GainComputer final
{
public:
    struct Parameters
    {
        float thresholdDb, attackMs, holdMs, releaseMs, rangeDb, scHpfHz;
    };

    // Starts closed, at the range.
    void prepare (double sampleRate, const Parameters& parameters) noexcept;

    // For the frames that follow.
    void setParameters (const Parameters& parameters) noexcept;

    // The gain of each frame in dB into gainsDb, and returns the lowest. A mono
    // signal passes its channel as both. Relies on the caller's flush-to-zero
    // mode. Adds the frames to inputLevels on the way: the gate's chain of
    // steps leaves the core time for it, where a pass of its own would cost
    // a chain of sums.
    float process (const float* left, const float* right, float* gainsDb, int numFrames, ChannelPair::Levels& inputLevels) noexcept;

    // The peak of what the detector heard over the last process call, linear:
    // the signal it follows, after the side-chain filter.
    float getDetectorPeak() const noexcept { return detectorPeak; }

private:
    // What the detector hears: the input, the filtered input, or a fade between them.
    enum class Detection
    {
        direct,
        filtered,
        fading
    };

    template <Detection detection>
    float processAs (const float* left, const float* right, float* gainsDb, int numFrames, ChannelPair::Levels& inputLevels) noexcept;

    double sampleRate = 44100.0;
    float filterMixStep = 0.0f; // the fade's step per frame
    StateVariableFilter sidechainFilter;
    EnvelopeFollower detector, gainSmoother;
    LevelThreshold levelThreshold;
    GateStateMachine gate;

    // From the parameters, constant over a block.
    float rangeDb = 0.0f;
    int holdSamples = 0;
    float filterMixTarget = 0.0f;

    bool filterWasOn = false;
    float filterMix = 0.0f;
    float lastGainDb = 1.0e6f;
    float detectorPeak = 0.0f;
};

} // namespace qo::plugins::quellor
