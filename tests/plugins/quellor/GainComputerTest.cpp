#include "plugins/quellor/GainComputer.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <vector>

using namespace qo::plugins::quellor;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr GainComputer::Parameters defaults { -40.0f, 1.0f, 50.0f, 200.0f, -80.0f, 20.0f, 20000.0f, false };

struct Tone
{
    double hz;
    float peakDb;
    double seconds;
};

// The gains of a sequence of tones, one block after another, the same on both
// channels; with mono, the one channel passed as both.
std::vector<float> gainsOf (GainComputer& computer, std::initializer_list<Tone> tones, bool mono = false)
{
    std::vector<float> left, right, gains;
    for (const auto& tone : tones)
    {
        const auto amplitude = std::pow (10.0f, tone.peakDb / 20.0f);
        for (int i = 0; i < static_cast<int> (tone.seconds * sampleRate); ++i)
        {
            const auto x = amplitude * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * tone.hz * i / sampleRate));
            left.push_back (x);
            right.push_back (mono ? 0.0f : x);
        }
    }

    gains.resize (left.size());
    ChannelPair::Levels levels;
    const juce::ScopedNoDenormals noDenormals;
    for (std::size_t start = 0; start < left.size(); start += 512)
    {
        const auto length = static_cast<int> (std::min<std::size_t> (512, left.size() - start));
        const auto* l = left.data() + start;
        const auto* r = (mono ? left : right).data() + start;
        computer.process ({ l, r, l, r }, gains.data() + start, length, levels);
    }
    return gains;
}
} // namespace

// Where the gain ends up after a tone: open above the threshold, shut below
// it, and between the threshold and 4 dB under it, where it was.
TEST (GainComputer, OpensAboveTheThresholdAndClosesFourDecibelsUnderIt)
{
    const struct
    {
        const char* name;
        std::initializer_list<Tone> tones;
        float finalGainDb;
    } rows[] {
        { "loud tone", { { 1000.0, -30.0f, 0.2 } }, 0.0f },
        { "quiet tone", { { 1000.0, -50.0f, 0.2 } }, -80.0f },
        { "2 dB under, from closed", { { 1000.0, -42.0f, 0.5 } }, -80.0f },
        { "2 dB under, from open", { { 1000.0, -30.0f, 0.1 }, { 1000.0, -42.0f, 0.5 } }, 0.0f },
        { "6 dB under, from open", { { 1000.0, -30.0f, 0.1 }, { 1000.0, -46.0f, 1.5 } }, -80.0f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        GainComputer computer;
        computer.prepare (sampleRate, defaults);
        computer.setParameters (defaults);
        EXPECT_NEAR (gainsOf (computer, row.tones).back(), row.finalGainDb, 0.1f);
    }
}

// The high-pass only changes what the detector hears: a loud hum opens the
// gate, but not through a 2 kHz filter.
TEST (GainComputer, TheSideChainFilterKeepsHumFromOpeningTheGate)
{
    for (const auto scHpfHz : { 20.0f, 2000.0f })
    {
        SCOPED_TRACE (scHpfHz);
        auto parameters = defaults;
        parameters.scHpfHz = scHpfHz;
        GainComputer computer;
        computer.prepare (sampleRate, parameters);
        computer.setParameters (parameters);

        const auto gains = gainsOf (computer, { { 50.0, -10.0f, 0.3 } });
        EXPECT_NEAR (gains.back(), scHpfHz > 20.0f ? -80.0f : 0.0f, 0.01f);
    }
}

// After the signal stops the gate holds open for the hold time, then falls
// at the release rate; the lowest gain is what process returns.
TEST (GainComputer, HoldsThenReleasesAndReportsTheLowestGain)
{
    auto parameters = defaults;
    parameters.holdMs = 100.0f;
    GainComputer computer;
    computer.prepare (sampleRate, parameters);
    computer.setParameters (parameters);
    gainsOf (computer, { { 1000.0, -20.0f, 0.1 } });

    std::vector<float> silence (static_cast<std::size_t> (2.0 * sampleRate), 0.0f), gains (silence.size());
    ChannelPair::Levels levels;
    const juce::ScopedNoDenormals noDenormals;
    const auto lowest = computer.process ({ silence.data(), silence.data(), silence.data(), silence.data() }, gains.data(),
                                          static_cast<int> (silence.size()), levels);

    const auto at = [&] (double seconds) { return gains[static_cast<std::size_t> (seconds * sampleRate)]; };
    EXPECT_NEAR (at (0.09), 0.0f, 0.001f) << "still held";
    EXPECT_LT (at (0.2), -1.0f) << "releasing";
    EXPECT_GT (at (0.2), -80.0f);
    EXPECT_NEAR (gains.back(), -80.0f, 0.1f);
    EXPECT_NEAR (lowest, gains.back(), 0.001f);
}

// A mono signal passed as both channels is gated as the same signal on two.
TEST (GainComputer, MonoIsGatedAsTwoEqualChannels)
{
    const std::initializer_list<Tone> tones { { 1000.0, -30.0f, 0.05 }, { 1000.0, -60.0f, 0.3 } };
    GainComputer mono, stereo;
    for (auto* computer : { &mono, &stereo })
    {
        computer->prepare (sampleRate, defaults);
        computer->setParameters (defaults);
    }

    EXPECT_EQ (gainsOf (mono, tones, true), gainsOf (stereo, tones));
}
