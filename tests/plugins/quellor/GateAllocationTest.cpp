#include "AllocationCounter.h"
#include "GateHarness.h"
#include "testkit/GateLayout.h"

#include <gtest/gtest.h>

// Everything the host's audio thread runs, through the real frame: blocks of
// any length up to far beyond the prepared size, mono and stereo, with and
// without the key's channels, with the parameters, the key, bypass and
// listening changing between blocks, and the key's layout between prepares.
TEST (GateAllocation, ProcessingAllocatesNothing)
{
    qo::test::GateHarness gate;
    ASSERT_TRUE (gate.processor.setBusesLayout (gateLayout (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo())));
    gate.prepare (48000.0, 256);

    juce::Random random (17);
    juce::AudioBuffer<float> keyed (4, 1200), stereo (2, 1200), mono (1, 1200);
    juce::MidiBuffer midi;
    std::size_t allocations = 0;

    for (int i = 0; i < 600; ++i)
    {
        for (const auto* id : { "threshold", "attack", "hold", "release", "range", "scHpf", "scLpf", "key" })
            gate.processor.getStateManager().getParameter (id).setValueNotifyingHost (random.nextFloat());
        if (random.nextInt (6) == 0)
            gate.setBypass (random.nextBool());
        if (random.nextInt (5) == 0)
            gate.processor.setListening (random.nextBool());
        if (i == 300)
        {
            ASSERT_TRUE (gate.processor.setBusesLayout (gateLayout (juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono())));
            gate.prepare (96000.0, 64);
        }

        juce::AudioBuffer<float>* sources[] = { &keyed, &stereo, &mono };
        auto& source = *sources[random.nextInt (3)];
        const auto level = std::pow (10.0f, -4.0f * random.nextFloat());
        for (int c = 0; c < source.getNumChannels(); ++c)
            for (int s = 0; s < source.getNumSamples(); ++s)
                source.setSample (c, s, level * (2.0f * random.nextFloat() - 1.0f));

        juce::AudioBuffer<float> block (source.getArrayOfWritePointers(), source.getNumChannels(), 1 + random.nextInt (1199));

        qo::test::ScopedAllocationCounter counter;
        gate.processor.processBlock (block, midi);
        allocations += counter.count();
    }

    EXPECT_EQ (allocations, 0u);
}
