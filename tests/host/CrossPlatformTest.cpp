#include "HostedQuellor.h"
#include "TestSignal.h"
#include "testkit/GateLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <tuple>
#include <vector>

// The Windows build must sound and restore exactly as the Linux build of the
// same commit: the Linux run leaves its state blob and its output for a fixed
// signal in QO_CROSS_PLATFORM_DIR, and the Windows run, under Wine, compares.
namespace
{
// Every parameter away from its default, as the user would type it.
const std::pair<const char*, const char*> settings[] = {
    { "Threshold", "-32.5 dB" }, { "Attack", "3.0 ms" }, { "Hold", "120 ms" },
    { "Release", "450 ms" },     { "Range", "-24.0 dB" }, { "SC Filter", "180 Hz" },
};

juce::AudioProcessorParameter& parameter (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* p : plugin.getParameters())
        if (p->getName (100) == name)
            return *p;

    throw std::runtime_error ("no parameter " + name.toStdString());
}

void applySettings (juce::AudioPluginInstance& plugin)
{
    for (const auto& [name, text] : settings)
    {
        auto& p = parameter (plugin, name);
        p.setValueNotifyingHost (p.getValueForText (text));
    }
}

juce::MemoryBlock stateOf (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    return state;
}

// Keyed: the bursts on a stereo key, heard through the side-chain band, gate
// the same signal 54 dB down on the input.
void applyKeyedSettings (juce::AudioPluginInstance& plugin)
{
    ASSERT_TRUE (plugin.setBusesLayout (gateLayout (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo())));
    for (const auto& [name, text] : { std::pair ("Key", "external"), std::pair ("SC Lowpass", "2500") })
    {
        auto& p = parameter (plugin, name);
        p.setValueNotifyingHost (p.getValueForText (text));
    }
}

// Three seconds of bursts at 48 kHz, stereo, in blocks of changing size; on
// the key instead when the plug-in has its key bus on.
std::vector<float> renderBursts (juce::AudioPluginInstance& plugin)
{
    constexpr double sampleRate = 48000.0;
    constexpr int maxBlock = 512;
    plugin.setRateAndBufferSizeDetails (sampleRate, maxBlock);
    plugin.prepareToPlay (sampleRate, maxBlock);

    const auto keyed = plugin.getTotalNumInputChannels() > 2;
    std::vector<float> output;
    juce::AudioBuffer<float> buffer (keyed ? 4 : 2, maxBlock);
    juce::MidiBuffer midi;

    for (int64_t position = 0, block = 0; position < 3 * 48000; ++block)
    {
        const auto samples = block % 3 == 0 ? maxBlock : 100 + static_cast<int> ((block * 37) % 400);
        buffer.setSize (buffer.getNumChannels(), samples, false, false, true);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < samples; ++i)
            {
                const auto x = testSignal (c, position + i, sampleRate);
                buffer.setSample (c, i, keyed ? 0.002f * x : x);
                if (keyed)
                    buffer.setSample (2 + c, i, x);
            }

        plugin.processBlock (buffer, midi);

        for (int i = 0; i < samples; ++i)
            for (int c = 0; c < 2; ++c)
                output.push_back (buffer.getSample (c, i));

        position += samples;
    }

    plugin.releaseResources();
    return output;
}

const juce::File exchange { QO_CROSS_PLATFORM_DIR };
const auto linuxState = exchange.getChildFile ("state.bin");
const auto linuxOutput = exchange.getChildFile ("bursts.f32");
const auto linuxKeyedOutput = exchange.getChildFile ("keyed-bursts.f32");
} // namespace

#if JUCE_WINDOWS

namespace
{
void expectSettings (juce::AudioPluginInstance& plugin)
{
    for (const auto& [name, text] : settings)
    {
        auto& p = parameter (plugin, name);
        EXPECT_EQ (p.getText (p.getValue(), 100), text) << name;
    }
}
} // namespace

TEST_F (HostedQuellor, RestoresTheLinuxBuildsState)
{
    juce::MemoryBlock state;
    ASSERT_TRUE (linuxState.loadFileAsData (state)) << "run the Linux host tests first: no " << linuxState.getFullPathName();

    instance->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    expectSettings (*instance);
    // One format on both systems: the same settings give the same bytes.
    EXPECT_EQ (stateOf (*instance), state);
}

TEST_F (HostedQuellor, SoundsLikeTheLinuxBuild)
{
    for (const auto keyed : { false, true })
    {
        SCOPED_TRACE (keyed ? "keyed" : "on its input");
        juce::MemoryBlock linux;
        const auto& file = keyed ? linuxKeyedOutput : linuxOutput;
        ASSERT_TRUE (file.loadFileAsData (linux)) << "run the Linux host tests first: no " << file.getFullPathName();

        applySettings (*instance);
        if (keyed)
            applyKeyedSettings (*instance);
        const auto output = renderBursts (*instance);
        ASSERT_EQ (output.size() * sizeof (float), linux.getSize());

        const auto* expected = static_cast<const float*> (linux.getData());
        float worst = 0.0f;
        size_t worstAt = 0;
        for (size_t i = 0; i < output.size(); ++i)
            if (const auto difference = std::abs (output[i] - expected[i]); difference > worst)
                std::tie (worst, worstAt) = std::tuple (difference, i);

        EXPECT_LE (worst, 1.0e-6f) << "frame " << worstAt / 2 << ", channel " << worstAt % 2;
    }
}

#else

// Two fresh instances give the same bits, or a comparison across systems
// would mean nothing; then both results go where the Windows run finds them.
TEST_F (HostedQuellor, LeavesItsStateAndOutputForTheWindowsBuild)
{
    applySettings (*instance);
    const auto output = renderBursts (*instance);

    juce::String error;
    auto second = format.createInstanceFromDescription (description, 48000.0, 512, error);
    ASSERT_NE (second, nullptr) << error;
    applySettings (*second);
    ASSERT_EQ (renderBursts (*second), output);

    ASSERT_TRUE (exchange.createDirectory());
    const auto state = stateOf (*instance);
    ASSERT_TRUE (linuxState.replaceWithData (state.getData(), state.getSize()));
    ASSERT_TRUE (linuxOutput.replaceWithData (output.data(), output.size() * sizeof (float)));

    applyKeyedSettings (*instance);
    applyKeyedSettings (*second);
    const auto keyed = renderBursts (*instance);
    ASSERT_EQ (renderBursts (*second), keyed);
    ASSERT_NE (keyed, output);
    ASSERT_TRUE (linuxKeyedOutput.replaceWithData (keyed.data(), keyed.size() * sizeof (float)));
}

#endif
