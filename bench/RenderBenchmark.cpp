#include "plugins/quellor/Processor.h"
#include "plugins/quellor/render/DemoSignal.h"
#include "plugins/quellor/render/FileRenderer.h"

#include <benchmark/benchmark.h>

namespace
{
using qo::plugins::quellor::DemoSignal;
using qo::plugins::quellor::FileRenderer;
using qo::plugins::quellor::GateTrace;
using qo::plugins::quellor::Processor;

// Ten minutes of the demo's drum hits, stereo, 48 kHz, 24-bit: a long take.
juce::File writeLongTake (const juce::File& folder)
{
    constexpr double sampleRate = 48000.0;
    const auto demo = DemoSignal::make (sampleRate);
    const auto file = folder.getChildFile ("take.wav");
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), sampleRate, 2, 24, {}, 0));
    for (auto written = 0.0; written < 600.0; written += DemoSignal::seconds)
        writer->writeFromAudioSampleBuffer (demo, 0, demo.getNumSamples());
    return file;
}

// quellor-render's work on one long file: reading, gating, writing the
// output through its temporary file, and the trace for the summary.
void renderTenMinuteFile (benchmark::State& state)
{
    const auto folder = juce::File::createTempFile ("render-bench");
    folder.createDirectory();
    const auto input = writeLongTake (folder);
    const auto output = folder.getChildFile ("gated.wav");
    FileRenderer renderer;

    for (auto _ : state)
    {
        Processor processor;
        const auto result = renderer.render (processor, input, output, {});
        if (! std::holds_alternative<GateTrace> (result))
            state.SkipWithError ("render failed");
        benchmark::DoNotOptimize (result);
    }

    state.counters["audio_seconds"] = 600.0;
    folder.deleteRecursively();
}
BENCHMARK (renderTenMinuteFile)->Unit (benchmark::kMillisecond)->Iterations (3)->UseRealTime();
} // namespace
