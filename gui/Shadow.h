#pragma once

#include "Theme.h"

namespace qo::gui
{

// A soft shadow of a path's silhouette: blurred, shifted and tinted, drawn at
// the graphics context's physical pixel scale. The blurred mask is kept, so
// rendering the same path at the same scale again costs one image draw.
class DropShadow
{
public:
    DropShadow (juce::Colour colour, int radius, juce::Point<int> offset, int spread = 0);
    explicit DropShadow (const ShadowSpec& spec);

    // Draws under whatever is drawn next, so call it before filling the path.
    void render (juce::Graphics& g, const juce::Path& path);

private:
    juce::Colour colour;
    int radius, spread;
    juce::Point<int> offset;

    juce::Path cachedPath;
    float cachedScale = 0.0f;
    juce::Image mask;
    juce::Point<float> maskOrigin;
};

// A shadow cast inward from the path's edge, clipped to the path: the blurred
// inverse of the silhouette, shifted and tinted.
class InnerShadow
{
public:
    InnerShadow (juce::Colour colour, int radius, juce::Point<int> offset, int spread = 0);

    // Draws over the fill, so call it after filling the path.
    void render (juce::Graphics& g, const juce::Path& path);

private:
    juce::Colour colour;
    int radius, spread;
    juce::Point<int> offset;

    juce::Path cachedPath;
    float cachedScale = 0.0f;
    juce::Image mask;
    juce::Point<float> maskOrigin;
};

// A Gaussian-like blur (three box passes) of a single-channel image, in
// place; sigma is in pixels of the image.
void blurAlpha (juce::Image& image, float sigma);

} // namespace qo::gui
