#pragma once

#include "UiText.h"

#include <juce_graphics/juce_graphics.h>

namespace qo::gui
{

// What an editor shows of its plug-in and of the maker. The frame draws these
// and knows no product of its own.
struct Branding
{
    juce::Colour accent;
    juce::String caption;       // beside the version in the bottom bar
    UiText bypassTooltip;
    const char* productImage;   // embedded resource before the name in the header
    const char* makerLogo;      // embedded resource in the bottom bar
    juce::String makerName;     // stands in for the maker's logo when that is missing
};

} // namespace qo::gui
