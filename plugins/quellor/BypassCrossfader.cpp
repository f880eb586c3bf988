#include "BypassCrossfader.h"

#include <cmath>

namespace qo::plugins::quellor
{

void BypassCrossfader::prepare (double sampleRate, int maxBlockSize, int latencySamples)
{
    wet.reset (static_cast<int> (std::floor (fadeSeconds * sampleRate)));
    wet.setCurrentAndTargetValue (1.0f);
    dryBuffer.setSize (2, maxBlockSize);
    dryDelay.prepare (latencySamples);
}

void BypassCrossfader::captureDry (const juce::AudioBuffer<float>& input) noexcept
{
    const auto channels = juce::jmin (input.getNumChannels(), 2);
    const auto samples = juce::jmin (input.getNumSamples(), dryBuffer.getNumSamples());

    for (int c = 0; c < channels; ++c)
    {
        auto* dry = dryBuffer.getWritePointer (c);
        juce::FloatVectorOperations::copy (dry, input.getReadPointer (c), samples);
        dryDelay.process (c, dry, samples);
    }
}

void BypassCrossfader::process (juce::AudioBuffer<float>& output, bool bypassed) noexcept
{
    wet.setTargetValue (bypassed ? 0.0f : 1.0f);
    if (! wet.isSmoothing() && juce::exactlyEqual (wet.getTargetValue(), 1.0f))
        return;

    const auto channels = juce::jmin (output.getNumChannels(), 2);
    const auto samples = juce::jmin (output.getNumSamples(), dryBuffer.getNumSamples());

    float* out[2] {};
    const float* dry[2] {};
    for (int c = 0; c < channels; ++c)
    {
        out[c] = output.getWritePointer (c);
        dry[c] = dryBuffer.getReadPointer (c);
    }

    for (int i = 0; i < samples; ++i)
    {
        const auto w = wet.getNextValue();
        for (int c = 0; c < channels; ++c)
            out[c][i] = w * out[c][i] + (1.0f - w) * dry[c][i];
    }
}

} // namespace qo::plugins::quellor
