#pragma once

#include "HeapInUse.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace qo::bench
{

constexpr double sampleRate = 48000.0;

// What every gate case runs with: threshold, attack, hold, release, range, and
// the side-chain filter's corner when it is on.
struct GateSettings
{
    static constexpr float threshold = -30.0f, attack = 1.0f, hold = 20.0f, release = 50.0f, range = -80.0f;
    static constexpr float filterOnHz = 150.0f, filterOffHz = 20.0f, lowPassOffHz = 20000.0f;
};

// Two seconds of drum-like bursts with noise between them, so that the gate
// keeps opening and closing and its gain is on the move most of the time.
inline const juce::AudioBuffer<float>& burstSignal()
{
    static const auto signal = []
    {
        const auto length = static_cast<int> (2.0 * sampleRate);
        const auto period = static_cast<int> (0.25 * sampleRate);
        const auto burst = static_cast<int> (0.06 * sampleRate);

        juce::AudioBuffer<float> buffer (2, length);
        juce::Random random (1234);
        for (int c = 0; c < 2; ++c)
        {
            auto* samples = buffer.getWritePointer (c);
            for (int i = 0; i < length; ++i)
            {
                const auto inBurst = i % period;
                const auto amplitude = inBurst < burst ? 0.5f * std::exp (-static_cast<float> (inBurst) / 1500.0f) + 0.01f
                                                       : 0.002f;
                samples[i] = amplitude * (2.0f * random.nextFloat() - 1.0f);
            }
        }
        return buffer;
    }();
    return signal;
}

// Runs process on consecutive blocks of the burst signal, block size and
// channel count from the case's arguments, and reports the time per frame
// and how many times faster than real time that is.
template <typename Process>
void runBlocks (benchmark::State& state, int numChannels, Process&& process)
{
    const auto blockSize = static_cast<int> (state.range (0));
    const auto& signal = burstSignal();
    juce::AudioBuffer<float> block (numChannels, blockSize);
    int position = 0;

    for (auto _ : state)
    {
        if (position + blockSize > signal.getNumSamples())
            position = 0;

        for (int c = 0; c < numChannels; ++c)
            block.copyFrom (c, 0, signal, c % signal.getNumChannels(), position, blockSize);

        process (block);
        benchmark::DoNotOptimize (block.getReadPointer (0));
        benchmark::ClobberMemory();
        position += blockSize;
    }

    const auto frames = static_cast<double> (state.iterations()) * blockSize;
    state.counters["ns_per_frame"] = benchmark::Counter (frames * 1.0e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["x_realtime"] = benchmark::Counter (frames / sampleRate, benchmark::Counter::kIsRate);
}

// A project with a gate on every track: runs process (instance, block) on
// each instance in turn, each with a block of its own, and reports the time
// per frame of one instance, to be held against the cases of one instance
// alone, and the memory each instance took from the heap (heapBefore is what
// the heap held before the instances were made and prepared).
template <typename Instance, typename Process>
void runBlocksOnEach (benchmark::State& state, int numChannels, std::vector<Instance>& instances, std::size_t heapBefore, Process&& process)
{
    state.counters["KiB_per_instance"] = static_cast<double> (heapInUse() - heapBefore) / 1024.0 / static_cast<double> (instances.size());

    const auto blockSize = static_cast<int> (state.range (0));
    const auto& signal = burstSignal();
    std::vector<juce::AudioBuffer<float>> blocks (instances.size(), juce::AudioBuffer<float> (numChannels, blockSize));
    int position = 0;

    for (auto _ : state)
    {
        if (position + blockSize > signal.getNumSamples())
            position = 0;

        for (std::size_t k = 0; k < instances.size(); ++k)
        {
            for (int c = 0; c < numChannels; ++c)
                blocks[k].copyFrom (c, 0, signal, c, position, blockSize);

            process (instances[k], blocks[k]);
            benchmark::DoNotOptimize (blocks[k].getReadPointer (0));
        }
        benchmark::ClobberMemory();
        position += blockSize;
    }

    const auto frames = static_cast<double> (state.iterations()) * blockSize * static_cast<double> (instances.size());
    state.counters["ns_per_frame"] = benchmark::Counter (frames * 1.0e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

constexpr int projectTracks = 100;

// The project's case: blocks of 512 frames, the filter on, stereo.
inline void projectCase (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "block", "filter", "channels" })->Args ({ 512, 1, 2 });
}

// Blocks of 32 to 4096 frames, side-chain filter off and on, mono and stereo.
inline void gateCases (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "block", "filter", "channels" })
        ->ArgsProduct ({ { 32, 64, 512, 4096 }, { 0, 1 }, { 1, 2 } });
}

// The key's cases: a stereo input keyed by a mono or a stereo key (the burst
// signal again), side-chain filter off and on; held against gateCases' rows
// of the same block, filter and channels.
inline void keyedGateCases (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "block", "filter", "channels", "key" })->ArgsProduct ({ { 64, 512 }, { 0, 1 }, { 2 }, { 1, 2 } });
}

} // namespace qo::bench
