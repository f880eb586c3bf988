#pragma once

#include "BypassCrossfader.h"
#include "DelayLine.h"
#include "EnvelopeFollower.h"
#include "GateStateMachine.h"
#include "LevelThreshold.h"
#include "StateVariableFilter.h"
#include "core/MeterTelemetry.h"
#include "core/ProcessorBase.h"

#include <limits>

namespace qo::plugins::quellor
{

// The gate: a stereo-linked peak gate with detector high-pass, hysteresis,
// hold, range floor, lookahead and a bypass crossfade.
class Processor final : public core::ProcessorBase
{
public:
    Processor();
    ~Processor() override;

    static std::vector<std::unique_ptr<juce::RangedAudioParameter>> createParameterLayout();
    static std::vector<core::FactoryPreset> createFactoryPresets();

    void prepareDsp (double sampleRate, int maxBlockSize) override;
    void processDsp (juce::AudioBuffer<float>& buffer) override;

    juce::AudioProcessorEditor* createEditor() override;

    // Both meters measure this many channels: 1 on a mono instance, else 2.
    int getNumMeterChannels() const;

    // What gateGainDb holds until a block lowers it. A reader exchanges it back
    // in, so reading it means no block has run since the previous read.
    static constexpr float noBlockGainDb = std::numeric_limits<float>::infinity();

    // The same for the highest gain, which a block raises.
    static constexpr float noBlockHighestGainDb = -std::numeric_limits<float>::infinity();

    core::MeterTelemetry inputMeter, outputMeter;
    std::atomic<float> gateGainDb { noBlockGainDb };
    std::atomic<float> gateGainHighestDb { noBlockHighestGainDb };

private:
    // What the detector hears in a piece: the input, the filtered input, or a fade between them.
    enum class Detection
    {
        direct,
        filtered,
        fading
    };

    struct GainSettings
    {
        float rangeDb = 0.0f;
        int holdSamples = 0;
        float mixTarget = 0.0f, mixStep = 0.0f;
    };

    // The gain of each sample of a piece, in dB, into sampleGains; returns the lowest.
    template <Detection detection>
    float computeGainsDb (const float* left, const float* right, int numSamples, const GainSettings& settings) noexcept;

    std::atomic<float>& thresholdValue;
    std::atomic<float>& attackValue;
    std::atomic<float>& holdValue;
    std::atomic<float>& releaseValue;
    std::atomic<float>& rangeValue;
    std::atomic<float>& scHpfValue;

    StateVariableFilter sidechainFilter;
    EnvelopeFollower detector, gainSmoother;
    LevelThreshold levelThreshold;
    DelayLine lookaheadDelay;
    BypassCrossfader bypassCrossfader;
    std::vector<float> sampleGains; // gain of each sample of a piece, in dB and then linear

    GateStateMachine gate;
    bool filterWasOn = false;
    float filterMix = 0.0f;
    float lastGainDb = 1.0e6f;
    double sampleRate = 44100.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};

} // namespace qo::plugins::quellor
