/*
 * Groups the name, version and state version that describe one processor.
 */
#pragma once

#include <juce_core/juce_core.h>

namespace qo::core
{

struct ProcessorInfo
{
    juce::String name;
    juce::String version;
    int stateVersion = 1;
};

} // namespace qo::core
