#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

namespace qo::core
{

// Reads what a user preset file holds. The framework's XML and number parsers
// trust their input, and a damaged or hand-edited file would make them loop,
// read past the end or move a parameter nobody chose: each guard here names
// the fault it stops.
struct PresetFileReader final
{
    // The file's tree; an invalid tree when it is missing or damaged.
    static juce::ValueTree read (const juce::File& file);

    static std::optional<float> readNumber (const juce::String& text);
};

} // namespace qo::core
