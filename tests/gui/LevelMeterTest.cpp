#include "gui/LevelMeter.h"
#include "ComponentPixels.h"
#include "OnScreen.h"
#include "testkit/RepaintCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace
{
float linear (float db) { return std::pow (10.0f, db / 20.0f); }

// The meter runs on a clock the test steps by hand; its own timer is stopped
// so only the test drives it.
class LevelMeterTest : public testing::Test
{
protected:
    std::unique_ptr<qo::gui::LevelMeter> makeMeter (int width, int height, const juce::String& caption = {})
    {
        auto meter = std::make_unique<qo::gui::LevelMeter> (telemetry, theme, 2, caption, [this]
                                                            { return nowMs; });
        meter->stopTimer();
        meter->setSize (width, height);
        return meter;
    }

    // One timer tick at `ms` after the audio thread measured these levels.
    void tick (qo::gui::LevelMeter& meter, double ms, float peakDb, float rmsDb)
    {
        const auto rms = rmsDb <= -60.0f ? 0.0f : linear (rmsDb);
        for (auto c : { 0, 1 })
            telemetry.raise (c, peakDb <= -60.0f ? 0.0f : linear (peakDb), rms * rms, 1);

        nowMs = ms;
        meter.timerCallback();
    }

    const qo::gui::Theme theme = qo::gui::makeTheme (juce::Colour (0xff5f7a1e));
    qo::core::MeterTelemetry telemetry;
    double nowMs = 0.0;
};

// In a 60 x 68 meter without a caption the bars run from y 8 to 68, one dB
// per pixel: level L sits at y = 8 - L. Column 8 lies in the left bar's fill
// and clear of the scale labels, which are centred over the full width.
constexpr int column = 8;
} // namespace

TEST_F (LevelMeterTest, SixtyPixelsWithACaption)
{
    auto meter = makeMeter (27, 60, "in");
    const auto image = paintAt (*meter, 1.0f);
    const auto outline = theme.raisedPanel.overlaidWith (theme.stroke.withAlpha (0.70f));

    struct Row
    {
        const char* pixel;
        int x, y;
        juce::Colour expected;
    };

    // Clip strip 6, gap 2, bars from y 8 to 46 (the silent peak line lies
    // just below them, on the spare pixel), caption from y 47; two 12 px bars
    // 3 apart.
    const Row rows[]{
        { "clip strip", 13, 3, theme.stroke.withAlpha (0.55f) },
        { "gap under the clip strip", 6, 6, juce::Colours::transparentBlack },
        { "gap above the bars", 6, 7, juce::Colours::transparentBlack },
        { "top outline of the left bar", 6, 8, outline },
        { "track of the left bar", 6, 40, theme.raisedPanel },
        { "bottom outline of the left bar", 6, 45, outline },
        { "silent peak line on the spare pixel", 6, 46, theme.textPrimary.withAlpha (0.85f) },
        { "right outline of the left bar", 11, 40, outline },
        { "gap between the bars, left", 12, 40, juce::Colours::transparentBlack },
        { "gap between the bars, right", 14, 40, juce::Colours::transparentBlack },
        { "left outline of the right bar", 15, 40, outline },
        { "right outline of the right bar", 26, 40, outline },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.pixel);
        EXPECT_TRUE (near (image.getPixelAt (row.x, row.y), row.expected));
    }

    auto captionInk = false;
    for (int y = 48; y < 60; ++y)
        for (int x = 0; x < 27; ++x)
            captionInk = captionInk || image.getPixelAt (x, y).getAlpha() > 0x80;

    EXPECT_TRUE (captionInk) << "the caption is drawn below the bars";
}

TEST_F (LevelMeterTest, RmsFillsTheZonesUpToItsLevel)
{
    struct Row
    {
        float rmsDb;
        int y;
        juce::Colour expected;
    };

    const Row rows[]{
        { -12.0f, 60, theme.meterLow },    // -52 dB
        { -12.0f, 27, theme.meterLow },    // -19 dB
        { -12.0f, 25, theme.meterMid },    // -17 dB
        { -12.0f, 21, theme.meterMid },    // -13 dB
        { -12.0f, 19, theme.raisedPanel }, // -11 dB: above the level
        { -3.0f, 30, theme.meterLow },     // -22 dB
        { -3.0f, 15, theme.meterMid },     // -7 dB
        { -3.0f, 13, theme.meterHot },     // -5 dB
        { -3.0f, 11, theme.meterHot },     // -3 dB
        { -3.0f, 10, theme.raisedPanel },  // -2 dB: above the level
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE ("RMS " + juce::String (row.rmsDb) + " dB, y " + juce::String (row.y));
        auto meter = makeMeter (60, 68);
        tick (*meter, 0.0, -60.0f, row.rmsDb);

        EXPECT_TRUE (near (paintAt (*meter, 1.0f).getPixelAt (column, row.y), row.expected));
    }
}

TEST_F (LevelMeterTest, ClickClearsTheClipStripAndTheHolds)
{
    auto meter = makeMeter (60, 68);
    telemetry.raise (0, 2.0f, 0.0, 1); // a block over full scale, already read
    telemetry.read (0);

    // A -6 dB peak holds at y 14 while the peak line falls away from it.
    tick (*meter, 0.0, -6.0f, -60.0f);
    for (auto ms : { 100.0, 200.0, 300.0, 400.0, 500.0 })
        tick (*meter, ms, -60.0f, -60.0f);

    const auto holdLine = theme.raisedPanel.overlaidWith (theme.textSecondary.withAlpha (0.80f));
    auto image = paintAt (*meter, 1.0f);
    EXPECT_TRUE (near (image.getPixelAt (30, 3), theme.clip)) << "clip strip";
    EXPECT_TRUE (near (image.getPixelAt (column, 14), holdLine)) << "hold line";

    OnScreen screen (*meter);
    screen.click ({ 30, 40 });

    image = paintAt (*meter, 1.0f);
    EXPECT_FALSE (telemetry.hasClipped());
    EXPECT_TRUE (near (image.getPixelAt (30, 3), theme.stroke.withAlpha (0.55f))) << "clip strip";
    EXPECT_TRUE (near (image.getPixelAt (column, 14), theme.raisedPanel)) << "hold line";
}

TEST_F (LevelMeterTest, SteadyValuesAskForNoRepaint)
{
    struct Row
    {
        const char* signal;
        float peakDb, rmsDb;
    };

    for (const auto& row : { Row { "silence", -60.0f, -60.0f }, Row { "steady tone", -14.0f, -20.0f } })
    {
        SCOPED_TRACE (row.signal);
        auto meter = makeMeter (60, 68);
        RepaintCounter parent (*meter);

        tick (*meter, 0.0, row.peakDb, row.rmsDb);
        parent.count = 0;

        // well past the hold time
        for (int i = 1; i <= 200; ++i)
            tick (*meter, i * 33.0, row.peakDb, row.rmsDb);

        EXPECT_EQ (parent.count, 0);
    }
}

// A full-scale block measured while the editor was closed does not flash up
// when it opens; what comes after the opening shows.
TEST_F (LevelMeterTest, OpensAtTheLevelOfNowNotAStalePeak)
{
    for (auto c : { 0, 1 })
        telemetry.raise (c, 1.0f, 1.0, 1);

    auto meter = makeMeter (60, 68);
    RepaintCounter parent (*meter);
    nowMs = 33.0;
    meter->timerCallback();
    EXPECT_EQ (parent.count, 0) << "the stale peak showed";

    tick (*meter, 66.0, -6.0f, -60.0f);
    EXPECT_GT (parent.count, 0) << "a peak after the opening did not show";
}

TEST_F (LevelMeterTest, HoldLineFallsToTheFloorAfterATransient)
{
    auto meter = makeMeter (60, 68);
    RepaintCounter parent (*meter);
    const auto holdLine = theme.raisedPanel.overlaidWith (theme.textSecondary.withAlpha (0.80f));

    // One full-scale block, then silence, ticks 50 ms apart: the peak falls
    // 1.5 dB a tick to the floor at 2000 ms; the hold stays at 0 dB for
    // 1.5 s and then falls as fast, reaching the floor at 3500 ms.
    tick (*meter, 0.0, 0.0f, -60.0f);
    const std::map<int, int> holdRowAt { { 2000, 8 + 15 }, { 2500, 8 + 30 }, { 3000, 8 + 45 } };

    for (int k = 1; k <= 100; ++k)
    {
        const auto ms = k * 50;
        SCOPED_TRACE (juce::String (ms) + " ms");
        parent.count = 0;
        tick (*meter, ms, -60.0f, -60.0f);

        if (ms <= 3500)
        {
            EXPECT_GT (parent.count, 0) << "the picture must follow until the hold reaches the floor";
        }
        else
        {
            EXPECT_EQ (parent.count, 0) << "nothing moves any more";
        }

        if (const auto row = holdRowAt.find (ms); row != holdRowAt.end())
        {
            EXPECT_TRUE (near (paintAt (*meter, 1.0f).getPixelAt (column, row->second), holdLine)) << "hold line";
        }
    }

    const auto image = paintAt (*meter, 1.0f);
    for (int y = 9; y < 67; ++y)
    {
        if (y != 20 && y != 44) // the scale ticks
        {
            EXPECT_TRUE (near (image.getPixelAt (column, y), theme.raisedPanel)) << "no hold line left at y " << y;
        }
    }
}
