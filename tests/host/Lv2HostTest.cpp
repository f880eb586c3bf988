#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

// The LV2 bundle, loaded through JUCE's LV2 hosting, is the same gate as the
// VST3: same parameters, same latency, the same samples out.
namespace
{
std::unique_ptr<juce::AudioPluginInstance> load (juce::AudioPluginFormat& format, const juce::String& bundle,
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
} // namespace

TEST (HostedLv2, SameGateAsTheVst3)
{
    juce::VST3PluginFormat vst3Format;
    juce::LV2PluginFormat lv2Format;
    juce::PluginDescription vst3Description, lv2Description;
    auto vst3 = load (vst3Format, QO_VST3_BUNDLE, vst3Description);
    auto lv2 = load (lv2Format, QO_LV2_BUNDLE, lv2Description);
    ASSERT_NE (vst3, nullptr);
    ASSERT_NE (lv2, nullptr) << "no plug-in in " << QO_LV2_BUNDLE;

    EXPECT_EQ (lv2Description.name, "Quellor");
    EXPECT_EQ (lv2Description.manufacturerName, "Zo Radid");
    EXPECT_EQ (lv2->getTotalNumInputChannels(), 2);
    EXPECT_EQ (lv2->getTotalNumOutputChannels(), 2);

    // LV2 hosts list the parameters in an order of their own: the same set is what counts.
    const auto names = [] (juce::AudioPluginInstance& instance)
    {
        juce::StringArray result;
        for (auto* parameter : instance.getParameters())
            result.add (parameter->getName (100));
        result.sort (false);
        return result;
    };
    EXPECT_EQ (names (*lv2), juce::StringArray ({ "Attack", "Bypass", "Hold", "Range", "Release", "SC Filter", "Threshold" }));
    EXPECT_EQ (names (*lv2), names (*vst3));

    for (auto* instance : { vst3.get(), lv2.get() })
    {
        setByText (*instance, "Threshold", "-30");
        setByText (*instance, "Attack", "0.3");
        setByText (*instance, "Hold", "20");
        setByText (*instance, "Release", "80");
        setByText (*instance, "SC Filter", "150");
        instance->setRateAndBufferSizeDetails (48000.0, 512);
        instance->prepareToPlay (48000.0, 512);
    }

    juce::AudioBuffer<float> a (2, 512), b (2, 512);
    juce::MidiBuffer midi;
    auto worst = 0.0f, loudest = 0.0f, quietestBlock = 1.0f;
    for (int block = 0; block < 100; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                a.setSample (c, i, burst (c, block * 512 + i));
        b.makeCopyOf (a);
        vst3->processBlock (a, midi);
        lv2->processBlock (b, midi);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                worst = std::max (worst, std::abs (a.getSample (c, i) - b.getSample (c, i)));
        loudest = std::max (loudest, b.getMagnitude (0, 512));
        quietestBlock = std::min (quietestBlock, b.getMagnitude (0, 512));
    }

    EXPECT_EQ (lv2->getLatencySamples(), 72); // 1.5 ms at 48 kHz, known to the host once it has run
    EXPECT_LE (worst, 1.0e-6f);
    EXPECT_GT (loudest, 0.3f);         // the bursts came through
    EXPECT_LT (quietestBlock, 1.0e-6f); // and the gate shut the floor out between them
}

// A project saved with the LV2 restores every value into a new instance.
TEST (HostedLv2, StateRestoresEveryValue)
{
    juce::LV2PluginFormat format;
    juce::PluginDescription description;
    auto instance = load (format, QO_LV2_BUNDLE, description);
    ASSERT_NE (instance, nullptr);

    const std::pair<const char*, const char*> settings[] = {
        { "Threshold", "-33" }, { "Attack", "4.5" }, { "Hold", "120" }, { "Release", "640" }, { "Range", "-24" }, { "SC Filter", "300" },
    };
    for (const auto& [name, text] : settings)
        setByText (*instance, name, text);

    juce::MemoryBlock state;
    instance->getStateInformation (state);
    juce::PluginDescription ignored;
    auto restored = load (format, QO_LV2_BUNDLE, ignored);
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (state.getData(), static_cast<int> (state.getSize()));

    for (const auto* parameter : restored->getParameters())
        for (const auto& [name, text] : settings)
            if (parameter->getName (100) == name)
                EXPECT_EQ (parameter->getText (parameter->getValue(), 100),
                           parameter->getText (parameter->getValueForText (text), 100)) << name;
}
