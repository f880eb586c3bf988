#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The gate's buses as a host sets them: the main input and output alike, and
// the key bus, off unless given.
inline juce::AudioProcessor::BusesLayout gateLayout (const juce::AudioChannelSet& main,
                                                     const juce::AudioChannelSet& key = juce::AudioChannelSet::disabled())
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (main);
    layout.inputBuses.add (key);
    layout.outputBuses.add (main);
    return layout;
}
