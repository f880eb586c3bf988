/*
 * Times the plug-in as a host sees it: finds and loads the VST3 bundle, gives it the layout and
 * settings of the other gate cases, then runs the burst signal through the instance with
 * runBlocks. Loading and setup stay outside the timed loop.
 */
#include "BurstSignal.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
using namespace qo::bench;

// The built bundle loaded through JUCE's VST3 hosting: the figure includes
// what a host pays around the plug-in's own processing.
void hostedBundle (benchmark::State& state)
{
    const auto blockSize = static_cast<int> (state.range (0));
    const auto filterOn = state.range (1) != 0;
    const auto numChannels = static_cast<int> (state.range (2));

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, QO_VST3_BUNDLE);
    juce::String error;
    auto instance = found.isEmpty() ? nullptr : format.createInstanceFromDescription (*found[0], sampleRate, blockSize, error);
    // Null covers both an empty scan and a failed creation. The case has to return before
    // runBlocks, since a skipped benchmark must not enter its loop.
    if (instance == nullptr)
    {
        state.SkipWithError (("cannot load " QO_VST3_BUNDLE ": " + error).toRawUTF8());
        return;
    }

    const auto set = numChannels == 2 ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::mono();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    instance->setBusesLayout (layout);

    const std::pair<const char*, float> settings[] = {
        { "Threshold", GateSettings::threshold },
        { "Attack", GateSettings::attack },
        { "Hold", GateSettings::hold },
        { "Release", GateSettings::release },
        { "Range", GateSettings::range },
        { "SC Filter", filterOn ? GateSettings::filterOnHz : GateSettings::filterOffHz },
    };
    // Parameters are found by display name, so these strings must follow the plug-in's: an
    // unmatched entry is passed over silently. getValueForText turns the plain number into the 0
    // to 1 value the setter takes.
    for (auto* parameter : instance->getParameters())
        for (const auto& [name, value] : settings)
            if (parameter->getName (100) == name)
                parameter->setValueNotifyingHost (parameter->getValueForText (juce::String (value)));

    // JUCE hosts set rate and block size on the instance before preparing it.
    instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
    instance->prepareToPlay (sampleRate, blockSize);

    juce::MidiBuffer midi;
    runBlocks (state, numChannels, [&] (juce::AudioBuffer<float>& block) { instance->processBlock (block, midi); });
    instance->releaseResources();
}
} // namespace

BENCHMARK (hostedBundle)->Apply (gateCases);
