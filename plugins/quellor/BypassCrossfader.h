#pragma once

#include "ChannelPair.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace qo::plugins::quellor
{

// Fades between the processed signal and the dry one, so that switching
// bypass never clicks. The dry signal is the input delayed like the processed
// path, which is what the lookahead delay hands out before the gain: the
// caller mixes that in, so the input is neither copied nor delayed twice.
class BypassCrossfader final
{
public:
    static constexpr double fadeSeconds = 0.03;

    void prepare (double sampleRate);

    // Call once per block, before mixing; aims the fade at dry or processed.
    // Returns false when the whole block is processed alone, with no mixing.
    bool startBlock (bool bypassed) noexcept
    {
        // Processing and faded in, as nearly always: nothing to aim or mix.
        if (! bypassed && ! wet.isSmoothing() && juce::exactlyEqual (wet.getTargetValue(), 1.0f))
            return false;

        wet.setTargetValue (bypassed ? 0.0f : 1.0f);
        return true;
    }

    // Weight of the processed signal for the next sample; the dry one gets the rest.
    float nextWet() noexcept { return wet.getNextValue(); }

    static ChannelPair mix (float wetWeight, ChannelPair processed, ChannelPair dry) noexcept
    {
        return ChannelPair (wetWeight) * processed + ChannelPair (1.0f - wetWeight) * dry;
    }

private:
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> wet;
};

} // namespace qo::plugins::quellor
