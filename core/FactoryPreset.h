#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace qo::core
{

// Values are plain parameter values in the parameter's own unit, never normalised.
struct FactoryPreset
{
    juce::String name;
    std::vector<std::pair<juce::String, float>> values;
};

} // namespace qo::core
