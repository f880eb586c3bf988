#include "gui/LookAndFeel.h"
#include "gui/qo_Typography.h"
#include "tests/gui/OnScreen.h"
#include "plugins/quellor/GateActivityView.h"
#include "plugins/quellor/Processor.h"
#include "tests/core/MessagePump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

using qo::plugins::quellor::GateActivityView;
using qo::plugins::quellor::Processor;

namespace
{
constexpr int viewWidth = 412, viewHeight = 200;
// The plot of a 412 x 200 view spans x 38 to 400 and y 12 to 188; a level L
// sits at 12 + 174 * L / -80.
constexpr int plotLeft = 38, plotTop = 12;
constexpr int midColumn = 200;
constexpr int newestColumn = 398;
constexpr double tickMs = 33.0;

const auto theme = qo::gui::makeTheme (juce::Colour (0xff5f7a1e));

// Stands in for a cached image so that every repaint request of the view is
// seen, without a window and without waiting for the message loop.
struct RepaintProbe final : juce::CachedComponentImage
{
    int requests = 0;
    juce::RectangleList<int> areas; // what was asked for since the last clear
    bool everything = false;

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        everything = true;
        return invalidate ({});
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        ++requests;
        areas.add (area);
        return true;
    }
    void releaseResources() override {}
};

// A processor, a view on its telemetry and a clock the test moves by hand.
struct Rig
{
    juce::SharedResourcePointer<qo::gui::TypefaceCache> typefaces;
    Processor processor;
    double nowMs = 50000.0;
    float heardPeak = 0.0f; // what the detector hears, published with each gain
    std::unique_ptr<GateActivityView> view;
    RepaintProbe* repaints = nullptr;

    explicit Rig (float thresholdDb = -40.0f)
    {
        setThreshold (thresholdDb);
        view = std::make_unique<GateActivityView> (processor.gateGain, processor.getStateManager(), theme, [this] { return nowMs; });
        view->stopTimer(); // ticks come from the test alone
        view->setSize (viewWidth, viewHeight);
        view->setVisible (true);
        repaints = new RepaintProbe();
        view->setCachedComponentImage (repaints);
        repaints->requests = 0; // installing it asks for one
    }

    void setThreshold (float db)
    {
        auto& parameter = processor.getStateManager().getParameter ("threshold");
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (db));
    }

    // One timer tick; a gain is what the audio thread left since the previous
    // tick, none means no block ran in between. A highest gain above it means
    // the gate opened further for a while in between.
    void tick (std::optional<float> gainDb, double ms = tickMs, std::optional<float> highestDb = {})
    {
        if (gainDb)
            processor.gateGain.publish (*gainDb, highestDb.value_or (*gainDb), heardPeak);
        nowMs += ms;
        view->timerCallback();
    }

    void ticksFor (double seconds, std::optional<float> gainDb)
    {
        for (double t = 0.0; t < seconds * 1000.0; t += tickMs)
            tick (gainDb);
    }

    // Ticks of one gain for 13 s; the last that asked for a repaint, in
    // seconds from the first, or -1 when none did.
    double lastRepaintDuringSteadyGain (float gainDb)
    {
        const auto startMs = nowMs;
        auto last = -1.0;
        for (int i = 0; i < 400; ++i)
        {
            const auto before = repaints->requests;
            tick (gainDb);
            if (repaints->requests != before)
                last = (nowMs - startMs) * 0.001;
        }
        return last;
    }

    juce::Image render (float scale = 1.0f) const { return view->createComponentSnapshot (view->getLocalBounds(), true, scale); }

    float threshold() { return processor.getStateManager().getParameter ("threshold").convertFrom0to1 (processor.getStateManager().getParameter ("threshold").getValue()); }

    // Blocks of a signal through the real gate, with a tick after every 33 ms of them.
    template <typename Signal>
    void play (double seconds, Signal signal)
    {
        constexpr double sampleRate = 48000.0;
        constexpr int blockSize = 528; // three a tick
        if (! prepared)
            processor.prepareToPlay (sampleRate, blockSize);
        prepared = true;

        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        for (double t = 0.0; t < seconds; t += tickMs * 0.001)
        {
            for (int b = 0; b < 3; ++b, played += blockSize)
            {
                for (int i = 0; i < blockSize; ++i)
                    for (int c = 0; c < 2; ++c)
                        block.setSample (c, i, signal (played + i));
                processor.processBlock (block, midi);
            }
            tick (std::nullopt);
        }
    }

    bool prepared = false;
    int played = 0;
};

// At 48 kHz a 1 kHz sine puts a sample on each crest: its peak is exact.
auto toneAt (float db)
{
    return [gain = juce::Decibels::decibelsToGain (db)] (int sample)
    { return gain * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * (sample % 48) / 48000.0); };
}

// The row of a column where two pictures differ most, where a line was
// drawn into one of them; -1 where they hardly differ at all.
int mostDifferentRow (const juce::Image& a, const juce::Image& b, int x)
{
    auto most = -1, largest = 12;
    for (int y = 0; y < a.getHeight(); ++y)
    {
        const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
        const auto difference = std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen()) + std::abs (p.getBlue() - q.getBlue());
        if (difference > largest)
        {
            largest = difference;
            most = y;
        }
    }
    return most;
}

// The curve's fill is clearly bluer than the panel, the level lines and the
// white curve line over it.
bool isFill (juce::Colour c)
{
    return c.getBlue() - c.getRed() > 45;
}

// First row of the curve's fill from the top of the plot, or -1.
int firstFillRow (const juce::Image& image, int x)
{
    for (int y = plotTop - 2; y < image.getHeight(); ++y)
        if (isFill (image.getPixelAt (x, y)))
            return y;
    return -1;
}

// The label column left of the plot, around a level line at y.
juce::Image labelCrop (const juce::Image& image, float y)
{
    return image.getClippedImage ({ 12, (int) y - 5, 21, 10 });
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

bool hasInk (const juce::Image& crop)
{
    for (int y = 0; y < crop.getHeight(); ++y)
        for (int x = 0; x < crop.getWidth(); ++x)
            if (crop.getPixelAt (x, y) != theme.panel)
                return true;
    return false;
}

float levelY (float db)
{
    return (float) plotTop + 174.0f * db / -80.0f;
}
} // namespace

TEST (GateActivityView, CurveHeightFollowsTheGain)
{
    struct Row
    {
        const char* name;
        float gainDb;
        float curveY;
    };

    const Row rows[] = {
        { "0 dB at the top", 0.0f, 12.0f },
        { "-20 dB a quarter down", -20.0f, 55.5f },
        { "-80 dB 2 px above the bottom", -80.0f, 186.0f },
        { "below the floor like the floor", -100.0f, 186.0f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        Rig rig;
        rig.ticksFor (5.0, row.gainDb);
        const auto image = rig.render();

        // The line is 1.8 px wide, so the fill starts about a pixel below its centre.
        for (const auto x : { plotLeft + 2, midColumn, newestColumn })
            EXPECT_NEAR ((float) firstFillRow (image, x), row.curveY + 1.0f, 1.0f) << "column " << x;
    }
}

TEST (GateActivityView, LevelLabelsGiveWayToTheThresholdLabel)
{
    Rig reference (-30.0f);
    const auto apart = reference.render();
    const auto thrAlone = labelCrop (apart, levelY (-30.0f));
    const auto minus20Alone = labelCrop (apart, levelY (-20.0f));
    ASSERT_TRUE (hasInk (thrAlone));
    ASSERT_FALSE (samePixels (thrAlone, minus20Alone)) << "the two labels must be told apart";

    Rig onTheLine (-20.0f);
    const auto shared = labelCrop (onTheLine.render(), levelY (-20.0f));
    EXPECT_TRUE (samePixels (shared, thrAlone)) << "\"thr\" alone where the -20 label would be";

    struct Row
    {
        const char* name;
        float thresholdDb, levelDb;
        bool shown;
    };

    // A label is left out when the threshold line is closer than 11 px.
    const Row rows[] = {
        { "-20 with the threshold 10.9 px below", -25.0f, -20.0f, false },
        { "-20 with the threshold 21.8 px below", -30.0f, -20.0f, true },
        { "-40 with the threshold 21.8 px above", -30.0f, -40.0f, true },
        { "-60 with the threshold 10.9 px below", -65.0f, -60.0f, false },
        { "-60 with the threshold 21.8 px below", -70.0f, -60.0f, true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        Rig rig (row.thresholdDb);
        EXPECT_EQ (hasInk (labelCrop (rig.render(), levelY (row.levelDb))), row.shown);
    }
}

// The badge shows the threshold with one decimal and follows it only when it
// moved by more than 0.05 dB, repainting exactly then.
TEST (GateActivityView, BadgeShowsTheThreshold)
{
    struct Row
    {
        const char* name;
        float atOpening, moveTo;
        const char* text;
        bool repaints;
    };

    const Row rows[] = {
        { "default", -40.0f, -40.0f, "-40.0 dB", false },
        { "top", 0.0f, 0.0f, "0.0 dB", false },
        { "bottom", -80.0f, -80.0f, "-80.0 dB", false },
        { "moved by 0.04 dB", -40.0f, -39.96f, "-40.0 dB", false },
        { "moved by 0.06 dB", -40.0f, -39.94f, "-39.9 dB", true },
        { "moved from -80 to -12.5", -80.0f, -12.5f, "-12.5 dB", true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        Rig rig (row.atOpening);
        rig.setThreshold (row.moveTo);
        rig.tick (-80.0f); // a steady closed gate, which alone repaints nothing

        EXPECT_EQ (rig.view->getBadgeText(), juce::String (row.text));
        EXPECT_EQ (rig.repaints->requests > 0, row.repaints);
    }
}

// A steady gain stops the repaints once it fills the 4-second picture; a gate
// closed at -80 dB from the start never repaints.
TEST (GateActivityView, SteadyGainStopsRepaintingOnceThePictureIsUniform)
{
    struct Row
    {
        const char* name;
        float gainDb;
        double lastRepaintFrom, lastRepaintTo; // seconds; negative: never
    };

    const Row rows[] = {
        { "closed at -80 dB", -80.0f, -1.0, -1.0 },
        { "range -20 dB, risen to at once", -20.0f, 4.0, 4.1 },
        { "open, risen to at once", 0.0f, 4.0, 4.1 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        Rig rig;
        const auto lastRepaintSeconds = rig.lastRepaintDuringSteadyGain (row.gainDb);

        if (row.lastRepaintFrom < 0.0)
        {
            EXPECT_EQ (lastRepaintSeconds, -1.0);
        }
        else
        {
            EXPECT_GE (lastRepaintSeconds, row.lastRepaintFrom);
            EXPECT_LE (lastRepaintSeconds, row.lastRepaintTo);
        }
    }
}

// The README's demo material: a 60 ms hit at -6 dB opens the real gate
// fully at its default settings, for less than the 250 ms a rise of 320 dB/s
// would need. The curve must reach the top of the plot; a gate held closed
// must stay a still line at the bottom.
TEST (GateActivityView, AShortHitThatOpensTheGateFullyReachesTheTop)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;

    const struct
    {
        const char* name;
        float hitDb;
        float highestCurveDb; // where the curve's top lies, within 1 px
    } rows[] {
        { "a hit far above the threshold", -6.0f, 0.0f },
        { "a hit below the threshold", -60.0f, -80.0f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        Rig rig;
        rig.processor.prepareToPlay (sampleRate, blockSize);

        // Silence, the hit, silence: a second each side.
        const auto hitStart = static_cast<int> (sampleRate), hitLength = static_cast<int> (0.06 * sampleRate);
        juce::AudioBuffer<float> signal (2, 2 * hitStart + hitLength);
        signal.clear();
        juce::Random random (3);
        const auto amplitude = juce::Decibels::decibelsToGain (row.hitDb);
        for (int c = 0; c < 2; ++c)
            for (int i = hitStart; i < hitStart + hitLength; ++i)
                signal.setSample (c, i, amplitude * (random.nextFloat() < 0.5f ? -1.0f : 1.0f));

        juce::MidiBuffer midi;
        const auto blockMs = 1000.0 * blockSize / sampleRate;
        auto audioMs = 0.0, viewMs = 0.0;
        for (int start = 0; start + blockSize <= signal.getNumSamples();)
        {
            viewMs += tickMs;
            for (; audioMs + blockMs <= viewMs && start + blockSize <= signal.getNumSamples(); audioMs += blockMs, start += blockSize)
            {
                juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), 2, start, blockSize);
                rig.processor.processBlock (block, midi);
            }
            rig.tick (std::nullopt);
        }

        const auto image = rig.render();
        auto topRow = image.getHeight();
        for (int x = plotLeft + 2; x <= newestColumn; ++x)
            if (const auto fillRow = firstFillRow (image, x); fillRow >= 0)
                topRow = std::min (topRow, fillRow);

        EXPECT_NEAR ((float) topRow, levelY (row.highestCurveDb) + 1.0f, 1.0f);
    }
}

// With host blocks longer than a tick, or ticks that come early, some ticks
// find no block. The real gate, closed on silence, must still show a still
// line at the bottom: no spikes, no repaints.
TEST (GateActivityView, TicksWithoutABlockKeepTheLastGain)
{
    struct Row
    {
        const char* name;
        double sampleRate;
        int blockSize;
        std::vector<double> tickPattern; // ms between ticks, repeated
    };

    const Row rows[] = {
        { "1536 samples at 48 kHz, jittery timer", 48000.0, 1536, { 20.0, 46.0 } },
        { "2048 samples at 48 kHz", 48000.0, 2048, { 33.0 } },
        { "4096 samples at 44.1 kHz", 44100.0, 4096, { 33.0 } },
        { "8192 samples at 44.1 kHz", 44100.0, 8192, { 33.0 } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        Rig rig;
        rig.processor.prepareToPlay (row.sampleRate, row.blockSize);
        juce::AudioBuffer<float> silence (2, row.blockSize);
        silence.clear();
        juce::MidiBuffer midi;
        const auto blockMs = 1000.0 * row.blockSize / row.sampleRate;

        auto audioMs = 0.0, viewMs = 0.0;
        auto emptyTicks = 0;
        for (size_t i = 0; viewMs < 5000.0; ++i)
        {
            const auto stepMs = row.tickPattern[i % row.tickPattern.size()];
            viewMs += stepMs;
            auto blocks = 0;
            for (; audioMs + blockMs <= viewMs; audioMs += blockMs, ++blocks)
                rig.processor.processBlock (silence, midi);

            emptyTicks += blocks == 0;
            rig.tick (std::nullopt, stepMs);
        }

        ASSERT_GT (emptyTicks, 10) << "the case must have ticks without a block";
        EXPECT_EQ (rig.repaints->requests, 0);
        EXPECT_NEAR ((float) firstFillRow (rig.render(), newestColumn), levelY (-80.0f) + 1.0f, 1.0f);
    }
}

// A transport that stopped, or never ran, sends no blocks at all: after half a
// second without one the gate shows open.
TEST (GateActivityView, NoBlockForHalfASecondShowsOpen)
{
    struct Row
    {
        const char* name;
        double closedRunSeconds;
    };

    const Row rows[] = {
        { "stopped after running closed", 2.0 },
        { "never ran", 0.0 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        Rig rig;
        rig.ticksFor (row.closedRunSeconds, -80.0f);
        rig.repaints->requests = 0;

        rig.tick (std::nullopt, 250.0); // one long tick counts as 100 ms
        rig.tick (std::nullopt, 240.0);
        rig.tick (std::nullopt, 9.0); // 499 ms without a block: still closed
        EXPECT_EQ (rig.repaints->requests, 0);
        EXPECT_NEAR ((float) firstFillRow (rig.render(), newestColumn), levelY (-80.0f) + 1.0f, 1.0f);

        rig.tick (std::nullopt, 2.0);
        EXPECT_GT (rig.repaints->requests, 0);
        rig.ticksFor (0.3, std::nullopt); // 0.25 s to rise from -80 dB
        EXPECT_NEAR ((float) firstFillRow (rig.render(), newestColumn), levelY (0.0f) + 1.0f, 1.0f);
    }
}

// The detector's level drawn on the view's own scale: a -20 dBFS tone at the
// -20 dB line, a -60 dBFS one at the -60 dB line, silence at the bottom where
// nothing shows it, at both pixel scales. The gate stays closed (threshold
// 0 dB), so the trace alone tells the pictures apart.
TEST (GateActivityView, TraceShowsWhatTheDetectorHears)
{
    struct Row
    {
        const char* name;
        float toneDb; // -inf: silence
        float scale;
    };

    constexpr auto silence = -std::numeric_limits<float>::infinity();
    const Row rows[] = {
        { "-20 dBFS tone", -20.0f, 1.0f },
        { "-60 dBFS tone", -60.0f, 1.0f },
        { "-20 dBFS tone at 200 %", -20.0f, 2.0f },
        { "silence", silence, 1.0f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        Rig rig (0.0f);
        const auto before = rig.render (row.scale);
        rig.play (5.0, toneAt (row.toneDb));
        const auto after = rig.render (row.scale);

        for (const auto x : { plotLeft + 20, midColumn, newestColumn - 4 })
        {
            const auto line = mostDifferentRow (before, after, (int) ((float) x * row.scale));
            if (row.toneDb == silence)
                EXPECT_EQ (line, -1) << "column " << x;
            else
                EXPECT_NEAR ((float) line, levelY (row.toneDb) * row.scale, row.scale) << "column " << x;
        }
    }
}

// The detector's level counts for the repaints as the gain does: a steady
// level stops them once it fills the picture, a level alone starts them.
TEST (GateActivityView, ASteadyLevelStopsRepaintingOnceThePictureIsUniform)
{
    struct Row
    {
        const char* name;
        float gainDb, heardPeak;
    };

    const Row rows[] = {
        { "closed, hearing noise at -40 dBFS", -80.0f, 0.01f },
        { "open, hearing a tone at -20 dBFS", 0.0f, 0.1f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        Rig rig;
        rig.heardPeak = row.heardPeak;
        const auto lastRepaintSeconds = rig.lastRepaintDuringSteadyGain (row.gainDb);

        EXPECT_GE (lastRepaintSeconds, 4.0);
        EXPECT_LE (lastRepaintSeconds, 4.1);
    }
}

// A window repaints only the areas the view asks for, over what it showed
// before: on drum hits that open the gate fully, the curves scroll and move
// everywhere up to the plot's top, and the picture must come out the same
// as a whole new paint, at both pixel scales.
TEST (GateActivityView, RepaintingTheAskedAreasGivesTheWholePicture)
{
    const auto hits = [] (int sample)
    {
        const auto inPeriod = sample % 12000;
        const auto hash = (unsigned) sample * 2654435761u;
        const auto noise = (float) (hash >> 8) / (float) (1u << 24) * 2.0f - 1.0f;
        return (inPeriod < 2400 ? 0.9f : 0.003f) * noise;
    };

    for (const auto scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        Rig rig (-30.0f);
        const auto paintInto = [&] (juce::Image& image, const juce::RectangleList<int>& areas)
        {
            juce::RectangleList<int> pixels;
            for (const auto& area : areas)
                pixels.add ((area.toFloat() * scale).getSmallestIntegerContainer());
            juce::Graphics g (image);
            g.reduceClipRegion (pixels);
            g.addTransform (juce::AffineTransform::scale (scale));
            rig.view->paintEntireComponent (g, false);
        };
        const auto whole = juce::RectangleList<int> (rig.view->getLocalBounds());
        juce::Image shown (juce::Image::ARGB, (int) (viewWidth * scale), (int) (viewHeight * scale), true);

        rig.play (2.0, hits);
        paintInto (shown, whole);
        auto partial = 0;
        for (int tick = 0; tick < 30; ++tick)
        {
            rig.repaints->areas.clear();
            rig.repaints->everything = false;
            rig.play (0.033, hits);
            partial += ! rig.repaints->everything;
            paintInto (shown, rig.repaints->everything ? whole : rig.repaints->areas);
        }

        ASSERT_GT (partial, 20) << "most ticks must ask for less than the whole view";
        juce::Image fresh (juce::Image::ARGB, shown.getWidth(), shown.getHeight(), true);
        paintInto (fresh, whole);
        EXPECT_TRUE (samePixels (shown, fresh));
    }
}

// Learn, as a user meets it in a window: a click on "learn", a few seconds of
// noise only, and the threshold lands 6 dB above the noise's peak as one undo
// step; Escape or a second click cancels; silence changes nothing. The
// noise's peak is known: quiet noise with a crest at -46 dBFS now and then.
TEST (GateActivityView, LearnSetsTheThresholdAboveTheNoise)
{
    const auto noise = [] (int sample)
    {
        const auto hash = (unsigned) sample * 2654435761u;
        const auto quiet = 0.002f * ((float) (hash >> 8) / (float) (1u << 24) * 2.0f - 1.0f);
        return sample % 4801 == 100 ? juce::Decibels::decibelsToGain (-46.0f) : quiet;
    };
    const auto silent = [] (int) { return 0.0f; };

    enum class Stop { none, escape, secondClick };
    struct Row
    {
        const char* name;
        bool noisy;
        Stop stop;
        float thresholdAfter;
        const char* noticeWhileLearning;
        const char* noticeAfter;
    };

    const Row rows[] = {
        { "noise", true, Stop::none, -40.0f, "learning, noise peak -46.0 dB", "" },
        { "noise, Escape", true, Stop::escape, -30.0f, "learning, noise peak -46.0 dB", "" },
        { "noise, a second click", true, Stop::secondClick, -30.0f, "learning, noise peak -46.0 dB", "" },
        { "silence", false, Stop::none, -30.0f, "learning, noise peak ...", "no signal: threshold unchanged" },
    };

    qo::gui::LookAndFeel lookAndFeel (theme);
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        Rig rig (-30.0f);
        rig.view->setLookAndFeel (&lookAndFeel);
        OnScreen screen (*rig.view);
        auto& state = rig.processor.getStateManager();
        const auto learn = rig.view->getChildComponent (0)->getBounds().getCentre().toFloat();

        screen.click (learn);
        qo::test::pumpMessages();
        rig.play (1.0, row.noisy ? noise : silent);
        EXPECT_EQ (rig.view->getNoticeText(), juce::String (row.noticeWhileLearning));
        EXPECT_EQ (rig.threshold(), -30.0f) << "nothing changes while it learns";

        if (row.stop == Stop::escape)
            rig.view->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
        if (row.stop == Stop::secondClick)
        {
            screen.click (learn);
            qo::test::pumpMessages();
        }

        rig.play (2.5, row.noisy ? noise : silent);
        EXPECT_NEAR (rig.threshold(), row.thresholdAfter, 0.005f);
        EXPECT_EQ (rig.view->getNoticeText(), juce::String (row.noticeAfter));

        if (row.thresholdAfter != -30.0f)
        {
            EXPECT_TRUE (state.undo());
            EXPECT_NEAR (rig.threshold(), -30.0f, 0.005f) << "one undo step";
        }
        else
        {
            EXPECT_FALSE (state.canUndo()) << "nothing to undo";
        }

        rig.view->setLookAndFeel (nullptr);
    }
}

// Learning clamps to the threshold's range: noise louder than -6 dBFS sets 0 dB.
TEST (GateActivityView, LearnStaysWithinTheThresholdsRange)
{
    qo::gui::LookAndFeel lookAndFeel (theme);
    Rig rig (-30.0f);
    rig.view->setLookAndFeel (&lookAndFeel);
    OnScreen screen (*rig.view);
    screen.click (rig.view->getChildComponent (0)->getBounds().getCentre().toFloat());
    qo::test::pumpMessages();
    rig.play (3.5, [] (int sample) { return sample % 2 == 0 ? 0.9f : -0.9f; });
    EXPECT_EQ (rig.threshold(), 0.0f);
    rig.view->setLookAndFeel (nullptr);
}

// On hover the pointer shows where the threshold can be dragged: on its line,
// within a few pixels, and on its badge.
TEST (GateActivityView, ThePointerShowsWhereTheThresholdCanBeDragged)
{
    struct Row
    {
        const char* name;
        juce::Point<float> at;
        bool draggable;
    };

    const auto line = levelY (-40.0f);
    const Row rows[] = {
        { "on the line", { 200.0f, line }, true },
        { "3 px below the line", { 120.0f, line + 3.0f }, true },
        { "8 px above the line", { 200.0f, line - 8.0f }, false },
        { "on the badge", { 364.0f, 174.0f }, true },
        { "in the plot, far from the line", { 200.0f, 40.0f }, false },
        { "left of the plot, at the line's height", { 20.0f, line }, false },
    };

    Rig rig;
    OnScreen screen (*rig.view);
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        screen.move (row.at);
        EXPECT_EQ (rig.view->getMouseCursor() == juce::MouseCursor (juce::MouseCursor::UpDownResizeCursor), row.draggable);
    }
}
