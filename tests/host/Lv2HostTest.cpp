#include "KeyedRun.h"
#include "LoadBundle.h"
#include "TestedBundles.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

// The LV2 bundle, loaded through JUCE's LV2 hosting, is the same gate as the
// VST3: same parameters, same latency, the same samples out.
namespace
{
void setByText (juce::AudioPluginInstance& instance, const juce::String& name, const juce::String& text)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (100) == name)
            return parameter->setValueNotifyingHost (parameter->getValueForText (text));
    ADD_FAILURE() << "no parameter " << name;
}

// Tone bursts four times a second over a faint floor.
float burst (int channel, int n)
{
    const auto t = n / 48000.0;
    const auto on = std::fmod (t, 0.25) < 0.06 ? 0.4 : 0.0;
    return static_cast<float> (on * std::sin (juce::MathConstants<double>::twoPi * (channel == 0 ? 600.0 : 900.0) * t)
                               + 0.0005 * std::sin (n * 0.37 * (channel + 1)));
}
// The burst through an instance, from a fresh start, in host blocks of 512.
juce::AudioBuffer<float> processBurst (juce::AudioPluginInstance& instance, int blocks)
{
    instance.setRateAndBufferSizeDetails (48000.0, 512);
    instance.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> all (2, blocks * 512);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < all.getNumSamples(); ++i)
            all.setSample (c, i, burst (c, i));

    juce::MidiBuffer midi;
    for (int block = 0; block < blocks; ++block)
    {
        juce::AudioBuffer<float> piece (all.getArrayOfWritePointers(), 2, block * 512, 512);
        instance.processBlock (piece, midi);
    }
    return all;
}

float worstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    auto worst = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            worst = std::max (worst, std::abs (a.getSample (c, i) - b.getSample (c, i)));
    return worst;
}

// Lowest peak of any 512-sample stretch: how far the gate shut the floor out.
float quietestBlock (const juce::AudioBuffer<float>& buffer)
{
    auto quietest = 1.0f;
    for (int start = 0; start < buffer.getNumSamples(); start += 512)
        quietest = std::min (quietest, buffer.getMagnitude (0, start, 512));
    return quietest;
}

juce::String names (juce::AudioPluginInstance& instance)
{
    juce::StringArray result;
    for (auto* parameter : instance.getParameters())
        result.add (parameter->getName (100));
    result.sort (false);
    return result.joinIntoString (", ");
}

void setUpGate (juce::AudioPluginInstance& instance)
{
    setByText (instance, "Threshold", "-30");
    setByText (instance, "Attack", "0.3");
    setByText (instance, "Hold", "20");
    setByText (instance, "Release", "80");
    setByText (instance, "SC Filter", "150");
}
} // namespace

TEST (HostedLv2, SameGateAsTheVst3)
{
    juce::VST3PluginFormat vst3Format;
    juce::LV2PluginFormat lv2Format;
    juce::PluginDescription vst3Description, lv2Description;
    auto vst3 = loadBundle (vst3Format, testedVst3Bundle(), vst3Description);
    auto lv2 = loadBundle (lv2Format, testedLv2Bundle(), lv2Description);
    ASSERT_NE (vst3, nullptr);
    ASSERT_NE (lv2, nullptr) << "no plug-in in " << testedLv2Bundle();

    EXPECT_EQ (lv2Description.name, "Quellor");
    EXPECT_EQ (lv2Description.manufacturerName, "Zo Radid");
    EXPECT_EQ (lv2->getTotalNumInputChannels(), 2);
    EXPECT_EQ (lv2->getTotalNumOutputChannels(), 2);

    // LV2 hosts list the parameters in an order of their own, and JUCE's adds
    // the LV2 "enabled" port as a second "Bypass": the set is what counts.
    // LV2 hosts choose presets without a parameter; VST3 hosts with "Program".
    EXPECT_EQ (names (*vst3), "Attack, Bypass, Hold, Key, Program, Range, Release, SC Filter, SC Lowpass, Threshold");
    EXPECT_EQ (names (*lv2), "Attack, Bypass, Bypass, Hold, Key, Range, Release, SC Filter, SC Lowpass, Threshold");

    setUpGate (*vst3);
    setUpGate (*lv2);
    const auto fromVst3 = processBurst (*vst3, 100);
    const auto fromLv2 = processBurst (*lv2, 100);

    EXPECT_EQ (lv2->getLatencySamples(), 72); // 1.5 ms at 48 kHz, known to the host once it has run
    EXPECT_LE (worstDifference (fromVst3, fromLv2), 1.0e-6f);
    EXPECT_GT (fromLv2.getMagnitude (0, 0, fromLv2.getNumSamples()), 0.3f); // the bursts came through
    EXPECT_LT (quietestBlock (fromLv2), 1.0e-6f);                          // the floor did not
}

// The manifest's presets are the factory table; choosing one in the host
// loads it.
TEST (HostedLv2, PresetsAreTheFactoryPresets)
{
    juce::LV2PluginFormat format;
    juce::PluginDescription description;
    auto lv2 = loadBundle (format, testedLv2Bundle(), description);
    ASSERT_NE (lv2, nullptr);

    juce::StringArray programs;
    for (int i = 0; i < lv2->getNumPrograms(); ++i)
        programs.add (lv2->getProgramName (i));
    auto sorted = programs;
    sorted.sort (false);
    EXPECT_EQ (sorted.joinIntoString (", "),
               "Bus - Drum Bus Tighten, Creative - Gated Reverb, Creative - Stutter Hard, Creative - Transient Only, Default, "
               "Drums - Kick Focus, Drums - Room Control, Drums - Tight Snare, Drums - Toms, Guitar - Amp Hiss, Guitar - Chug, "
               "Guitar - Hum Control, Vocals - Broadcast, Vocals - Cleanup, Vocals - Podcast Dialog, Vocals - Stack Tightener");

    const auto index = programs.indexOf ("Bus - Drum Bus Tighten");
    lv2->setCurrentProgram (index);
    processBurst (*lv2, 4); // the plug-in reports its parameters from the audio thread

    juce::StringArray texts;
    for (const auto* name : { "Threshold", "Hold", "Range", "SC Filter" })
        for (auto* parameter : lv2->getParameters())
            if (parameter->getName (100) == name)
                texts.add (parameter->getCurrentValueAsText());
    EXPECT_EQ (texts.joinIntoString (", "), "-45, 100, -12, 60"); // LV2 hosts show plain values
}

// A project saved with the LV2 comes back with every value: the restored
// instance sounds like the one that was saved, range floor included.
TEST (HostedLv2, StateRestoresTheSound)
{
    juce::LV2PluginFormat format;
    juce::PluginDescription description;
    auto saved = loadBundle (format, testedLv2Bundle(), description);
    ASSERT_NE (saved, nullptr);

    setUpGate (*saved);
    setByText (*saved, "Range", "-24");
    processBurst (*saved, 1); // the plug-in hears of parameter changes when it runs

    juce::MemoryBlock state;
    saved->getStateInformation (state);
    auto restored = loadBundle (format, testedLv2Bundle(), description);
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (state.getData(), static_cast<int> (state.getSize()));

    const auto expected = processBurst (*saved, 40);
    const auto actual = processBurst (*restored, 40);
    EXPECT_LE (worstDifference (expected, actual), 1.0e-6f);
    // -24 dB of a 0.0005 floor stays above 1e-5; the default -80 dB would not.
    EXPECT_GT (quietestBlock (actual), 1.0e-5f);
}

// A validator's way with a plug-in: make an instance, restore a state, drop
// it, over and over on the host's thread, while the plug-in's own message
// thread runs. Once crashed in about three runs of four.
TEST (HostedLv2, InstancesMadeRestoredAndDroppedInATightLoop)
{
    juce::LV2PluginFormat format;
    juce::PluginDescription description;
    auto source = loadBundle (format, testedLv2Bundle(), description);
    ASSERT_NE (source, nullptr);
    setUpGate (*source);
    processBurst (*source, 1);
    juce::MemoryBlock state;
    source->getStateInformation (state);
    source.reset();

    for (int i = 0; i < 40; ++i)
    {
        juce::String error;
        auto instance = format.createInstanceFromDescription (description, 48000.0, 512, error);
        ASSERT_NE (instance, nullptr) << "round " << i << ": " << error;
        instance->setStateInformation (state.getData(), static_cast<int> (state.getSize()));

        if (i % 10 == 9)
        {
            juce::MemoryBlock again;
            instance->getStateInformation (again);
            EXPECT_EQ (again, state) << "round " << i;
        }
    }
}

// A host saves on its own thread while parameters move on the audio thread
// and the plug-in's own message thread records them: every save is a whole
// state that a new instance takes back byte for byte.
TEST (HostedLv2, SavesWhileParametersMoveOnTheAudioThread)
{
    juce::LV2PluginFormat format;
    juce::PluginDescription description;
    auto instance = loadBundle (format, testedLv2Bundle(), description);
    ASSERT_NE (instance, nullptr);
    setUpGate (*instance);

    // Preparing makes a new LV2 instance: only before the threads start.
    auto signal = processBurst (*instance, 8);

    std::atomic<bool> playing { true };
    std::thread audio ([&]
    {
        juce::MidiBuffer midi;
        for (int round = 0; round < 60; ++round)
        {
            setByText (*instance, "Threshold", juce::String (-20 - round % 40));
            setByText (*instance, "Release", juce::String (50 + 10 * round));
            juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), 2, (round % 8) * 512, 512);
            instance->processBlock (block, midi);
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
        playing = false;
    });

    std::vector<juce::MemoryBlock> saves;
    while (playing)
    {
        saves.emplace_back();
        instance->getStateInformation (saves.back());
        std::this_thread::sleep_for (std::chrono::milliseconds (3));
    }
    audio.join();
    ASSERT_GT (saves.size(), 10u);

    auto restored = loadBundle (format, testedLv2Bundle(), description);
    ASSERT_NE (restored, nullptr);
    for (size_t i = 0; i < saves.size(); i += saves.size() / 10)
    {
        restored->setStateInformation (saves[i].getData(), static_cast<int> (saves[i].getSize()));
        juce::MemoryBlock again;
        restored->getStateInformation (again);
        EXPECT_EQ (again, saves[i]) << "save " << i;
    }
}

// The key's ports, connected: the LV2 gate keyed as the reference computes;
// left unconnected, as LV2 lets a host leave an optional port, the gate
// hears its input. (An LV2 plug-in's ports are fixed: the main bus stays
// stereo.)
TEST (HostedLv2, KeyedOutputMatchesTheSignalPath)
{
    using Set = juce::AudioChannelSet;
    for (const auto& key : { Set::stereo(), Set::disabled() })
    {
        SCOPED_TRACE ("key " + key.getDescription());
        juce::LV2PluginFormat format;
        juce::PluginDescription description;
        auto lv2 = loadBundle (format, testedLv2Bundle(), description);
        ASSERT_NE (lv2, nullptr);

        // JUCE's LV2 hosting connects no buffer to the ports of a bus it left off.
        const KeyedRun run (*lv2, Set::stereo(), key);
        EXPECT_LE (run.worstDifference, 1.0e-4f);
        EXPECT_EQ (run.openedWhileExternal, ! key.isDisabled());
        EXPECT_FALSE (run.openedWhileInput);
    }
}
