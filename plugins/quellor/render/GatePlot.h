#pragma once

#include "GateTrace.h"

#include <juce_graphics/juce_graphics.h>

namespace qo::plugins::quellor
{

// A picture of what the gate did to one file: the input's peak level, the
// gate's gain and the threshold over time, on one dB scale.
class GatePlot final
{
public:
    // Where the curves go in a picture of a given size, and its scales.
    struct Layout
    {
        juce::Rectangle<int> area;
        float minDb = -90.0f, maxDb = 0.0f;
        double seconds = 1.0;

        float yForDb (float db) const;
        float xForSeconds (double t) const;
    };

    static const juce::Colour background, inputColour, gainColour, thresholdColour;

    static Layout layoutFor (const GateTrace& trace, int width, int height);
    static juce::Image draw (const GateTrace& trace, int width, int height, const juce::String& title);

    // Through a temporary file beside the target, like the audio.
    static bool writePng (const juce::Image& image, const juce::File& file);

private:
    static void drawAxes (juce::Graphics& g, const Layout& layout);
    static void drawCurves (juce::Graphics& g, const Layout& layout, const GateTrace& trace);
    static void drawLegend (juce::Graphics& g, const Layout& layout, const GateTrace& trace, const juce::String& title);
};

} // namespace qo::plugins::quellor
