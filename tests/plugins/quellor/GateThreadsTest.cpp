#include "GateHarness.h"
#include "UserEdit.h"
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
#include <mutex>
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
        qo::test::editAsUser (state.getParameter ("threshold"), -20.0f - static_cast<float> (round % 30));
        qo::test::editAsUser (state.getParameter ("release"), 20.0f + 10.0f * static_cast<float> (round));
        audio.awaitNextBlock();

        const auto saved = stateOf (processor);
        audio.awaitNextBlock();
        state.undo();
        audio.awaitNextBlock();
        state.redo();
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

// The states the message thread below moves between: four presets, each
// different from the others in threshold and release.
struct KnownState
{
    const char* preset;
    float threshold, attack, hold, release, range, scHpf;
};

constexpr std::array<KnownState, 4> knownStates { {
    { "Drums - Tight Snare", -35.0f, 0.1f, 40.0f, 80.0f, -80.0f, 200.0f },
    { "Guitar - Chug", -40.0f, 0.05f, 30.0f, 60.0f, -80.0f, 120.0f },
    { "Vocals - Broadcast", -45.0f, 1.0f, 150.0f, 400.0f, -40.0f, 120.0f },
    { "Mine", -60.0f, 5.0f, 250.0f, 700.0f, -30.0f, 50.0f },
} };

// Which known state a saved blob holds, if any: a blob torn between two of
// them, or not a state at all, holds none.
const KnownState* knownStateOf (const juce::MemoryBlock& blob)
{
    const auto tree = juce::ValueTree::readFromData (blob.getData(), blob.getSize());
    const auto valueOf = [&tree] (const char* id)
    {
        return static_cast<float> (tree.getChildWithProperty ("id", id).getProperty ("value", -1.0e9));
    };

    for (const auto& known : knownStates)
    {
        const std::array<std::pair<const char*, float>, 6> expected { { { "threshold", known.threshold },
                                                                        { "attack", known.attack },
                                                                        { "hold", known.hold },
                                                                        { "release", known.release },
                                                                        { "range", known.range },
                                                                        { "scHpf", known.scHpf } } };
        if (std::all_of (expected.begin(), expected.end(),
                         [&] (const auto& entry) { return std::abs (valueOf (entry.first) - entry.second) < 0.001f; }))
            return &known;
    }

    return nullptr;
}

// A host thread saves, and now and then restores what it saved, while the
// message thread loads presets, undoes and redoes and switches A/B, and the
// audio thread plays. Each piece of work is whole to the others: every blob
// the host got is one of the known states, and restores to the same bytes.
TEST (GateThreads, HostStateFromAnotherThreadNeverSeesHalfAPieceOfWork)
{
    qo::test::TemporaryUserFolder userFolder;
    GateHarness gate;
    auto& processor = gate.processor;
    auto& state = processor.getStateManager();
    auto& presets = processor.getPresetManager();
    gate.prepare (sampleRate, 256);

    const auto& mine = knownStates.back();
    for (const auto& [id, value] : std::initializer_list<std::pair<const char*, float>> {
             { "threshold", mine.threshold }, { "attack", mine.attack }, { "hold", mine.hold },
             { "release", mine.release }, { "range", mine.range }, { "scHpf", mine.scHpf } })
        gate.set (id, value);
    ASSERT_TRUE (presets.savePreset (mine.preset));
    ASSERT_TRUE (presets.loadPreset (knownStates.front().preset));

    AudioThread audio (processor, 256);

    std::atomic<bool> working { true };
    std::atomic<int> saves { 0 };
    std::vector<juce::MemoryBlock> torn, kept;

    std::thread host ([&]
    {
        for (int round = 0; working; ++round)
        {
            const auto blob = stateOf (processor);
            ++saves;

            if (knownStateOf (blob) == nullptr)
                torn.push_back (blob);
            else if (kept.size() < 16)
                kept.push_back (blob);

            if (round % 4 == 3 && ! kept.empty())
                processor.setStateInformation (kept.back().getData(), static_cast<int> (kept.back().getSize()));
        }
    });

    for (int round = 0; round < 1000 || saves < 200; ++round)
    {
        ASSERT_TRUE (presets.loadPreset (knownStates[static_cast<size_t> (round) % knownStates.size()].preset));
        state.undo();
        state.redo();
        state.selectSnapshot (1 - state.getActiveSnapshot());
        presets.isModified();
        qo::test::pumpMessages();
    }

    working = false;
    host.join();
    audio.stop();

    EXPECT_TRUE (torn.empty()) << torn.size() << " of " << saves << " saved blobs held no known state";
    ASSERT_FALSE (kept.empty());
    EXPECT_EQ (audio.nonFiniteSamples(), 0);

    for (const auto& blob : kept)
    {
        Processor restored;
        restored.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
        EXPECT_EQ (stateOf (restored), blob);
    }
}

// A save that finds the state busy past the limit before any piece of work
// has finished gets what a fresh instance saves, never an empty blob.
TEST (GateThreads, ASaveThatGivesUpBeforeAnyWorkGetsTheDefaults)
{
    Processor fresh;
    const auto defaults = stateOf (fresh);

    Processor processor;
    std::atomic<bool> holding { false }, done { false };
    std::thread busy ([&]
    {
        const qo::core::StateManager::ScopedAccess access (processor.getStateManager(),
                                                           qo::core::StateManager::ScopedAccess::Purpose::read);
        holding = true;
        while (! done)
            std::this_thread::yield();
    });

    while (! holding)
        std::this_thread::yield();

    const auto saved = stateOf (processor);
    done = true;
    busy.join();

    EXPECT_EQ (saved, defaults);
}

// Stands in for a host whose parameter callback takes a lock of its own.
class HostLock final : public juce::AudioProcessorParameter::Listener
{
public:
    std::mutex mutex;
    std::atomic<bool> messageThreadWaiting { false };

    void parameterValueChanged (int, float) override
    {
        if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
            return;

        messageThreadWaiting = true;
        const std::scoped_lock wait (mutex);
        messageThreadWaiting = false;
    }

    void parameterGestureChanged (int, bool) override {}
};

// A host that holds its own lock while it saves and restores on its thread,
// and a message thread that is inside that host's callback, on a preset
// load, waiting for that lock: neither waits for the other for ever. The save
// gets the state as it was before the load, and the restore wins once the
// load is over, as it came last.
TEST (GateThreads, AHostHoldingItsOwnLockWhileSavingNeverDeadlocks)
{
    qo::test::TemporaryUserFolder userFolder;
    GateHarness gate;
    auto& processor = gate.processor;
    ASSERT_TRUE (processor.getPresetManager().loadPreset ("Guitar - Chug"));
    const auto before = stateOf (processor);

    GateHarness other;
    ASSERT_TRUE (other.processor.getPresetManager().loadPreset ("Vocals - Broadcast"));
    const auto restored = stateOf (other.processor);

    HostLock hostLock;
    auto& threshold = processor.getStateManager().getParameter ("threshold");
    threshold.addListener (&hostLock);

    std::atomic<bool> hostHoldsItsLock { false };
    juce::MemoryBlock saved;
    std::thread host ([&]
    {
        const std::scoped_lock hold (hostLock.mutex);
        hostHoldsItsLock = true;

        while (! hostLock.messageThreadWaiting)
            std::this_thread::yield();

        saved = stateOf (processor);
        processor.setStateInformation (restored.getData(), static_cast<int> (restored.getSize()));
    });

    while (! hostHoldsItsLock)
        std::this_thread::yield();

    EXPECT_TRUE (processor.getPresetManager().loadPreset ("Drums - Tight Snare"));
    host.join();
    threshold.removeListener (&hostLock);

    EXPECT_EQ (saved, before);
    EXPECT_EQ (stateOf (processor), restored);
    EXPECT_NEAR (plainValue (processor, "threshold"), -45.0f, 0.001f);
}

// A host that makes, restores and destroys instances on a thread of its own
// while the message thread runs their timers and change messages: each
// destruction pauses the message thread, so none of those callbacks meets a
// half-destroyed instance.
TEST (GateThreads, InstancesDestroyedOnAHostThreadNeverRaceTheMessageThread)
{
    Processor source;
    source.getStateManager().getParameter ("threshold").setValueNotifyingHost (0.25f);
    const auto blob = stateOf (source);
    const auto logBefore = qo::test::processLog().length();

    std::atomic<bool> done { false };
    std::thread host ([&]
    {
        juce::Random random (11);
        for (int i = 0; i < 60; ++i)
        {
            Processor processor;
            processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
            processor.getStateManager().getParameter ("release").setValueNotifyingHost (random.nextFloat());
            std::this_thread::sleep_for (std::chrono::milliseconds (random.nextInt (120)));
        }
        done = true;
    });

    while (! done)
        if (! juce::detail::dispatchNextMessageOnSystemQueue (true))
            std::this_thread::yield();

    host.join();
    qo::test::pumpMessages();
    EXPECT_FALSE (qo::test::processLog().substring (logBefore).contains ("could not pause"));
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
