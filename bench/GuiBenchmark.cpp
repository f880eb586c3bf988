#include "gui/Knob.h"
#include "gui/LevelMeter.h"
#include "gui/ValueChip.h"
#include "gui/qo_Typography.h"
#include "plugins/quellor/Editor.h"
#include "plugins/quellor/GateActivityView.h"
#include "plugins/quellor/Processor.h"
#include "testkit/RepaintCounter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <thread>

namespace
{
using qo::plugins::quellor::Processor;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 528; // three of them make one 33 ms tick
constexpr int blocksPerTick = 3;
constexpr double tickMs = 33.0;

// Typefaces stay loaded, as they do while an editor is open.
struct Toolkit
{
    juce::SharedResourcePointer<qo::gui::TypefaceCache> typefaces;
    const qo::gui::Theme theme = qo::gui::makeTheme (juce::Colour (0xff5f7a1e));
};

float scaleOf (const benchmark::State& state) { return (float) state.range (0); }

juce::Image imageFor (const juce::Component& c, float scale)
{
    return { juce::Image::ARGB, juce::roundToInt ((float) c.getWidth() * scale), juce::roundToInt ((float) c.getHeight() * scale), true };
}

// As a window at this pixel scale paints it.
void paint (juce::Component& c, juce::Image& image, float scale)
{
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    c.paintEntireComponent (g, false);
    benchmark::DoNotOptimize (image.getPixelAt (0, 0));
}

void setPlain (Processor& processor, const char* id, float value)
{
    auto& parameter = processor.getStateManager().getParameter (id);
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
}

std::unique_ptr<qo::gui::Knob> makeKnob (Processor& processor, const Toolkit& toolkit)
{
    auto knob = std::make_unique<qo::gui::Knob> (processor.getStateManager(), "threshold", "threshold", toolkit.theme, false,
                                                 "tip", qo::gui::Knob::Size::Large);
    knob->setSize (84, 140);
    return knob;
}

std::unique_ptr<qo::gui::ValueChip> makeChip (Processor& processor, const Toolkit& toolkit)
{
    auto chip = std::make_unique<qo::gui::ValueChip> (processor.getStateManager(), "threshold", toolkit.theme, "tip");
    chip->setSize (64, 20);
    return chip;
}

// A widget that has never painted: its cached body and shadows are still to
// be drawn.
template <typename Make>
void firstPaint (benchmark::State& state, Make make)
{
    Toolkit toolkit;
    Processor processor;
    const auto scale = scaleOf (state);
    auto widget = make (processor, toolkit);
    auto image = imageFor (*widget, scale);

    for (auto _ : state)
    {
        state.PauseTiming();
        widget = make (processor, toolkit);
        state.ResumeTiming();

        paint (*widget, image, scale);
    }
}

// The next paint after the parameter moved, with the caches already drawn.
template <typename Make>
void repaintAfterValueChange (benchmark::State& state, Make make)
{
    Toolkit toolkit;
    Processor processor;
    const auto scale = scaleOf (state);
    auto widget = make (processor, toolkit);
    auto image = imageFor (*widget, scale);
    paint (*widget, image, scale);
    auto flip = false;

    for (auto _ : state)
    {
        state.PauseTiming();
        setPlain (processor, "threshold", (flip = !flip) ? -30.0f : -40.0f);
        state.ResumeTiming();

        paint (*widget, image, scale);
    }
}

void knobFirstPaint (benchmark::State& state) { firstPaint (state, makeKnob); }
void knobRepaintAfterValueChange (benchmark::State& state) { repaintAfterValueChange (state, makeKnob); }
void chipFirstPaint (benchmark::State& state) { firstPaint (state, makeChip); }
void chipRepaintAfterValueChange (benchmark::State& state) { repaintAfterValueChange (state, makeChip); }

// A tick's worth of a signal through a processor, block by block, each tick
// going on where the one before stopped.
class TickOfAudio
{
public:
    explicit TickOfAudio (Processor& p) : processor (p) {}

    template <typename Signal>
    void run (Signal signal)
    {
        for (int b = 0; b < blocksPerTick; ++b, position += blockSize)
        {
            for (int c = 0; c < block.getNumChannels(); ++c)
                for (int i = 0; i < blockSize; ++i)
                    block.setSample (c, i, signal (position + i));
            processor.processBlock (block, midi);
        }
    }

private:
    Processor& processor;
    juce::AudioBuffer<float> block { 2, blockSize };
    juce::MidiBuffer midi;
    int position = 0;
};

// The gate's three live displays as the editor holds them, on a clock the
// benchmark steps, fed by a processor running one tick's worth of audio
// before each tick.
class Displays
{
public:
    Displays (Processor& p, const Toolkit& toolkit)
        : processor (p),
          view (p.gateGain, p.getStateManager(), toolkit.theme, [this] { return now; }),
          inMeter (p.inputMeter, toolkit.theme, 2, "in", [this] { return now; }),
          outMeter (p.outputMeter, toolkit.theme, 2, "out", [this] { return now; })
    {
        for (auto* timer : std::initializer_list<juce::Timer*> { &view, &inMeter, &outMeter })
            timer->stopTimer();

        view.setBounds (16, 12, 412, 200);
        inMeter.setBounds (448, 12, 44, 215);
        outMeter.setBounds (500, 12, 44, 215);
        content.setSize (560, 400);

        for (auto* c : std::initializer_list<juce::Component*> { &view, &inMeter, &outMeter })
        {
            content.addAndMakeVisible (c);
            images.push_back (imageFor (*c, 1.0f));
        }

        counter = std::make_unique<RepaintCounter> (content);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    template <typename Signal>
    void runAudio (Signal signal) { audio.run (signal); }

    void tick()
    {
        now += tickMs;
        view.timerCallback();
        inMeter.timerCallback();
        outMeter.timerCallback();
    }

    void paintAll()
    {
        size_t i = 0;
        for (auto* c : std::initializer_list<juce::Component*> { &view, &inMeter, &outMeter })
            paint (*c, images[i++], 1.0f);
    }

    int repaints() const { return counter->count; }
    void resetRepaints() { counter->count = 0; }

private:
    Processor& processor;
    double now = 0.0;
    qo::plugins::quellor::GateActivityView view;
    qo::gui::LevelMeter inMeter, outMeter;
    juce::Component content;
    std::unique_ptr<RepaintCounter> counter;
    std::vector<juce::Image> images;
    TickOfAudio audio { processor };
};

// Drum-like bursts four times a second over low noise: the gate opens and
// closes all the time.
float burst (int sample)
{
    const auto inPeriod = sample % (int) (0.25 * sampleRate);
    const auto amplitude = inPeriod < (int) (0.06 * sampleRate) ? 0.5f * std::exp (-(float) inPeriod / 1500.0f) + 0.01f : 0.002f;
    // A cheap hash stands in for noise and keeps every run the same.
    const auto hash = (unsigned)sample * 2654435761u;
    return amplitude * ((float) (hash >> 8) / (float) (1u << 24) * 2.0f - 1.0f);
}

// A 1 kHz sine, whose 528-sample blocks are whole periods: peaks and RMS
// repeat exactly from block to block.
float sineAt (int sample, float db)
{
    return std::pow (10.0f, db / 20.0f) * std::sin (juce::MathConstants<float>::twoPi * 1000.0f * (float) (sample % 48) / (float) sampleRate);
}

void meterTick (benchmark::State& state, bool steady)
{
    Toolkit toolkit;
    qo::core::MeterTelemetry telemetry;
    double now = 0.0;
    qo::gui::LevelMeter meter (telemetry, toolkit.theme, 2, "in", [&now] { return now; });
    meter.stopTimer();
    meter.setSize (44, 215);
    RepaintCounter counter (meter);

    auto tick = 0;
    const auto feed = [&]
    {
        // Changing levels step between -30 and -6 dB; steady ones stay at -12.
        const auto level = steady ? 0.25f : 0.03f + 0.47f * (float) (tick++ % 16) / 15.0f;
        for (int c = 0; c < 2; ++c)
            telemetry.raise (c, level, level * level * 0.25f, 1);
        now += tickMs;
        meter.timerCallback();
    };

    // Long enough for the hold to have fallen and everything to rest.
    for (int i = 0; i < 100; ++i)
        feed();

    counter.count = 0;

    for (auto _ : state)
        feed();

    state.counters["repaints_per_tick"] = benchmark::Counter ((double) counter.count, benchmark::Counter::kAvgIterations);
    state.counters["repaints"] = (double) counter.count;
}

void meterSteadyTick (benchmark::State& state) { meterTick (state, true); }
void meterChangingTick (benchmark::State& state) { meterTick (state, false); }

void meterPaint (benchmark::State& state)
{
    Toolkit toolkit;
    qo::core::MeterTelemetry telemetry;
    qo::gui::LevelMeter meter (telemetry, toolkit.theme, 2, "in");
    meter.stopTimer();
    meter.setSize (44, 215);
    const auto scale = scaleOf (state);
    auto image = imageFor (meter, scale);
    telemetry.raise (0, 2.0f, 0.0, 1); // a block over full scale, already read
    telemetry.read (0);

    for (auto _ : state)
    {
        state.PauseTiming();
        for (int c = 0; c < 2; ++c)
            telemetry.raise (c, 0.5f, 0.0625, 1);
        meter.timerCallback();
        state.ResumeTiming();

        paint (meter, image, scale);
    }
}

// Construction and first paint of the whole window, typefaces already loaded.
void editorOpen (benchmark::State& state)
{
    Toolkit toolkit;
    Processor processor;
    const auto scale = scaleOf (state);
    std::unique_ptr<qo::plugins::quellor::Editor> editor;

    // The first editor hands the processor its own typeface holder.
    editor = std::make_unique<qo::plugins::quellor::Editor> (processor);
    auto image = imageFor (*editor, scale);
    editor.reset();

    for (auto _ : state)
    {
        editor = std::make_unique<qo::plugins::quellor::Editor> (processor);
        paint (*editor, image, scale);

        state.PauseTiming();
        editor.reset(); // writes the window size to its file
        state.ResumeTiming();
    }
}

// One 33 ms tick of the three displays while the gate opens and closes:
// the timer callbacks alone, or with the paints they ask for.
void uiTickGateMoving (benchmark::State& state)
{
    Toolkit toolkit;
    Processor processor;
    setPlain (processor, "threshold", -30.0f);
    Displays displays (processor, toolkit);
    const auto withPaint = state.range (0) != 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        displays.runAudio (burst);
        state.ResumeTiming();

        displays.tick();
        if (withPaint)
            displays.paintAll();
    }

    state.counters["repaints_per_tick"] = benchmark::Counter ((double) displays.repaints(), benchmark::Counter::kAvgIterations);
}

// One tick and the paint of the activity view alone, at a pixel scale, while
// both of its curves move: the gate's gain and the detector's level on bursts.
void activityViewBothCurvesMoving (benchmark::State& state)
{
    Toolkit toolkit;
    Processor processor;
    setPlain (processor, "threshold", -30.0f);
    processor.prepareToPlay (sampleRate, blockSize);
    double now = 0.0;
    qo::plugins::quellor::GateActivityView view (processor.gateGain, processor.getStateManager(), toolkit.theme, [&now] { return now; });
    view.stopTimer();
    view.setSize (412, 200);
    RepaintCounter counter (view);
    const auto scale = scaleOf (state);
    auto image = imageFor (view, scale);

    TickOfAudio audio (processor);

    for (auto _ : state)
    {
        state.PauseTiming();
        audio.run (burst);
        state.ResumeTiming();

        now += tickMs;
        view.timerCallback();
        paint (view, image, scale);
    }

    state.counters["repaints_per_tick"] = benchmark::Counter ((double) counter.count, benchmark::Counter::kAvgIterations);
}

// One second of the whole open window while the gate opens and closes: 30
// ticks of every timer among its components, each followed by a paint of
// just the areas those ticks asked to repaint. The displays read the wall
// clock, so the ticks keep their real 33 ms pace, waiting untimed. Reported
// as milliseconds of paint and tick per second shown.
void openEditorSecond (benchmark::State& state)
{
    Toolkit toolkit;
    Processor processor;
    setPlain (processor, "threshold", -30.0f);
    processor.prepareToPlay (sampleRate, blockSize);
    qo::plugins::quellor::Editor editor (processor);
    RepaintCounter window (editor);
    const auto scale = scaleOf (state);
    auto image = imageFor (editor, scale);
    paint (editor, image, scale);

    std::vector<juce::Timer*> timers;
    const std::function<void (juce::Component&)> collect = [&] (juce::Component& c)
    {
        if (auto* timer = dynamic_cast<juce::Timer*> (&c))
            timer->stopTimer(), timers.push_back (timer);
        for (auto* child : c.getChildren())
            collect (*child);
    };
    collect (editor);

    TickOfAudio audio (processor);
    auto nextTick = std::chrono::steady_clock::now();
    window.count = 0;

    for (auto _ : state)
    {
        for (int tick = 0; tick < 30; ++tick)
        {
            state.PauseTiming();
            audio.run (burst);
            nextTick += std::chrono::microseconds ((int) (tickMs * 1000.0));
            std::this_thread::sleep_until (nextTick);
            window.areas.clear();
            state.ResumeTiming();

            for (auto* timer : timers)
                timer->timerCallback();

            // As a window's peer paints: the areas clip in device pixels
            // before the scale, so the clip stays a list of rectangles.
            juce::RectangleList<int> pixels;
            for (const auto& area : window.areas)
                pixels.add ((area.toFloat() * scale).getSmallestIntegerContainer());

            juce::Graphics g (image);
            if (g.reduceClipRegion (pixels))
            {
                g.addTransform (juce::AffineTransform::scale (scale));
                editor.paintEntireComponent (g, false);
            }
            benchmark::DoNotOptimize (image.getPixelAt (0, 0));
        }
    }

    state.counters["timers"] = (double) timers.size();
    state.counters["repaints_per_s"] = benchmark::Counter ((double) window.count, benchmark::Counter::kAvgIterations);
}

// Repaints the three displays ask for with a steady signal, once the
// activity history is uniform: a gate held open (-12 dB sine) or closed
// (-60 dB sine), threshold -40 dB.
void steadySignalRepaints (benchmark::State& state)
{
    Toolkit toolkit;
    Processor processor;
    setPlain (processor, "threshold", -40.0f);
    Displays displays (processor, toolkit);
    const auto level = state.range (0) != 0 ? -12.0f : -60.0f;
    const auto signal = [level] (int sample)
    { return sineAt (sample, level); };

    // Six seconds: the four-second history fills with the steady value.
    for (int i = 0; i < 182; ++i)
    {
        displays.runAudio (signal);
        displays.tick();
    }

    displays.resetRepaints();
    std::int64_t ticks = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        displays.runAudio (signal);
        state.ResumeTiming();

        displays.tick();
        ++ticks;
    }

    state.counters["repaints_per_s"] = (double) displays.repaints() / ((double) ticks * tickMs * 0.001);
    state.counters["repaints"] = (double) displays.repaints();
}
} // namespace

// On a shared machine single runs vary; the median of several is steadier.
BENCHMARK (knobFirstPaint)->ArgName ("scale")->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond)->Repetitions (5);
BENCHMARK (knobRepaintAfterValueChange)->ArgName ("scale")->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond)->Repetitions (5);
BENCHMARK (chipFirstPaint)->ArgName ("scale")->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond)->Repetitions (5);
BENCHMARK (chipRepaintAfterValueChange)->ArgName ("scale")->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond)->Repetitions (5);
BENCHMARK (meterPaint)->ArgName ("scale")->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond)->Repetitions (5);
BENCHMARK (meterSteadyTick)->Iterations (1000)->Unit (benchmark::kMicrosecond)->Repetitions (5);
BENCHMARK (meterChangingTick)->Iterations (1000)->Unit (benchmark::kMicrosecond)->Repetitions (5);
BENCHMARK (editorOpen)->ArgName ("scale")->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond)->Repetitions (5);
BENCHMARK (uiTickGateMoving)->ArgName ("paint")->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond)->Repetitions (5);
BENCHMARK (activityViewBothCurvesMoving)->ArgName ("scale")->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond)->Repetitions (5);
BENCHMARK (openEditorSecond)->ArgName ("scale")->Arg (1)->Arg (2)->Iterations (3)->Unit (benchmark::kMillisecond)->Repetitions (3);
BENCHMARK (steadySignalRepaints)->ArgName ("open")->Arg (0)->Arg (1)->Iterations (300)->Unit (benchmark::kMicrosecond)->Repetitions (5);
