#pragma once

#include "gui/Branding.h"

namespace qo::test
{

// The frame's tests brand it as the gate does, so the bars show what a user
// of the gate sees.
inline gui::Branding testBranding()
{
    return { juce::Colour (0xff5f7a1e),
             "noise gate",
             { "bypass: plugin klanglos durchschleifen", "bypass: let the signal through untouched" },
             "qomoon1024_png",
             "qologo_png",
             "rudoruv" };
}

} // namespace qo::test
