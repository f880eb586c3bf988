#pragma once

#include "SignalBuilder.h"

#include "plugins/quellor/Processor.h"

#include <limits>
#include <vector>

namespace qo::test
{

// Drives a gate Processor the way a host does.
class GateHarness final
{
public:
    plugins::quellor::Processor processor;

    void set (const char* id, float value)
    {
        auto& parameter = processor.getStateManager().getParameter (id);
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
    }

    void setBypass (bool on) { processor.getBypassParameter()->setValueNotifyingHost (on ? 1.0f : 0.0f); }

    void prepare (double sampleRate, int blockSize = 512) { processor.prepareToPlay (sampleRate, blockSize); }

    // In place, in host blocks of the given size, from sample `start` to `end` (the whole buffer by default).
    void process (juce::AudioBuffer<float>& signal, int blockSize, int start = 0, int end = -1)
    {
        end = end < 0 ? signal.getNumSamples() : end;
        for (int offset = start; offset < end; offset += blockSize)
        {
            juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), signal.getNumChannels(), offset,
                                            juce::jmin (blockSize, end - offset));
            processor.processBlock (block, midi);
        }
    }

    // The lowest gain of the blocks since the last read; infinity when none ran.
    float lowestGainDb()
    {
        const auto span = processor.gateGain.read();
        return span.has_value() ? span->lowestDb : std::numeric_limits<float>::infinity();
    }

    // In place, one sample per block, so that each reading of the lowest gain
    // is the gain of one sample. Returns those gains in dB.
    std::vector<float> processSampleBySample (juce::AudioBuffer<float>& signal, int start = 0, int end = -1)
    {
        end = end < 0 ? signal.getNumSamples() : end;
        processor.gateGain.read();
        std::vector<float> gains;
        gains.reserve (static_cast<std::size_t> (end - start));
        for (int i = start; i < end; ++i)
        {
            process (signal, 1, i, i + 1);
            gains.push_back (lowestGainDb());
        }
        return gains;
    }

private:
    juce::MidiBuffer midi;
};

} // namespace qo::test
