#include "BurstSignal.h"

#include "plugins/quellor/GainComputer.h"
#include "plugins/quellor/GateParameters.h"
#include "plugins/quellor/Processor.h"
#include "testkit/GateLayout.h"

#include <memory>
#include <vector>

namespace
{
using namespace qo::bench;
using qo::plugins::quellor::Processor;
namespace GateParameters = qo::plugins::quellor::GateParameters;

// Takes value in the parameter's own units; JUCE's setValueNotifyingHost wants 0 to 1, hence the
// conversion.
void setParameter (Processor& processor, const qo::plugins::quellor::GateParameter& gateParameter, float value)
{
    auto& parameter = processor.getStateManager().getParameter (gateParameter.id);
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
}

// A gate set up as every case runs it, prepared for the case's blocks; with
// key channels, the key heard ("external").
std::unique_ptr<Processor> makeGate (const benchmark::State& state, int64_t keyChannels = 0)
{
    const auto blockSize = static_cast<int> (state.range (0));
    const auto filterOn = state.range (1) != 0;
    const auto numChannels = static_cast<int> (state.range (2));

    auto processor = std::make_unique<Processor>();
    const auto setOf = [] (int64_t channels)
    {
        return channels == 2 ? juce::AudioChannelSet::stereo() : channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::disabled();
    };
    processor->setBusesLayout (gateLayout (setOf (numChannels), setOf (keyChannels)));
    if (keyChannels > 0)
        processor->getStateManager().getParameter (qo::plugins::quellor::KeyParameter::id).setValueNotifyingHost (1.0f);

    setParameter (*processor, GateParameters::threshold, GateSettings::threshold);
    setParameter (*processor, GateParameters::attack, GateSettings::attack);
    setParameter (*processor, GateParameters::hold, GateSettings::hold);
    setParameter (*processor, GateParameters::release, GateSettings::release);
    setParameter (*processor, GateParameters::range, GateSettings::range);
    setParameter (*processor, GateParameters::scHpf, filterOn ? GateSettings::filterOnHz : GateSettings::filterOffHz);
    processor->prepareToPlay (sampleRate, blockSize);
    return processor;
}

void runProcessBlock (benchmark::State& state, int64_t keyChannels)
{
    const auto processor = makeGate (state, keyChannels);
    juce::MidiBuffer midi;
    const auto channels = static_cast<int> (state.range (2) + keyChannels);
    runBlocks (state, channels, [&] (juce::AudioBuffer<float>& block) { processor->processBlock (block, midi); });
}

// The whole frame a host calls: heartbeat, denormal guard, meters, gate,
// lookahead and the bypass crossfade's checks.
void processBlock (benchmark::State& state)
{
    runProcessBlock (state, 0);
}

// The same, the detector hearing the key (its channels the fourth argument).
void keyedProcessBlock (benchmark::State& state)
{
    runProcessBlock (state, state.range (3));
}

// A gate on each track of a project, without a host: the time per frame of
// one gate, and the heap that each gate of ours takes once prepared. The
// first gate, made before counting, keeps what a process holds once for all
// of them (the log, the watchdog) out of the count.
void project (benchmark::State& state)
{
    const auto first = makeGate (state);
    const auto heapBefore = qo::bench::heapInUse();
    std::vector<std::unique_ptr<Processor>> gates;
    for (int k = 0; k < projectTracks; ++k)
        gates.push_back (makeGate (state));

    juce::MidiBuffer midi;
    runBlocksOnEach (state, static_cast<int> (state.range (2)), gates, heapBefore,
                     [&] (std::unique_ptr<Processor>& gate, juce::AudioBuffer<float>& block) { gate->processBlock (block, midi); });
}

void runGainComputer (benchmark::State& state, int keyChannels)
{
    const auto filterOn = state.range (1) != 0;
    const auto numChannels = static_cast<int> (state.range (2));
    const qo::plugins::quellor::GainComputer::Parameters parameters { GateSettings::threshold, GateSettings::attack, GateSettings::hold,
                                                                      GateSettings::release, GateSettings::range,
                                                                      filterOn ? GateSettings::filterOnHz : GateSettings::filterOffHz,
                                                                      GateSettings::lowPassOffHz, keyChannels > 0 };
    qo::plugins::quellor::GainComputer computer;
    computer.prepare (sampleRate, parameters);
    std::vector<float> gainsDb (static_cast<std::size_t> (state.range (0)));

    runBlocks (state, numChannels + keyChannels, [&] (juce::AudioBuffer<float>& block)
    {
        qo::plugins::quellor::ChannelPair::Levels inputLevels;
        computer.setParameters (parameters);
        const auto* left = block.getReadPointer (0);
        const auto* right = block.getReadPointer (numChannels - 1);
        const auto* keyLeft = keyChannels > 0 ? block.getReadPointer (numChannels) : left;
        const auto* keyRight = keyChannels > 0 ? block.getReadPointer (numChannels + keyChannels - 1) : right;
        benchmark::DoNotOptimize (computer.process ({ left, right, keyLeft, keyRight }, gainsDb.data(), block.getNumSamples(), inputLevels));
        benchmark::DoNotOptimize (inputLevels);
    });
}

// The gain computation alone, as the processor runs it once a block, with
// the input meter it measures on the way: the frame, the lookahead, the
// output meter and the gain conversion are not in it.
void gainComputer (benchmark::State& state)
{
    runGainComputer (state, 0);
}

// The same, the detector hearing the key (its channels the fourth argument).
void keyedGainComputer (benchmark::State& state)
{
    runGainComputer (state, static_cast<int> (state.range (3)));
}
} // namespace

BENCHMARK (processBlock)->Apply (gateCases);
BENCHMARK (keyedProcessBlock)->Apply (keyedGateCases);
BENCHMARK (project)->Apply (projectCase);
BENCHMARK (gainComputer)->Apply (gateCases);
BENCHMARK (keyedGainComputer)->Apply (keyedGateCases);
