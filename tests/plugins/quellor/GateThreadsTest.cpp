#include "GateHarness.h"
#include "core/LogLines.h"
#include "core/MessagePump.h"
#include "core/ProcessLog.h"
#include "core/TemporaryUserFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace
{

using qo::plugins::quellor::Processor;
using qo::test::GateHarness;
using qo::test::SignalBuilder;

constexpr double sampleRate = 48000.0;
constexpr float burstDb = -6.0f;

// Loud bursts and silence, so that every preset opens and closes the gate.
juce::AudioBuffer<float> bursts()
{
    juce::Random random (7);
    SignalBuilder builder (sampleRate);
    builder.noise (burstDb, 0.05, random).silence (0.08).sine (220.0, burstDb, 0.04).silence (0.03).noise (-30.0f, 0.05, random);
    return builder.toBuffer();
}

// The host's audio thread: plays the bursts round and round, block after
// block, and keeps what the output did. Allocates nothing once started.
class AudioThread final
{
public:
    AudioThread (Processor& processorToUse, int blockSizeToUse)
        : processor (processorToUse), blockSize (blockSizeToUse), input (bursts()), block (2, blockSize)
    {
        thread = std::thread ([this] { run(); });
    }

    ~AudioThread() { stop(); }

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

    // Waits for the next whole block, so that what the caller did last ran
    // while audio was being processed.
    void awaitNextBlock() const
    {
        const auto seen = blocksDone.load();
        while (blocksDone.load() == seen)
            std::this_thread::yield();
    }

    int nonFiniteSamples() const { return nonFinite.load(); }
    float loudestSample() const { return loudest.load(); }

private:
    void run()
    {
        juce::MidiBuffer midi;
        int position = 0;

        while (running)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    block.setSample (c, i, input.getSample (c, (position + i) % input.getNumSamples()));

            position = (position + blockSize) % input.getNumSamples();
            processor.processBlock (block, midi);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                {
                    const auto sample = block.getSample (c, i);
                    if (! std::isfinite (sample))
                        ++nonFinite;
                    else if (std::abs (sample) > loudest.load())
                        loudest = std::abs (sample);
                }

            ++blocksDone;
        }
    }

    Processor& processor;
    const int blockSize;
    const juce::AudioBuffer<float> input;
    juce::AudioBuffer<float> block;
    std::atomic<bool> running { true };
    std::atomic<int> blocksDone { 0 }, nonFinite { 0 };
    std::atomic<float> loudest { 0.0f };
    std::thread thread;
};

float plainValue (Processor& processor, const char* id)
{
    auto& parameter = processor.getStateManager().getParameter (id);
    return parameter.convertFrom0to1 (parameter.getValue());
}

juce::MemoryBlock stateOf (Processor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}

// Everything the message thread does to the parameter state, again and again
// while the host's audio thread processes: presets, knob-like changes with
// their undo and redo, A/B switches, and the host saving and restoring. Each
// step waits for a block, so none of them can slip in between two.
TEST (GateThreads, StateWorkOnTheMessageThreadNeverTearsTheStateOrTheAudio)
{
    qo::test::TemporaryUserFolder userFolder;
    GateHarness gate;
    auto& processor = gate.processor;
    auto& state = processor.getStateManager();
    auto& presets = processor.getPresetManager();
    gate.prepare (sampleRate, 256);

    ASSERT_TRUE (presets.savePreset ("Mine"));
    const std::array<const char*, 4> presetNames { "Drums - Tight Snare", "Mine", "Guitar - Chug", "Vocals - Broadcast" };

    AudioThread audio (processor, 256);

    for (int round = 0; round < 40; ++round)
    {
        SCOPED_TRACE ("round " + juce::String (round));

        ASSERT_TRUE (presets.loadPreset (presetNames[static_cast<size_t> (round) % presetNames.size()]));
        audio.awaitNextBlock();

        state.beginUndoTransaction();
        gate.set ("threshold", -20.0f - static_cast<float> (round % 30));
        gate.set ("release", 20.0f + 10.0f * static_cast<float> (round));
        audio.awaitNextBlock();

        // Saving flushes the changes into the undo history.
        const auto saved = stateOf (processor);
        audio.awaitNextBlock();
        state.getUndoManager().undo();
        audio.awaitNextBlock();
        state.getUndoManager().redo();
        audio.awaitNextBlock();

        // What the host saved it gets back: restoring the blob and saving
        // again gives the same bytes.
        processor.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
        audio.awaitNextBlock();
        ASSERT_EQ (stateOf (processor), saved);

        state.selectSnapshot (1 - state.getActiveSnapshot());
        audio.awaitNextBlock();

        qo::test::pumpMessages();
    }

    ASSERT_TRUE (presets.loadPreset ("Vocals - Cleanup"));
    audio.awaitNextBlock();
    audio.stop();

    EXPECT_EQ (audio.nonFiniteSamples(), 0);
    // The gate only ever attenuates.
    EXPECT_LE (audio.loudestSample(), juce::Decibels::decibelsToGain (burstDb));
    EXPECT_GT (audio.loudestSample(), 0.0f) << "the gate never opened";

    // The last preset holds everywhere: in the parameters, in the blob, and in
    // a new instance restored from the blob, which saves the very same bytes.
    const std::map<juce::String, float> cleanup { { "threshold", -50.0f }, { "attack", 2.0f }, { "hold", 100.0f },
                                                  { "release", 300.0f },   { "range", -25.0f }, { "scHpf", 100.0f } };
    const auto blob = stateOf (processor);
    const auto tree = juce::ValueTree::readFromData (blob.getData(), blob.getSize());
    ASSERT_TRUE (tree.hasType ("PARAMS"));

    for (const auto& [id, value] : cleanup)
    {
        EXPECT_NEAR (plainValue (processor, id.toRawUTF8()), value, 0.001f) << id;
        EXPECT_NEAR (static_cast<float> (tree.getChildWithProperty ("id", id).getProperty ("value")), value, 0.001f) << id;
    }

    Processor restored;
    restored.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
    EXPECT_EQ (stateOf (restored), blob);
}

// Several instances, each driven by a host thread of its own at once:
// preparing logs, processing beats the audio heartbeat, saving reads the
// state. The shared log keeps every line whole and each instance's lines
// exactly once, and the count of live processors returns to none.
TEST (GateThreads, InstancesOnSeveralThreadsShareTheDiagnosticsCleanly)
{
    constexpr int numInstances = 4, blocksEach = 200;
    const auto logBefore = qo::test::processLog().length();

    {
        std::vector<std::unique_ptr<GateHarness>> gates;
        for (int i = 0; i < numInstances; ++i)
            gates.push_back (std::make_unique<GateHarness>());

        std::vector<std::thread> hosts;
        for (int i = 0; i < numInstances; ++i)
            hosts.emplace_back ([&gate = *gates[static_cast<size_t> (i)], i] {
                const auto blockSize = 64 + i;
                gate.prepare (sampleRate, blockSize);

                auto signal = bursts();
                for (int b = 0; b < blocksEach; ++b)
                {
                    const auto offset = (b * blockSize) % (signal.getNumSamples() - blockSize);
                    juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), 2, offset, blockSize);
                    juce::MidiBuffer midi;
                    gate.processor.processBlock (block, midi);
                }

                juce::MemoryBlock blob;
                gate.processor.getStateInformation (blob);
            });

        for (auto& host : hosts)
            host.join();
    }

    std::vector<std::string> messages;
    juce::StringArray lines;
    lines.addLines (qo::test::processLog().substring (logBefore));
    lines.removeEmptyStrings();

    for (const auto& text : lines)
    {
        const auto line = qo::test::parseLine (text.toStdString());
        EXPECT_TRUE (line.wellFormed) << text;
        messages.push_back (line.message);
    }

    const auto count = [&messages] (const juce::String& message)
    {
        return std::count (messages.begin(), messages.end(), message.toStdString());
    };

    EXPECT_EQ (count ("processor CTOR Quellor v1.0.0"), numInstances);
    EXPECT_EQ (count ("processor DTOR Quellor"), numInstances);

    for (int i = 0; i < numInstances; ++i)
        EXPECT_EQ (count ("prepareToPlay sr=48000 block=" + juce::String (64 + i)), 1) << "instance " << i;

    // With every instance gone the watchdog stopped, so no registration was lost.
    ASSERT_FALSE (messages.empty());
    EXPECT_EQ (messages.back(), "watchdog stopped");
}

} // namespace
