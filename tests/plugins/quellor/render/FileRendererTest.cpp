#include "AudioFiles.h"
#include "plugins/quellor/GateHarness.h"

#include "plugins/quellor/render/FileRenderer.h"

namespace qo::test
{
namespace
{
using plugins::quellor::FileRenderer;
using plugins::quellor::GateTrace;
using plugins::quellor::Processor;
using plugins::quellor::RenderFailure;

// Samples at the keyed tests' rate, 48 kHz.
int at (double seconds)
{
    return static_cast<int> (std::lround (seconds * 48000.0));
}

// The largest difference between two buffers' channels over [from, to) seconds.
float largestDifference (const juce::AudioBuffer<float>& a, int channelA, const juce::AudioBuffer<float>& b, int channelB,
                         double from, double to)
{
    auto worst = 0.0f;
    for (int i = at (from); i < at (to); ++i)
        worst = std::max (worst, std::abs (a.getSample (channelA, i) - b.getSample (channelB, i)));
    return worst;
}

// A noise floor with tone bursts: the gate opens and closes several times.
juce::AudioBuffer<float> bursts (double sampleRate, int channels)
{
    juce::Random random (7);
    SignalBuilder signal (sampleRate);
    // Four tones of 440, 550, 660 and 770 Hz, each after 0.3 s of noise; with the closing 0.4 s
    // that makes 2.4 s, the figure the trace test divides by.
    for (int i = 0; i < 4; ++i)
        signal.noise (-60.0f, 0.3, random).sine (440.0 + 110.0 * i, -12.0f, 0.2);
    signal.noise (-60.0f, 0.4, random);
    auto buffer = signal.toBuffer (channels);
    if (channels == 2)
        buffer.applyGain (1, 0, buffer.getNumSamples(), 0.5f); // channels differ
    return buffer;
}

// The threshold of -30 dB lies between the -60 dB noise and the -12 dB tones, so only the tones
// open the gate. Hold and release add up to 100 ms, short enough to close it within the 300 ms
// between bursts.
void setUp (GateHarness& harness)
{
    harness.set ("threshold", -30.0f);
    harness.set ("attack", 0.3f);
    harness.set ("hold", 20.0f);
    harness.set ("release", 80.0f);
    harness.set ("scHpf", 150.0f);
}

class FileRendererTest : public testing::Test
{
protected:
    juce::TemporaryFile folder;
    // Must stay declared after folder, whose generated name it takes; SetUp makes the directory
    // itself.
    juce::File dir = folder.getFile();

    void SetUp() override { dir.createDirectory(); }
    void TearDown() override { dir.deleteRecursively(); }

    // Uses a new harness for each call, so no gate state carries over from one render to the next.
    // Zero bits keeps the input's depth.
    GateTrace render (const juce::File& input, const juce::File& output, bool keepLatency, int bits = 0)
    {
        GateHarness harness;
        setUp (harness);
        FileRenderer renderer;
        auto result = renderer.render (harness.processor, input, output, { keepLatency, bits });
        // The message is evaluated only when the check fails, so std::get<1> is not reached while
        // the result holds a trace. The check does not stop the test, hence the empty trace
        // returned below.
        EXPECT_TRUE (std::holds_alternative<GateTrace> (result)) << std::get<1> (result).message;
        return std::holds_alternative<GateTrace> (result) ? std::get<GateTrace> (result) : GateTrace {};
    }

    struct Keyed
    {
        bool listen = false;
        bool keepLatency = false;
        float scHpf = 20.0f, scLpf = 20000.0f; // both off
    };

    // With key "external" and the key file on the key bus; float files, so
    // that what the processor sends is what the test reads.
    GateTrace renderKeyed (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& key, const Keyed& how)
    {
        AudioFiles::write (dir.getChildFile ("in.wav"), input, sampleRate, 32);
        AudioFiles::write (dir.getChildFile ("key.wav"), key, sampleRate, 32);

        rendered = {};
        GateHarness harness;
        setUp (harness);
        harness.set ("scHpf", how.scHpf);
        harness.set ("scLpf", how.scLpf);
        harness.set ("release", 5.0f); // shut soon after the key
        harness.set ("key", 1.0f);
        harness.processor.setListening (how.listen);

        FileRenderer renderer;
        auto opened = renderer.openKey (dir.getChildFile ("key.wav"));
        if (const auto* failure = std::get_if<RenderFailure> (&opened))
        {
            ADD_FAILURE() << failure->message;
            return {};
        }
        auto result = renderer.render (harness.processor, dir.getChildFile ("in.wav"), dir.getChildFile ("out.wav"),
                                       { how.keepLatency, 0, &std::get<FileRenderer::Key> (opened) });
        EXPECT_TRUE (std::holds_alternative<GateTrace> (result)) << std::get<1> (result).message;
        rendered = AudioFiles::read (dir.getChildFile ("out.wav")).buffer;
        return std::holds_alternative<GateTrace> (result) ? std::get<GateTrace> (result) : GateTrace {};
    }

    static constexpr double sampleRate = 48000.0;
    juce::AudioBuffer<float> rendered; // the output of the last renderKeyed
};

// The file holds exactly what the plug-in's processor makes of the same
// samples with the same settings, in host-sized blocks; with the latency
// removed it is that output moved earlier by the reported latency and
// continued with what the gate sends while silence follows.
TEST_F (FileRendererTest, OutputIsTheProcessorsOutputSampleForSample)
{
    for (const auto channels : { 1, 2 })
    {
        for (const auto sampleRate : { 44100.0, 96000.0 })
        {
            SCOPED_TRACE (juce::String (channels) + " channels at " + juce::String (sampleRate));
            const auto input = bursts (sampleRate, channels);
            const auto length = input.getNumSamples();
            const auto inputFile = dir.getChildFile ("in.wav");
            // 32-bit WAV holds floats, so the samples reach the renderer unrounded and can be
            // compared exactly.
            AudioFiles::write (inputFile, input, sampleRate, 32);

            GateHarness harness;
            setUp (harness);
            harness.prepare (sampleRate, 512);
            const auto latency = harness.processor.getLatencySamples();
            // Rounded to whole samples: 66 at 44100 Hz and 144 at 96000 Hz.
            ASSERT_EQ (latency, juce::roundToInt (sampleRate * 0.0015)); // the lookahead
            // The extra samples of silence push the delayed end of the signal out of the
            // processor, so that index i + latency below stays inside the buffer. A new
            // AudioBuffer is not zeroed, which is why it is cleared.
            juce::AudioBuffer<float> expected (channels, length + latency);
            expected.clear();
            for (int c = 0; c < channels; ++c)
                expected.copyFrom (c, 0, input, c, 0, length);
            harness.process (expected, 512);

            render (inputFile, dir.getChildFile ("kept.wav"), true);
            render (inputFile, dir.getChildFile ("aligned.wav"), false);
            const auto kept = AudioFiles::read (dir.getChildFile ("kept.wav"));
            const auto aligned = AudioFiles::read (dir.getChildFile ("aligned.wav"));
            // Both modes keep the input's length. The kept file therefore ends before the last
            // latency samples of expected, and the aligned one leaves out the first.
            ASSERT_EQ (kept.buffer.getNumSamples(), length);
            ASSERT_EQ (aligned.buffer.getNumSamples(), length);
            ASSERT_EQ (aligned.buffer.getNumChannels(), channels);
            EXPECT_EQ (aligned.sampleRate, sampleRate);

            // Mismatches are counted so that a wrong render gives one failure per file instead of
            // one per sample.
            int keptMismatches = 0, alignedMismatches = 0;
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < length; ++i)
                {
                    keptMismatches += kept.buffer.getSample (c, i) != expected.getSample (c, i) ? 1 : 0;
                    // At 44100 Hz, for example, aligned sample 0 must equal expected sample 66.
                    alignedMismatches += aligned.buffer.getSample (c, i) != expected.getSample (c, i + latency) ? 1 : 0;
                }
            EXPECT_EQ (keptMismatches, 0);
            EXPECT_EQ (alignedMismatches, 0);
            // Two silent outputs would also match sample for sample, so this makes sure there was
            // something to compare.
            EXPECT_GT (expected.getMagnitude (0, length), 0.1f); // the bursts got through
        }
    }
}

// The output keeps the input's format and bit depth, unless asked otherwise.
TEST_F (FileRendererTest, KeepsTheInputFormat)
{
    struct Row
    {
        const char* input;
        int bits, askedBits;
        const char* output;
        const char* expectedFormat;
        int expectedBits;
        bool expectedFloat;
    };

    // The last row asks for 24 bits from a 16-bit input and changes the extension too, so the
    // output name decides the container, not the input's.
    const Row rows[] = {
        { "a.wav", 16, 0, "a-out.wav", "WAV file", 16, false },
        { "b.wav", 24, 0, "b-out.wav", "WAV file", 24, false },
        { "c.wav", 32, 0, "c-out.wav", "WAV file", 32, true },
        { "d.aiff", 24, 0, "d-out.aiff", "AIFF file", 24, false },
        { "e.aif", 16, 0, "e-out.aif", "AIFF file", 16, false },
        { "f.wav", 16, 24, "f-out.aiff", "AIFF file", 24, false },
    };

    const auto input = bursts (48000.0, 2);
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.input);
        AudioFiles::write (dir.getChildFile (row.input), input, 48000.0, row.bits);
        render (dir.getChildFile (row.input), dir.getChildFile (row.output), false, row.askedBits);
        const auto output = AudioFiles::read (dir.getChildFile (row.output));
        EXPECT_EQ (output.formatName, row.expectedFormat);
        EXPECT_EQ (output.bits, row.expectedBits);
        EXPECT_EQ (output.isFloat, row.expectedFloat);
        EXPECT_EQ (output.buffer.getNumSamples(), input.getNumSamples());
    }
}

// The trace counts what the gate did: four bursts, four openings, fully
// closed (-80 dB range) in between.
TEST_F (FileRendererTest, TraceSummarisesTheGate)
{
    const auto inputFile = dir.getChildFile ("in.wav");
    AudioFiles::write (inputFile, bursts (48000.0, 2), 48000.0, 24);
    const auto trace = render (inputFile, dir.getChildFile ("out.wav"), false);

    EXPECT_EQ (trace.openings(), 4);
    EXPECT_FLOAT_EQ (trace.peakReductionDb(), 80.0f);
    EXPECT_FLOAT_EQ (trace.thresholdDb, -30.0f);
    // Open for the bursts (0.8 s of 2.4 s) plus hold and release, not longer.
    EXPECT_GT (trace.openPercent(), 100.0 * 0.8 / 2.4);
    // Each burst may add 0.15 s: 20 ms hold, 80 ms release and 50 ms to spare. The open share must
    // thus fall between about 33.3 and 58.3 percent.
    EXPECT_LT (trace.openPercent(), 100.0 * (0.8 + 4 * 0.15) / 2.4);
}

} // namespace
} // namespace qo::test

namespace qo::test
{
namespace
{
// The detector hears the key file instead of the input (threshold -30 dB,
// hold 20 ms, release 5 ms): a quiet input opens where the key's bursts
// are, and past the key's end the key is silence, so a loud input is shut.
// The trace's level is the key's, which the plot draws.
TEST_F (FileRendererTest, KeyOpensTheGateWhereItsBurstsAre)
{
    struct Window
    {
        double from, to; // seconds
    };

    struct Row
    {
        const char* name;
        int inputChannels, keyChannels;
        float inputDb;
        bool keyEndsEarly;
        int openings;
        std::vector<Window> open, shut;
    };

    const Row rows[] = {
        // Key bursts at 0.3 and 0.8 s, 0.2 s each; the input never reaches the threshold.
        { "stereo input, mono key", 2, 1, -50.0f, false, 2, { { 0.31, 0.5 }, { 0.81, 1.0 } }, { { 0.0, 0.29 }, { 0.6, 0.79 }, { 1.1, 1.2 } } },
        { "mono input, stereo key", 1, 2, -50.0f, false, 2, { { 0.31, 0.5 }, { 0.81, 1.0 } }, { { 0.0, 0.29 }, { 0.6, 0.79 }, { 1.1, 1.2 } } },
        { "stereo input, stereo key", 2, 2, -50.0f, false, 2, { { 0.31, 0.5 }, { 0.81, 1.0 } }, { { 0.0, 0.29 }, { 0.6, 0.79 }, { 1.1, 1.2 } } },
        // A loud input, and a key of 0.3 s that is loud to its end.
        { "key shorter than the input", 2, 1, -12.0f, true, 1, { { 0.01, 0.3 } }, { { 0.4, 1.2 } } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        SignalBuilder input (sampleRate), key (sampleRate);
        input.sine (1000.0, row.inputDb, 1.2);
        if (row.keyEndsEarly)
            key.sine (200.0, -12.0f, 0.3);
        else
            key.silence (0.3).sine (200.0, -12.0f, 0.2).silence (0.3).sine (200.0, -12.0f, 0.2).silence (0.2);

        const auto in = input.toBuffer (row.inputChannels);
        const auto trace = renderKeyed (in, key.toBuffer (row.keyChannels), {});
        ASSERT_EQ (rendered.getNumSamples(), in.getNumSamples());
        ASSERT_EQ (rendered.getNumChannels(), row.inputChannels);

        EXPECT_EQ (trace.openings(), row.openings);
        EXPECT_TRUE (trace.keyed);
        EXPECT_NEAR (*std::max_element (trace.inputPeakDb.begin(), trace.inputPeakDb.end()), -12.0f, 0.1f);

        // Open: the input, give or take the gain's resolution of 0.001 dB.
        // Shut: the range's -80 dB below it.
        const auto peak = juce::Decibels::decibelsToGain (row.inputDb);
        juce::AudioBuffer<float> floor (in);
        floor.applyGain (juce::Decibels::decibelsToGain (-80.0f));
        for (int c = 0; c < row.inputChannels; ++c)
        {
            for (const auto& window : row.open)
                EXPECT_LE (largestDifference (rendered, c, in, c, window.from, window.to), 2.0e-4f * peak) << window.from << " s";
            for (const auto& window : row.shut)
                EXPECT_LE (largestDifference (rendered, c, floor, c, window.from, window.to), 2.0e-7f * peak) << window.from << " s";
        }
    }
}

// Listening writes what the detector hears: with the filters off the key as
// it is (or, without a key, the input), on each channel it has, a mono key
// on both; as late as the audio, so on time when the latency is removed and
// the lookahead later when it is kept.
TEST_F (FileRendererTest, ListenWritesTheKeyOnTime)
{
    struct Row
    {
        const char* name;
        int keyChannels;
        bool keepLatency;
    };

    const Row rows[] = {
        { "stereo key", 2, false },
        { "mono key", 1, false },
        { "stereo key, latency kept", 2, true },
    };

    juce::Random random (3);
    SignalBuilder input (sampleRate), key (sampleRate);
    input.noise (-50.0f, 0.5, random);
    key.silence (0.1).sine (300.0, -6.0f, 0.2).noise (-20.0f, 0.2, random);
    const auto in = input.toBuffer (2);
    const auto latency = at (0.0015);

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto keyBuffer = key.toBuffer (row.keyChannels);
        if (row.keyChannels == 2)
            keyBuffer.applyGain (1, 0, keyBuffer.getNumSamples(), 0.5f); // the channels differ
        renderKeyed (in, keyBuffer, { true, row.keepLatency });
        ASSERT_EQ (rendered.getNumSamples(), in.getNumSamples());
        ASSERT_EQ (rendered.getNumChannels(), 2);

        const auto shift = row.keepLatency ? latency : 0;
        for (int c = 0; c < 2; ++c)
        {
            auto worst = 0.0f;
            for (int i = 0; i < in.getNumSamples(); ++i)
            {
                const auto expected = i >= shift ? keyBuffer.getSample (juce::jmin (c, row.keyChannels - 1), i - shift) : 0.0f;
                worst = std::max (worst, std::abs (rendered.getSample (c, i) - expected));
            }
            EXPECT_LE (worst, 1.0e-6f) << "channel " << c;
        }
    }
}

// What listening writes has been through the side-chain band: the high-pass
// below, the low-pass above, a tone inside it passes.
TEST_F (FileRendererTest, ListenHearsTheSideChainBand)
{
    struct Row
    {
        const char* name;
        double toneHz;
        float scHpf, scLpf;
        float lowestDb, highestDb; // the tone's level after the filters, against the key's
    };

    const Row rows[] = {
        { "100 Hz under a 1 kHz high-pass", 100.0, 1000.0f, 20000.0f, -100.0f, -20.0f },
        { "5 kHz over a 500 Hz low-pass", 5000.0, 20.0f, 500.0f, -100.0f, -20.0f },
        { "1 kHz in a band of 200 Hz to 5 kHz", 1000.0, 200.0f, 5000.0f, -1.0f, 1.0f },
        { "1 kHz, both off", 1000.0, 20.0f, 20000.0f, -0.01f, 0.01f },
    };

    SignalBuilder input (sampleRate);
    input.silence (0.5);
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        SignalBuilder key (sampleRate);
        key.sine (row.toneHz, -6.0f, 0.5);
        renderKeyed (input.toBuffer (2), key.toBuffer (1), { true, false, row.scHpf, row.scLpf });
        ASSERT_EQ (rendered.getNumSamples(), at (0.5));

        // Past the filters' settling.
        const auto start = at (0.2), length = at (0.3);
        const auto db = juce::Decibels::gainToDecibels (rendered.getRMSLevel (0, start, length), -200.0f)
                      - juce::Decibels::gainToDecibels (key.toBuffer (1).getRMSLevel (0, start, length));
        EXPECT_GE (db, row.lowestDb);
        EXPECT_LE (db, row.highestDb);
    }
}

} // namespace
} // namespace qo::test
