/*
 * Loads the plug-in through the HostedQuellor fixture and checks what a host gets from it:
 * identity, parameters, programs, value texts, bus layouts, saved state, latency, audio and log.
 * The tests reach parameters by index, so the order that one of them pins down carries the others.
 * Two tests compare audio with a reference: OutputMatchesTheSignalPath feeds the same blocks and
 * changes to the instance and to a ReferenceGate, while the keyed test reads its results from a
 * KeyedRun. Sample rate and block size go in before prepareToPlay, and releaseResources ends each
 * run. The log test destroys the instance itself, because the last lines it looks for are written
 * then.
 */
#include "HostedQuellor.h"
#include "KeyedRun.h"
#include "TestSignal.h"
#include "testkit/GateLayout.h"
#include "testkit/ReferenceGate.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

TEST_F (HostedQuellor, Identity)
{
    EXPECT_EQ (description.name, "Quellor");
    EXPECT_EQ (description.manufacturerName, "Zo Radid");
    EXPECT_EQ (description.version, "1.0.0");
    EXPECT_EQ (description.category, "Fx|Dynamics");
    EXPECT_FALSE (description.isInstrument);
    // The total adds up the enabled input buses, so 2 also shows that the key bus is off at this
    // point.
    EXPECT_EQ (instance->getTotalNumInputChannels(), 2);
    EXPECT_EQ (instance->getTotalNumOutputChannels(), 2);
    EXPECT_EQ (instance->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (instance->getBus (false, 0)->getName(), "Output");
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    EXPECT_TRUE (instance->hasEditor());
    EXPECT_EQ (instance->getTailLengthSeconds(), 0.0);
}

// Hosts keep automation by these IDs in their projects (JUCE hashes the
// parameter IDs): they must never move. The six of 1.0 keep their places,
// the low-pass and the key follow them, then the bypass, last of ours, and
// the program change that JUCE adds for the factory presets.
TEST_F (HostedQuellor, ParametersKeepTheirOrderAndIdsThenTheProgramChange)
{
    const auto& parameters = instance->getParameters();
    // Names and IDs in the order a host lists them. The IDs are compared as decimal text, the form
    // hostId returns.
    const std::pair<const char*, const char*> gate[] = {
        { "Threshold", "602006635" }, { "Attack", "740224584" }, { "Hold", "3208383" },
        { "Release", "1090594823" },  { "Range", "108280125" },  { "SC Filter", "109226990" },
    };
    // Six from the table and four more: indices 6 and 7 are the low-pass and the key, 8 the
    // bypass, 9 the program change. This has to be an ASSERT, as the lines below index into the
    // list.
    ASSERT_EQ (parameters.size(), static_cast<int> (std::size (gate)) + 4);

    for (int i = 0; i < static_cast<int> (std::size (gate)); ++i)
    {
        EXPECT_EQ (parameters[i]->getName (100), gate[i].first) << "parameter " << i;
        EXPECT_EQ (hostId (*parameters[i]), gate[i].second) << "parameter " << i;
        EXPECT_TRUE (parameters[i]->isAutomatable()) << "parameter " << i;
    }

    // Found by its role, as a host looks for it, then required to be the very object at index 8.
    auto* bypass = instance->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass, parameters[8]);
    EXPECT_EQ (bypass->getName (100), "Bypass");
    EXPECT_EQ (hostId (*bypass), "773352680");

    for (const auto& [index, name] : { std::pair (6, "SC Lowpass"), std::pair (7, "Key") })
    {
        EXPECT_EQ (parameters[index]->getName (100), name);
        EXPECT_TRUE (parameters[index]->isAutomatable()) << name;
    }

    auto* program = parameters.getLast();
    EXPECT_TRUE (isProgramChange (*program));
    EXPECT_EQ (program->getName (100), "Program");
    // One step for each factory preset; the next test lists the 16 names.
    EXPECT_EQ (program->getNumSteps(), 16);
}

// The host's program list is the factory table; choosing a program loads
// that preset and leaves the host's bypass and the key alone.
TEST_F (HostedQuellor, ProgramsAreTheFactoryPresets)
{
    const juce::StringArray factory { "Default", "Drums - Toms", "Drums - Tight Snare", "Drums - Kick Focus",
                                      "Drums - Room Control", "Vocals - Cleanup", "Vocals - Broadcast", "Vocals - Stack Tightener",
                                      "Vocals - Podcast Dialog", "Guitar - Amp Hiss", "Guitar - Chug", "Guitar - Hum Control",
                                      "Bus - Drum Bus Tighten", "Creative - Stutter Hard", "Creative - Gated Reverb",
                                      "Creative - Transient Only" };
    // Stops here on a wrong count, so that the loop never asks for a program the plug-in does not
    // have.
    ASSERT_EQ (instance->getNumPrograms(), factory.size());
    for (int i = 0; i < factory.size(); ++i)
        EXPECT_EQ (instance->getProgramName (i), factory[i]);

    const auto& parameters = instance->getParameters();
    // Joins the displayed texts of the six gate parameters, so that one comparison covers a whole
    // preset and a failure shows all six values.
    const auto texts = [&]
    {
        juce::StringArray result;
        for (int i = 0; i < 6; ++i)
            result.add (parameters[i]->getCurrentValueAsText());
        return result.joinIntoString (", ");
    };

    // Bypass and key go to the top of their ranges before a program loads; a program change that
    // reset either of them would show in the last two checks.
    instance->getBypassParameter()->setValueNotifyingHost (1.0f);
    parameters[7]->setValueNotifyingHost (1.0f); // the key: external
    instance->setCurrentProgram (3);
    EXPECT_EQ (texts(), "-38.0 dB, 0.10 ms, 60 ms, 120 ms, -80.0 dB, off");
    // All six texts of program 12 differ from those of program 3, so a value left over from the
    // earlier preset cannot go unnoticed.
    instance->setCurrentProgram (12);
    EXPECT_EQ (texts(), "-45.0 dB, 0.30 ms, 100 ms, 200 ms, -12.0 dB, 60 Hz");
    EXPECT_EQ (instance->getBypassParameter()->getValue(), 1.0f);
    EXPECT_EQ (parameters[7]->getCurrentValueAsText(), "external");
}

TEST_F (HostedQuellor, ParameterTexts)
{
    struct Row
    {
        int index;
        float normalised; // negative: the default
        const char* text;
    };

    // Defaults first, then ends and a middle. The filter reads 200 Hz at half its travel but 2.0
    // kHz at the top, so its scale is not linear and the unit changes on the way.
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
        // Normalised values lie between 0 and 1, which leaves negative numbers free as the mark
        // for the default. The text is asked for a given value, so the parameter itself does not
        // move.
        const auto value = row.normalised < 0.0f ? p->getDefaultValue() : row.normalised;
        EXPECT_EQ (p->getText (value, 100), row.text) << p->getName (100) << " at " << value;
    }
}

TEST_F (HostedQuellor, BusLayouts)
{
    using Set = juce::AudioChannelSet;

    // The rule behind the rows: main input and output are equal, both mono or both stereo, and the
    // key is off, mono or stereo whatever the main width.
    struct Row
    {
        Set in, out, key;
        bool accepted;
    };

    // Every main layout of 1.0 stays accepted with the key off, mono or stereo.
    const Row rows[] = {
        { Set::stereo(), Set::stereo(), Set::disabled(), true },
        { Set::mono(), Set::mono(), Set::disabled(), true },
        { Set::stereo(), Set::stereo(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::mono(), Set::mono(), true },
        { Set::mono(), Set::mono(), Set::stereo(), true },
        { Set::stereo(), Set::mono(), Set::disabled(), false },
        { Set::mono(), Set::stereo(), Set::stereo(), false },
        { Set::create5point1(), Set::create5point1(), Set::disabled(), false },
        { Set::stereo(), Set::stereo(), Set::create5point1(), false },
    };

    for (const auto& row : rows)
    {
        juce::AudioProcessor::BusesLayout layout;
        // Input bus 0 is the main one, bus 1 the key. A disabled key still takes its slot, so the
        // layout keeps both input buses.
        layout.inputBuses.add (row.in, row.key);
        layout.outputBuses.add (row.out);
        // Only asks whether the layout would do; the instance keeps the one it has.
        EXPECT_EQ (instance->checkBusesLayoutSupported (layout), row.accepted)
            << row.in.getDescription() << " -> " << row.out.getDescription() << ", key " << row.key.getDescription();
    }
}

TEST_F (HostedQuellor, StateRestoresEveryValueIntoANewInstance)
{
    const auto& parameters = instance->getParameters();
    // Values for indices 0 to 6, the gate's six and the low-pass. Key and bypass stay as they are,
    // but the comparison below includes them too.
    const float settings[] = { 0.8f, 0.25f, 0.6f, 0.1f, 0.9f, 0.5f, 1.0f };
    // The program change must not be moved here: choosing a program loads a preset over the values
    // just set.
    for (int i = 0; i < juce::jmin (parameters.size(), static_cast<int> (std::size (settings))); ++i)
        if (! isProgramChange (*parameters[i]))
            parameters[i]->setValueNotifyingHost (settings[i]);

    juce::MemoryBlock state;
    instance->getStateInformation (state);

    juce::String error;
    auto restored = format.createInstanceFromDescription (description, 48000.0, 512, error);
    ASSERT_NE (restored, nullptr) << error;
    restored->setStateInformation (state.getData(), static_cast<int> (state.getSize()));

    // Compares what the user would read, so rounding of a normalised value too small to change the
    // text does not count as a difference.
    const auto& restoredParameters = restored->getParameters();
    for (int i = 0; i < parameters.size(); ++i)
        EXPECT_EQ (restoredParameters[i]->getText (restoredParameters[i]->getValue(), 100),
                   parameters[i]->getText (parameters[i]->getValue(), 100))
            << parameters[i]->getName (100);

    // Byte for byte: what the host saves again is what it restored.
    juce::MemoryBlock again;
    restored->getStateInformation (again);
    EXPECT_EQ (again, state);
}

TEST_F (HostedQuellor, ReportsTheLookaheadAsLatency)
{
    // The rows fit a lookahead of 1.5 ms: 48000 * 0.0015 = 72, 96000 * 0.0015 = 144, and 44100 *
    // 0.0015 = 66.15, reported as 66 whole samples.
    const std::pair<double, int> rows[] = { { 44100.0, 66 }, { 48000.0, 72 }, { 96000.0, 144 } };

    for (const auto& [sampleRate, latency] : rows)
    {
        instance->setRateAndBufferSizeDetails (sampleRate, 512);
        instance->prepareToPlay (sampleRate, 512);
        EXPECT_EQ (instance->getLatencySamples(), latency) << sampleRate;
        instance->releaseResources();
    }
}

namespace
{
// Returns a reference, so the caller can assign through it. A name that matches none of the five
// ends at scHpf, which is how "SC Filter" gets there; pass no names but those of the six gate
// parameters.
float& field (ReferenceGate::Settings& settings, const juce::String& name)
{
    return name == "Threshold" ? settings.threshold
         : name == "Attack"    ? settings.attack
         : name == "Hold"      ? settings.hold
         : name == "Release"   ? settings.release
         : name == "Range"     ? settings.range
                               : settings.scHpf;
}

// One move of a parameter, made just before the given block is processed. The text is read twice,
// by the plug-in's own parser and as a plain number for the reference, so it carries no unit.
struct Change
{
    int block;
    const char* id; // empty: bypass
    const char* text;
};
} // namespace

// The plug-in, driven through the host, produces what the gate's signal path
// computes, sample for sample: bursts, hum, the side-chain filter switching,
// parameter moves and bypass changes.
TEST_F (HostedQuellor, OutputMatchesTheSignalPath)
{
    for (const auto channels : { 2, 1 })
    {
        SCOPED_TRACE (channels == 2 ? "stereo" : "mono");
        const auto set = channels == 2 ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::mono();
        const auto layout = gateLayout (set);
        ASSERT_TRUE (instance->setBusesLayout (layout));

        const double sampleRate = 48000.0;
        const int maxBlock = 512;
        const auto& parameters = instance->getParameters();
        // The second pass reuses the instance, which still holds the first pass's last settings,
        // such as a threshold of -50, while the reference starts from fresh Settings.
        for (auto* p : parameters)
            p->setValueNotifyingHost (p->getDefaultValue());

        instance->setRateAndBufferSizeDetails (sampleRate, maxBlock);
        instance->prepareToPlay (sampleRate, maxBlock);

        ReferenceGate reference;
        ReferenceGate::Settings settings;
        reference.prepare (sampleRate, maxBlock, settings);

        // Spread over the 220 blocks so that the moves meet running audio. Bypass is on for blocks
        // 100 to 139.
        const Change changes[] = {
            { 30, "Threshold", "-30" }, { 30, "Attack", "0.3" }, { 30, "Hold", "20" }, { 30, "Release", "80" },
            { 60, "SC Filter", "200" }, { 80, "Range", "-20" }, { 100, "", "1" }, { 140, "", "0" },
            { 160, "SC Filter", "20" }, { 170, "Attack", "12.5" }, { 170, "Hold", "0" }, { 190, "Threshold", "-50" },
        };

        juce::AudioBuffer<float> hosted (channels, maxBlock), expected (channels, maxBlock);
        juce::MidiBuffer midi;
        int64_t position = 0;
        float worst = 0.0f;

        for (int block = 0; block < 220; ++block)
        {
            for (const auto& change : changes)
            {
                if (change.block != block)
                    continue;

                const juce::String name (change.id);
                // An id is the parameter's displayed name and must match it exactly. Bypass has
                // the empty id and comes from the host's own lookup.
                auto* p = name.isEmpty() ? instance->getBypassParameter()
                                         : *std::find_if (parameters.begin(), parameters.end(),
                                                          [&] (auto* q) { return q->getName (100) == name; });
                const auto text = juce::String (change.text);
                // The bypass texts "1" and "0" are already normalised; the others, such as "-30",
                // go through the plug-in's text conversion first.
                p->setValueNotifyingHost (name.isEmpty() ? text.getFloatValue() : p->getValueForText (text));

                // The reference gets the same change before the same block, otherwise the two
                // would part at the block's first sample.
                if (name.isEmpty())
                    settings.bypass = text == "1";
                else
                    field (settings, name) = text.getFloatValue();
            }

            // Every third block has the full 512 samples, the others between 200 and 499: block 1
            // has 237, block 2 has 274. No block exceeds the prepared size.
            const auto samples = block % 3 == 0 ? maxBlock : 200 + (block * 37) % 300;
            hosted.setSize (channels, samples, false, false, true);
            expected.setSize (channels, samples, false, false, true);
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < samples; ++i)
                    hosted.setSample (c, i, testSignal (c, position + i, sampleRate));
            // Both sides process in place, so the input has to be copied before the plug-in
            // overwrites it.
            expected.makeCopyOf (hosted, true);
            // Carries the signal's time across blocks; without it each block would start the test
            // signal anew.
            position += samples;

            instance->processBlock (hosted, midi);
            {
                // Covers the reference alone. The scope ends before the next block, so the plug-in
                // is called without the test's denormal setting.
                juce::ScopedNoDenormals noDenormals;
                reference.process (expected, settings);
            }

            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < samples; ++i)
                    worst = std::max (worst, std::abs (hosted.getSample (c, i) - expected.getSample (c, i)));
        }

        // The largest difference over all blocks, channels and samples; 1.0e-4 is 80 dB below full
        // scale.
        EXPECT_LE (worst, 1.0e-4f);
        // Two gates that both stayed open would match as well, so the match counts only if the
        // gain went down.
        EXPECT_LT (reference.minGain, -19.0f); // the gate really closed
        // Released before the loop comes round, as the next pass changes the bus layout.
        instance->releaseResources();
    }
}

// With the key bus on: bursts on the key open the gate on a quiet input when
// the key is "external", as the reference computes, sample for sample; with
// "input" the key changes nothing.
TEST_F (HostedQuellor, KeyedOutputMatchesTheSignalPath)
{
    using Set = juce::AudioChannelSet;
    // The key may be as wide as the main bus, narrower or wider; each case has a row.
    const std::pair<Set, Set> layouts[] = { { Set::stereo(), Set::stereo() }, { Set::stereo(), Set::mono() }, { Set::mono(), Set::stereo() } };

    for (const auto& [main, key] : layouts)
    {
        SCOPED_TRACE (main.getDescription() + ", key " + key.getDescription());
        const KeyedRun run (*instance, main, key);
        EXPECT_LE (run.worstDifference, 1.0e-4f);
        EXPECT_TRUE (run.openedWhileExternal);
        EXPECT_FALSE (run.openedWhileInput);
    }
}

// Every instance of a host process writes into one log, which the plug-in
// opens in the user's folder (the test's own temporary one).
TEST_F (HostedQuellor, LogsItsLifeInOneFilePerProcess)
{
    instance->prepareToPlay (44100.0, 256);
    instance->releaseResources();
    // Has to come before the log is read: the last line checked below is written when the instance
    // goes.
    instance.reset(); // the last live instance: the watchdog stops

    const auto log = processLog();
    ASSERT_TRUE (log.existsAsFile()) << log.getFullPathName();

    juce::StringArray lines;
    log.readLines (lines);
    // Leaves the last entry a real message, which the check on the final line needs.
    lines.removeEmptyStrings();
    // Counts the lines whose text after the first "] " equals the message exactly. A line without
    // that mark yields an empty text and does not count.
    const auto messages = [&lines] (const juce::String& text)
    {
        int count = 0;
        for (const auto& line : lines)
            count += line.fromFirstOccurrenceOf ("] ", false, false) == text ? 1 : 0;
        return count;
    };

#if JUCE_WINDOWS
    // Windows unloads the module with its last instance, and each load starts
    // a session: never while an instance of the last one still lives.
    for (int i = 1; i < lines.size(); ++i)
    {
        // The loop starts at 1 because a session start needs a line before it to look at; the
        // first line is checked further down.
        if (lines[i].endsWith ("] === session start ==="))
        {
            EXPECT_TRUE (lines[i - 1].endsWith ("] watchdog stopped")) << lines[i - 1];
        }
    }
#else
    // Linux keeps the module for the process's life: one session.
    EXPECT_EQ (messages ("=== session start ==="), 1);
#endif
    EXPECT_TRUE (lines[0].endsWith ("] === session start ==="));
    EXPECT_GE (messages ("processor CTOR Quellor v1.0.0"), 1);
    // Other instances may have logged here too, hence "at least one" above. Equal counts show that
    // each instance constructed was also destroyed; a leaked one would leave a CTOR line too many.
    EXPECT_EQ (messages ("processor CTOR Quellor v1.0.0"), messages ("processor DTOR Quellor"));
    EXPECT_GE (messages ("prepareToPlay sr=44100 block=256"), 1);
    EXPECT_GE (messages ("watchdog started"), 1);
    EXPECT_TRUE (lines[lines.size() - 1].endsWith ("] watchdog stopped"));
}
