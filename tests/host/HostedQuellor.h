#pragma once

#include "TestedBundles.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#if JUCE_WINDOWS
 #include <process.h>
#else
 #include <unistd.h>
#endif

// Loads the built bundle through JUCE's VST3 hosting, exactly as a host would:
// nothing here links our own classes.
class HostedQuellor : public testing::Test
{
protected:
    void SetUp() override
    {
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, testedVst3Bundle());
        ASSERT_EQ (found.size(), 1) << "no plug-in in " << testedVst3Bundle();
        description = *found[0];

        juce::String error;
        instance = format.createInstanceFromDescription (description, 48000.0, 512, error);
        ASSERT_NE (instance, nullptr) << error;
    }

    juce::VST3PluginFormat format;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

// The ID the host stores in its projects, as text.
inline juce::String hostId (const juce::AudioProcessorParameter& parameter)
{
    const auto* hosted = dynamic_cast<const juce::HostedAudioProcessorParameter*> (&parameter);
    return hosted != nullptr ? hosted->getParameterID() : juce::String();
}

// JUCE's VST3 client adds it after the plug-in's own parameters when there is
// more than one program: hosts select programs with it ('prst').
inline bool isProgramChange (const juce::AudioProcessorParameter& parameter)
{
    return hostId (parameter) == juce::String (0x70727374);
}

// The plug-in's log of this process, in the test's own user folder (TestMain).
inline juce::File processLog()
{
#if JUCE_WINDOWS
    const auto folder = juce::SystemStats::getEnvironmentVariable ("APPDATA", {});
    const auto pid = _getpid();
#else
    const auto folder = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    const auto pid = getpid();
#endif
    return juce::File (folder).getChildFile ("Zo Radid/diag/Quellor-" + juce::String (pid) + ".log");
}
