/*
 * Renders temporary audio files with FileRenderer and checks the samples against a processor
 * driven directly, the format and bit depth written, and the GateTrace returned. Each test writes
 * the burst signal to disk, calls the fixture's render, then reads the output back or inspects the
 * trace. The sample comparison depends on setUp giving both processors the same settings. Every
 * test gets a directory of its own, removed afterwards.
 */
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
