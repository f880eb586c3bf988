#include "GateHarness.h"
#include "testkit/GateLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <limits>
#include <string>
#include <thread>
#include <vector>

using qo::plugins::quellor::Processor;
using qo::test::GateHarness;

namespace
{
// One reading of a value, between two readings of the number of blocks done.
struct Read
{
    float value;
    int blocksBefore, blocksAfter;
};

// A reader that takes the value and leaves the reset value must get the largest
// value raised since its previous read: at least that of every block certainly
// finished in between, and the value of a block that may have written in
// between. Given each block's value (gains negated, so both are maxima) and the
// reads in order (reads of the reset value, as 0, left out; the last one taken
// after the writer stopped), this says what went wrong, or nothing.
std::string checkReads (const std::vector<float>& written, const std::vector<Read>& reads)
{
    const auto blocks = static_cast<int> (written.size());
    auto previous = Read { 0.0f, 0, -1 };
    for (const auto& read : reads)
    {
        for (auto b = previous.blocksAfter + 1; b < read.blocksBefore; ++b)
            if (written[static_cast<std::size_t> (b)] > read.value)
                return "lost " + std::to_string (written[static_cast<std::size_t> (b)]) + " of block " + std::to_string (b)
                     + ", read " + std::to_string (read.value);

        const auto first = written.begin() + previous.blocksBefore;
        const auto last = written.begin() + std::min (read.blocksAfter + 1, blocks);
        if (read.value != 0.0f && std::find (first, last, read.value) == last)
            return "read " + std::to_string (read.value) + ", which no block of its time wrote";

        previous = read;
    }

    return {};
}

// Runs of loud and quiet blocks of random lengths, so that the gate keeps
// opening and closing, and a peak of its own for each block.
juce::AudioBuffer<float> makeBlocks (int count, int size)
{
    juce::AudioBuffer<float> signal (2, count * size);
    juce::Random random (99);
    auto loud = true;
    for (int b = 0, runEnd = 0; b < count; ++b)
    {
        if (b == runEnd)
        {
            loud = ! loud;
            runEnd += 10 + random.nextInt (90);
        }

        const auto peakDb = (loud ? -20.0 : -60.0) + 20.0 * std::fmod (b * 0.6180339887498949, 1.0);
        const auto peak = static_cast<float> (std::pow (10.0, peakDb / 20.0));
        for (int i = 0; i < size; ++i)
            for (int c = 0; c < 2; ++c)
                signal.setSample (c, b * size + i, i == 0 ? peak : peak * (random.nextFloat() - 0.5f));
    }
    return signal;
}

void setUp (GateHarness& gate, int blockSize)
{
    gate.set ("threshold", -30.0f);
    gate.set ("attack", 5.0f);
    gate.set ("hold", 0.0f);
    gate.set ("release", 30.0f);
    gate.prepare (48000.0, blockSize);
}
} // namespace

// The audio thread raises the input peak and the detector's and lowers the
// gate gain once per block while a reader keeps taking them; no block's extreme may go missing,
// and no read may return one twice.
TEST (GateTelemetry, ReaderTakingTheValueMissesNoExtreme)
{
    constexpr int blockSize = 16, blocks = 50000;
    auto signal = makeBlocks (blocks, blockSize);

    // What each block writes: its input peak and, with the filters off, what
    // the detector hears, its louder channel's peak, from the signal itself;
    // its lowest gain from a twin gate read after every block.
    std::vector<float> peaks, gains, heard;
    {
        GateHarness twin;
        setUp (twin, blockSize);
        auto copy = signal;
        for (int b = 0; b < blocks; ++b)
        {
            const auto left = signal.getMagnitude (0, b * blockSize, blockSize);
            peaks.push_back (left);
            heard.push_back (std::max (left, signal.getMagnitude (1, b * blockSize, blockSize)));
            twin.process (copy, blockSize, b * blockSize, (b + 1) * blockSize);
            gains.push_back (-twin.processor.gateGain.read()->lowestDb);
        }
    }
    ASSERT_GT (std::count_if (gains.begin(), gains.end(), [] (float g) { return g > 0.0f && g < 79.0f; }), blocks / 2)
        << "the gain should move most of the time";

    GateHarness gate;
    setUp (gate, blockSize);
    std::atomic<int> blocksDone { 0 };
    std::atomic<bool> reading { false }, writing { true };
    std::vector<Read> peakReads, gainReads, heardReads;
    peakReads.reserve (blocks + 1);
    gainReads.reserve (blocks + 1);
    heardReads.reserve (blocks + 1);

    // The fences on both sides make the block count bracket each read exactly.
    const auto read = [&] (bool last)
    {
        const auto before = blocksDone.load();
        const auto peak = gate.processor.inputMeter.read (0).peak;
        const auto span = gate.processor.gateGain.read();
        const auto gain = span.has_value() ? -span->lowestDb : 0.0f;
        const auto detectorPeak = span.has_value() ? span->detectorPeak : 0.0f;
        std::atomic_thread_fence (std::memory_order_seq_cst);
        const auto after = blocksDone.load();

        if (peak != 0.0f || last)
            peakReads.push_back ({ peak, before, after });
        if (gain != 0.0f || last)
            gainReads.push_back ({ gain, before, after });
        if (detectorPeak != 0.0f || last)
            heardReads.push_back ({ detectorPeak, before, after });
    };

    std::thread reader ([&]
                        {
                            reading = true;
                            while (writing.load())
                                read (false);
                        });

    std::thread audio ([&]
                       {
                           while (! reading.load())
                               std::this_thread::yield();

                           for (int b = 0; b < blocks; ++b)
                           {
                               gate.process (signal, blockSize, b * blockSize, (b + 1) * blockSize);
                               blocksDone.store (b + 1);
                               std::atomic_thread_fence (std::memory_order_seq_cst);
                           }
                       });
    audio.join();
    writing = false;
    reader.join();
    read (true);

    EXPECT_EQ (checkReads (peaks, peakReads), "");
    EXPECT_EQ (checkReads (gains, gainReads), "");
    EXPECT_EQ (checkReads (heard, heardReads), "");
    EXPECT_GE (gainReads.size(), 2u) << "the reader should have raced the writer at least once";
}

// The detector's peak is the loudest sample of what the detector hears: the
// louder channel, after the side-chain filter, which takes a 50 Hz hum 24 dB
// down at 200 Hz (12 dB an octave) and leaves a 1 kHz tone as it is.
TEST (GateTelemetry, DetectorPeakIsWhatTheDetectorHears)
{
    struct Row
    {
        const char* name;
        float hz, leftDb, rightDb, scHpfHz;
        float expectedDb, toleranceDb; // -inf: silence
    };

    constexpr auto silence = -std::numeric_limits<float>::infinity();
    const Row rows[] = {
        { "1 kHz at -20 dBFS, filter off", 1000.0f, -20.0f, -20.0f, 20.0f, -20.0f, 0.01f },
        { "1 kHz at -20 dBFS, filter at 200 Hz", 1000.0f, -20.0f, -20.0f, 200.0f, -20.0f, 0.5f },
        { "the louder channel of two", 1000.0f, -50.0f, -30.0f, 20.0f, -30.0f, 0.01f },
        { "50 Hz hum at -20 dBFS, filter off", 50.0f, -20.0f, -20.0f, 20.0f, -20.0f, 0.01f },
        { "50 Hz hum at -20 dBFS, filter at 200 Hz", 50.0f, -20.0f, -20.0f, 200.0f, -44.0f, 1.5f },
        { "silence", 1000.0f, silence, silence, 20.0f, silence, 0.0f },
    };

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 480;
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        GateHarness gate;
        gate.set ("scHpf", row.scHpfHz);
        gate.prepare (sampleRate, blockSize);

        // At 48 kHz both tones put a sample on each crest.
        juce::AudioBuffer<float> signal (2, static_cast<int> (sampleRate));
        for (int i = 0; i < signal.getNumSamples(); ++i)
        {
            const auto wave = std::sin (juce::MathConstants<double>::twoPi * row.hz * i / sampleRate);
            signal.setSample (0, i, juce::Decibels::decibelsToGain (row.leftDb, silence) * static_cast<float> (wave));
            signal.setSample (1, i, juce::Decibels::decibelsToGain (row.rightDb, silence) * static_cast<float> (wave));
        }

        // Past the filter's settling, the last half second.
        gate.process (signal, blockSize, 0, signal.getNumSamples() / 2);
        gate.processor.gateGain.read();
        gate.process (signal, blockSize, signal.getNumSamples() / 2);
        const auto span = gate.processor.gateGain.read();
        ASSERT_TRUE (span.has_value());

        const auto heardDb = juce::Decibels::gainToDecibels (span->detectorPeak, silence);
        if (row.expectedDb == silence)
            EXPECT_EQ (span->detectorPeak, 0.0f);
        else
            EXPECT_NEAR (heardDb, row.expectedDb, row.toleranceDb);
    }
}

// With the key "external" the detector hears the key, and its peak is the
// key's: a -10 dBFS input keyed by a -30 dBFS tone shows -30 dB; with the key
// on "input" the same blocks show the input's -10 dB.
TEST (GateTelemetry, DetectorPeakIsTheKeysWhenKeyed)
{
    struct Row
    {
        const char* name;
        bool external;
        float expectedDb;
    };

    const Row rows[] = {
        { "key external", true, -30.0f },
        { "key on input", false, -10.0f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        GateHarness gate;
        ASSERT_TRUE (gate.processor.setBusesLayout (gateLayout (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo())));
        gate.set ("key", row.external ? 1.0f : 0.0f);
        gate.prepare (48000.0, 480);

        // Main channels, then the key's; 1 kHz puts a sample on each crest.
        juce::AudioBuffer<float> signal (4, 48000);
        for (int i = 0; i < signal.getNumSamples(); ++i)
        {
            const auto wave = static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * 1000.0 * (i % 48) / 48000.0));
            for (int c = 0; c < 4; ++c)
                signal.setSample (c, i, juce::Decibels::decibelsToGain (c < 2 ? -10.0f : -30.0f) * wave);
        }

        gate.process (signal, 480, 0, 24000);
        gate.processor.gateGain.read();
        gate.process (signal, 480, 24000);
        const auto span = gate.processor.gateGain.read();
        ASSERT_TRUE (span.has_value());
        EXPECT_NEAR (juce::Decibels::gainToDecibels (span->detectorPeak), row.expectedDb, 0.01f);
    }
}

// A read tells a tick with no block in between from one whose blocks left the
// gate open at 0 dB.
TEST (GateTelemetry, GainReadShowsWhetherABlockRan)
{
    constexpr auto noBlock = std::numeric_limits<float>::infinity();
    GateHarness gate;
    gate.set ("range", -80.0f);
    gate.prepare (48000.0, 256);
    const auto read = [&] { return gate.lowestGainDb(); };

    EXPECT_EQ (read(), noBlock) << "nothing ran since construction";

    juce::AudioBuffer<float> silence (2, 256);
    silence.clear();
    gate.process (silence, 256);
    EXPECT_EQ (read(), -80.0f) << "silence keeps the gate closed at the range";
    EXPECT_EQ (read(), noBlock) << "no block since the previous read";
}

// The meters measure as many channels as the instance has, and say how many,
// so a mono instance gets a one-bar meter instead of a bar that never moves.
TEST (GateTelemetry, MetersMeasureTheChannelsOfTheBusLayout)
{
    struct Row
    {
        const char* name;
        juce::AudioChannelSet channels;
        int meterChannels;
    };

    const Row rows[] = {
        { "mono", juce::AudioChannelSet::mono(), 1 },
        { "stereo", juce::AudioChannelSet::stereo(), 2 },
    };

    const float levels[] = { 0.5f, 0.25f };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        GateHarness gate;
        auto layout = gate.processor.getBusesLayout(); // the key bus as it is: off
        layout.inputBuses.getReference (0) = row.channels;
        layout.outputBuses.getReference (0) = row.channels;
        ASSERT_TRUE (gate.processor.setBusesLayout (layout));
        gate.set ("range", 0.0f); // the output is the input, delayed
        gate.prepare (48000.0, 512);

        EXPECT_EQ (gate.processor.getNumMeterChannels(), row.meterChannels);

        juce::AudioBuffer<float> block (gate.processor.getTotalNumOutputChannels(), 512);
        for (int c = 0; c < block.getNumChannels(); ++c)
            juce::FloatVectorOperations::fill (block.getWritePointer (c), levels[c], 512);
        gate.process (block, 512);

        for (int c = 0; c < gate.processor.getNumMeterChannels(); ++c)
        {
            EXPECT_FLOAT_EQ (gate.processor.inputMeter.read (c).peak, levels[c]) << "input, channel " << c;
            EXPECT_FLOAT_EQ (gate.processor.outputMeter.read (c).peak, levels[c]) << "output, channel " << c;
        }
    }
}
