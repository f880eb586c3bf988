#pragma once

#include "Theme.h"

namespace qo::gui
{

// The blurred silhouette of the path a shadow last drew, shifted and
// tinted. It is rebuilt only when the path or the physical pixel scale
// changes, so drawing an unchanged path costs one image draw.
class ShadowMask
{
public:
    ShadowMask (juce::Colour colour, int radius, juce::Point<int> offset, int spread, bool inverted);

    void draw (juce::Graphics& g, const juce::Path& path);

private:
    juce::Colour colour;
    int radius, spread;
    juce::Point<int> offset;
    bool inverted;

    juce::Path cachedPath;
    float cachedScale = 0.0f;
    juce::Image image;
    juce::Point<float> origin;
};

// A soft shadow of a path's silhouette, drawn at the graphics context's
// physical pixel scale.
class DropShadow
{
public:
    DropShadow (juce::Colour colour, int radius, juce::Point<int> offset, int spread = 0);
    explicit DropShadow (const ShadowSpec& shadow);

    // Draws under whatever is drawn next, so call it before filling the path.
    void render (juce::Graphics& g, const juce::Path& path) { mask.draw (g, path); }

private:
    ShadowMask mask;
};

// A shadow cast inward from the path's edge, clipped to the path: the blurred
// inverse of the silhouette.
class InnerShadow
{
public:
    InnerShadow (juce::Colour colour, int radius, juce::Point<int> offset, int spread = 0);

    // Draws over the fill, so call it after filling the path.
    void render (juce::Graphics& g, const juce::Path& path);

private:
    ShadowMask mask;
};

// A Gaussian-like blur (three box passes) of a single-channel image, in
// place; sigma is in pixels of the image.
void blurAlpha (juce::Image& image, float sigma);

} // namespace qo::gui
