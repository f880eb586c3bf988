/*
 * Runs the renderer's command line in-process and checks what a user would see: the exit code, the
 * text on the two streams and the files left on disk. The fixture gives a test its own working
 * directory with one short take in it, and the tests add whatever else they need. A run replaces
 * the text of the run before, so results have to be read before the next one starts. Where the
 * audio itself matters, the written file is compared with samples computed by a processor of the
 * test's own or with the key file.
 */
#include "AudioFiles.h"
#include "FileSizeLimit.h"
#include "plugins/quellor/GateHarness.h"

#include "plugins/quellor/render/RenderApp.h"

#include <sstream>

namespace qo::test
{
namespace
{
using plugins::quellor::RenderApp;

// Members are initialised in the order they stand: dir takes its path from folder, and
// previousDirectory is read while the fixture is constructed, before SetUp moves the process
// elsewhere.
class RenderAppTest : public testing::Test
{
protected:
    // Supplies just a unique path. Nothing exists there until SetUp creates a directory under that
    // name.
    juce::TemporaryFile folder;
    juce::File dir = folder.getFile();
    std::ostringstream out, err;

    // The take lasts 0.6 s, which at 48 kHz is 28800 samples per channel, the length several tests
    // check for. Its tone fills the middle third, so a gate that follows it is open for about 33 %
    // of the time.
    void SetUp() override
    {
        dir.createDirectory();
        dir.setAsCurrentWorkingDirectory(); // relative names are the user's usual way
        SignalBuilder signal (48000.0);
        signal.silence (0.2).sine (300.0, -10.0f, 0.2).silence (0.2);
        AudioFiles::write (dir.getChildFile ("take.wav"), signal.toBuffer (2), 48000.0, 24);
    }

    // The working directory belongs to the whole process, so it is put back first. Otherwise the
    // process would be left standing in a folder that has just been deleted, and later relative
    // paths would have nowhere to resolve.
    void TearDown() override
    {
        previousDirectory.setAsCurrentWorkingDirectory();
        dir.deleteRecursively();
    }

    // Both streams are emptied first, so that out and err hold the text of this run alone and can
    // be compared as whole strings.
    int run (juce::StringArray args)
    {
        out.str ({});
        err.str ({});
        return RenderApp::run (args, out, err, false);
    }

    // Lists files by path relative to dir, subfolders included. Directories themselves are not
    // listed, and neither is a change of content, so tests that care about content read the file
    // as well. The order in which a file system returns names is not fixed, hence the sort before
    // lists are compared.
    juce::StringArray files() const
    {
        juce::StringArray names;
        for (const auto& file : dir.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
            names.add (file.getRelativePathFrom (dir));
        names.sort (false);
        return names;
    }

    const juce::File previousDirectory = juce::File::getCurrentWorkingDirectory();
};

// Each mistake gets one line naming the file or the option and the problem,
// its own exit code, and no output file at all, not even a partial one.
TEST_F (RenderAppTest, BadInputGetsOneLineAnExitCodeAndNoOutput)
{
    // Two text files with audio names: the first has to be refused as input, and the second stands
    // in the way as an output whose text must survive.
    dir.getChildFile ("notes.wav").replaceWithText ("these are notes, not audio");
    dir.getChildFile ("exists.wav").replaceWithText ("keep me");
    // These four are readable audio refused for their properties: six channels, a rate that
    // differs from the take's 48 kHz, and one rate below and one above what is supported.
    AudioFiles::write (dir.getChildFile ("surround.wav"), juce::AudioBuffer<float> (6, 100), 48000.0, 16);
    AudioFiles::write (dir.getChildFile ("cd.wav"), juce::AudioBuffer<float> (2, 100), 44100.0, 16);
    AudioFiles::write (dir.getChildFile ("slow.wav"), juce::AudioBuffer<float> (1, 100), 4000.0, 16);
    AudioFiles::write (dir.getChildFile ("fast.wav"), juce::AudioBuffer<float> (1, 100), 768000.0, 16);
    ASSERT_TRUE (dir.getChildFile ("take.wav").createSymbolicLink (dir.getChildFile ("link.wav"), true));

    // A user preset that is no preset file.
    const auto presets = plugins::quellor::Processor().getPresetManager().getPresetFolder();
    // This folder is the processor's, not part of dir, so TearDown does not clear it and the
    // preset is deleted at the end of the test. Messages about it need their own placeholder for
    // the same reason.
    presets.createDirectory();
    // The row that asks for this preset spells it in lower case, while the expected message shows
    // the file's own spelling, so the lookup has to ignore case.
    const auto broken = presets.getChildFile ("Broken Preset Of Mine.qopreset");
    ASSERT_TRUE (broken.replaceWithText ("\x01\x02 not a preset"));

    struct Row
    {
        std::vector<const char*> args;
        int exitCode;
        const char* line; // what err says, with the folder written as <dir>
    };

    // Some rows also fix which check comes first. Writing take.wav onto itself without --overwrite
    // reports the input file, not an existing one. With cd.wav as both key and output, the clash
    // of names is reported with code 4, although the key's rate would be refused with code 3 too.
    // The link.wav rows go both ways, so comparing path names is not enough to recognise the
    // input.
    const Row rows[] = {
        { { "missing.wav" }, 3, "quellor-render: <dir>/missing.wav: no such file" },
        { { "notes.wav", "-o", "out.wav" }, 3, "quellor-render: <dir>/notes.wav: not a WAV or AIFF file" },
        { { "surround.wav", "-o", "out.wav" }, 3, "quellor-render: <dir>/surround.wav: 6 channels; only mono and stereo files can be gated" },
        { { "take.wav", "-o", "exists.wav" }, 4, "quellor-render: <dir>/exists.wav: exists (use --overwrite to replace it)" },
        { { "take.wav", "-o", "out.mp3" }, 4, "quellor-render: <dir>/out.mp3: the name must end in .wav, .aif or .aiff" },
        { { "take.wav", "--threshold", "5" }, 2, "quellor-render: --threshold 5: out of range, -80 to 0 dB" },
        { { "take.wav", "--attack", "0" }, 2, "quellor-render: --attack 0: out of range, 0.01 to 50 ms" },
        { { "take.wav", "--sc-hpf", "3000" }, 2, "quellor-render: --sc-hpf 3000: out of range, 20 to 2000 Hz" },
        { { "take.wav", "--release", "12ms" }, 2, "quellor-render: --release 12ms: not a number (ms)" },
        { { "take.wav", "--hold" }, 2, "quellor-render: --hold needs a value" },
        { { "take.wav", "--preset", "Drums Tom" }, 2,
          "quellor-render: no preset named \"Drums Tom\"; nearest: \"Drums - Toms\", \"Default\", \"Drums - Kick Focus\" (see --list-presets)" },
        { { "take.wav", "--gate" }, 2, "quellor-render: unknown option --gate (see --help)" },
        { { "--overwrite" }, 2, "quellor-render: no input file (see --help)" },
        { { "take.wav", "--plot", "plot.jpg" }, 2, "quellor-render: --plot plot.jpg: the plot is a .png file" },
        { { "take.wav", "--sc-lpf", "100" }, 2, "quellor-render: --sc-lpf 100: out of range, 200 to 20000 Hz" },
        { { "take.wav", "--key" }, 2, "quellor-render: --key needs a value" },
        { { "take.wav", "--key", "missing.wav" }, 3, "quellor-render: --key <dir>/missing.wav: no such file" },
        { { "take.wav", "--key", "notes.wav" }, 3, "quellor-render: --key <dir>/notes.wav: not a WAV or AIFF file" },
        { { "take.wav", "--key", "surround.wav" }, 3, "quellor-render: --key <dir>/surround.wav: 6 channels; a key is mono or stereo" },
        { { "take.wav", "--key", "cd.wav", "-o", "out.wav" }, 3,
          "quellor-render: --key <dir>/cd.wav: sample rate 44100 Hz, but <dir>/take.wav is at 48000 Hz; the key must be at the input's rate" },
        { { "take.wav", "--key", "cd.wav", "-o", "cd.wav", "--overwrite" }, 4, "quellor-render: <dir>/cd.wav: is the key file" },
        { { "take.wav", "--preset", "broken preset of mine" }, 2,
          "quellor-render: <presets>/Broken Preset Of Mine.qopreset: damaged preset, cannot be read" },
        // The input is never written over, whatever it is called.
        { { "take.wav", "-o", "take.wav" }, 4, "quellor-render: <dir>/take.wav: is the input file" },
        { { "take.wav", "-o", "./take.wav", "--overwrite" }, 4, "quellor-render: <dir>/take.wav: is the input file" },
        { { "link.wav", "-o", "take.wav", "--overwrite" }, 4, "quellor-render: <dir>/take.wav: is the input file" },
        { { "take.wav", "-o", "link.wav", "--overwrite" }, 4, "quellor-render: <dir>/link.wav: is the input file" },
        { { "take.wav", "exists.wav", "--plot", "plot.png" }, 2, "quellor-render: --plot draws one file; give exactly one input file" },
        { { ".", "-o", "gated", "--plot", "plot.png" }, 2, "quellor-render: --plot draws one file; give exactly one input file" },
        { { "take.wav", "link.wav", "-o", "exists.wav" }, 2,
          "quellor-render: <dir>/exists.wav: is a file; several inputs need an output folder" },
        { { "take.wav", "--bits", "20" }, 2, "quellor-render: --bits 20: expected 16, 24 or 32" },
        { { "take.wav", "--bits", "24bit" }, 2, "quellor-render: --bits 24bit: expected 16, 24 or 32" },
        { { "take.wav", "--plot-size", "100x100" }, 2, "quellor-render: --plot-size 100x100: expected WIDTHxHEIGHT, 200x120 to 8000x8000" },
        { { "take.wav", "--plot-size", "1200" }, 2, "quellor-render: --plot-size 1200: expected WIDTHxHEIGHT, 200x120 to 8000x8000" },
        { { "take.wav", "--plot-size", "1200x-5" }, 2, "quellor-render: --plot-size 1200x-5: expected WIDTHxHEIGHT, 200x120 to 8000x8000" },
        { { "take.wav", "--plot-size", "9000x500" }, 2, "quellor-render: --plot-size 9000x500: expected WIDTHxHEIGHT, 200x120 to 8000x8000" },
        { { "--make-demo", "exists.wav" }, 4, "quellor-render: <dir>/exists.wav: exists (use --overwrite to replace it)" },
        { { "--make-demo", "demo.mp3" }, 2, "quellor-render: <dir>/demo.mp3: the demo is a .wav file" },
        { { "--make-demo", "exists.wav/demo.wav" }, 4, "quellor-render: <dir>/exists.wav/demo.wav: cannot be written" },
        { { "slow.wav", "-o", "out.wav" }, 3, "quellor-render: <dir>/slow.wav: sample rate 4000 Hz is not supported" },
        { { "fast.wav", "-o", "out.wav" }, 3, "quellor-render: <dir>/fast.wav: sample rate 768000 Hz is not supported" },
    };

    // Taken once, before the first row, so a file left behind by a row fails that row and the ones
    // after it.
    const auto before = files();
    for (const auto& row : rows)
    {
        juce::StringArray args;
        for (const auto* arg : row.args)
            args.add (arg);
        SCOPED_TRACE (args.joinIntoString (" "));

        EXPECT_EQ (run (args), row.exitCode);
        // The whole stream is compared, final newline included, so a second line of output would
        // fail too. The arguments are relative, but the messages name files by their full path.
        EXPECT_EQ (juce::String (err.str()),
                   juce::String (row.line).replace ("<dir>", dir.getFullPathName()).replace ("<presets>", presets.getFullPathName()) + "\n");
        EXPECT_EQ (out.str(), "");
        EXPECT_EQ (files(), before);
        // The list of files compares names alone, so the content of the file in the way and the
        // length of the input are checked separately.
        EXPECT_EQ (dir.getChildFile ("exists.wav").loadFileAsString(), "keep me");
        EXPECT_EQ (AudioFiles::read (dir.getChildFile ("take.wav")).buffer.getNumSamples(), 28800); // the input as it was
    }

    broken.deleteFile();
}

// A folder of takes goes into an output folder, one summary line each; a
// preset by name, user presets included, with overrides on top.
TEST_F (RenderAppTest, FolderOfTakesWithUserPresetAndOverride)
{
    {
        // Values not set here go into the preset as the harness has them. The harness at the end
        // of the test leaves the same ones alone, which is what makes the two comparable.
        GateHarness harness;
        harness.set ("threshold", -20.0f);
        harness.set ("hold", 0.0f);
        ASSERT_TRUE (harness.processor.getPresetManager().savePreset ("My Snare"));
    }

    const auto takes = dir.getChildFile ("takes");
    takes.createDirectory();
    dir.getChildFile ("take.wav").copyFileTo (takes.getChildFile ("one.wav"));
    dir.getChildFile ("take.wav").copyFileTo (takes.getChildFile ("two.wav"));
    // Must be passed over in silence: the run still returns 0, with nothing on err and two summary
    // lines.
    takes.getChildFile ("readme.txt").replaceWithText ("not a take");

    ASSERT_EQ (run ({ "takes", "-o", "gated", "--preset", "my snare", "--release", "50" }), 0) << err.str();
    EXPECT_EQ (err.str(), ""); // no progress bar when err is no terminal

    juce::StringArray lines;
    lines.addLines (out.str());
    lines.removeEmptyStrings();
    ASSERT_EQ (lines.size(), 2);
    const auto gated = dir.getChildFile ("gated");
    const auto head = "one.wav -> " + gated.getChildFile ("one.wav").getFullPathName() + ": 0.6 s, gate open ";
    // Has to hold before going on, because the percentage below is cut out of the line by the
    // length of this head.
    ASSERT_TRUE (lines[0].startsWith (head)) << lines[0];
    EXPECT_TRUE (lines[0].endsWith (" %, 1 openings, peak reduction 80.0 dB")) << lines[0];
    // Open for the 0.2 s tone of 0.6 s, give or take a few milliseconds.
    const auto openPercent = lines[0].substring (head.length()).getDoubleValue();
    // The tone is 33.3 % of the file, and the bounds are 31.7 % and 36.7 %. They can be this tight
    // because the preset sets the hold to 0 and the release is 50 ms.
    EXPECT_GE (openPercent, 100.0 * 0.19 / 0.6);
    EXPECT_LE (openPercent, 100.0 * 0.22 / 0.6);
    EXPECT_TRUE (lines[1].startsWith ("two.wav -> "));

    // The same samples as the processor with the preset's values and the override.
    GateHarness harness;
    harness.set ("threshold", -20.0f);
    harness.set ("hold", 0.0f);
    harness.set ("release", 50.0f);
    // Prepared before the latency is read, since the lookahead is 1.5 ms and its length in samples
    // depends on the rate: 72 samples at 48 kHz.
    harness.prepare (48000.0, 256);
    auto expected = AudioFiles::read (dir.getChildFile ("take.wav")).buffer;
    const auto latency = harness.processor.getLatencySamples();
    // The extra samples at the end let the delayed tail of the take come out: 28800 + 72 = 28872.
    // A new buffer's content is undefined, so it is cleared to make that tail silence.
    juce::AudioBuffer<float> padded (2, expected.getNumSamples() + latency);
    padded.clear();
    for (int c = 0; c < 2; ++c)
        padded.copyFrom (c, 0, expected, c, 0, expected.getNumSamples());
    harness.process (padded, 256);

    // The second file of the batch is the one compared, with a processor that has seen no other
    // audio. Gate state carried over from the first file would show up here.
    const auto rendered = AudioFiles::read (gated.getChildFile ("two.wav")).buffer;
    ASSERT_EQ (rendered.getNumSamples(), expected.getNumSamples());
    auto worst = 0.0f;
    // Sample i of the file is sample i + 72 of the processor's output, because the renderer
    // removes the latency unless told to keep it.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < rendered.getNumSamples(); ++i)
            worst = juce::jmax (worst, std::abs (rendered.getSample (c, i) - padded.getSample (c, i + latency)));
    // The file was rounded to 24 bits and the processor's output is still floating point, so an
    // exact match cannot be expected.
    EXPECT_LE (worst, 1.0f / 8388608.0f); // one 24-bit step

    ASSERT_EQ (run ({ "--list-presets" }), 0);
    // The newlines on both sides pin a whole line, so this preset has to be listed without the
    // mark that the user's own one carries.
    EXPECT_TRUE (juce::String (out.str()).contains ("\nDrums - Toms\n"));
    EXPECT_TRUE (juce::String (out.str()).endsWith ("\nMy Snare  (user preset)\n"));
}

// One key gates every input, a quiet take that would never open alone opens
// where the key's burst is; an input at another rate than the key's is
// refused and the others are still rendered. Listening writes the key, here
// through the low-pass.
TEST_F (RenderAppTest, KeyGatesEveryInput)
{
    SignalBuilder key (48000.0), quiet (48000.0);
    // The burst stands at the same place as the tone in take.wav, but at 5 kHz, well away from the
    // 300 Hz of the quiet takes, so a low-pass can tell the two apart.
    key.silence (0.2).sine (5000.0, -10.0f, 0.2).silence (0.2);
    quiet.sine (300.0, -50.0f, 0.6); // below the default threshold of -40 dB
    AudioFiles::write (dir.getChildFile ("key.wav"), key.toBuffer (1), 48000.0, 24);

    const auto takes = dir.getChildFile ("takes");
    takes.createDirectory();
    AudioFiles::write (takes.getChildFile ("a.wav"), quiet.toBuffer (2), 48000.0, 24);
    AudioFiles::write (takes.getChildFile ("b.aiff"), quiet.toBuffer (1), 48000.0, 24);
    // The same samples as in the other takes, just labelled with another rate. The rate in the
    // file is what the key is checked against.
    AudioFiles::write (takes.getChildFile ("c.wav"), quiet.toBuffer (2), 44100.0, 24);

    // The code comes from c.wav alone. The two takes at the key's rate are still rendered, one
    // stereo and one mono, from the same mono key.
    EXPECT_EQ (run ({ "takes", "-o", "gated", "--key", "key.wav" }), 3);
    const auto gated = dir.getChildFile ("gated");
    EXPECT_EQ (juce::String (err.str()), "quellor-render: --key " + dir.getChildFile ("key.wav").getFullPathName() + ": sample rate 48000 Hz, but "
                                             + takes.getChildFile ("c.wav").getFullPathName()
                                             + " is at 44100 Hz; the key must be at the input's rate\n");
    juce::StringArray lines;
    lines.addLines (out.str());
    lines.removeEmptyStrings();
    ASSERT_EQ (lines.size(), 2);
    for (const auto& line : lines)
    {
        EXPECT_TRUE (line.contains (", 1 openings, peak reduction 80.0 dB")) << line;
        // Reading the number stops at the percent sign. The bounds are 33.3 % and 58.3 %, wider
        // than in the folder test because hold and release are left at their defaults here.
        const auto openPercent = line.fromFirstOccurrenceOf ("gate open ", false, false).getDoubleValue();
        EXPECT_GE (openPercent, 100.0 * 0.2 / 0.6) << line;
        EXPECT_LE (openPercent, 100.0 * 0.35 / 0.6) << line; // hold and release after the burst
    }
    EXPECT_TRUE (gated.getChildFile ("a.wav").existsAsFile());
    EXPECT_TRUE (gated.getChildFile ("b.aiff").existsAsFile());
    EXPECT_FALSE (gated.getChildFile ("c.wav").exists());

    // Without the key the quiet take stays shut.
    ASSERT_EQ (run ({ "takes/a.wav", "-o", "alone.wav" }), 0) << err.str();
    EXPECT_TRUE (juce::String (out.str()).contains (", 0 openings, ")) << out.str();

    // The key as the detector hears it, on time; the 5 kHz burst far above a 500 Hz low-pass.
    ASSERT_EQ (run ({ "takes/a.wav", "-o", "heard.wav", "--key", "key.wav", "--listen" }), 0) << err.str();
    const auto heard = AudioFiles::read (dir.getChildFile ("heard.wav")).buffer;
    const auto original = AudioFiles::read (dir.getChildFile ("key.wav")).buffer;
    ASSERT_EQ (heard.getNumSamples(), original.getNumSamples());
    auto worst = 0.0f;
    // The key is mono and the take is stereo, so both output channels are compared with the key's
    // one channel.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < heard.getNumSamples(); ++i)
            worst = juce::jmax (worst, std::abs (heard.getSample (c, i) - original.getSample (0, i)));
    EXPECT_LE (worst, 1.0f / 8388608.0f); // one 24-bit step

    ASSERT_EQ (run ({ "takes/a.wav", "-o", "lowpassed.wav", "--key", "key.wav", "--listen", "--sc-lpf", "500" }), 0) << err.str();
    const auto lowpassed = AudioFiles::read (dir.getChildFile ("lowpassed.wav")).buffer;
    // The burst is at -10 dB in the key, so the low-pass has to take at least 20 dB off its peak,
    // over the whole file and on both channels.
    EXPECT_LT (lowpassed.getMagnitude (0, lowpassed.getNumSamples()), juce::Decibels::decibelsToGain (-30.0f));
}

// Several inputs: a file that fails is reported and skipped, the rest are
// rendered, and the exit code is the first failure's.
TEST_F (RenderAppTest, GoesOnAfterAFailedFileWithTheFirstFailuresCode)
{
    const auto gated = dir.getChildFile ("gated");
    gated.createDirectory();
    // Makes the first input fail with code 4, before notes.wav fails with code 3. The two codes
    // have to differ, or the test could not tell whose is returned.
    gated.getChildFile ("take.wav").replaceWithText ("an earlier take");
    dir.getChildFile ("notes.wav").replaceWithText ("these are notes, not audio");
    // Comes last on the command line, after both failures, so its output shows that the run went
    // on.
    dir.getChildFile ("take.wav").copyFileTo (dir.getChildFile ("other.wav"));

    EXPECT_EQ (run ({ "take.wav", "notes.wav", "other.wav", "-o", "gated" }), 4);

    EXPECT_EQ (juce::String (err.str()),
               "quellor-render: " + gated.getChildFile ("take.wav").getFullPathName() + ": exists (use --overwrite to replace it)\n"
               "quellor-render: " + dir.getChildFile ("notes.wav").getFullPathName() + ": not a WAV or AIFF file\n");
    EXPECT_TRUE (juce::String (out.str()).startsWith ("other.wav -> " + gated.getChildFile ("other.wav").getFullPathName() + ": 0.6 s"));
    EXPECT_EQ (AudioFiles::read (gated.getChildFile ("other.wav")).buffer.getNumSamples(), 28800);
    EXPECT_EQ (gated.getChildFile ("take.wav").loadFileAsString(), "an earlier take");
    EXPECT_FALSE (gated.getChildFile ("notes.wav").exists());

    // A folder into itself: every file is its own input and none is touched.
    const auto before = files();
    // The folder now holds a rendered other.wav and a take.wav that is plain text. The text file
    // is also reported as its own input, not as unreadable audio, so the comparison of names has
    // to come before the file is opened.
    EXPECT_EQ (run ({ "gated", "-o", "gated", "--overwrite" }), 4);
    EXPECT_EQ (juce::String (err.str()),
               "quellor-render: " + gated.getChildFile ("other.wav").getFullPathName() + ": is the input file\n"
               "quellor-render: " + gated.getChildFile ("take.wav").getFullPathName() + ": is the input file\n");
    EXPECT_EQ (files(), before);
}

// --overwrite replaces the output and the plot, which are refused without it.
TEST_F (RenderAppTest, OverwriteReplacesTheOutputAndThePlot)
{
    dir.getChildFile ("out.wav").replaceWithText ("an old render");
    dir.getChildFile ("plot.png").replaceWithText ("an old plot");

    // The audio's name is free here and just the plot's is taken. The list at the end of the test
    // has no new.wav, so the plot has to be refused before any audio is written.
    EXPECT_EQ (run ({ "take.wav", "-o", "new.wav", "--plot", "plot.png" }), 4);
    EXPECT_EQ (juce::String (err.str()),
               "quellor-render: " + dir.getChildFile ("plot.png").getFullPathName() + ": exists (use --overwrite to replace it)\n");

    ASSERT_EQ (run ({ "take.wav", "-o", "out.wav", "--plot", "plot.png", "--overwrite" }), 0) << err.str();
    EXPECT_EQ (AudioFiles::read (dir.getChildFile ("out.wav")).buffer.getNumSamples(), 28800);
    // Loading returns a null image when the file cannot be decoded, so this tells a real picture
    // from the old text.
    EXPECT_NE (juce::PNGImageFormat::loadFrom (dir.getChildFile ("plot.png")), juce::Image());
    EXPECT_EQ (files(), juce::StringArray ({ "out.wav", "plot.png", "take.wav" }));
}

// A disk that fills while the output is written leaves no file, not even
// one cut short, and says so; the last of the file is written only as the
// writer closes it, which must fail as loudly as the rest.
TEST_F (RenderAppTest, NoFileAfterTheDiskFillsDuringTheWrite)
{
    // 16 384 samples go to the disk at once, the last 1000 as the file closes.
    SignalBuilder signal (48000.0);
    // The length is 17384 samples. In 24-bit stereo a sample takes 6 bytes, so the first 16384
    // come to 98304 bytes and the last 1000 to 6000 bytes.
    signal.sine (300.0, -10.0f, (16384 + 1000) / 48000.0);
    AudioFiles::write (dir.getChildFile ("short.wav"), signal.toBuffer (2), 48000.0, 24);
    const auto size = dir.getChildFile ("short.wav").getSize(); // the output's size too
    dir.getChildFile ("old.wav").replaceWithText ("an old render");

    // The limit of 50000 bytes falls inside the first 98304 bytes of audio. The limit of 3000
    // bytes under the full size falls halfway into the 6000 bytes that are written on closing.
    const struct
    {
        const char* name;
        const char* input;
        juce::int64 limit;
    } cases[] {
        { "full in the middle", "take.wav", 50000 },
        { "full as the file closes", "short.wav", size - 3000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto before = files();
        // The lambda ends the life of the limit with the run, because the rest of the test writes
        // files of its own.
        const auto exitCode = [&]
        {
            const qo::test::FileSizeLimit full (static_cast<rlim_t> (c.limit));
            return run ({ c.input, "-o", "old.wav", "--overwrite" });
        }();

        EXPECT_EQ (exitCode, 4);
        EXPECT_EQ (juce::String (err.str()), "quellor-render: " + dir.getChildFile ("old.wav").getFullPathName() + ": write error (disk full?)\n");
        EXPECT_EQ (files(), before); // no temporary file either
        // The old render can survive only if the new one is completed somewhere else before it
        // takes over the name.
        EXPECT_EQ (dir.getChildFile ("old.wav").loadFileAsString(), "an old render");
    }

    // The plot, as it closes: the audio is written, the plot is not.
    signal = SignalBuilder (48000.0);
    // 960 samples of 16-bit mono are 1920 bytes plus the header, small enough for the audio to
    // stay below the size of its plot.
    signal.sine (300.0, -10.0f, 0.02);
    AudioFiles::write (dir.getChildFile ("tiny.wav"), signal.toBuffer (1), 48000.0, 16);
    // A run without a limit, to learn how large the plot of this take is.
    ASSERT_EQ (run ({ "tiny.wav", "-o", "sized.wav", "--plot", "sized.png" }), 0) << err.str();
    const auto plotSize = dir.getChildFile ("sized.png").getSize();
    // The limit holds for both files. The audio has to fit under it, or the run would fail before
    // it reached the plot.
    ASSERT_GT (plotSize - 100, dir.getChildFile ("sized.wav").getSize());
    const auto before = files();
    const auto exitCode = [&]
    {
        const qo::test::FileSizeLimit full (static_cast<rlim_t> (plotSize - 100));
        return run ({ "tiny.wav", "-o", "tiny-gated.wav", "--plot", "old.png" });
    }();
    EXPECT_EQ (exitCode, 4);
    EXPECT_EQ (juce::String (err.str()), "quellor-render: " + dir.getChildFile ("old.png").getFullPathName() + ": cannot be written\n");
    auto expected = before;
    expected.add ("tiny-gated.wav");
    // The name was added at the end, while files() returns a sorted list, so the same sort is
    // applied before comparing.
    expected.sort (false);
    EXPECT_EQ (files(), expected);
}

// The version is what the host shows; asking for it needs no input and writes no file.
TEST_F (RenderAppTest, VersionNeedsNoInput)
{
    const auto before = files();
    ASSERT_EQ (run ({ "--version" }), 0);
    // Compared as a whole, so this text has to be changed together with the version.
    EXPECT_EQ (out.str(), "quellor-render 1.0.0\n");
    EXPECT_EQ (err.str(), "");
    EXPECT_EQ (files(), before);
}

} // namespace
} // namespace qo::test
