#pragma once

#include "core/ProcessorBase.h"

namespace qo::test
{

// A plug-in on the shared frame with just the parameter a test needs, and
// the bypass the frame appends.
class OneParameterProcessor final : public core::ProcessorBase
{
public:
    OneParameterProcessor (const juce::String& name, std::unique_ptr<juce::RangedAudioParameter> parameter)
        : ProcessorBase ({ name, "0.0.1", 1 }, only (std::move (parameter)), {})
    {
    }

    void prepareDsp (double, int) override {}
    void processDsp (juce::AudioBuffer<float>&) override {}
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }

private:
    static std::vector<std::unique_ptr<juce::RangedAudioParameter>> only (std::unique_ptr<juce::RangedAudioParameter> parameter)
    {
        std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;
        parameters.push_back (std::move (parameter));
        return parameters;
    }
};

} // namespace qo::test
