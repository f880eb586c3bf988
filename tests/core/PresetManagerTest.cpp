#include "FileSizeLimit.h"
#include "MessagePump.h"
#include "StandInProcessor.h"
#include "TemporaryUserFolder.h"
#include "UserEdit.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace
{

using qo::test::StandInProcessor;
using Problem = qo::core::PresetManager::Problem;
using Values = std::map<juce::String, float>;

// What a fresh processor holds, in plain units. expectValues also takes its list of ids from here,
// so a parameter missing from this map goes unchecked. The bypass is left out because presets do
// not carry it.
const Values defaults { { "threshold", -40.0f }, { "attack", 1.0f }, { "hold", 50.0f },
                        { "release", 200.0f },   { "range", -80.0f }, { "scHpf", 20.0f } };

// Each value differs from its default, so a parameter that a save or load misses shows up in the
// comparison.
const Values sourceValues { { "threshold", -12.5f }, { "attack", 7.5f }, { "hold", 123.0f },
                            { "release", 850.0f },   { "range", -33.0f }, { "scHpf", 440.0f } };

// The XML declaration and blank line that saved presets start with, for texts that imitate a saved
// file.
const juce::String header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n";

// Counts the calls instead of setting a flag, so a second message for one action is noticed.
class ChangeCounter final : public juce::ChangeListener
{
public:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

// Turns a list into one string, so a comparison covers the order as well and a failure prints both
// lists in full.
std::string joined (const juce::StringArray& names)
{
    return names.joinIntoString ("|").toStdString();
}

// Every file under a folder with its content, but the process's diagnostic
// log: the watchdog's thread writes to it when it starts, at any moment of a
// test that is the first in its process, and no preset work ever does.
std::map<juce::String, juce::String> filesUnder (const juce::File& folder)
{
    // Keyed by full path, so comparing two of these maps reveals added, removed and rewritten
    // files. Folders are not recorded: an empty one that appears or vanishes does not show.
    std::map<juce::String, juce::String> files;
    // Symbolic links are not followed, which keeps the walk inside the folder and out of loops.
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
        if (file.getParentDirectory().getFileName() != "diag")
            files[file.getFullPathName()] = file.loadFileAsString();
    return files;
}

class Presets : public testing::Test
{
protected:
    // The body runs after the members are constructed, so the listener exists although it is
    // declared last.
    Presets() { presets.addChangeListener (&changes); }
    // Runs before the members are destroyed, while the manager and the listener both still exist.
    ~Presets() override { presets.removeChangeListener (&changes); }

    // Messages since the last call; the broadcaster coalesces them into one.
    int takeMessages()
    {
        // Delivers a pending change message at once on this thread, so no message loop has to run.
        // With nothing pending it calls nobody and the count stays 0.
        presets.dispatchPendingMessages();
        return std::exchange (changes.count, 0);
    }

    juce::File presetFile (const juce::String& fileName) const
    {
        // The path is joined by hand because getChildFile takes a name starting with a tilde for
        // an absolute path on POSIX systems, and some tests here expect files such as ~x.qopreset.
        return juce::File (presets.getPresetFolder().getFullPathName() + "/" + fileName);
    }

    // Writes the file behind the manager's back, with content the manager would not write itself.
    // ASSERT macros return from the function they stand in, which is why such helpers return void;
    // the calling test goes on after the failure is recorded.
    void writePreset (const juce::String& name, const juce::String& text) const
    {
        // The folder does not exist until something needs it, and creating an existing one does no
        // harm.
        presets.getPresetFolder().createDirectory();
        ASSERT_TRUE (presetFile (name + ".qopreset").replaceWithText (text));
    }

    void setPlain (const juce::String& id, float value)
    {
        auto& parameter = state.getParameter (id);
        // The parameter takes values from 0 to 1, so the plain value is converted first; the
        // conversion also clamps it to the range and snaps it to the step.
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
    }

    float getPlain (const juce::String& id)
    {
        auto& parameter = state.getParameter (id);
        // The stored value runs from 0 to 1 and is turned back into plain units such as dB, ms or
        // Hz.
        return parameter.convertFrom0to1 (parameter.getValue());
    }

    void setAll (const Values& values)
    {
        // Parameters missing from the map keep their values. Neither defaults nor sourceValues
        // lists the bypass, so setting either of them leaves it as it was.
        for (const auto& [id, value] : values)
            setPlain (id, value);
    }

    // The given values, and the defaults for every parameter not given.
    void expectValues (const Values& expected)
    {
        // Walks the defaults, not the expected map, so parameters a preset leaves out are checked
        // too. With only threshold at -20 expected, release must be back at 200, for example. An
        // expected id that is not among the defaults would go unnoticed.
        for (const auto& [id, value] : defaults)
        {
            const auto it = expected.find (id);
            EXPECT_NEAR (it != expected.end() ? it->second : value, getPlain (id), 0.001f) << id;
        }
    }

    std::string currentName() const { return presets.getCurrentPresetName().toStdString(); }

    // A bool parameter stores 0 or 1, so any limit in between tells them apart.
    bool isBypassed() { return state.getParameter ("bypass").getValue() > 0.5f; }

    // A loaded factory preset, then a turned knob and the bypass switched on.
    void modifyAfterLoading (const juce::String& factoryName)
    {
        // The load comes first because it resets the preset's parameters; the knob move after it
        // is what makes the state modified.
        ASSERT_TRUE (presets.loadPreset (factoryName));
        setPlain ("threshold", -10.0f);
        setPlain ("bypass", 1.0f);
        ASSERT_TRUE (presets.isModified());
        // Drops the message of the load, so the caller counts just what its own action sends.
        takeMessages();
    }

    // Every value away from its default and the bypass on, with no messages pending.
    void leaveEveryValueElsewhere()
    {
        // No value is left at its default, so a load that forgets to reset a parameter the preset
        // does not name cannot pass by luck.
        setAll (sourceValues);
        setPlain ("bypass", 1.0f);
        takeMessages();
    }

    // After leaveEveryValueElsewhere: the factory preset's values, the
    // defaults for the rest, the bypass kept, and one message.
    void expectLoaded (const qo::core::FactoryPreset& preset)
    {
        Values expected;
        // A parameter holds the snapped value, so the table's value is snapped in the same way
        // before the comparison.
        for (const auto& [id, value] : preset.values)
            expected[id] = state.getParameter (id).getNormalisableRange().snapToLegalValue (value);
        expectValues (expected);
        EXPECT_TRUE (isBypassed());
        EXPECT_EQ (preset.name.toStdString(), currentName());
        EXPECT_FALSE (presets.isModified());
        // Reading the count also empties it, ready for the next preset in a loop.
        EXPECT_EQ (1, takeMessages());
    }

    // Covers the bypass as well, unlike expectValues, and is compared exactly: where nothing may
    // change, not even the last bit of a float may.
    std::vector<float> normalisedValues()
    {
        std::vector<float> values;
        for (auto* parameter : processor.getParameters())
            values.push_back (parameter->getValue());
        return values;
    }

    // Declared before the processor, so the temporary home exists when the processor is
    // constructed and outlives it. The two references below point into the processor and so must
    // follow it.
    qo::test::TemporaryUserFolder userFolder;
    StandInProcessor processor;
    qo::core::StateManager& state = processor.getStateManager();
    qo::core::PresetManager& presets = processor.getPresetManager();
    ChangeCounter changes;
};

TEST_F (Presets, FreshProcessorHasNoPresetAndIsUnmodified)
{
    EXPECT_TRUE (presets.getCurrentPresetName().isEmpty());
    EXPECT_FALSE (presets.isModified());
    // Creating a processor must not leave a folder on the user's disk; saving a preset creates it.
    EXPECT_FALSE (presets.getPresetFolder().exists());
    EXPECT_TRUE (presets.getPresetFolder().isAChildOf (userFolder.getHome()));
    EXPECT_TRUE (presets.getPresetFolder().getFullPathName().endsWith ("Zo Radid/Quellor/Presets"));

    setPlain ("threshold", -20.0f);
    EXPECT_TRUE (presets.isModified());
    // Being modified depends on the values, not on whether something was touched: going back from
    // -20 to the starting -40 clears it.
    setPlain ("threshold", -40.0f);
    EXPECT_FALSE (presets.isModified());

    // The bypass is not part of a preset, but switching it still counts as a change.
    setPlain ("bypass", 1.0f);
    EXPECT_TRUE (presets.isModified());
}

TEST_F (Presets, FactoryPresetsLoadTheirValuesAndKeepTheBypass)
{
    const auto table = StandInProcessor::makePresets();
    juce::StringArray tableNames;
    for (const auto& preset : table)
        tableNames.add (preset.name);
    // The order matters too, because host program numbers and stepping go by the position in this
    // list.
    EXPECT_EQ (joined (tableNames), joined (presets.getFactoryPresetNames()));

    for (const auto& preset : table)
    {
        SCOPED_TRACE (preset.name);
        // Repeated for each preset, so values left by the preset before it cannot hide one that
        // this load fails to set.
        leaveEveryValueElsewhere();
        ASSERT_TRUE (presets.loadPreset (preset.name));
        expectLoaded (preset);
    }
}

// Hosts list the factory presets as their programs; choosing one is the
// same load as a click in the editor's list, and the host's display follows
// loads made in the editor. User presets are not programs.
TEST_F (Presets, HostProgramsAreTheFactoryPresets)
{
    struct ProgramChanges final : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        // The same callback also reports other changes, such as latency, so just those marked as
        // program changes count.
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override { count += details.programChanged ? 1 : 0; }
        int count = 0;
    } hostDisplay;
    processor.addListener (&hostDisplay);

    const auto table = StandInProcessor::makePresets();
    ASSERT_EQ (processor.getNumPrograms(), static_cast<int> (table.size()));

    // Counts down because a processor without a preset already reports program 0. Starting at the
    // last program makes each choice a real change, and the loop ends on program 0.
    for (int i = static_cast<int> (table.size()); --i >= 0;)
    {
        const auto& preset = table[static_cast<size_t> (i)];
        SCOPED_TRACE (preset.name);
        leaveEveryValueElsewhere();
        processor.setCurrentProgram (i);
        EXPECT_EQ (processor.getCurrentProgram(), i);
        expectLoaded (preset);
    }

    // A load in the editor's list moves the host's program.
    hostDisplay.count = 0;
    ASSERT_TRUE (presets.loadPreset ("Guitar - Chug"));
    takeMessages();
    // The position of Guitar - Chug in the factory table; a new preset placed before it in the
    // table moves this number.
    EXPECT_EQ (processor.getCurrentProgram(), 2);
    // The number of notifications is left open; what matters is that the host hears of the change
    // at least once.
    EXPECT_GE (hostDisplay.count, 1);

    // A user preset, or none, is shown as the first program.
    writePreset ("Mine", "<PARAMS><PARAM id=\"threshold\" value=\"-12.5\"/></PARAMS>");
    ASSERT_TRUE (presets.loadPreset ("Mine"));
    EXPECT_EQ (processor.getCurrentProgram(), 0);

    // A program the plug-in does not have changes nothing.
    const auto before = normalisedValues();
    takeMessages();
    // The indices just outside both ends of the table.
    for (const auto index : { -1, static_cast<int> (table.size()) })
        processor.setCurrentProgram (index);
    EXPECT_EQ (before, normalisedValues());
    EXPECT_EQ ("Mine", currentName());
    EXPECT_EQ (0, takeMessages());
    processor.removeListener (&hostDisplay);
}

TEST_F (Presets, SavedFileHasTheFrameworksXmlLayout)
{
    ASSERT_TRUE (presets.savePreset ("Fresh"));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (presetFile ("Fresh.qopreset").loadFileAsData (bytes));
    // The exact bytes of a file saved from a fresh processor: entries sorted by id, CRLF line
    // ends, two spaces of indent, no bypass, and no attributes on the root. Any change to the
    // writer that alters files on disk fails here.
    EXPECT_EQ ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
               "\r\n"
               "<PARAMS>\r\n"
               "  <PARAM id=\"attack\" value=\"1.0\"/>\r\n"
               "  <PARAM id=\"hold\" value=\"50.0\"/>\r\n"
               "  <PARAM id=\"range\" value=\"-80.0\"/>\r\n"
               "  <PARAM id=\"release\" value=\"200.0\"/>\r\n"
               "  <PARAM id=\"scHpf\" value=\"20.0\"/>\r\n"
               "  <PARAM id=\"threshold\" value=\"-40.0\"/>\r\n"
               "</PARAMS>\r\n",
               bytes.toString().toStdString());
}

TEST_F (Presets, SaveAndLoadUserPresets)
{
    setAll (sourceValues);
    ASSERT_TRUE (presets.savePreset ("Mine"));
    EXPECT_EQ ("Mine", currentName());
    EXPECT_FALSE (presets.isModified());
    EXPECT_EQ (1, takeMessages());
    EXPECT_EQ ("Mine", joined (presets.getUserPresetNames()));

    // Moves the values away from what was saved, so the load has something to bring back.
    setAll (defaults);
    EXPECT_TRUE (presets.isModified());
    ASSERT_TRUE (presets.loadPreset ("Mine"));
    expectValues (sourceValues);
    EXPECT_FALSE (presets.isModified());
    EXPECT_EQ (1, takeMessages());

    // Saving under the same name replaces the file without asking.
    setPlain ("threshold", -30.0f);
    ASSERT_TRUE (presets.savePreset ("Mine"));
    EXPECT_EQ (1, takeMessages());
    EXPECT_EQ ("Mine", joined (presets.getUserPresetNames()));
    setAll (defaults);
    // The third value, -30, is neither the default nor the one saved first, so it can come just
    // from the replaced file.
    ASSERT_TRUE (presets.loadPreset ("Mine"));
    EXPECT_FLOAT_EQ (-30.0f, getPlain ("threshold"));
}

TEST_F (Presets, UserNamesSortNaturallyAndSteppingWrapsAround)
{
    // Chosen to tell natural order from plain text order: digits compare as numbers, so 2 comes
    // before 3 and 10, and case is ignored, so the lower-case name sits between the others. Plain
    // comparison would put Mine 10 first.
    std::map<juce::String, float> thresholdOf { { "Mine 10", -11.0f }, { "mine 3", -13.0f }, { "Mine 2", -12.0f } };
    for (const auto& [name, threshold] : thresholdOf)
    {
        setPlain ("threshold", threshold);
        ASSERT_TRUE (presets.savePreset (name));
    }
    // Adds the factory presets' thresholds, so a step can be checked by the value it loads as well
    // as by the name it shows.
    for (const auto& preset : StandInProcessor::makePresets())
        for (const auto& [id, value] : preset.values)
            if (id == "threshold")
                thresholdOf[preset.name] = value;

    const juce::StringArray userNames { "Mine 2", "mine 3", "Mine 10" };
    EXPECT_EQ (joined (userNames), joined (presets.getUserPresetNames()));
    auto allNames = presets.getFactoryPresetNames();
    const auto firstFactory = allNames[0];
    const auto lastFactory = allNames[allNames.size() - 1];
    allNames.addArray (userNames);
    EXPECT_EQ (joined (allNames), joined (presets.getAllPresetNames()));

    // The full list is the factory presets followed by the user presets, and stepping treats it as
    // a ring: +1 from Mine 10 gives the first factory preset, and -1 from there gives Mine 10
    // again.
    const struct
    {
        juce::String start;
        int delta;
        juce::String expected;
    } cases[] {
        { {}, +1, allNames[1] }, // no preset is the first factory preset
        { {}, -1, "Mine 10" },
        { firstFactory, +1, allNames[1] },
        { firstFactory, -1, "Mine 10" },
        { "Mine 10", +1, firstFactory },
        { lastFactory, +1, "Mine 2" },
        { "Mine 2", +1, "mine 3" },
        { "Mine 2", -1, lastFactory },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.start + " " + juce::String (c.delta));
        // A new processor has no current preset, which the rows with an empty start need. It finds
        // the user presets saved above because it uses the same preset folder.
        StandInProcessor fresh;
        auto& manager = fresh.getPresetManager();
        if (c.start.isNotEmpty())
        {
            ASSERT_TRUE (manager.loadPreset (c.start));
        }
        auto& threshold = fresh.getStateManager().getParameter ("threshold");
        // Moves the threshold off the loaded preset, so a step that changed the name without
        // loading the values would fail below.
        threshold.setValueNotifyingHost (0.5f);

        manager.stepPreset (c.delta);

        EXPECT_EQ (c.expected.toStdString(), manager.getCurrentPresetName().toStdString());
        EXPECT_NEAR (thresholdOf[c.expected], threshold.convertFrom0to1 (threshold.getValue()), 0.001f);
    }
}

// The list shows file names, so the current name after a save or load must be
// the file's name, or header and stepping would lose their place in the list.
TEST_F (Presets, TheCurrentNameIsTheNameTheFileGets)
{
    const auto longName = juce::String::repeatedString ("x", 200);
    const auto shortened = juce::String::repeatedString ("x", 128); // the longest file name a name may give

    // Characters a file name may not hold are dropped, not replaced, so a/b becomes ab. The 200
    // letters are cut to 128.
    const struct
    {
        juce::String typed, listed;
    } cases[] {
        { "a/b", "ab" },
        { "Mine: 2?", "Mine 2" },
        { longName, shortened },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.listed);
        // Sorts before each of the listed names, so stepping back by one must arrive here.
        ASSERT_TRUE (presets.savePreset ("aaa")); // the neighbour before it in the list
        setAll (sourceValues);

        ASSERT_TRUE (presets.savePreset (c.typed));
        EXPECT_TRUE (presetFile (c.listed + ".qopreset").existsAsFile());
        EXPECT_EQ (c.listed.toStdString(), currentName());
        EXPECT_EQ (joined ({ "aaa", c.listed }), joined (presets.getUserPresetNames()));

        setAll (defaults);
        // Loads by the text as typed, which has to lead to the same file as it did when saving.
        ASSERT_TRUE (presets.loadPreset (c.typed));
        expectValues (sourceValues);
        EXPECT_EQ (c.listed.toStdString(), currentName());

        // Works just if the current name is found in the list; a name that kept the typed form
        // would have no place there.
        presets.stepPreset (-1);
        EXPECT_EQ ("aaa", currentName());

        // Empties the folder for the next row, whose step back relies on exactly two user presets.
        presets.deletePreset (c.listed);
        presets.deletePreset ("aaa");
        ASSERT_TRUE (presets.getUserPresetNames().isEmpty());
    }
}

// A factory name always means the factory preset, so a user file of that name
// could never be loaded or deleted from the plug-in.
TEST_F (Presets, SavingUnderAFactoryNameIsRefused)
{
    // The typed name is cleaned before it is compared with the factory names, so Guitar/ - Chug is
    // refused as Guitar - Chug. The comparison is case-sensitive: default is a name of its own.
    const struct
    {
        const char* name;
        bool saved;
    } cases[] {
        { "Default", false },
        { "Guitar - Chug", false },
        { "Guitar/ - Chug", false }, // becomes the factory name on disk
        { "default", true },
        { "Default 2", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        modifyAfterLoading ("Guitar - Chug");
        const auto before = filesUnder (userFolder.getHome());

        // The result of a save converts to bool where success is enough and carries the reason in
        // problem where the kind of failure matters.
        EXPECT_EQ (c.saved ? Problem::none : Problem::factoryName, presets.savePreset (c.name).problem);

        if (! c.saved)
        {
            EXPECT_EQ (before, filesUnder (userFolder.getHome()));
            EXPECT_EQ ("Guitar - Chug", currentName());
            EXPECT_TRUE (presets.isModified());
            EXPECT_EQ (0, takeMessages());
        }
        else
        {
            EXPECT_EQ (c.name, currentName());
            EXPECT_TRUE (presets.getUserPresetNames().contains (c.name));
        }
    }
}

TEST_F (Presets, NamesNeverLeadOutsideThePresetFolder)
{
    // Files a careless path would reach.
    const auto base = presets.getPresetFolder();
    // These lie where uncleaned names would lead: in the home folder for ~/x, and one and two
    // levels up for names with dots and slashes. Presets.qopreset is what the folder's own path
    // turns into when the extension is added to an empty name.
    const juce::File sentinels[] { userFolder.getHome().getChildFile ("x.qopreset"),
                                   base.getParentDirectory().getChildFile ("x.qopreset"),
                                   base.getParentDirectory().getChildFile ("Presets.qopreset"),
                                   base.getParentDirectory().getParentDirectory().getChildFile ("x.qopreset") };
    for (const auto& sentinel : sentinels)
    {
        ASSERT_TRUE (sentinel.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (sentinel.replaceWithText ("keep"));
    }

    // Separators and colons are dropped while dots and tildes stay, so ../x becomes ..x, an
    // ordinary file name once the slash is gone. What is then empty or made of dots alone is
    // refused, as ../ is. A reserved device name is refused in any case and with any extension,
    // but COM10 and console merely start like one.
    const struct
    {
        const char* name;
        const char* fileName; // nullptr: the name is refused
    } cases[] {
        { "../x", "..x.qopreset" },
        { "..\\x", "..x.qopreset" },
        { "../../../x", "......x.qopreset" },
        { "/x", "x.qopreset" },
        { "~/x", "~x.qopreset" },
        { "~root", "~root.qopreset" },
        { "C:\\x", "Cx.qopreset" },
        { "", nullptr },
        { ".", nullptr },
        { "..", nullptr },
        { "...", nullptr },
        { "/", nullptr },
        { "../", nullptr },
        // Windows keeps these for devices, with any extension.
        { "CON", nullptr },
        { "nul.txt", nullptr },
        { "Aux ", nullptr },
        { "com1", nullptr },
        { "LPT9", nullptr },
        { "COM10", "COM10.qopreset" },
        { "console", "console.qopreset" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Gives each row the same known current name, so a refused save can be seen to keep it.
        presets.loadPreset ("Default");
        takeMessages();
        const auto before = filesUnder (userFolder.getHome());

        const auto saved = presets.savePreset (c.name);
        // Not const, because the file a successful save adds is taken out again before the
        // comparison.
        auto after = filesUnder (userFolder.getHome());

        if (c.fileName == nullptr)
        {
            EXPECT_EQ (Problem::unusableName, saved.problem);
            EXPECT_EQ (0, takeMessages());
            EXPECT_EQ ("Default", currentName());
            EXPECT_EQ (before, after);
            EXPECT_FALSE (presets.loadPreset (c.name));
        }
        else
        {
            EXPECT_TRUE (saved);
            const auto expectedFile = presetFile (c.fileName);
            // Removing the expected path must leave the map as it was before, which shows that
            // exactly one file appeared and that the sentinels kept their content.
            EXPECT_EQ (1u, after.erase (expectedFile.getFullPathName()));
            EXPECT_EQ (before, after);
            EXPECT_TRUE (presets.loadPreset (c.name));
        }

        // Deletes by the raw name: this must remove the file just saved, or nothing for a refused
        // name, and must not touch the sentinels. The folder is then ready for the next row.
        presets.deletePreset (c.name);
        EXPECT_EQ (before, filesUnder (userFolder.getHome()));
    }
}

TEST_F (Presets, FactoryNamesWinOverUserPresetsOfTheSameName)
{
    // Only a file made outside the plug-in can carry a factory name.
    writePreset ("Default", "<PARAMS><PARAM id=\"threshold\" value=\"-20\"/></PARAMS>");
    const auto allNames = presets.getAllPresetNames();
    EXPECT_EQ (0, allNames.indexOf ("Default"));
    // Searching from index 1 skips the factory entry and finds the user's file, the last in the
    // list; the name is listed twice.
    EXPECT_EQ (allNames.size() - 1, allNames.indexOf ("Default", false, 1));
    EXPECT_TRUE (presetFile ("Default.qopreset").existsAsFile());

    ASSERT_TRUE (presets.loadPreset ("Default"));
    // The file holds -20, so -40 shows that the factory preset was loaded.
    EXPECT_FLOAT_EQ (-40.0f, getPlain ("threshold"));
    takeMessages();

    // Refused because the name means the factory preset, so the file stays, the current name stays
    // and no message is sent.
    presets.deletePreset ("Default");
    EXPECT_TRUE (presetFile ("Default.qopreset").existsAsFile());
    EXPECT_EQ ("Default", currentName());
    EXPECT_EQ (0, takeMessages());
}

TEST_F (Presets, TheReaderIsTolerant)
{
    // Numbers outside the range are clamped and then snapped: hold 1000 becomes 500, release 1
    // becomes 5 and threshold -20.004 becomes -20. Infinities and exponents too large for a float
    // end at the limits in the same way. NaN or text that is not wholly a number, such as 300 ms,
    // counts as no value, and the parameter goes to its default.
    const struct
    {
        const char* name;
        juce::String text;
        // Just what the file sets; parameters not listed must be at their defaults after the load.
        // In the row with a nested entry, attack is therefore expected at 1, since entries below
        // the root's direct children are not read.
        Values expected;
    } cases[] {
        { "Partial", "<PARAMS><PARAM id=\"threshold\" value=\"-20\"/></PARAMS>", { { "threshold", -20.0f } } },
        { "Any tags and root attributes",
          "<Whatever stateVersion=\"1\" editorScale=\"2.0\"><Entry id=\"hold\" value=\"100\"/><x id=\"attack\" value=\"5\"/></Whatever>",
          { { "hold", 100.0f }, { "attack", 5.0f } } },
        { "Out of range and off the step",
          "<PARAMS><PARAM id=\"hold\" value=\"1000\"/><PARAM id=\"release\" value=\"1\"/><PARAM id=\"threshold\" value=\"-20.004\"/></PARAMS>",
          { { "hold", 500.0f }, { "release", 5.0f }, { "threshold", -20.0f } } },
        { "Entries without id or value or with unknown ids",
          "<PARAMS><PARAM value=\"-20\"/><PARAM id=\"\" value=\"-20\"/><PARAM id=\"threshold\"/><PARAM id=\"gain\" value=\"3\"/>"
          "<PARAM id=\"release\" value=\"300\"/></PARAMS>",
          { { "release", 300.0f } } },
        // A threshold of 0 dB, say, would shut the track: no number, no value.
        { "Not a number",
          "<PARAMS><PARAM id=\"threshold\" value=\"loud\"/><PARAM id=\"hold\" value=\"\"/><PARAM id=\"release\" value=\"300 ms\"/>"
          "<PARAM id=\"attack\" value=\"-\"/><PARAM id=\"range\" value=\".\"/></PARAMS>",
          {} },
        { "Numbers in spaces", "<PARAMS><PARAM id=\"threshold\" value=\" -20.5 \"/><PARAM id=\"hold\" value=\"1e2\"/></PARAMS>",
          { { "threshold", -20.5f }, { "hold", 100.0f } } },
        { "NaN and infinities", "<PARAMS><PARAM id=\"threshold\" value=\"nan\"/><PARAM id=\"hold\" value=\"inf\"/><PARAM id=\"release\" value=\"-inf\"/></PARAMS>",
          { { "hold", 500.0f }, { "release", 5.0f } } },
        { "Numbers beyond any float", "<PARAMS><PARAM id=\"hold\" value=\"1e300\"/><PARAM id=\"release\" value=\"-3e4467440737095516\"/>"
                                      "<PARAM id=\"attack\" value=\"2.5e-0000000000000000000000\"/></PARAMS>",
          { { "hold", 500.0f }, { "release", 5.0f }, { "attack", 2.5f } } },
        { "Character references", "<PARAMS note=\"a &amp; b\"><PARAM id=\"threshold\" value=\"&#45;2&#x30;\"/></PARAMS>",
          { { "threshold", -20.0f } } },
        { "Last entry wins", "<PARAMS><PARAM id=\"threshold\" value=\"-20\"/><PARAM id=\"threshold\" value=\"-30\"/></PARAMS>",
          { { "threshold", -30.0f } } },
        { "Grandchildren", "<PARAMS><PARAM id=\"threshold\" value=\"-20\"><PARAM id=\"attack\" value=\"5\"/></PARAM></PARAMS>",
          { { "threshold", -20.0f } } },
        { "Only the bypass", header + "<PARAMS>\r\n  <PARAM id=\"bypass\" value=\"0.0\"/>\r\n</PARAMS>\r\n", {} },
    };

    // Differs from the 2.0 that one row carries on its root element, so a load that took over the
    // editor's scale would be caught below.
    state.setEditorScale (1.25f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Starts from another preset with the bypass on, so leftovers of that preset would show,
        // and so would a file's bypass entry if the load applied it.
        modifyAfterLoading ("Guitar - Chug");
        writePreset (c.name, c.text);

        ASSERT_TRUE (presets.loadPreset (c.name));

        expectValues (c.expected);
        EXPECT_TRUE (isBypassed());
        EXPECT_FLOAT_EQ (1.25f, state.getEditorScale());
        EXPECT_EQ (c.name, currentName());
        EXPECT_FALSE (presets.isModified());
        EXPECT_EQ (1, takeMessages());
    }
}

TEST_F (Presets, FailedLoadsChangeNothing)
{
    // Several of these hold a readable threshold entry ahead of the damage. It must not be
    // applied: the whole text has to be accepted before a parameter is touched.
    const struct
    {
        const char* name;
        // An absent file and an empty one are different cases: the first is reported as missing,
        // the second as damaged.
        std::optional<juce::String> text; // none: no file at all
    } cases[] {
        { "Missing", std::nullopt },
        { "Not XML", juce::String ("threshold = -20") },
        { "Empty", juce::String() },
        { "Header only", header },
        { "Cut inside the root tag", header + "<PARAMS" },
        { "Cut inside the root attributes", header + "<PARAMS stateVersion=\"2\" editorScale=\"1.0\"" },
        { "Cut after a child", header + "<PARAMS>\r\n  <PARAM id=\"threshold\" value=\"-20.0\"/>\r\n" },
        { "Unclosed quote", "<PARAMS><PARAM id=\"threshold\" value=\"-20/></PARAMS>" },
        { "Text after the root", "<PARAMS><PARAM id=\"threshold\" value=\"-20\"/></PARAMS> trailing" },
        // The framework's parser never returns from these.
        { "Instruction before text", "<PARAMS><?x?>><PARAM id=\"threshold\" value=\"-20\"/></PARAMS>" },
        { "Entity with a stray ampersand", "<!DOCTYPE p [<!ENTITY a \"x1;&\">]><PARAMS><PARAM id=\"threshold\" value=\"&a;\"/></PARAMS>" },
        { "Stray ampersands", "<PARAMS>&<PARAM id=\"threshold\" value=\"-20\"/>&#x;</PARAMS>" },
        { "Instruction inside the root", header + "<PARAMS>\r\n  <?qo keep?>note\r\n  <PARAM id=\"threshold\" value=\"-20.0\"/>\r\n</PARAMS>\r\n" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        modifyAfterLoading ("Guitar - Chug");
        if (c.text.has_value())
            writePreset (c.name, *c.text);
        // Taken after the knob move and the bypass, so a failed load must preserve these edits as
        // well as the preset's values.
        const auto before = normalisedValues();

        EXPECT_EQ (c.text.has_value() ? Problem::damaged : Problem::missing, presets.loadPreset (c.name).problem);

        EXPECT_EQ (before, normalisedValues());
        EXPECT_EQ ("Guitar - Chug", currentName());
        EXPECT_TRUE (presets.isModified());
        EXPECT_EQ (0, takeMessages());
    }

    // A folder carrying a preset's name is not a preset.
    ASSERT_TRUE (presetFile ("Folder.qopreset").createDirectory().wasOk());
    // The path exists, so a check for mere existence would not be enough here.
    EXPECT_FALSE (presets.loadPreset ("Folder"));
    EXPECT_EQ ("Guitar - Chug", currentName());
    EXPECT_EQ (0, takeMessages());
}

// The file is read as UTF-8 or, with its byte-order mark, as UTF-16.
TEST_F (Presets, BrokenUnicodeIsDamagedButUtf16Loads)
{
    const std::string preset = "<PARAMS><PARAM id=\"threshold\" value=\"-20\"/></PARAMS>";
    // FF FE is the byte-order mark of little-endian UTF-16. Each character of the preset is ASCII,
    // so following it with a zero byte gives its two-byte form.
    std::string utf16 = "\xff\xfe";
    for (const auto c : preset)
        utf16 += std::string { c, '\0' };

    const struct
    {
        const char* name;
        // A std::string keeps its length and so can hold the zero bytes of the UTF-16 text. The
        // split literal in the row with E7 bytes is needed because the A after them would
        // otherwise be read as another hex digit of the escape.
        std::string bytes;
        bool loads;
    } cases[] {
        { "Lead bytes without continuation", "<PARAMS><PARAM id=\"threshold\" value=\"-20\"/>\xd4\xd4\xd4</PARAMS>", false },
        { "Sequence cut short", "<PARAMS><PARAM id=\"threshold\" value=\"-20\xe2\x82\"/></PARAMS>", false },
        { "Continuation without a lead", "<PARAMS \x80><PARAM id=\"threshold\" value=\"-20\"/></PARAMS>", false },
        { "Lead bytes as continuations", "<PARAMS><PARAM id=\"threshold\" value=\"-20\"/></PAR\xe7\xe7\xe7" "AMS>", false },
        { "UTF-16 with its byte-order mark", utf16, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        modifyAfterLoading ("Guitar - Chug");
        presets.getPresetFolder().createDirectory();
        // Written as raw bytes, since writing through a juce::String would encode the text anew
        // and lose the broken sequences.
        ASSERT_TRUE (presetFile (juce::String (c.name) + ".qopreset").replaceWithData (c.bytes.data(), c.bytes.size()));
        const auto before = normalisedValues();

        EXPECT_EQ (c.loads, static_cast<bool> (presets.loadPreset (c.name)));

        if (c.loads)
        {
            EXPECT_FLOAT_EQ (-20.0f, getPlain ("threshold"));
            EXPECT_EQ (c.name, currentName());
        }
        else
        {
            EXPECT_EQ (before, normalisedValues());
            EXPECT_EQ ("Guitar - Chug", currentName());
        }
    }
}

// Each failure says why, for the panel to show; an older file of the name
// keeps its content, and no temporary file is left behind.
TEST_F (Presets, FailedSavesChangeNothingAndSayWhy)
{
    // Each row prepares the disk so that a different step of saving fails: creating the folder,
    // replacing the target, or writing the content.
    const struct
    {
        const char* name;
        std::function<void (const juce::File& folder)> obstruct;
        bool diskFull;
        Problem problem;
    } cases[] {
        // What a read-only folder does, for root too, who may write anywhere.
        { "folder cannot be created", [] (const juce::File& folder)
          {
              // The parent must exist before a file can take the folder's place; with a file
              // there, the folder cannot be created.
              folder.getParentDirectory().createDirectory();
              folder.replaceWithText ("a file where the folder belongs");
          }, false, Problem::folderReadOnly },
        { "target is a folder", [] (const juce::File& folder)
          { folder.getChildFile ("Busy.qopreset").getChildFile ("inside").create(); }, false, Problem::cannotReplace },
        // The file stops short: the stream's last write reports no error.
        { "disk full over an older file", [] (const juce::File& folder)
          {
              // The older file must survive the failed save, which the comparison of the files
              // before and after shows.
              folder.createDirectory();
              folder.getChildFile ("Busy.qopreset").replaceWithText ("<PARAMS/>");
          }, true, Problem::diskFull },
        { "disk full", [] (const juce::File& folder) { folder.createDirectory(); }, true, Problem::diskFull },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        modifyAfterLoading ("Guitar - Chug");
        const auto folder = presets.getPresetFolder();
        c.obstruct (folder);
        // Taken after the obstruction is in place, so what the row itself put there does not count
        // as a change.
        const auto before = filesUnder (userFolder.getHome());

        // The limit lives just as long as this lambda runs, so it applies to the save and is
        // lifted before the checks and the next row's preparation write or read files.
        const auto saved = [&]
        {
            std::optional<qo::test::FileSizeLimit> full;
            if (c.diskFull)
                full.emplace (64);
            return presets.savePreset ("Busy");
        }();

        EXPECT_EQ (c.problem, saved.problem);
        EXPECT_EQ ("Guitar - Chug", currentName());
        EXPECT_TRUE (presets.isModified());
        EXPECT_EQ (0, takeMessages());
        EXPECT_EQ (before, filesUnder (userFolder.getHome())); // no temporary file left behind
        // Removes the obstruction together with the folder above it, so the next row starts
        // without a preset folder.
        folder.getParentDirectory().deleteRecursively();
    }
}

TEST_F (Presets, PresetSavedAfterAStateRestoreCarriesAndIgnoresTheRootAttributes)
{
    // A second processor supplies the saved state, so what arrives in the fixture's processor can
    // come just from the restored data.
    StandInProcessor source;
    for (const auto& [id, value] : sourceValues)
    {
        auto& parameter = source.getStateManager().getParameter (id);
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
    }
    source.getStateManager().setEditorScale (1.5f);
    juce::MemoryBlock blob;
    source.getStateManager().writeState (blob);
    // Restoring a state brings the version and the editor's scale along as root attributes, which
    // the file saved from a fresh processor did not have.
    state.readState (blob.getData(), static_cast<int> (blob.getSize()));

    ASSERT_TRUE (presets.savePreset ("Restored"));

    // Read with JUCE's own parser, independently of the preset reader under test.
    const auto xml = juce::XmlDocument::parse (presetFile ("Restored.qopreset"));
    ASSERT_NE (nullptr, xml);
    EXPECT_TRUE (xml->hasTagName ("PARAMS"));
    EXPECT_EQ ("2", xml->getStringAttribute ("stateVersion").toStdString());
    EXPECT_EQ ("1.5", xml->getStringAttribute ("editorScale").toStdString());
    // The six parameters of the defaults map; the bypass is left out although the restored state
    // may differ in it.
    EXPECT_EQ (6, xml->getNumChildElements());
    EXPECT_EQ (nullptr, xml->getChildByAttribute ("id", "bypass"));

    // Set to something other than the 1.5 in the file, so the load can be seen to ignore that
    // attribute.
    state.setEditorScale (1.0f);
    setAll (defaults);
    ASSERT_TRUE (presets.loadPreset ("Restored"));
    expectValues (sourceValues);
    EXPECT_FLOAT_EQ (1.0f, state.getEditorScale());
}

// With the current preset deleted, the header names the first factory
// preset, "Default": the values are modified exactly when they differ from it.
TEST_F (Presets, AfterTheCurrentPresetIsDeletedValuesCountAsModifiedAgainstDefault)
{
    // A row sets the saved values, saves, applies the later changes and then deletes. Afterwards
    // what was saved no longer counts: the first row is modified although nothing moved since the
    // save, and the third is not although each value did.
    const struct
    {
        const char* name;
        Values saved;
        Values changedAfterwards;
        bool modified;
    } cases[] {
        { "saved and deleted unchanged", sourceValues, {}, true },
        { "Default's values", defaults, {}, false },
        { "changed back to Default's values", sourceValues, defaults, false },
        { "one value away from Default", defaults, { { "release", 300.0f } }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Sets the full list of values, so nothing is carried over from the row before.
        setAll (c.saved);
        ASSERT_TRUE (presets.savePreset ("Mine"));
        setAll (c.changedAfterwards);
        presets.deletePreset ("Mine");
        EXPECT_EQ (c.modified, presets.isModified());
    }

    // the bypass is no part of a preset, and stays as it was
    setAll (defaults);
    // Switching the bypass after a load counts as a change, but here it was already on when the
    // preset was saved, and deleting the preset must not turn it into one.
    setPlain ("bypass", 1.0f);
    ASSERT_TRUE (presets.savePreset ("Mine"));
    presets.deletePreset ("Mine");
    EXPECT_FALSE (presets.isModified());
}

TEST_F (Presets, DeletingRemovesUserFilesOnly)
{
    setAll (sourceValues);
    ASSERT_TRUE (presets.savePreset ("Mine"));
    // Makes the values differ from the saved preset too, so the delete happens in a modified
    // state.
    setPlain ("threshold", -20.0f);
    takeMessages();

    EXPECT_TRUE (presets.deletePreset ("Mine"));
    EXPECT_FALSE (presetFile ("Mine.qopreset").exists());
    EXPECT_TRUE (presets.getCurrentPresetName().isEmpty());
    EXPECT_TRUE (presets.isModified());
    EXPECT_EQ (1, takeMessages());

    // A missing file is no error; the current name is kept when it is another one.
    ASSERT_TRUE (presets.loadPreset ("Default"));
    takeMessages();
    // The reason is reported, yet a message still goes out, so listeners hear that the preset is
    // gone.
    EXPECT_EQ (Problem::missing, presets.deletePreset ("Never saved").problem);
    EXPECT_EQ ("Default", currentName());
    EXPECT_EQ (1, takeMessages());

    ASSERT_TRUE (presets.savePreset ("Gone"));
    // Removes the file outside the manager, which still holds the name as current; deleting it
    // must then clear that name.
    ASSERT_TRUE (presetFile ("Gone.qopreset").deleteFile());
    takeMessages();
    EXPECT_EQ (Problem::missing, presets.deletePreset ("Gone").problem);
    EXPECT_TRUE (presets.getCurrentPresetName().isEmpty());
    EXPECT_EQ (1, takeMessages());

    // What cannot be removed, as a locked file, stays, and so does the
    // current name: root may delete any file, but not a folder with files.
    ASSERT_TRUE (presets.savePreset ("Stuck"));
    // Swaps the file for a folder of the same name with a file inside, which a plain delete cannot
    // remove.
    ASSERT_TRUE (presetFile ("Stuck.qopreset").deleteFile());
    ASSERT_TRUE (presetFile ("Stuck.qopreset").getChildFile ("inside").create());
    takeMessages();
    EXPECT_EQ (Problem::locked, presets.deletePreset ("Stuck").problem);
    EXPECT_TRUE (presetFile ("Stuck.qopreset").getChildFile ("inside").existsAsFile());
    EXPECT_EQ ("Stuck", currentName());
    // Nothing was changed, so there is nothing to announce, unlike with a missing file.
    EXPECT_EQ (0, takeMessages());
}

// Damaged copies of a saved file: none may crash, a load that fails changes
// nothing, and a file cut anywhere before its root element closes fails.
TEST_F (Presets, DamagedFilesNeverCrashAndFailedLoadsChangeNothing)
{
    setAll (sourceValues);
    ASSERT_TRUE (presets.savePreset ("Source"));
    juce::MemoryBlock valid;
    ASSERT_TRUE (presetFile ("Source.qopreset").loadFileAsData (valid));
    // The size from which a cut file is still complete. The file ends in the closing tag and CRLF,
    // so for N bytes this is N - 2: the cuts to N - 2 and N - 1 bytes must load and shorter ones
    // must fail. Character and byte positions agree because the file is ASCII.
    const auto rootClosed = static_cast<size_t> (valid.toString().lastIndexOfChar ('>') + 1);

    modifyAfterLoading ("Guitar - Chug");
    // The state that each refused load must leave untouched; the lambda restores it after a load
    // that succeeds.
    const auto before = normalisedValues();
    int loaded = 0, refused = 0;

    // Writes the bytes as a preset, loads it and checks that the outcome is consistent. Pass true
    // or false where the outcome is known, as for cuts; without a value either outcome is
    // accepted, since a flipped bit may or may not leave a readable file.
    const auto check = [&] (const juce::MemoryBlock& bytes, std::optional<bool> expectLoaded)
    {
        // A new file each time: rewriting one file in place makes the file
        // system flush it to disk on every write.
        const auto name = "Damaged " + juce::String (loaded + refused);
        // One of the two counters grows with each finished check, so the name has not been used
        // before.
        const auto file = presetFile (name + ".qopreset");
        {
            // The inner block closes the stream, and so completes the file, before the load reads
            // it.
            std::ofstream out (file.getFullPathName().toStdString(), std::ios::binary);
            out.write (static_cast<const char*> (bytes.getData()), static_cast<std::streamsize> (bytes.getSize()));
            ASSERT_TRUE (out.good());
        }

        const auto ok = static_cast<bool> (presets.loadPreset (name));
        // Deleted whatever the outcome, so that thousands of files do not pile up in the folder.
        file.deleteFile();

        if (expectLoaded.has_value())
        {
            EXPECT_EQ (*expectLoaded, ok) << "cut at " << bytes.getSize();
        }

        if (! ok)
        {
            ++refused;
            EXPECT_EQ (before, normalisedValues());
            EXPECT_EQ ("Guitar - Chug", currentName());
            EXPECT_TRUE (presets.isModified());
            EXPECT_EQ (0, takeMessages());
            return;
        }

        ++loaded;
        // Just a cut behind the closing tag is sure to hold all the values; a file with altered
        // bytes may load with others.
        if (expectLoaded == true)
            expectValues (sourceValues);
        EXPECT_TRUE (isBypassed());
        EXPECT_EQ (name.toStdString(), currentName());
        EXPECT_FALSE (presets.isModified());
        EXPECT_EQ (1, takeMessages());
        // Back to the state in which the before values were taken, with no message pending, as the
        // next check needs.
        modifyAfterLoading ("Guitar - Chug");
    };

    // Starts with the empty file and ends one byte short of the whole.
    for (size_t size = 0; size < valid.getSize(); ++size)
        check ({ valid.getData(), size }, size >= rootClosed);

    for (size_t bit = 0; bit < valid.getSize() * 8; ++bit)
    {
        auto flipped = valid;
        // Flips a single bit: number 13, for example, is bit 5 of byte 1, so that byte is combined
        // with the mask 32.
        flipped[bit / 8] = static_cast<char> (flipped[bit / 8] ^ (1 << (bit % 8)));
        check (flipped, std::nullopt);
    }

    // The fixed seed gives the same damage in each run, so a failure can be repeated.
    juce::Random random (0x5eed);

    for (int i = 0; i < 500; ++i)
    {
        auto damaged = valid;
        // The upper end of the range is exclusive, so 2 to 5 bytes are overwritten.
        for (int j = random.nextInt ({ 2, 6 }); --j >= 0;)
            damaged[static_cast<size_t> (random.nextInt (static_cast<int> (damaged.getSize())))] = static_cast<char> (random.nextInt (256));
        check (damaged, std::nullopt);

        // Between 0 and 399 bytes, so an empty file can turn up here as well.
        juce::MemoryBlock noise (static_cast<size_t> (random.nextInt (400)));
        random.fillBitsRandomly (noise.getData(), noise.getSize());
        check (noise, std::nullopt);
    }

    // Both outcomes must have occurred, or one half of the checks in the lambda would never have
    // run.
    EXPECT_GT (loaded, 0);
    EXPECT_GT (refused, 0);
}

// A knob move, then a preset change or an A/B switch, then a toggle (which
// opens no transaction of its own): one undo must keep the knob move.
TEST_F (Presets, PresetChangesAndSwitchesAreUndoneOnTheirOwn)
{
    // The ways to replace many values at once. Each has to open an undo transaction of its own, or
    // it would join the knob move made before it.
    const struct
    {
        const char* name;
        std::function<void (StandInProcessor&)> change;
    } cases[] {
        { "factory load", [] (StandInProcessor& p) { EXPECT_TRUE (p.getPresetManager().loadPreset ("Guitar - Chug")); } },
        { "user load", [] (StandInProcessor& p) { EXPECT_TRUE (p.getPresetManager().loadPreset ("Mine")); } },
        { "step", [] (StandInProcessor& p) { p.getPresetManager().stepPreset (+1); } },
        { "host's program", [] (StandInProcessor& p) { p.setCurrentProgram (2); } },
        { "A/B switch", [] (StandInProcessor& p) { p.getStateManager().selectSnapshot (1); } },
    };

    writePreset ("Mine", "<PARAMS><PARAM id=\"threshold\" value=\"-12.5\"/><PARAM id=\"hold\" value=\"100\"/></PARAMS>");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Starts each row with an empty undo history and the threshold at its default of -40,
        // which the last check returns to.
        StandInProcessor fresh;
        auto& freshState = fresh.getStateManager();
        auto& threshold = freshState.getParameter ("threshold");
        auto& bypass = freshState.getParameter ("bypass");
        auto& undo = freshState;

        freshState.beginUndoTransaction(); // a knob drag
        qo::test::editAsUser (threshold, -20.0f);
        c.change (fresh);
        // Lands in the transaction opened by the change above, so the two are undone together.
        qo::test::editAsUser (bypass, 1.0f);

        ASSERT_TRUE (undo.undo());
        // The first undo takes back the toggle and the change and arrives at the knob's -20. Had
        // the change joined the knob's transaction, this would already be -40.
        EXPECT_FLOAT_EQ (-20.0f, threshold.convertFrom0to1 (threshold.getValue()));
        EXPECT_FLOAT_EQ (0.0f, bypass.getValue());

        // The second undo takes back the knob move itself.
        ASSERT_TRUE (undo.undo());
        EXPECT_FLOAT_EQ (-40.0f, threshold.convertFrom0to1 (threshold.getValue()));
    }
}

// A restored project is what the user set; only a later change marks it.
TEST_F (Presets, ARestoredHostStateIsTheNewBaseline)
{
    StandInProcessor source;
    for (const auto& [id, value] : sourceValues)
    {
        auto& parameter = source.getStateManager().getParameter (id);
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
    }
    juce::MemoryBlock blob;
    source.getStateInformation (blob);

    // The blob is restored on the message thread or on a host's thread, and one row passes data
    // that is refused, which must leave the processor modified as it was.
    const struct
    {
        const char* name;
        std::function<void (StandInProcessor&)> restore;
        bool modified;
    } cases[] {
        { "on the message thread", [&] (StandInProcessor& p) { p.setStateInformation (blob.getData(), static_cast<int> (blob.getSize())); }, false },
        { "on another thread", [&] (StandInProcessor& p)
          {
              // Joined before anything is checked, so the restore has finished; the pump then
              // handles whatever it posted to the message thread.
              std::thread host ([&] { p.setStateInformation (blob.getData(), static_cast<int> (blob.getSize())); });
              host.join();
              EXPECT_FALSE (p.getPresetManager().isModified()); // the baseline is taken on the host's thread
              qo::test::pumpMessages();
          },
          false },
        { "a refused blob", [] (StandInProcessor& p) { p.setStateInformation ("PARAMS", 3); }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        StandInProcessor restored;
        auto& manager = restored.getPresetManager();
        manager.addChangeListener (&changes);
        auto& threshold = restored.getStateManager().getParameter ("threshold");
        // Makes the processor modified before the restore, so an unmodified state afterwards must
        // come from the restore.
        threshold.setValueNotifyingHost (threshold.convertTo0to1 (-30.0f));
        ASSERT_TRUE (manager.isModified());
        takeMessages();

        c.restore (restored);
        // Addresses this processor's manager directly, because takeMessages delivers the messages
        // of the fixture's own.
        manager.dispatchPendingMessages();

        EXPECT_EQ (c.modified, manager.isModified());
        EXPECT_TRUE (manager.getCurrentPresetName().isEmpty());
        // Counts a message whether the pump or the line above delivered it: one for a restore,
        // none for the refused blob.
        EXPECT_EQ (c.modified ? 0 : 1, std::exchange (changes.count, 0));

        if (! c.modified)
        {
            // The restored threshold is -12.5, so -20 is a change against the new baseline.
            threshold.setValueNotifyingHost (threshold.convertTo0to1 (-20.0f));
            EXPECT_TRUE (manager.isModified());
        }
        manager.removeChangeListener (&changes);
    }
}

} // namespace
