#include "CheckedQuellor.h"
#include "HostedQuellor.h"
#include "TestSignal.h"
#include "testkit/GateLayout.h"

#include <thread>

#include <unistd.h>

using qo::test::RealtimeChecker;

namespace
{
// Blocks stay within what the host announced: JUCE's VST3 client copies each
// block into buffers of that size before the plug-in sees it.
struct Rate
{
    double sampleRate;
    int prepared;
    std::vector<int> blocks;
};

juce::String describe (const Rate& rate, const juce::AudioChannelSet& main, const juce::AudioChannelSet& key)
{
    return juce::String (rate.sampleRate, 0) + " Hz, prepared for " + juce::String (rate.prepared) + ", " + main.getDescription()
         + ", key " + key.getDescription();
}
} // namespace

// Every rate and layout, the key bus off, mono or stereo, block sizes from
// one sample to the prepared size, every parameter (the key's choice among
// them) automated across its whole range between blocks and inside them (a
// block split in two), bypass toggled: the plug-in never allocates, locks,
// waits or touches a file on the audio thread.
TEST_F (HostedQuellor, AudioThreadStaysRealtimeSafe)
{
    const auto* entry = pluginEntryPoint();
    ASSERT_NE (entry, nullptr);

    const Rate rates[] = {
        { 44100.0, 4096, { 1, 7, 64, 441, 512, 4096 } },
        { 48000.0, 4800, { 1, 3, 128, 479, 2049, 4096, 4800 } },
        { 96000.0, 8192, { 1, 33, 1000, 1024, 4096, 8191 } },
        { 192000.0, 4096, { 1, 255, 4095, 4096 } },
    };

    juce::Random random (10);
    const auto& parameters = instance->getParameters();

    for (const auto& rate : rates)
    {
        using Set = juce::AudioChannelSet;
        for (const auto& [main, key] : { std::pair (Set::stereo(), Set::disabled()), std::pair (Set::mono(), Set::disabled()),
                                         std::pair (Set::stereo(), Set::stereo()), std::pair (Set::mono(), Set::mono()) })
        {
            ASSERT_TRUE (instance->setBusesLayout (gateLayout (main, key)));
            const auto channels = main.size() + key.size();

            instance->setRateAndBufferSizeDetails (rate.sampleRate, rate.prepared);
            instance->prepareToPlay (rate.sampleRate, rate.prepared);

            RealtimeChecker checker (entry);
            acceptJuceClientLocks (checker);
            const auto largest = *std::max_element (rate.blocks.begin(), rate.blocks.end());
            juce::AudioBuffer<float> buffer (channels, largest);
            juce::MidiBuffer midi;
            int64_t position = 0;

            // Ends of the range as often as values between.
            const auto automate = [&]
            {
                auto* p = parameters[random.nextInt (parameters.size())];
                const auto pick = random.nextInt (4);
                p->setValue (pick == 0 ? 0.0f : pick == 1 ? 1.0f : random.nextFloat());
            };

            const auto process = [&] (int start, int length)
            {
                juce::AudioBuffer<float> part (buffer.getArrayOfWritePointers(), channels, start, length);
                const RealtimeChecker::Scope scope (checker);
                instance->processBlock (part, midi);
            };

            // A host's audio thread is never its message thread, which the
            // plug-in's framework treats differently.
            std::thread audioThread ([&]
            {
                for (int block = 0; block < 300; ++block)
                {
                    const auto samples = rate.blocks[static_cast<std::size_t> (block) % rate.blocks.size()];
                    buffer.setSize (channels, samples, false, false, true);
                    for (int c = 0; c < channels; ++c)
                        for (int i = 0; i < samples; ++i)
                            buffer.setSample (c, i, testSignal (c, position + i, rate.sampleRate));
                    position += samples;

                    for (auto moves = random.nextInt (4); moves > 0; --moves)
                        automate();
                    if (random.nextInt (6) == 0)
                        instance->getBypassParameter()->setValue (random.nextBool() ? 1.0f : 0.0f);

                    if (samples > 1 && random.nextBool())
                    {
                        const auto split = 1 + random.nextInt (samples - 1);
                        process (0, split);
                        automate();
                        if (random.nextInt (3) == 0)
                            instance->getBypassParameter()->setValue (random.nextBool() ? 1.0f : 0.0f);
                        process (split, samples - split);
                    }
                    else
                    {
                        process (0, samples);
                    }
                }
            });
            audioThread.join();

            instance->releaseResources();
            EXPECT_TRUE (checker.getViolations().empty()) << describe (rate, main, key) << ":\n" << checker.describe();
        }
    }
}

// The checker itself, on a stand-in plug-in whose every function does one
// forbidden thing: each call is reported with the function that made it.
TEST (RealtimeChecker, ReportsWhatTheGuestDoesInsideTheScope)
{
    juce::DynamicLibrary planted;
    ASSERT_TRUE (planted.open (QO_RTCHECK_PLANTED));

    struct Row
    {
        const char* function;
        std::vector<std::string> calls;
    };

    const Row rows[] = {
        { "plantedAllocation", { "operator new", "operator delete" } },
        { "plantedLock", { "pthread_mutex_lock" } },
        { "plantedSleep", { "nanosleep" } },
        { "plantedWrite", { "write" } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.function);
        auto* address = planted.getFunction (row.function);
        ASSERT_NE (address, nullptr);
        const auto function = reinterpret_cast<void (*)()> (address);

        RealtimeChecker checker (address);
        {
            const RealtimeChecker::Scope scope (checker);
            function();
        }

        std::vector<std::string> calls;
        for (const auto& violation : checker.getViolations())
        {
            calls.push_back (violation.call);
            EXPECT_EQ (violation.caller, row.function);
            EXPECT_NE (violation.stack.find (std::string ("libqo_rtcheck_planted.so+0x")), std::string::npos) << violation.stack;
        }
        EXPECT_EQ (calls, row.calls) << checker.describe();
    }
}

namespace
{
int* volatile hostKept = nullptr; // keeps the host's allocation from being optimised away
}

// What the host does itself inside the scope, and what the guest does outside
// it, is not the guest's real-time fault.
TEST (RealtimeChecker, LeavesTheHostAndTheTimeOutsideTheScopeAlone)
{
    juce::DynamicLibrary planted;
    ASSERT_TRUE (planted.open (QO_RTCHECK_PLANTED));
    auto* address = planted.getFunction ("plantedAllocation");
    ASSERT_NE (address, nullptr);

    RealtimeChecker checker (address);
    {
        const RealtimeChecker::Scope scope (checker);
        hostKept = new int (2);
        delete hostKept;
        usleep (1);
    }
    reinterpret_cast<void (*)()> (address)();

    EXPECT_TRUE (checker.getViolations().empty()) << checker.describe();
}

// An accepted call is accepted only from the functions named for it.
TEST (RealtimeChecker, AcceptsACallOnlyWhereToldTo)
{
    juce::DynamicLibrary planted;
    ASSERT_TRUE (planted.open (QO_RTCHECK_PLANTED));
    auto* allocation = planted.getFunction ("plantedAllocation");
    auto* lock = planted.getFunction ("plantedLock");
    ASSERT_NE (allocation, nullptr);
    ASSERT_NE (lock, nullptr);

    RealtimeChecker checker (allocation);
    checker.allow ("operator new", { "plantedAllocation" });
    checker.allow ("pthread_mutex_lock", { "plantedAllocation" });
    {
        const RealtimeChecker::Scope scope (checker);
        reinterpret_cast<void (*)()> (allocation)();
        reinterpret_cast<void (*)()> (lock)();
    }

    std::vector<std::string> calls;
    for (const auto& violation : checker.getViolations())
        calls.push_back (violation.call + " from " + violation.caller);
    EXPECT_EQ (calls, (std::vector<std::string> { "operator delete from plantedAllocation", "pthread_mutex_lock from plantedLock" }));
}
