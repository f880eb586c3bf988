#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

// The one plug-in of a bundle, loaded through JUCE's hosting as a host
// would, at 48 kHz in blocks of 512; null (and a failure) when it cannot be.
inline std::unique_ptr<juce::AudioPluginInstance> loadBundle (juce::AudioPluginFormat& format, const juce::String& bundle,
                                                              juce::PluginDescription& description)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle);
    if (found.size() != 1)
        return {};

    description = *found[0];
    juce::String error;
    auto instance = format.createInstanceFromDescription (description, 48000.0, 512, error);
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}
