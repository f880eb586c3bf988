#pragma once

#include <juce_core/juce_core.h>

namespace qo::core
{

struct ProcessorInfo
{
    juce::String name;
    juce::String version;
    int stateVersion = 1;

    // An optional side-chain input of this name, when not empty: mono or
    // stereo, off until the host routes one. The standalone program has none.
    juce::String sideChainBus {};

    // Parameters that describe the session's routing rather than a sound:
    // presets and A/B leave them as they are, as they leave the bypass.
    juce::StringArray routingParameters {};
};

} // namespace qo::core
