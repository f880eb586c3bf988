#pragma once

#include "core/ParameterFactory.h"
#include "core/ProcessorBase.h"

#include <cmath>

namespace qo::test
{

// The smallest plug-in on the shared frame: the identity and latency the
// editor frame shows, three factory presets, and parameters built by the same
// makers as the real ones (a linear decibel one, a skewed millisecond one and
// a skewed hertz one with an off label among them).
class FrameProcessor final : public core::ProcessorBase
{
public:
    explicit FrameProcessor (const juce::String& version = "1.0.0")
        : ProcessorBase ({ "Quellor", version, 2 }, makeParameters(), makePresets())
    {
    }

    static std::vector<std::unique_ptr<juce::RangedAudioParameter>> makeParameters()
    {
        std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;
        parameters.push_back (core::ParameterFactory::makeDb ("threshold", 1, "Threshold", -80.0f, 0.0f, -40.0f));
        parameters.push_back (core::ParameterFactory::makeDb ("range", 1, "Range", -80.0f, 0.0f, -80.0f));
        parameters.push_back (core::ParameterFactory::makeHz ("scHpf", 1, "SC Filter", 20.0f, 2000.0f, 20.0f, "off"));
        parameters.push_back (core::ParameterFactory::makeMs ("release", 1, "Release", 5.0f, 2000.0f, 200.0f, 200.0f));
        return parameters;
    }

    static std::vector<core::FactoryPreset> makePresets()
    {
        return { { "Default", { { "threshold", -40.0f } } },
                 { "Drums - Tight Snare", { { "threshold", -35.0f } } },
                 { "Vocals - Cleanup", { { "threshold", -50.0f }, { "range", -25.0f } } } };
    }

    // 1.5 ms of lookahead, as the gate reports it.
    void prepareDsp (double sampleRate, int) override { setLatencySamples (static_cast<int> (std::lround (sampleRate * 0.0015))); }
    void processDsp (juce::AudioBuffer<float>&) override {}
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }

    float getPlain (const juce::String& id)
    {
        auto& parameter = getStateManager().getParameter (id);
        return parameter.convertFrom0to1 (parameter.getValue());
    }

    void setPlain (const juce::String& id, float value)
    {
        auto& parameter = getStateManager().getParameter (id);
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
    }
};

} // namespace qo::test
