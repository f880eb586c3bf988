#include "GateHarness.h"
#include "core/TemporaryUserFolder.h"

#include <gtest/gtest.h>

#include <cstring>

using qo::test::GateHarness;

// What Quellor 1.0.0 wrote, kept in the fixtures folder: a state blob of a
// bypassed gate at an editor scale of 1.25, a preset saved from the same
// settings, and the take the blob's settings gave with the bypass off. A
// project or preset of 1.0.0 opens as it was, sample for sample: the key on
// "input", the low-pass off, whatever the gate was set to before.
namespace
{
juce::File fixture (const char* name)
{
    return juce::File (QO_FIXTURES).getChildFile (name);
}

const std::pair<const char*, float> settingsOf100[] = {
    { "threshold", -47.5f }, { "attack", 2.5f }, { "hold", 120.0f }, { "release", 350.0f }, { "range", -30.0f }, { "scHpf", 150.0f },
};

float valueOf (GateHarness& gate, const char* id)
{
    return gate.processor.getStateManager().getValueTreeState().getRawParameterValue (id)->load();
}

// Set away from every default, so that a restore must set them.
void setKeyedWithLowPass (GateHarness& gate)
{
    gate.set ("key", 1.0f);
    gate.set ("scLpf", 800.0f);
}

void restoreBlobOf100 (GateHarness& gate)
{
    juce::MemoryBlock blob;
    ASSERT_TRUE (fixture ("state-1.0.0.bin").loadFileAsData (blob));
    gate.processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
}

// The signal the 1.0.0 take was made from: bursts of two tones over noise,
// 0.25 s at 48 kHz.
juce::AudioBuffer<float> takeSignal()
{
    constexpr int frames = 12000;
    juce::AudioBuffer<float> take (2, frames);
    juce::Random random (20270103);
    for (int i = 0; i < frames; ++i)
    {
        const auto burst = (i % 7200) < 2400 ? 0.1f : 0.0f;
        const auto t = static_cast<float> (i) / 48000.0f;
        take.setSample (0, i, burst * std::sin (juce::MathConstants<float>::twoPi * 440.0f * t) + 0.001f * (random.nextFloat() - 0.5f));
        take.setSample (1, i, burst * std::sin (juce::MathConstants<float>::twoPi * 660.0f * t) + 0.001f * (random.nextFloat() - 0.5f));
    }
    return take;
}
} // namespace

TEST (GateCompatibility, BlobOf100RestoresItsSettingsWithKeyOnInputAndNoLowPass)
{
    GateHarness gate;
    setKeyedWithLowPass (gate);
    restoreBlobOf100 (gate);

    for (const auto& [id, value] : settingsOf100)
        EXPECT_FLOAT_EQ (valueOf (gate, id), value) << id;
    EXPECT_EQ (valueOf (gate, "bypass"), 1.0f);
    EXPECT_EQ (valueOf (gate, "key"), 0.0f);
    EXPECT_EQ (valueOf (gate, "scLpf"), 20000.0f);
    EXPECT_FLOAT_EQ (gate.processor.getStateManager().getEditorScale(), 1.25f);
}

TEST (GateCompatibility, BlobOf100SoundsAsItDidSampleForSample)
{
    GateHarness gate;
    setKeyedWithLowPass (gate);
    restoreBlobOf100 (gate);
    gate.setBypass (false);
    gate.prepare (48000.0, 256);

    auto take = takeSignal();
    gate.process (take, 256);

    juce::MemoryBlock expected;
    ASSERT_TRUE (fixture ("state-1.0.0-take.f32").loadFileAsData (expected));
    ASSERT_EQ (expected.getSize(), static_cast<size_t> (take.getNumSamples()) * 2 * sizeof (float));

    const auto* frames = static_cast<const float*> (expected.getData());
    int differing = 0;
    for (int i = 0; i < take.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            differing += std::memcmp (&frames[2 * i + c], take.getReadPointer (c, i), sizeof (float)) != 0 ? 1 : 0;
    EXPECT_EQ (differing, 0);
}

TEST (GateCompatibility, PresetOf100LoadsItsSettingsAndLeavesTheKey)
{
    qo::test::TemporaryUserFolder userFolder;
    GateHarness gate;
    auto& presets = gate.processor.getPresetManager();
    ASSERT_TRUE (presets.getPresetFolder().createDirectory());
    ASSERT_TRUE (fixture ("saved-1.0.0.qopreset").copyFileTo (presets.getPresetFolder().getChildFile ("Saved by 1.0.0.qopreset")));

    setKeyedWithLowPass (gate);
    ASSERT_TRUE (presets.loadPreset ("Saved by 1.0.0"));

    for (const auto& [id, value] : settingsOf100)
        EXPECT_FLOAT_EQ (valueOf (gate, id), value) << id;
    EXPECT_EQ (valueOf (gate, "scLpf"), 20000.0f); // not in the file: its default, off
    EXPECT_EQ (valueOf (gate, "key"), 1.0f);       // the session's routing stays
    EXPECT_FALSE (presets.isModified());
}

// The low-pass is saved with the sound; the key is not, and a preset that
// carries one anyway (written by hand) leaves the key as it is.
TEST (GateCompatibility, PresetsKeepTheLowPassButNeverTheKey)
{
    qo::test::TemporaryUserFolder userFolder;
    GateHarness saver;
    saver.set ("scLpf", 3000.0f);
    saver.set ("key", 1.0f);
    ASSERT_TRUE (saver.processor.getPresetManager().savePreset ("Band"));

    const auto file = saver.processor.getPresetManager().getPresetFolder().getChildFile ("Band.qopreset");
    const auto xml = juce::XmlDocument::parse (file);
    ASSERT_NE (xml, nullptr);
    juce::StringArray ids;
    for (const auto* entry : xml->getChildIterator())
        ids.add (entry->getStringAttribute ("id"));
    EXPECT_EQ (ids.joinIntoString (" "), "attack hold range release scHpf scLpf threshold");

    GateHarness loader;
    ASSERT_TRUE (loader.processor.getPresetManager().loadPreset ("Band"));
    EXPECT_FLOAT_EQ (valueOf (loader, "scLpf"), 3000.0f);
    EXPECT_EQ (valueOf (loader, "key"), 0.0f);

    const auto handWritten = saver.processor.getPresetManager().getPresetFolder().getChildFile ("Keyed.qopreset");
    ASSERT_TRUE (handWritten.replaceWithText (R"(<PARAMS><PARAM id="key" value="1.0"/><PARAM id="threshold" value="-20.0"/></PARAMS>)"));
    ASSERT_TRUE (loader.processor.getPresetManager().loadPreset ("Keyed"));
    EXPECT_FLOAT_EQ (valueOf (loader, "threshold"), -20.0f);
    EXPECT_EQ (valueOf (loader, "key"), 0.0f);
}

// A/B compares sounds: the low-pass goes with each slot, the key stays live.
TEST (GateCompatibility, ABSwitchKeepsTheKeyAndRecallsTheLowPass)
{
    GateHarness gate;
    auto& state = gate.processor.getStateManager();
    gate.set ("scLpf", 1000.0f);
    state.selectSnapshot (1);
    gate.set ("scLpf", 5000.0f);
    gate.set ("key", 1.0f);

    state.selectSnapshot (0);
    EXPECT_FLOAT_EQ (valueOf (gate, "scLpf"), 1000.0f);
    EXPECT_EQ (valueOf (gate, "key"), 1.0f);

    gate.set ("key", 0.0f);
    state.selectSnapshot (1);
    EXPECT_FLOAT_EQ (valueOf (gate, "scLpf"), 5000.0f);
    EXPECT_EQ (valueOf (gate, "key"), 0.0f);
}

// A control in the window changes the key in a gesture of its own, after
// opening a transaction as the other controls do: one undo takes back the
// key alone, one redo brings it back.
TEST (GateCompatibility, KeyChangedInTheWindowIsOneUndoStep)
{
    GateHarness gate;
    auto& state = gate.processor.getStateManager();
    const auto inGesture = [&] (const char* id, float value)
    {
        state.beginUndoTransaction();
        auto& parameter = state.getParameter (id);
        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
        parameter.endChangeGesture();
    };

    inGesture ("threshold", -20.0f);
    inGesture ("key", 1.0f);

    ASSERT_TRUE (state.undo());
    EXPECT_EQ (valueOf (gate, "key"), 0.0f);
    EXPECT_FLOAT_EQ (valueOf (gate, "threshold"), -20.0f);

    ASSERT_TRUE (state.redo());
    EXPECT_EQ (valueOf (gate, "key"), 1.0f);
}
