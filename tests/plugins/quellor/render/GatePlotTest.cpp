#include "plugins/quellor/render/GatePlot.h"

#include <gtest/gtest.h>

namespace qo::test
{
namespace
{
using plugins::quellor::GatePlot;
using plugins::quellor::GateTrace;

// 3 s at 1 kHz in blocks of 10 samples: closed, open from 1 s to 2 s, closed.
GateTrace burstTrace()
{
    GateTrace trace;
    trace.sampleRate = 1000.0;
    trace.blockSize = 10;
    trace.latency = 0;
    trace.length = 3000;
    trace.thresholdDb = -40.0f;
    trace.rangeDb = -80.0f;
    for (int block = 0; block < 300; ++block)
    {
        const auto open = block >= 100 && block < 200;
        trace.inputPeakDb.push_back (open ? -6.0f : -70.0f);
        trace.gainDb.push_back (open ? 0.0f : -80.0f);
    }
    return trace;
}

// Rows of a column that show the gate's gain colour.
std::vector<int> gainRows (const juce::Image& image, int x)
{
    std::vector<int> rows;
    for (int y = 0; y < image.getHeight(); ++y)
        if (image.getPixelAt (x, y) == GatePlot::gainColour)
            rows.push_back (y);
    return rows;
}

// The PNG has the size asked for, and its gain trace runs along the top of
// the plot (0 dB) while the gate is open and near the bottom (the -80 dB
// range floor, on a scale down to -90 dB) while it is closed, with a
// vertical edge where it switches.
TEST (GatePlot, PngOfTheAskedSizeWithTheGainTraceOfABurst)
{
    const auto trace = burstTrace();
    const auto file = juce::File::createTempFile (".png");
    ASSERT_TRUE (GatePlot::writePng (GatePlot::draw (trace, 900, 360, "burst"), file));
    const auto image = juce::ImageFileFormat::loadFrom (file);
    file.deleteFile();

    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 900);
    EXPECT_EQ (image.getHeight(), 360);

    const auto area = GatePlot::layoutFor (trace, 900, 360).area;
    const auto column = [&area] (double seconds) { return area.getX() + juce::roundToInt (seconds / 3.0 * area.getWidth()); };
    const auto topRow = area.getY(), floorRow = area.getY() + juce::roundToInt (area.getHeight() * 80.0 / 90.0);

    struct Row
    {
        double seconds;
        int expectedRow;
    };
    const Row rows[] = { { 0.5, floorRow }, { 1.5, topRow }, { 2.5, floorRow } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.seconds);
        const auto found = gainRows (image, column (row.seconds));
        ASSERT_FALSE (found.empty());
        EXPECT_LE (std::abs (found.front() - row.expectedRow), 2);
        EXPECT_LE (found.back() - found.front(), 3); // a flat line, not a band
    }

    // Where the gate opens, the trace spans from the floor to the top.
    const auto edge = gainRows (image, column (1.0));
    ASSERT_FALSE (edge.empty());
    EXPECT_LE (edge.front(), topRow + 2);
    EXPECT_GE (edge.back(), floorRow - 2);
}

} // namespace
} // namespace qo::test
