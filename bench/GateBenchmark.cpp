#include "BurstSignal.h"

#include "plugins/quellor/GainComputer.h"
#include "plugins/quellor/GateParameters.h"
#include "plugins/quellor/Processor.h"

#include <vector>

namespace
{
using namespace qo::bench;
using qo::plugins::quellor::Processor;
namespace GateParameters = qo::plugins::quellor::GateParameters;

void setParameter (Processor& processor, const qo::plugins::quellor::GateParameter& gateParameter, float value)
{
    auto& parameter = processor.getStateManager().getParameter (gateParameter.id);
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
}

// The whole frame a host calls: heartbeat, denormal guard, meters, gate,
// lookahead and the bypass crossfade's checks.
void processBlock (benchmark::State& state)
{
    const auto blockSize = static_cast<int> (state.range (0));
    const auto filterOn = state.range (1) != 0;
    const auto numChannels = static_cast<int> (state.range (2));

    Processor processor;
    const auto set = numChannels == 2 ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::mono();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    processor.setBusesLayout (layout);

    setParameter (processor, GateParameters::threshold, GateSettings::threshold);
    setParameter (processor, GateParameters::attack, GateSettings::attack);
    setParameter (processor, GateParameters::hold, GateSettings::hold);
    setParameter (processor, GateParameters::release, GateSettings::release);
    setParameter (processor, GateParameters::range, GateSettings::range);
    setParameter (processor, GateParameters::scHpf, filterOn ? GateSettings::filterOnHz : GateSettings::filterOffHz);
    processor.prepareToPlay (sampleRate, blockSize);

    juce::MidiBuffer midi;
    runBlocks (state, numChannels, [&] (juce::AudioBuffer<float>& block) { processor.processBlock (block, midi); });
}

// The gain computation alone, as the processor runs it once a block, with
// the input meter it measures on the way: the frame, the lookahead, the
// output meter and the gain conversion are not in it.
void gainComputer (benchmark::State& state)
{
    const auto filterOn = state.range (1) != 0;
    const auto numChannels = static_cast<int> (state.range (2));
    const qo::plugins::quellor::GainComputer::Parameters parameters { GateSettings::threshold, GateSettings::attack, GateSettings::hold,
                                                                      GateSettings::release, GateSettings::range,
                                                                      filterOn ? GateSettings::filterOnHz : GateSettings::filterOffHz };
    qo::plugins::quellor::GainComputer computer;
    computer.prepare (sampleRate, parameters);
    std::vector<float> gainsDb (static_cast<std::size_t> (state.range (0)));

    runBlocks (state, numChannels, [&] (juce::AudioBuffer<float>& block)
    {
        qo::plugins::quellor::ChannelPair::Levels inputLevels;
        computer.setParameters (parameters);
        benchmark::DoNotOptimize (computer.process (block.getReadPointer (0), block.getReadPointer (numChannels - 1), gainsDb.data(), block.getNumSamples(), inputLevels));
        benchmark::DoNotOptimize (inputLevels);
    });
}
} // namespace

BENCHMARK (processBlock)->Apply (gateCases);
BENCHMARK (gainComputer)->Apply (gateCases);
