#pragma once

#include "Shadow.h"
#include "Theme.h"

#include <juce_graphics/juce_graphics.h>

namespace qo::gui
{

// A rounded panel in the theme's panel colour with its outline; the shadow,
// when given, lies under it.
void drawPanel (juce::Graphics& g, const juce::Rectangle<float>& area, const Theme& theme, DropShadow* shadow);

// The area under a curve filled with the theme's gradient down to the bottom
// of area, then the curve itself stroked over it. An empty curve draws nothing.
void drawCurveArea (juce::Graphics& g, const juce::Path& curve, const juce::Rectangle<float>& area, const Theme& theme);

// The two halves of drawCurveArea, for a picture that draws between them.
void fillCurveArea (juce::Graphics& g, const juce::Path& curve, const juce::Rectangle<float>& area, const Theme& theme);
void strokeCurve (juce::Graphics& g, const juce::Path& curve, const Theme& theme);

// A one-pixel line across area at y with a faint highlight under it, and an
// optional small caption just above its left end.
void drawMarkerLine (juce::Graphics& g, const juce::Rectangle<float>& area, float y, const Theme& theme, const juce::String& label);

} // namespace qo::gui
