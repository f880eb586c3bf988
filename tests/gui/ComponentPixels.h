/*
 * Renders a component into an image without a window and compares single colours within a
 * tolerance per channel, printing both colours on a mismatch so that a pixel test says what it
 * saw.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

// Paints a component offscreen, as a window at this pixel scale would.
inline juce::Image paintAt (juce::Component& c, float scale = 1.0f)
{
    // Sizes round to whole pixels: 84 x 140 at 1.25 gives a 105 x 175 image. It starts cleared, so
    // whatever the component leaves unpainted stays transparent.
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float)c.getWidth() * scale),
                       juce::roundToInt ((float)c.getHeight() * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    c.paintEntireComponent (g, false);
    return image;
}

// Colours compared channel by channel, alpha included.
inline ::testing::AssertionResult near (juce::Colour actual, juce::Colour expected, int tolerance = 2)
{
    const auto off = [tolerance] (juce::uint8 a, juce::uint8 b)
    { return std::abs ((int)a - (int)b) > tolerance; };

    if (off (actual.getAlpha(), expected.getAlpha()) || off (actual.getRed(), expected.getRed()) || off (actual.getGreen(), expected.getGreen()) || off (actual.getBlue(), expected.getBlue()))
        return ::testing::AssertionFailure() << actual.toDisplayString (true) << " instead of " << expected.toDisplayString (true);

    return ::testing::AssertionSuccess();
}
