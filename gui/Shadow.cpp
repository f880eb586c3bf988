#include "Shadow.h"

#include <vector>

namespace qo::gui
{

namespace
{
    // Blur radius as the shadow designers give it: sigma is half of it.
    float sigmaFor (int radius, float scale) { return (float) radius * 0.5f * scale; }

    // Box widths whose three passes approximate a Gaussian of this sigma.
    std::array<int, 3> boxRadii (float sigma)
    {
        const auto ideal = std::sqrt (12.0f * sigma * sigma / 3.0f + 1.0f);
        auto lower = (int) std::floor (ideal);
        if (lower % 2 == 0)
            --lower;
        const auto upper = lower + 2;
        const auto mIdeal = (12.0f * sigma * sigma - 3.0f * (float) (lower * lower) - 12.0f * (float) lower - 9.0f)
                            / (-4.0f * (float) lower - 4.0f);
        const auto m = juce::roundToInt (mIdeal);

        std::array<int, 3> radii {};
        for (int i = 0; i < 3; ++i)
            radii[(size_t) i] = ((i < m ? lower : upper) - 1) / 2;
        return radii;
    }

    // One running-sum box pass along a line of n values spaced by stride.
    void boxPass (float* line, int n, int stride, int r, std::vector<float>& scratch)
    {
        if (r <= 0 || n <= 0)
            return;

        scratch.resize ((size_t) n);
        for (int i = 0; i < n; ++i)
            scratch[(size_t) i] = line[i * stride];

        const auto at = [&scratch, n] (int i) { return (i < 0 || i >= n) ? 0.0f : scratch[(size_t) i]; };
        const auto norm = 1.0f / (float) (2 * r + 1);
        auto sum = 0.0f;

        for (int i = -r; i <= r; ++i)
            sum += at (i);

        for (int i = 0; i < n; ++i)
        {
            line[i * stride] = sum * norm;
            sum += at (i + r + 1) - at (i - r);
        }
    }

    struct Mask
    {
        juce::Image image;
        juce::Point<float> origin; // user-space position of the image's top left
    };

    // The path's silhouette (or its inverse) at physical scale, with room for the blur.
    Mask makeMask (const juce::Path& path, float scale, int radius, int spread, bool inverted)
    {
        const auto margin = (float) (radius + spread + 2);
        const auto area = path.getBounds().expanded (margin).getSmallestIntegerContainer().toFloat();
        const auto w = juce::jmax (1, (int) std::ceil (area.getWidth() * scale));
        const auto h = juce::jmax (1, (int) std::ceil (area.getHeight() * scale));

        Mask mask { juce::Image (juce::Image::SingleChannel, w, h, true, juce::SoftwareImageType()), area.getTopLeft() };

        {
            juce::Graphics g (mask.image);
            g.addTransform (juce::AffineTransform::translation (-area.getX(), -area.getY()).scaled (scale));
            g.setColour (juce::Colours::white);
            g.fillPath (path);
        }

        if (inverted)
        {
            const juce::Image::BitmapData data (mask.image, juce::Image::BitmapData::readWrite);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    *data.getPixelPointer (x, y) = (juce::uint8) (255 - *data.getPixelPointer (x, y));
        }

        // Spread widens the inked side of the edge: outward for a drop
        // shadow, inward for an inner one.
        if (spread > 0)
        {
            juce::Graphics g (mask.image);
            g.addTransform (juce::AffineTransform::translation (-area.getX(), -area.getY()).scaled (scale));
            g.setColour (juce::Colours::white);
            g.strokePath (path, juce::PathStrokeType ((float) spread * 2.0f));
        }

        blurAlpha (mask.image, sigmaFor (radius, scale));
        return mask;
    }

    float physicalScaleOf (juce::Graphics& g)
    {
        return juce::jlimit (0.25f, 8.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    }

    void drawMask (juce::Graphics& g, const juce::Image& mask, juce::Point<float> origin, juce::Point<int> offset, float scale, juce::Colour colour)
    {
        g.setColour (colour);
        g.drawImageTransformed (mask,
                                juce::AffineTransform::scale (1.0f / scale)
                                    .translated (origin + offset.toFloat()),
                                true);
    }
} // namespace

void blurAlpha (juce::Image& image, float sigma)
{
    if (sigma < 0.2f || ! image.isValid())
        return;

    const auto w = image.getWidth();
    const auto h = image.getHeight();
    std::vector<float> values ((size_t) (w * h));
    std::vector<float> scratch;

    {
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                values[(size_t) (y * w + x)] = (float) *data.getPixelPointer (x, y) / 255.0f;
    }

    for (const auto r : boxRadii (sigma))
    {
        for (int y = 0; y < h; ++y)
            boxPass (values.data() + y * w, w, 1, r, scratch);
        for (int x = 0; x < w; ++x)
            boxPass (values.data() + x, h, w, r, scratch);
    }

    const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            *data.getPixelPointer (x, y) = (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (values[(size_t) (y * w + x)] * 255.0f));
}

DropShadow::DropShadow (juce::Colour c, int r, juce::Point<int> o, int s)
    : colour (c), radius (juce::jmax (0, r)), spread (juce::jmax (0, s)), offset (o)
{
}

DropShadow::DropShadow (const ShadowSpec& spec)
    : DropShadow (spec.colour, spec.radius, spec.offset)
{
}

void DropShadow::render (juce::Graphics& g, const juce::Path& path)
{
    if (path.isEmpty() || colour.isTransparent())
        return;

    const auto scale = physicalScaleOf (g);

    if (! mask.isValid() || std::abs (scale - cachedScale) > 0.001f || path != cachedPath)
    {
        auto made = makeMask (path, scale, radius, spread, false);
        mask = made.image;
        maskOrigin = made.origin;
        cachedPath = path;
        cachedScale = scale;
    }

    drawMask (g, mask, maskOrigin, offset, cachedScale, colour);
}

InnerShadow::InnerShadow (juce::Colour c, int r, juce::Point<int> o, int s)
    : colour (c), radius (juce::jmax (0, r)), spread (juce::jmax (0, s)), offset (o)
{
}

void InnerShadow::render (juce::Graphics& g, const juce::Path& path)
{
    if (path.isEmpty() || colour.isTransparent())
        return;

    const auto scale = physicalScaleOf (g);

    if (! mask.isValid() || std::abs (scale - cachedScale) > 0.001f || path != cachedPath)
    {
        auto made = makeMask (path, scale, radius, spread, true);
        mask = made.image;
        maskOrigin = made.origin;
        cachedPath = path;
        cachedScale = scale;
    }

    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (path);
    drawMask (g, mask, maskOrigin, offset, cachedScale, colour);
}

} // namespace qo::gui
