#include "GateHarness.h"
#include "testkit/GateLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using qo::test::GateHarness;
using qo::test::SignalBuilder;
using Set = juce::AudioChannelSet;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int lookahead = 72; // 1.5 ms at 48 kHz

// The buffer a host hands over: the main channels, then the key's.
juce::AudioBuffer<float> withKey (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& key)
{
    juce::AudioBuffer<float> buffer (input.getNumChannels() + key.getNumChannels(), input.getNumSamples());
    for (int c = 0; c < input.getNumChannels(); ++c)
        buffer.copyFrom (c, 0, input, c, 0, input.getNumSamples());
    for (int c = 0; c < key.getNumChannels(); ++c)
        buffer.copyFrom (input.getNumChannels() + c, 0, key, c, 0, input.getNumSamples());
    return buffer;
}

void setUp (GateHarness& gate, const Set& main, const Set& key, bool external)
{
    ASSERT_TRUE (gate.processor.setBusesLayout (gateLayout (main, key)));
    gate.set ("threshold", -40.0f);
    gate.set ("hold", 20.0f);
    gate.set ("release", 50.0f);
    gate.set ("key", external ? 1.0f : 0.0f);
    gate.prepare (sampleRate, 256);
}

// Peak of channel 0 over [from, to).
float peak (const juce::AudioBuffer<float>& buffer, int from, int to)
{
    return buffer.getMagnitude (0, from, to - from);
}

bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channels)
{
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (! juce::exactlyEqual (a.getSample (c, i), b.getSample (c, i)))
                return false;
    return true;
}
} // namespace

TEST (GateKey, KeyBusIsOptionalMonoOrStereoAndOffByDefault)
{
    qo::plugins::quellor::Processor processor;
    ASSERT_EQ (processor.getBusCount (true), 2);
    const auto* key = processor.getBus (true, 1);
    EXPECT_EQ (key->getName(), "Key");
    EXPECT_FALSE (key->isEnabledByDefault());
    EXPECT_FALSE (key->isEnabled());
    EXPECT_FALSE (processor.hasKeyInput());
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);

    struct Row
    {
        Set main, key;
        bool accepted;
    };

    const Row rows[] = {
        { Set::stereo(), Set::disabled(), true }, { Set::mono(), Set::disabled(), true },
        { Set::stereo(), Set::mono(), true },     { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::mono(), true },       { Set::mono(), Set::stereo(), true },
        { Set::stereo(), Set::quadraphonic(), false }, { Set::disabled(), Set::stereo(), false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.main.getDescription() + ", key " + row.key.getDescription());
        EXPECT_EQ (processor.checkBusesLayoutSupported (gateLayout (row.main, row.key)), row.accepted);
        if (row.accepted)
        {
            ASSERT_TRUE (processor.setBusesLayout (gateLayout (row.main, row.key)));
            EXPECT_EQ (processor.hasKeyInput(), ! row.key.isDisabled());
        }
    }
}

// Without a key to hear, "external" is the input; so is "input" with a key
// routed: the output is the keyless gate's to the bit.
TEST (GateKey, WithoutTheKeyTheInputIsGatedAsWithoutAKeyBus)
{
    struct Row
    {
        const char* name;
        Set key;
        bool external, keyInBlock;
    };

    const Row rows[] = {
        { "external, key bus off", Set::disabled(), true, false },
        { "external, key bus on but the block without it", Set::stereo(), true, false },
        { "input, stereo key full of bursts", Set::stereo(), false, true },
        { "input, mono key full of bursts", Set::mono(), false, true },
    };

    SignalBuilder input (sampleRate), bursts (sampleRate);
    input.silence (0.05).sine (1000.0, -20.0, 0.2).silence (0.3).sine (300.0, -30.0, 0.1).silence (0.2);
    bursts.sine (500.0, -6.0, 0.1).silence (0.1).sine (500.0, -6.0, 0.1).silence (0.55);

    GateHarness keyless;
    setUp (keyless, Set::stereo(), Set::disabled(), false);
    auto expected = input.toBuffer (2);
    keyless.process (expected, 256);

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        GateHarness gate;
        setUp (gate, Set::stereo(), row.key, row.external);
        auto buffer = row.keyInBlock ? withKey (input.toBuffer (2), bursts.toBuffer (row.key.size())) : input.toBuffer (2);
        gate.process (buffer, 256);
        EXPECT_TRUE (sameSamples (buffer, expected, 2));
    }
}

// A key routed but silent is the user's routing: loud input stays shut out.
TEST (GateKey, SilentKeyKeepsTheGateShut)
{
    GateHarness gate;
    setUp (gate, Set::stereo(), Set::mono(), true);
    SignalBuilder input (sampleRate), key (sampleRate);
    input.sine (1000.0, -6.0, 0.5);
    key.silence (0.5);
    auto buffer = withKey (input.toBuffer (2), key.toBuffer (1));
    gate.process (buffer, 256);

    EXPECT_LE (peak (buffer, lookahead, buffer.getNumSamples()), juce::Decibels::decibelsToGain (-6.0f - 80.0f + 0.1f));
    // The meter measures the input, not what the detector hears.
    EXPECT_NEAR (gate.processor.inputMeter.read (0).peak, juce::Decibels::decibelsToGain (-6.0f), 1.0e-3f);
}

// Samples on the key that are not numbers, or infinite, are silence to the
// detector: they neither open the gate nor keep it from opening and closing
// on the clean key that follows, filters on or off.
TEST (GateKey, NonFiniteKeySamplesCannotStickTheGate)
{
    struct Row
    {
        const char* name;
        float bad, scHpf, scLpf;
    };

    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto inf = std::numeric_limits<float>::infinity();
    const Row rows[] = {
        { "NaN", nan, 20.0f, 20000.0f }, { "+inf", inf, 20.0f, 20000.0f }, { "-inf", -inf, 20.0f, 20000.0f },
        { "NaN, filters on", nan, 200.0f, 2000.0f }, { "+inf, filters on", inf, 200.0f, 2000.0f },
    };

    const auto tone = juce::Decibels::decibelsToGain (-20.0f);
    const auto closed = tone * juce::Decibels::decibelsToGain (-80.0f + 0.5f);
    const auto at = [] (double seconds) { return static_cast<int> (seconds * sampleRate); };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        GateHarness gate;
        setUp (gate, Set::stereo(), Set::stereo(), true);
        gate.set ("scHpf", row.scHpf);
        gate.set ("scLpf", row.scLpf);
        gate.prepare (sampleRate, 256);

        SignalBuilder input (sampleRate), key (sampleRate);
        input.sine (1000.0, -20.0f, 1.5);
        key.silence (0.3).sine (1000.0, -10.0f, 0.3).silence (0.9);
        auto keyBuffer = key.toBuffer (2);
        for (int i = 0; i < at (0.2); ++i)
            keyBuffer.setSample (i % 2, i, row.bad);

        auto buffer = withKey (input.toBuffer (2), keyBuffer);
        gate.process (buffer, 256);

        EXPECT_LE (peak (buffer, lookahead, at (0.3)), closed);                    // the bad samples opened nothing
        EXPECT_NEAR (peak (buffer, at (0.4), at (0.6)), tone, tone * 0.01f);     // the clean key opened it
        EXPECT_LE (peak (buffer, at (1.3), at (1.5)), closed);                     // and it closed after
    }
}

// Listening puts what the detector hears, key or input after both filters,
// in place of the gated take, as late as the take; it fades in and out
// without a jump, and the host's bypass still fades to the dry input.
TEST (GateKey, ListeningOutputsWhatTheDetectorHears)
{
    struct Row
    {
        const char* name;
        Set key;
        bool external;
        float scHpf, scLpf;
    };

    const Row rows[] = {
        { "the key, unfiltered", Set::mono(), true, 20.0f, 20000.0f },
        { "the stereo key through a band", Set::stereo(), true, 300.0f, 3000.0f },
        { "the input through the low-pass", Set::disabled(), false, 20.0f, 1000.0f },
    };

    const auto at = [] (double seconds) { return static_cast<int> (seconds * sampleRate); };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        GateHarness gate, plain;
        for (auto* g : { &gate, &plain })
        {
            setUp (*g, Set::stereo(), row.key, row.external);
            g->set ("range", 0.0f); // the gated take is the input, delayed
            g->set ("scHpf", row.scHpf);
            g->set ("scLpf", row.scLpf);
            g->prepare (sampleRate, 256);
        }

        SignalBuilder input (sampleRate), key (sampleRate);
        input.sine (100.0, -20.0f, 0.6);
        key.sine (2500.0, -10.0f, 0.6);
        const auto source = row.key.isDisabled() ? input.toBuffer (2) : key.toBuffer (row.key.size());
        auto buffer = row.key.isDisabled() ? input.toBuffer (2) : withKey (input.toBuffer (2), source);

        // A second gate listening from the start; that what it hears is the
        // detector's signal, the equivalence test holds against the formulas.
        plain.processor.setListening (true);
        plain.prepare (sampleRate, 256);
        auto heard = buffer;
        plain.process (heard, 256);

        gate.process (buffer, 256, 0, at (0.1));
        gate.processor.setListening (true);
        gate.process (buffer, 256, at (0.1), at (0.3));
        gate.processor.setListening (false);
        gate.process (buffer, 256, at (0.3), at (0.45));
        gate.setBypass (true);
        gate.processor.setListening (true);
        gate.process (buffer, 256, at (0.45), at (0.6));

        const auto delayedInput = [&] (int i) { return input.getSamples()[static_cast<std::size_t> (i - lookahead)]; };
        auto worstHeard = 0.0f, worstStep = 0.0f, worstDry = 0.0f;
        for (int i = at (0.15); i < at (0.3); ++i) // listening, the fade done
            worstHeard = std::max (worstHeard, std::abs (buffer.getSample (0, i) - heard.getSample (0, i)));
        for (int i = at (0.05); i < at (0.45); ++i)
            worstStep = std::max (worstStep, std::abs (buffer.getSample (0, i) - buffer.getSample (0, i - 1)));
        for (int i = at (0.5); i < at (0.6); ++i) // bypassed: the dry input whatever listening says
            worstDry = std::max (worstDry, std::abs (buffer.getSample (0, i) - delayedInput (i)));

        EXPECT_LE (worstHeard, 1.0e-6f);
        EXPECT_LE (worstDry, 1.0e-6f);
        // The 100 Hz input and a 2.5 kHz key at most move 0.02 and 0.2 a
        // sample; a jump between them would move up to 0.4.
        EXPECT_LE (worstStep, row.key.isDisabled() ? 0.02f : 0.25f);
        // It is the detector's signal, not the take: filtered or keyed.
        EXPECT_GT (std::abs (heard.getSample (0, at (0.2)) - delayedInput (at (0.2))) + std::abs (heard.getSample (0, at (0.2) + 7) - delayedInput (at (0.2) + 7)), 1.0e-3f);
    }
}

// Listening switched off leaves the last of what was heard in the listen
// path's delay; switched on again over silence, none of it comes back.
TEST (GateKey, ListeningAgainStartsFromSilence)
{
    const auto at = [] (double seconds) { return static_cast<int> (seconds * sampleRate); };

    for (const auto& key : { Set::disabled(), Set::stereo() })
    {
        SCOPED_TRACE (key.isDisabled() ? "the input heard" : "the key heard");
        GateHarness gate;
        gate.processor.setListening (true);
        setUp (gate, Set::stereo(), key, ! key.isDisabled());

        SignalBuilder signal (sampleRate);
        signal.sine (1000.0, -6.0f, 0.3).silence (0.2);
        auto buffer = key.isDisabled() ? signal.toBuffer (2) : withKey (signal.toBuffer (2), signal.toBuffer (2));

        gate.process (buffer, 256, 0, at (0.2));
        gate.processor.setListening (false); // the fade out ends long before the silence
        gate.process (buffer, 256, at (0.2), at (0.4));
        gate.processor.setListening (true);
        gate.process (buffer, 256, at (0.4));

        EXPECT_GT (peak (buffer, at (0.1), at (0.2)), 0.4f); // what was heard before
        EXPECT_EQ (peak (buffer, at (0.4), at (0.5)), 0.0f);
    }
}

// A mono gate hears a stereo key on both its channels, so listening gives
// their mix: a key on its right channel alone must still be heard.
TEST (GateKey, AMonoGateListensToBothChannelsOfAStereoKey)
{
    GateHarness gate;
    gate.processor.setListening (true);
    setUp (gate, Set::mono(), Set::stereo(), true);

    SignalBuilder left (sampleRate), right (sampleRate);
    left.sine (300.0, -12.0f, 0.2);
    right.sine (2000.0, -6.0f, 0.2);
    juce::AudioBuffer<float> key (2, left.toBuffer (1).getNumSamples());
    key.copyFrom (0, 0, left.toBuffer (1), 0, 0, key.getNumSamples());
    key.copyFrom (1, 0, right.toBuffer (1), 0, 0, key.getNumSamples());
    auto buffer = withKey (juce::AudioBuffer<float> (1, key.getNumSamples()), key);
    buffer.clear (0, 0, buffer.getNumSamples());
    gate.process (buffer, 256);

    auto worst = 0.0f;
    for (int i = lookahead; i < buffer.getNumSamples(); ++i)
    {
        const auto mix = 0.5f * (key.getSample (0, i - lookahead) + key.getSample (1, i - lookahead));
        worst = std::max (worst, std::abs (buffer.getSample (0, i) - mix));
    }
    EXPECT_LE (worst, 1.0e-6f);
}

// The standalone program has no other track to be keyed by: no key bus.
TEST (GateKey, StandaloneProgramHasNoKeyBus)
{
    auto& wrapper = juce::PluginHostType::jucePlugInClientCurrentWrapperType;
    const auto before = wrapper;
    wrapper = juce::AudioProcessor::wrapperType_Standalone;
    const qo::plugins::quellor::Processor standalone;
    wrapper = before;

    EXPECT_EQ (standalone.getBusCount (true), 1);
    EXPECT_FALSE (standalone.hasKeyInput());
    EXPECT_TRUE (standalone.checkBusesLayoutSupported (standalone.getBusesLayout()));
}
