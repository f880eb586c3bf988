#include "BurstSignal.h"
#include "testkit/GateLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
using namespace qo::bench;

// The built bundle loaded through JUCE's VST3 hosting, set up as every case
// runs it and prepared for the case's blocks; nothing when it cannot be loaded.
std::unique_ptr<juce::AudioPluginInstance> loadBundle (benchmark::State& state)
{
    const auto blockSize = static_cast<int> (state.range (0));
    const auto filterOn = state.range (1) != 0;
    const auto numChannels = static_cast<int> (state.range (2));

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, QO_VST3_BUNDLE);
    juce::String error;
    auto instance = found.isEmpty() ? nullptr : format.createInstanceFromDescription (*found[0], sampleRate, blockSize, error);
    if (instance == nullptr)
    {
        state.SkipWithError (("cannot load " QO_VST3_BUNDLE ": " + error).toRawUTF8());
        return nullptr;
    }

    const auto set = numChannels == 2 ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::mono();
    const auto layout = gateLayout (set);
    instance->setBusesLayout (layout);

    const std::pair<const char*, float> settings[] = {
        { "Threshold", GateSettings::threshold },
        { "Attack", GateSettings::attack },
        { "Hold", GateSettings::hold },
        { "Release", GateSettings::release },
        { "Range", GateSettings::range },
        { "SC Filter", filterOn ? GateSettings::filterOnHz : GateSettings::filterOffHz },
    };
    for (auto* parameter : instance->getParameters())
        for (const auto& [name, value] : settings)
            if (parameter->getName (100) == name)
                parameter->setValueNotifyingHost (parameter->getValueForText (juce::String (value)));

    instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
    instance->prepareToPlay (sampleRate, blockSize);
    return instance;
}

// The figure includes what a host pays around the plug-in's own processing.
void hostedBundle (benchmark::State& state)
{
    const auto instance = loadBundle (state);
    if (instance == nullptr)
        return;

    juce::MidiBuffer midi;
    runBlocks (state, static_cast<int> (state.range (2)), [&] (juce::AudioBuffer<float>& block) { instance->processBlock (block, midi); });
    instance->releaseResources();
}

// The bundle on each track of a project: the time per frame of one instance,
// and the heap each instance takes, JUCE's hosting and plug-in client
// included; project in qo_bench counts our part alone. The first instance,
// loaded before counting, keeps the module and what a process holds once out
// of the count.
void hostedProject (benchmark::State& state)
{
    const auto first = loadBundle (state);
    if (first == nullptr)
        return;

    const auto heapBefore = heapInUse();
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;
    for (int k = 0; k < projectTracks; ++k)
        if (auto instance = loadBundle (state))
            instances.push_back (std::move (instance));

    juce::MidiBuffer midi;
    runBlocksOnEach (state, static_cast<int> (state.range (2)), instances, heapBefore,
                     [&] (std::unique_ptr<juce::AudioPluginInstance>& instance, juce::AudioBuffer<float>& block) { instance->processBlock (block, midi); });

    for (auto& instance : instances)
        instance->releaseResources();
}
} // namespace

BENCHMARK (hostedBundle)->Apply (gateCases);
BENCHMARK (hostedProject)->Apply (projectCase);
