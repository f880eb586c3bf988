/*
 * Checks the frame that ProcessorBase puts between the host's processBlock and a plug-in's
 * processDsp hook: how blocks are cut, when the hook is skipped, which bus layouts are accepted,
 * what the host is told, and that processing does not allocate. The processing tests drive a
 * RecordingProcessor, whose hook notes the buffer it was handed and leaves the samples alone, then
 * compare those notes with the buffer they passed in. The size given to prepareToPlay sets the
 * longest piece the hook gets, and an unprepared processor does not reach the hook. Identity,
 * presets and parameter order are read from StandInProcessor instead.
 */
#include "AllocationCounter.h"
#include "StandInProcessor.h"

#include "core/ParameterFactory.h"

#include <gtest/gtest.h>

namespace
{
// A frame with a hook that only records what reaches it.
class RecordingProcessor final : public qo::core::ProcessorBase
{
public:
    struct Call
    {
        // Kept only to compare addresses with the host's buffer, so they mean something only while
        // that buffer lives. channel1 is null for a mono block.
        const float* channel0;
        const float* channel1;
        int numChannels, numSamples;
        bool denormalsOff;
    };

    RecordingProcessor()
        : ProcessorBase ({ "Recorder", "0.0.1", 1 }, makeParameters(), {})
    {
    }

    // Static because the constructor calls it to build the base class's argument, before this
    // object's own members exist.
    static std::vector<std::unique_ptr<juce::RangedAudioParameter>> makeParameters()
    {
        std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;
        parameters.push_back (qo::core::ParameterFactory::makeDb ("gain", 1, "Gain", -10.0f, 10.0f, 0.0f));
        return parameters;
    }

    void prepareDsp (double, int) override {}

    void processDsp (juce::AudioBuffer<float>& buffer) override
    {
        // Only the first 16 calls are noted while numCalls goes on counting, so check numCalls
        // before reading calls. The fixed array keeps the hook free of allocations, which
        // ProcessingAllocatesNothing needs: its 20 rounds of 4 + 2 pieces make 120 calls.
        if (numCalls < calls.size())
            calls[numCalls] = { buffer.getReadPointer (0),
                                buffer.getNumChannels() > 1 ? buffer.getReadPointer (1) : nullptr,
                                buffer.getNumChannels(),
                                buffer.getNumSamples(),
                                juce::FloatVectorOperations::areDenormalsDisabled() };
        ++numCalls;
    }

    juce::AudioProcessorEditor* createEditor() override { return nullptr; }

    std::array<Call, 16> calls {};
    size_t numCalls = 0;
};

// Gives each sample its own value, so a shifted or swapped channel shows: sample 3 of channel 0 is
// 0.0003, of channel 1 it is 1.0003.
juce::AudioBuffer<float> ramp (int channels, int samples)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, static_cast<float> (c * 10000 + i) * 1.0e-4f);
    return buffer;
}

bool equal (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // Sizes are compared first, since memcmp below reads a's sample count from both buffers. It
    // compares bits, so 0.0f and -0.0f count as different.
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;

    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * static_cast<size_t> (a.getNumSamples())) != 0)
            return false;

    return true;
}
} // namespace

TEST (ProcessorBase, LongBlocksReachTheHookInPiecesThatAliasTheHostMemory)
{
    RecordingProcessor processor;
    processor.prepareToPlay (48000.0, 512);

    // 1000 samples after preparing for 512 give one full piece and a rest of 1000 - 512 = 488.
    auto buffer = ramp (2, 1000);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    ASSERT_EQ (processor.numCalls, 2u);
    const auto& first = processor.calls[0];
    const auto& second = processor.calls[1];

    EXPECT_EQ (first.numSamples, 512);
    EXPECT_EQ (second.numSamples, 488);
    EXPECT_EQ (first.channel0, buffer.getReadPointer (0));
    EXPECT_EQ (first.channel1, buffer.getReadPointer (1));
    // The second piece starts 512 floats into the same channel memory, so what a hook writes lands
    // in the host's buffer without copying back.
    EXPECT_EQ (second.channel0, buffer.getReadPointer (0) + 512);
    EXPECT_EQ (second.channel1, buffer.getReadPointer (1) + 512);
    EXPECT_EQ (first.numChannels, 2);
    EXPECT_EQ (second.numChannels, 2);
    EXPECT_TRUE (first.denormalsOff);
}

TEST (ProcessorBase, ShortBlocksReachTheHookWhole)
{
    RecordingProcessor processor;
    processor.prepareToPlay (44100.0, 256);

    // Exactly the prepared length, the longest block that must still arrive in one piece.
    auto buffer = ramp (1, 256);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    ASSERT_EQ (processor.numCalls, 1u);
    EXPECT_EQ (processor.calls[0].numSamples, 256);
    EXPECT_EQ (processor.calls[0].channel0, buffer.getReadPointer (0));
    EXPECT_EQ (processor.calls[0].numChannels, 1);
}

TEST (ProcessorBase, ZeroBlockSizePreparesForSingleSamples)
{
    RecordingProcessor processor;
    // A block size of 0 is raised to 1; as a piece length, 0 would never get through a block. The
    // 5 samples below therefore arrive as 5 calls, each one float further on.
    processor.prepareToPlay (48000.0, 0);
    EXPECT_EQ (processor.getMaxBlockSize(), 1);

    auto buffer = ramp (2, 5);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    ASSERT_EQ (processor.numCalls, 5u);
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ (processor.calls[i].numSamples, 1);
        EXPECT_EQ (processor.calls[i].channel0, buffer.getReadPointer (0) + i);
    }
}

TEST (ProcessorBase, UnpreparedOrEmptyBlocksPassUnchanged)
{
    RecordingProcessor processor;
    juce::MidiBuffer midi;

    const auto original = ramp (2, 64);
    auto buffer = original;
    processor.processBlock (buffer, midi); // before prepareToPlay
    EXPECT_TRUE (equal (buffer, original));

    processor.prepareToPlay (48000.0, 64);
    // Releasing must undo the preparation, so the next block is treated like the one before
    // prepareToPlay.
    processor.releaseResources();
    processor.processBlock (buffer, midi); // after releaseResources
    EXPECT_TRUE (equal (buffer, original));

    // Prepared again, so that only the empty buffers can be the reason the hook is skipped. The
    // recording hook reads channel 0 and relies on there being one.
    processor.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> noSamples (2, 0), noChannels (0, 64);
    processor.processBlock (noSamples, midi);
    processor.processBlock (noChannels, midi);

    // The hook changes no samples, so equal buffers alone would not show that it was skipped. This
    // count does, for all four blocks above.
    EXPECT_EQ (processor.numCalls, 0u);
}

TEST (ProcessorBase, BusLayouts)
{
    using Set = juce::AudioChannelSet;

    struct Row
    {
        Set in, out;
        bool accepted;
    };

    // Accepted are mono and stereo with the same layout on both sides; matching sides are not
    // enough, as the disabled and 5.1 rows show.
    const Row rows[] = {
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::mono(), false },
        { Set::mono(), Set::stereo(), false },
        { Set::disabled(), Set::disabled(), false },
        { Set::stereo(), Set::disabled(), false },
        { Set::create5point1(), Set::create5point1(), false },
    };

    RecordingProcessor processor;
    for (const auto& row : rows)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (row.in);
        layout.outputBuses.add (row.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), row.accepted)
            << row.in.getDescription() << " -> " << row.out.getDescription();
    }

    // The loop only asked about layouts and applied none, so the default one is still in place
    // here.
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2); // stereo by default
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
}

TEST (ProcessorBase, IdentityAndParameterList)
{
    qo::test::StandInProcessor processor;

    EXPECT_EQ (processor.getName(), "Quellor");
    EXPECT_EQ (processor.getVersion(), "1.0.0");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_TRUE (processor.hasEditor());
    // The host's programs are the factory presets.
    const juce::StringArray programs { "Default", "Drums - Tight Snare", "Guitar - Chug", "Vocals - Cleanup" };
    ASSERT_EQ (processor.getNumPrograms(), programs.size());
    for (int i = 0; i < programs.size(); ++i)
        EXPECT_EQ (processor.getProgramName (i), programs[i]);

    // StandInProcessor makes the first six; the frame adds "bypass" itself, after them.
    // StateFormatTest.cpp also counts on bypass being last.
    const juce::StringArray expected { "threshold", "attack", "hold", "release", "range", "scHpf", "bypass" };
    const auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ (dynamic_cast<juce::RangedAudioParameter*> (parameters[i])->getParameterID(), expected[i]);

    EXPECT_EQ (processor.getBypassParameter(), parameters.getLast());
}

// The allocation test below is only worth something if the counter sees what
// JUCE does: operator new, and (outside a sanitizer that owns malloc) malloc.
TEST (ProcessorBase, AllocationCounterSeesAllocations)
{
    qo::test::ScopedAllocationCounter allocations;
    auto object = std::make_unique<int> (1);
    EXPECT_EQ (allocations.count(), 1u);

#if QO_COUNT_MALLOC
    juce::AudioBuffer<float> buffer (2, 64); // allocates through HeapBlock, that is malloc
    EXPECT_EQ (buffer.getNumSamples(), 64);
    // The count adds up over the counter's life: 1 for the int and 1 for the buffer, whose two
    // channels share one block.
    EXPECT_EQ (allocations.count(), 2u);
#endif
}

TEST (ProcessorBase, ProcessingAllocatesNothing)
{
    RecordingProcessor processor;
    processor.prepareToPlay (48000.0, 256);

    juce::AudioBuffer<float> stereo (2, 1000), mono (1, 300);
    // A fixed seed gives the same samples on each run, scaled from 0..1 to -1..1.
    juce::Random random (1);
    for (auto* buffer : { &stereo, &mono })
        for (int c = 0; c < buffer->getNumChannels(); ++c)
            for (int i = 0; i < buffer->getNumSamples(); ++i)
                buffer->setSample (c, i, random.nextFloat() * 2.0f - 1.0f);

    juce::MidiBuffer midi;
    // Created after the buffers and prepareToPlay, which may allocate, so that only the
    // processBlock calls are counted.
    qo::test::ScopedAllocationCounter allocations;
    for (int block = 0; block < 20; ++block)
    {
        processor.processBlock (stereo, midi); // longer than prepared: cut into pieces
        processor.processBlock (mono, midi);
    }
    EXPECT_EQ (allocations.count(), 0u);
}
