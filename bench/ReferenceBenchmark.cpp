#include "BurstSignal.h"

#include "testkit/ReferenceGate.h"

namespace
{
using namespace qo::bench;

// The gate's signal path written out plainly, on the same signal: the
// measure the processor's cases are compared with in the same run.
void reference (benchmark::State& state)
{
    const auto blockSize = static_cast<int> (state.range (0));
    const auto filterOn = state.range (1) != 0;

    ReferenceGate::Settings settings;
    settings.threshold = GateSettings::threshold;
    settings.attack = GateSettings::attack;
    settings.hold = GateSettings::hold;
    settings.release = GateSettings::release;
    settings.range = GateSettings::range;
    settings.scHpf = filterOn ? GateSettings::filterOnHz : GateSettings::filterOffHz;

    ReferenceGate gate;
    gate.prepare (sampleRate, blockSize, settings);

    // Hosts run their audio threads with denormals flushed; so does the plug-in's frame.
    juce::ScopedNoDenormals noDenormals;
    runBlocks (state, static_cast<int> (state.range (2)), [&] (juce::AudioBuffer<float>& block) { gate.process (block, settings); });
}
} // namespace

BENCHMARK (reference)->Apply (gateCases);
