/*
 * Builds the complete colour and shadow set from one accent colour. Only accent and accentSoft
 * depend on the argument; the other colours are fixed. Metrics such as corner radii keep the
 * defaults of the struct.
 */
#include "Theme.h"

namespace qo::gui
{

Theme makeTheme (juce::Colour accent)
{
    Theme t;
    t.background = juce::Colour (0xff9ab4d6);
    t.barBackground = juce::Colour (0xffa0b8d9);
    t.raisedPanel = juce::Colour (0xffa9bfdd);
    t.stroke = juce::Colour (0xff7e97bc);
    t.panel = juce::Colour (0xffc9d3e8);
    t.curveFillBottom = juce::Colour (0xff7b8fc5);
    t.curveFillTop = juce::Colour (0xff8496ca);
    t.curveLine = juce::Colour (0xffffffff);
    t.markerLine = juce::Colour (0xffb4c1dc);
    t.surface = juce::Colour (0xfff2f5fa);
    t.surfaceStroke = juce::Colour (0xffc2cce0);
    t.textPrimary = juce::Colour (0xff2f3542);
    t.textSecondary = juce::Colour (0xff44506b);
    t.textDisabled = juce::Colour (0xff6f7d9c);
    t.knobTop = juce::Colour (0xff4a4a55);
    t.knobBottom = juce::Colour (0xff3a3a43);
    t.knobRim = juce::Colour (0xff2a2a32);
    t.knobArc = juce::Colour (0xffe9edf5);
    t.knobPointer = juce::Colour (0xfffafbfd);
    t.arcTrack = juce::Colour (0xff8fa6c9);
    t.activeFill = juce::Colour (0xff3c3c46);
    t.accent = accent;
    // Same hue at 0x4c of 0xff, about 30% opacity.
    t.accentSoft = accent.withAlpha ((juce::uint8) 0x4c);
    t.onActive = juce::Colour (0xffffffff);
    t.meterLow = juce::Colour (0xff58a98a);
    t.meterMid = juce::Colour (0xffd9b15c);
    t.meterHot = juce::Colour (0xffd08150);
    t.clip = juce::Colour (0xffd25c55);
    t.shadowInk = juce::Colour (0xff1c2334);
    // Derived from background, which must therefore be set first.
    t.scrim = t.background.withAlpha ((juce::uint8) 0x8c);

    // Reads shadowInk through a reference when called, so that colour has to be assigned before
    // the shadows below. Each shadow lists colour, blur radius and offset; a positive y offset
    // moves it down.
    const auto ink = [&t] (juce::uint8 alpha) { return t.shadowInk.withAlpha (alpha); };
    t.knobShadow = { ink (0x52), 14, { 0, 6 } };
    t.knobContactShadow = { ink (0x2e), 4, { 0, 2 } };
    t.controlShadow = { ink (0x29), 6, { 0, 2 } };
    t.panelShadow = { ink (0x14), 12, { 0, 4 } };
    t.popupShadow = { ink (0x40), 24, { 0, 10 } };
    return t;
}

} // namespace qo::gui
