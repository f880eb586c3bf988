#include "plugins/quellor/Processor.h"

#include <benchmark/benchmark.h>

namespace
{
using qo::plugins::quellor::Processor;

constexpr double sampleRate = 48000.0;

void setParameter (Processor& processor, const char* id, float value)
{
    auto& parameter = processor.getStateManager().getParameter (id);
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
}

// Two seconds of drum-like bursts with noise between them, so that the gate
// keeps opening and closing and its gain is on the move most of the time.
juce::AudioBuffer<float> makeBurstSignal()
{
    const auto length = static_cast<int> (2.0 * sampleRate);
    const auto period = static_cast<int> (0.25 * sampleRate);
    const auto burst = static_cast<int> (0.06 * sampleRate);

    juce::AudioBuffer<float> signal (2, length);
    juce::Random random (1234);
    for (int c = 0; c < 2; ++c)
    {
        auto* samples = signal.getWritePointer (c);
        for (int i = 0; i < length; ++i)
        {
            const auto inBurst = i % period;
            const auto amplitude = inBurst < burst ? 0.5f * std::exp (-static_cast<float> (inBurst) / 1500.0f) + 0.01f
                                                   : 0.002f;
            samples[i] = amplitude * (2.0f * random.nextFloat() - 1.0f);
        }
    }
    return signal;
}

void processDsp (benchmark::State& state)
{
    const auto blockSize = static_cast<int> (state.range (0));
    const auto filterOn = state.range (1) != 0;

    Processor processor;
    setParameter (processor, "threshold", -30.0f);
    setParameter (processor, "attack", 1.0f);
    setParameter (processor, "hold", 20.0f);
    setParameter (processor, "release", 50.0f);
    setParameter (processor, "range", -80.0f);
    setParameter (processor, "scHpf", filterOn ? 120.0f : 20.0f);
    processor.prepareToPlay (sampleRate, blockSize);

    const auto signal = makeBurstSignal();
    juce::AudioBuffer<float> block (2, blockSize);
    int position = 0;

    // The frame flushes denormals around every call; so does this loop, which
    // calls the hook directly.
    juce::ScopedNoDenormals noDenormals;

    for (auto _ : state)
    {
        if (position + blockSize > signal.getNumSamples())
            position = 0;

        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, signal, c, position, blockSize);

        processor.processDsp (block);
        benchmark::DoNotOptimize (block.getReadPointer (0));
        position += blockSize;
    }

    const auto frames = static_cast<double> (state.iterations()) * blockSize;
    state.counters["per_frame"] = benchmark::Counter (frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["x_realtime"] = benchmark::Counter (frames / sampleRate, benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK (processDsp)
    ->ArgNames ({ "block", "filter" })
    ->Args ({ 512, 0 })
    ->Args ({ 512, 1 })
    ->Args ({ 64, 1 })
    // On a shared machine single runs vary; the median of several is steadier.
    ->Repetitions (5);
