#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

// Loads the built bundle through JUCE's VST3 hosting, exactly as a host would:
// nothing here links our own classes.
namespace
{
class HostedQuellor : public testing::Test
{
protected:
    void SetUp() override
    {
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, QO_VST3_BUNDLE);
        ASSERT_EQ (found.size(), 1) << "no plug-in in " << QO_VST3_BUNDLE;
        description = *found[0];

        juce::String error;
        instance = format.createInstanceFromDescription (description, 48000.0, 512, error);
        ASSERT_NE (instance, nullptr) << error;
    }

    juce::VST3PluginFormat format;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};
} // namespace

TEST_F (HostedQuellor, Identity)
{
    EXPECT_EQ (description.name, "Quellor");
    EXPECT_EQ (description.manufacturerName, "Zo Radid");
    EXPECT_EQ (description.version, "1.0.0");
    EXPECT_EQ (description.category, "Fx|Dynamics");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (instance->getTotalNumInputChannels(), 2);
    EXPECT_EQ (instance->getTotalNumOutputChannels(), 2);
    EXPECT_EQ (instance->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (instance->getBus (false, 0)->getName(), "Output");
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    EXPECT_TRUE (instance->hasEditor());
    EXPECT_EQ (instance->getTailLengthSeconds(), 0.0);
}

TEST_F (HostedQuellor, ParametersInOrderWithBypassLast)
{
    const auto& parameters = instance->getParameters();
    const juce::StringArray expected { "Threshold", "Attack", "Hold", "Release", "Range", "SC Filter", "Bypass" };
    ASSERT_EQ (parameters.size(), expected.size());

    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ (parameters[i]->getName (100), expected[i]) << "parameter " << i;

    auto* bypass = instance->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass, parameters.getLast());
}

TEST_F (HostedQuellor, ParameterTexts)
{
    struct Row
    {
        int index;
        float normalised; // negative: the default
        const char* text;
    };

    const Row rows[] = {
        { 0, -1.0f, "-40.0 dB" },
        { 1, -1.0f, "1.0 ms" },
        { 2, -1.0f, "50 ms" },
        { 3, -1.0f, "200 ms" },
        { 4, -1.0f, "-80.0 dB" },
        { 5, -1.0f, "off" },
        { 0, 1.0f, "0.0 dB" },
        { 1, 0.0f, "0.01 ms" },
        { 3, 1.0f, "2000 ms" },
        { 5, 1.0f, "2.0 kHz" },
        { 5, 0.5f, "200 Hz" },
    };

    const auto& parameters = instance->getParameters();
    for (const auto& row : rows)
    {
        auto* p = parameters[row.index];
        const auto value = row.normalised < 0.0f ? p->getDefaultValue() : row.normalised;
        EXPECT_EQ (p->getText (value, 100), row.text) << p->getName (100) << " at " << value;
    }
}

TEST_F (HostedQuellor, BusLayouts)
{
    using Set = juce::AudioChannelSet;

    struct Row
    {
        Set in, out;
        bool accepted;
    };

    const Row rows[] = {
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::mono(), false },
        { Set::mono(), Set::stereo(), false },
        { Set::create5point1(), Set::create5point1(), false },
    };

    for (const auto& row : rows)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (row.in);
        layout.outputBuses.add (row.out);
        EXPECT_EQ (instance->checkBusesLayoutSupported (layout), row.accepted)
            << row.in.getDescription() << " -> " << row.out.getDescription();
    }
}
