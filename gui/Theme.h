#pragma once

#include <juce_graphics/juce_graphics.h>

namespace qo::gui
{

struct ShadowSpec
{
    juce::Colour colour;
    int radius = 0;
    juce::Point<int> offset;
};

// Every colour, metric and shadow of the interface, made once per editor from
// the product's accent colour and copied by each widget.
struct Theme
{
    juce::Colour background, barBackground, raisedPanel, stroke, panel;
    juce::Colour curveFillBottom, curveFillTop, curveLine, markerLine;
    juce::Colour surface, surfaceStroke;
    juce::Colour textPrimary, textSecondary, textDisabled;
    juce::Colour knobTop, knobBottom, knobRim, knobArc, knobPointer, arcTrack;
    juce::Colour activeFill, accent, accentSoft, onActive;
    juce::Colour meterLow, meterMid, meterHot, clip;
    juce::Colour shadowInk, scrim;

    float itemRadius = 6.0f;
    float popupRadius = 10.0f;
    float panelRadius = 14.0f;
    float arcThickness = 4.0f;

    ShadowSpec knobShadow, knobContactShadow, controlShadow, panelShadow, popupShadow;
};

Theme makeTheme (juce::Colour accent);

} // namespace qo::gui
