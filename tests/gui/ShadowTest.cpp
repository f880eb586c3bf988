#include "AllocationCounter.h"
#include "gui/Shadow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace qo::gui;

namespace
{
constexpr int userSize = 64; // every picture is this many user pixels square

// A plain Gaussian, sampled at whole pixels and normalised, one axis at a
// time: for a rectangle the 2-D kernel's mass over it is the product of the
// two axes' sums.
class GaussianReference final
{
public:
    GaussianReference (float sigma) : s (sigma)
    {
        for (int d = -reach(); d <= reach(); ++d)
            norm += weight (d);
    }

    // How much of the kernel centred on pixel p falls on pixels [from, to).
    double coverage (int p, int from, int to) const
    {
        double sum = 0.0;
        for (int q = std::max (from, p - reach()); q < std::min (to, p + reach() + 1); ++q)
            sum += weight (p - q);
        return sum / norm;
    }

private:
    int reach() const { return (int) std::ceil (6.0f * s); }
    double weight (int d) const { return std::exp (-(double) (d * d) / (2.0 * s * s)); }

    float s;
    double norm = 0.0;
};

struct Picture
{
    int scale;
    std::vector<double> alpha; // 0 to 1, one per physical pixel, rows first

    int size() const { return userSize * scale; }
    double at (int x, int y) const { return alpha[(size_t) (y * size() + x)]; }
};

Picture alphaOf (const juce::Image& image, int scale)
{
    Picture p { scale, {} };
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            p.alpha.push_back (image.getPixelAt (x, y).getFloatAlpha());
    return p;
}

juce::Image blankImage (int scale)
{
    return { juce::Image::ARGB, userSize * scale, userSize * scale, true, juce::SoftwareImageType() };
}

template <typename Shadow>
juce::Image paint (Shadow& shadow, const juce::Path& path, int scale)
{
    auto image = blankImage (scale);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale ((float) scale));
    shadow.render (g, path);
    return image;
}

juce::Path pathOf (juce::Rectangle<int> r)
{
    juce::Path p;
    p.addRectangle (r.toFloat());
    return p;
}

// The kernel's mass over the rectangle, moved by the offset, at each physical
// pixel; sigma is half the radius.
Picture gaussianOf (juce::Rectangle<int> shape, int radius, juce::Point<int> offset, int scale)
{
    const GaussianReference gauss ((float) radius * 0.5f * (float) scale);
    const auto moved = (shape + offset) * scale;

    Picture p { scale, {} };
    for (int y = 0; y < p.size(); ++y)
        for (int x = 0; x < p.size(); ++x)
            p.alpha.push_back (gauss.coverage (x, moved.getX(), moved.getRight())
                               * gauss.coverage (y, moved.getY(), moved.getBottom()));
    return p;
}

struct Difference
{
    double largest = 0.0;
    juce::Point<int> where;
};

Difference differenceOf (const Picture& a, const Picture& b)
{
    Difference d;
    for (int y = 0; y < a.size(); ++y)
        for (int x = 0; x < a.size(); ++x)
            if (const auto diff = std::abs (a.at (x, y) - b.at (x, y)); diff > d.largest)
                d = { diff, { x, y } };
    return d;
}

juce::Point<int> darkest (const Picture& p)
{
    juce::Point<int> where;
    for (int y = 0; y < p.size(); ++y)
        for (int x = 0; x < p.size(); ++x)
            if (p.at (x, y) > p.at (where.x, where.y))
                where = { x, y };
    return where;
}

// Three box passes only approximate a Gaussian: a few percent of full ink.
constexpr double boxBlurTolerance = 0.03;

const auto ink = juce::Colour (0xff1c2334);
const juce::Rectangle<int> square { 26, 26, 12, 12 };

struct Row
{
    const char* name;
    int radius;
    juce::Point<int> offset;
    int scale;
};
} // namespace

TEST (DropShadow, IsAGaussianBlurOfTheShapeMovedByTheOffset)
{
    const Row rows[] = {
        { "wide, in place", 12, {}, 1 },
        { "moved right and down", 8, { 3, 5 }, 1 },
        { "moved up and left", 6, { -4, -2 }, 1 },
        { "tight, at scale 2", 4, { 0, 2 }, 2 },
        { "one pixel, at scale 2", 1, { 1, 0 }, 2 },
        { "knob shadow at scale 2", 14, { 0, 6 }, 2 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        DropShadow shadow (ink, row.radius, row.offset);
        const auto picture = alphaOf (paint (shadow, pathOf (square), row.scale), row.scale);
        const auto expected = gaussianOf (square, row.radius, row.offset, row.scale);

        const auto difference = differenceOf (picture, expected);
        EXPECT_LT (difference.largest, boxBlurTolerance) << "at " << difference.where.toString();

        // Darkest over the shape's centre, wherever the offset puts it.
        const auto centre = (square.getCentre() + row.offset) * row.scale;
        const auto darkestPixel = darkest (picture);
        EXPECT_NEAR (picture.at (centre.x, centre.y), picture.at (darkestPixel.x, darkestPixel.y), 1.0 / 255.0)
            << "darkest at " << darkestPixel.toString();

        // One radius out from the moved edge little of the ink is left.
        const auto oneRadiusOut = juce::Point<int> (square.getRight() + row.offset.x + row.radius, square.getCentreY() + row.offset.y) * row.scale;
        EXPECT_LT (picture.at (oneRadiusOut.x, oneRadiusOut.y), 0.25 * picture.at (centre.x, centre.y));
    }
}

TEST (DropShadow, ColourTintsItAndItsAlphaScalesIt)
{
    const auto tint = juce::Colour (0xffd02040);
    DropShadow opaque (tint, 8, {});
    DropShadow half (tint.withAlpha ((juce::uint8) 0x80), 8, {});

    const auto full = paint (opaque, pathOf (square), 1);
    const auto halved = paint (half, pathOf (square), 1);
    const auto centre = square.getCentre();

    // Premultiplied pixels keep only a few bits of colour where alpha is low,
    // so the tint is read where the shadow is darkest.
    const auto pixel = halved.getPixelAt (centre.x, centre.y);
    EXPECT_NEAR (pixel.getRed(), 0xd0, 3);
    EXPECT_NEAR (pixel.getGreen(), 0x20, 3);
    EXPECT_NEAR (pixel.getBlue(), 0x40, 3);

    for (int y = 0; y < userSize; ++y)
        for (int x = 0; x < userSize; ++x)
            ASSERT_NEAR (halved.getPixelAt (x, y).getAlpha(), full.getPixelAt (x, y).getAlpha() * 128.0 / 255.0, 1.0)
                << "at " << x << ", " << y;
}

TEST (DropShadow, AtScaleTwoItIsTheSamePictureAtDoubleResolution)
{
    DropShadow atOne (ink, 6, { 2, 3 });
    DropShadow atTwo (ink, 6, { 2, 3 });
    const auto single = alphaOf (paint (atOne, pathOf (square), 1), 1);
    const auto twice = alphaOf (paint (atTwo, pathOf (square), 2), 2);

    for (int y = 0; y < userSize; ++y)
        for (int x = 0; x < userSize; ++x)
        {
            const auto block = (twice.at (2 * x, 2 * y) + twice.at (2 * x + 1, 2 * y)
                                + twice.at (2 * x, 2 * y + 1) + twice.at (2 * x + 1, 2 * y + 1))
                               / 4.0;
            ASSERT_NEAR (block, single.at (x, y), boxBlurTolerance) << "at " << x << ", " << y;
        }
}

// A tight shadow shows whether it was blurred at the physical scale or made at
// another and stretched: one object drawn at 1, 2 and 1 again.
TEST (DropShadow, FollowsTheScaleItIsDrawnAt)
{
    DropShadow shadow (ink, 1, { 1, 0 });

    for (const auto scale : { 1, 2, 1 })
    {
        SCOPED_TRACE ("scale " + std::to_string (scale));
        const auto picture = alphaOf (paint (shadow, pathOf (square), scale), scale);
        const auto difference = differenceOf (picture, gaussianOf (square, 1, { 1, 0 }, scale));
        EXPECT_LT (difference.largest, boxBlurTolerance) << "at " << difference.where.toString();
    }
}

TEST (DropShadow, ACachedBlurIsRedoneWhenThePathChanges)
{
    const juce::Rectangle<int> other { 10, 30, 20, 8 };
    DropShadow reused (ink, 6, { 1, 1 });
    paint (reused, pathOf (square), 1);

    const auto picture = alphaOf (paint (reused, pathOf (other), 1), 1);

    EXPECT_LT (differenceOf (picture, gaussianOf (other, 6, { 1, 1 }, 1)).largest, boxBlurTolerance);
}

// Repainting an unchanged path must only draw the kept mask: the blur's
// buffers and the mask image are not allocated again.
TEST (DropShadow, RepaintingTheSamePathReusesTheBlur)
{
    DropShadow shadow (ink, 10, { 0, 4 });
    const auto path = pathOf (square);
    auto image = blankImage (2);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (2.0f));

    const auto allocationsOfOneRender = [&] {
        qo::test::ScopedAllocationCounter counter;
        shadow.render (g, path);
        return counter.count();
    };

    const auto first = allocationsOfOneRender();
    const auto second = allocationsOfOneRender();
    const auto third = allocationsOfOneRender();

    EXPECT_LT (second, first);
    EXPECT_EQ (third, second);
}

TEST (InnerShadow, DarkensOnlyInsideThePathNearItsEdge)
{
    // An offset larger than the radius: the side it comes from is fully inked.
    const Row rows[] = {
        { "in place", 4, {}, 1 },
        { "from above, further than its radius", 2, { 0, 6 }, 1 },
        { "from the right, at scale 2", 6, { -3, 2 }, 2 },
        { "one pixel, at scale 2", 1, { 0, 1 }, 2 },
    };

    const juce::Rectangle<int> shape { 12, 12, 40, 40 };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        InnerShadow shadow (ink, row.radius, row.offset);
        const auto picture = alphaOf (paint (shadow, pathOf (shape), row.scale), row.scale);
        const auto silhouette = gaussianOf (shape, row.radius, row.offset, row.scale);

        // Inside, the ink is what the moved silhouette's blur leaves uncovered;
        // outside, nothing at all.
        Picture expected { row.scale, {} };
        const auto inside = shape * row.scale;
        for (int y = 0; y < expected.size(); ++y)
            for (int x = 0; x < expected.size(); ++x)
                expected.alpha.push_back (inside.contains (x, y) ? 1.0 - silhouette.at (x, y) : 0.0);

        const auto difference = differenceOf (picture, expected);
        EXPECT_LT (difference.largest, boxBlurTolerance) << "at " << difference.where.toString();

        const auto centre = shape.getCentre() * row.scale;
        EXPECT_LT (picture.at (centre.x, centre.y), 0.01) << "the middle stays clear";
    }
}
