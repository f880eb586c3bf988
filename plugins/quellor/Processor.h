#pragma once

#include "BypassCrossfader.h"
#include "DelayLine.h"
#include "GainComputer.h"
#include "GainTelemetry.h"
#include "core/MeterTelemetry.h"
#include "core/ProcessorBase.h"

namespace qo::plugins::quellor
{

// The gate: a stereo-linked peak gate with detector high-pass, hysteresis,
// hold, range floor, lookahead and a bypass crossfade. Without a window, as
// the renderer runs it; Plugin adds the editor.
class Processor : public core::ProcessorBase
{
public:
    Processor();
    ~Processor() override;

    static const core::ProcessorInfo info;

    // The host's list up to the bypass, which the base appends.
    static std::vector<std::unique_ptr<juce::RangedAudioParameter>> createParameterLayout();
    static std::vector<core::FactoryPreset> createFactoryPresets();

    void prepareDsp (double sampleRate, int maxBlockSize) override;
    void processDsp (juce::AudioBuffer<float>& buffer) override;

    bool hasEditor() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }

    // Both meters measure this many channels: 1 on a mono instance, else 2.
    int getNumMeterChannels() const;

    // What the output carries in place of the gated take while on: what the
    // detector hears, key or input after the side-chain filters, delayed as
    // the audio is. A monitoring aid for the window and the renderer; neither
    // a parameter nor part of the state. Callable from any thread.
    void setListening (bool shouldListen) noexcept { listening.store (shouldListen); }
    bool isListening() const noexcept { return listening.load(); }

    // Whether the host routes a key to the key bus now; "external" falls back
    // to the input while it does not.
    bool hasKeyInput() const { return getNumSideChainChannels() > 0; }

    core::MeterTelemetry inputMeter, outputMeter;
    GainTelemetry gateGain;

private:
    GainComputer::Parameters currentParameters (bool keyAvailable) const noexcept;

    std::atomic<float>& thresholdValue;
    std::atomic<float>& attackValue;
    std::atomic<float>& holdValue;
    std::atomic<float>& releaseValue;
    std::atomic<float>& rangeValue;
    std::atomic<float>& scHpfValue;
    std::atomic<float>& scLpfValue;
    std::atomic<float>& keyValue;
    std::atomic<bool> listening { false };

    GainComputer gainComputer;
    DelayLine lookaheadDelay, heardDelay;
    juce::SmoothedValue<float> listenMix; // 1 = what the detector hears, 0 = the gated take
    BypassCrossfader bypassCrossfader;
    std::vector<float> sampleGains; // gain of each sample of a block, in dB and then linear
    juce::AudioBuffer<float> heard;  // what the detector hears, for listening
    int mainChannels = 2, keyChannels = 0; // as the host laid the buses out when it prepared us

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};

} // namespace qo::plugins::quellor
