#pragma once

#include "core/ParameterFactory.h"
#include "core/ProcessorBase.h"

#include <cmath>

namespace qo::test
{

// The smallest plug-in on the shared frame: the identity and latency the
// editor frame shows, two parameters and three factory presets.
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
