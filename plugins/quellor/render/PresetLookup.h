#pragma once

#include <juce_core/juce_core.h>

namespace qo::plugins::quellor
{

// Finds the preset a user meant by name, and the nearest names when none fits.
struct PresetLookup final
{
    // The exact name, else the one name equal to it ignoring case; empty when neither.
    static juce::String find (const juce::StringArray& names, const juce::String& wanted);

    // Up to `count` names, closest first, by edit distance ignoring case.
    static juce::StringArray nearest (const juce::StringArray& names, const juce::String& wanted, int count = 3);
};

} // namespace qo::plugins::quellor
