#pragma once

#include "core/ParameterFactory.h"
#include "core/ProcessorBase.h"

namespace qo::test
{

// A plug-in on the shared frame that leaves the signal alone. It carries the
// shipped plug-in's identity, parameters and state version, so that blobs,
// preset files and expected values read as they do there; the neighbouring
// presets differ in threshold, so a step shows where it landed.
class StandInProcessor final : public core::ProcessorBase
{
public:
    StandInProcessor()
        : ProcessorBase ({ "Quellor", "1.0.0", 2 }, makeParameters(), makePresets())
    {
    }

    static std::vector<std::unique_ptr<juce::RangedAudioParameter>> makeParameters()
    {
        using core::ParameterFactory;

        std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;
        parameters.push_back (ParameterFactory::makeDb ("threshold", 1, "Threshold", -80.0f, 0.0f, -40.0f));
        parameters.push_back (ParameterFactory::makeMs ("attack", 1, "Attack", 0.01f, 50.0f, 1.0f, 2.0f));
        parameters.push_back (ParameterFactory::makeMs ("hold", 1, "Hold", 0.0f, 500.0f, 50.0f, 80.0f));
        parameters.push_back (ParameterFactory::makeMs ("release", 1, "Release", 5.0f, 2000.0f, 200.0f, 200.0f));
        parameters.push_back (ParameterFactory::makeDb ("range", 1, "Range", -80.0f, 0.0f, -80.0f));
        parameters.push_back (ParameterFactory::makeHz ("scHpf", 1, "SC Filter", 20.0f, 2000.0f, 20.0f, "off"));
        return parameters;
    }

    static std::vector<core::FactoryPreset> makePresets()
    {
        const auto preset = [] (const char* presetName, float threshold, float attack, float hold, float release, float range, float scHpf)
        {
            return core::FactoryPreset { presetName,
                                         { { "threshold", threshold },
                                           { "attack", attack },
                                           { "hold", hold },
                                           { "release", release },
                                           { "range", range },
                                           { "scHpf", scHpf } } };
        };

        return { preset ("Default", -40.0f, 1.0f, 50.0f, 200.0f, -80.0f, 20.0f),
                 preset ("Drums - Tight Snare", -35.0f, 0.1f, 40.0f, 80.0f, -80.0f, 200.0f),
                 preset ("Guitar - Chug", -40.0f, 0.05f, 30.0f, 60.0f, -80.0f, 120.0f),
                 preset ("Vocals - Cleanup", -50.0f, 2.0f, 100.0f, 300.0f, -25.0f, 100.0f) };
    }

    void prepareDsp (double, int) override {}
    void processDsp (juce::AudioBuffer<float>&) override {}
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
};

} // namespace qo::test
