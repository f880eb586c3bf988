#pragma once

#include <juce_core/juce_core.h>

namespace qo::gui
{

// The languages the tooltips and help texts speak; German unless the user
// chose otherwise.
enum class Language
{
    german,
    english
};

// One tooltip or help text in both languages, side by side.
struct UiText
{
    const char* german;
    const char* english;

    juce::String in (Language language) const { return juce::String::fromUTF8 (language == Language::english ? english : german); }
};

} // namespace qo::gui
