#include "Shadow.h"

#include <cmath>
#include <vector>

namespace qo::gui
{

namespace
{
    // Blur radius as the shadow designers give it: sigma is half of it.
    float sigmaFor (int radius, float scale) { return (float) radius * 0.5f * scale; }

    // Below this a blur would not move ink by a visible amount.
    constexpr float minimumSigma = 0.2f;

    // One pass of a box with fractional ends: whole taps out to radius and
    // `edge` of a tap one further on each side. Whole-tap boxes jump in
    // variance, which for small blurs misses the Gaussian by a visible amount;
    // the fractional ends give three passes exactly the variance of sigma.
    struct Box
    {
        int radius = 0;
        float edge = 0.0f;
    };

    Box boxFor (float sigma)
    {
        const auto variance = sigma * sigma / 3.0f;
        const auto wholeTapVariance = [] (int r) { return (float) (r * (r + 1)) / 3.0f; };

        Box box;
        while (wholeTapVariance (box.radius + 1) <= variance)
            ++box.radius;

        const auto r = (float) box.radius;
        box.edge = (2.0f * r + 1.0f) * (variance - wholeTapVariance (box.radius))
                   / (2.0f * ((r + 1.0f) * (r + 1.0f) - variance));
        return box;
    }

    // One running-sum pass along a line of n values spaced by stride.
    void boxPass (float* line, int n, int stride, Box box, std::vector<float>& scratch)
    {
        scratch.resize ((size_t) n);
        for (int i = 0; i < n; ++i)
            scratch[(size_t) i] = line[i * stride];

        const auto at = [&scratch, n] (int i) { return (i < 0 || i >= n) ? 0.0f : scratch[(size_t) i]; };
        const auto r = box.radius;
        const auto norm = 1.0f / ((float) (2 * r + 1) + 2.0f * box.edge);
        auto sum = 0.0f;

        for (int i = -r; i <= r; ++i)
            sum += at (i);

        for (int i = 0; i < n; ++i)
        {
            line[i * stride] = (sum + box.edge * (at (i - r - 1) + at (i + r + 1))) * norm;
            sum += at (i + r + 1) - at (i - r);
        }
    }

    // How far the three passes carry ink, in pixels.
    int blurReach (float sigma)
    {
        if (sigma < minimumSigma)
            return 0;

        const auto box = boxFor (sigma);
        return 3 * (box.radius + (box.edge > 0.0f ? 1 : 0));
    }

    struct Mask
    {
        juce::Image image;
        juce::Point<float> origin; // user-space position of the image's top left
    };

    // The path's silhouette (or its inverse) at physical scale, with room
    // around it for everything the blur spreads and, for an inner shadow,
    // for the offset, so the shifted mask still covers the whole path.
    Mask makeMask (const juce::Path& path, float scale, int radius, int spread, int offsetReach, bool inverted)
    {
        const auto sigma = sigmaFor (radius, scale);
        const auto margin = (float) blurReach (sigma) / scale + (float) (spread + offsetReach + 1);
        const auto area = path.getBounds().expanded (margin).getSmallestIntegerContainer().toFloat();
        const auto w = juce::jmax (1, (int) std::ceil (area.getWidth() * scale));
        const auto h = juce::jmax (1, (int) std::ceil (area.getHeight() * scale));
        const auto toMask = juce::AffineTransform::translation (-area.getX(), -area.getY()).scaled (scale);

        Mask mask { juce::Image (juce::Image::SingleChannel, w, h, true, juce::SoftwareImageType()), area.getTopLeft() };

        {
            juce::Graphics g (mask.image);
            g.addTransform (toMask);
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
            g.addTransform (toMask);
            g.setColour (juce::Colours::white);
            g.strokePath (path, juce::PathStrokeType ((float) spread * 2.0f));
        }

        blurAlpha (mask.image, sigma);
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
    if (sigma < minimumSigma || ! image.isValid())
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

    const auto box = boxFor (sigma);

    for (int pass = 0; pass < 3; ++pass)
    {
        for (int y = 0; y < h; ++y)
            boxPass (values.data() + y * w, w, 1, box, scratch);
        for (int x = 0; x < w; ++x)
            boxPass (values.data() + x, h, w, box, scratch);
    }

    const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            *data.getPixelPointer (x, y) = (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (values[(size_t) (y * w + x)] * 255.0f));
}

ShadowMask::ShadowMask (juce::Colour c, int r, juce::Point<int> o, int s, bool invert)
    : colour (c), radius (juce::jmax (0, r)), spread (juce::jmax (0, s)), offset (o), inverted (invert)
{
}

void ShadowMask::draw (juce::Graphics& g, const juce::Path& path)
{
    if (path.isEmpty() || colour.isTransparent())
        return;

    const auto scale = physicalScaleOf (g);

    if (! image.isValid() || std::abs (scale - cachedScale) > 0.001f || path != cachedPath)
    {
        // An inner shadow's mask must also cover the edge strip its offset uncovers.
        const auto reach = inverted ? juce::jmax (std::abs (offset.x), std::abs (offset.y)) : 0;
        auto made = makeMask (path, scale, radius, spread, reach, inverted);
        image = made.image;
        origin = made.origin;
        cachedPath = path;
        cachedScale = scale;
    }

    drawMask (g, image, origin, offset, cachedScale, colour);
}

DropShadow::DropShadow (juce::Colour c, int r, juce::Point<int> o, int s)
    : mask (c, r, o, s, false)
{
}

DropShadow::DropShadow (const ShadowSpec& shadow)
    : DropShadow (shadow.colour, shadow.radius, shadow.offset)
{
}

InnerShadow::InnerShadow (juce::Colour c, int r, juce::Point<int> o, int s)
    : mask (c, r, o, s, true)
{
}

void InnerShadow::render (juce::Graphics& g, const juce::Path& path)
{
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (path);
    mask.draw (g, path);
}

} // namespace qo::gui
