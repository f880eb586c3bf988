/*
 * Drawing helpers that keep no state of their own: the caller hands in the graphics context, the
 * theme and the area. They leave their last colour or gradient set in the context, so a caller has
 * to set its own before drawing on. The order inside each one matters, since later shapes cover
 * earlier ones.
 */
#include "PanelDrawing.h"

#include "qo_Typography.h"

namespace qo::gui
{

void drawPanel (juce::Graphics& g, const juce::Rectangle<float>& area, const Theme& theme, DropShadow* shadow)
{
    juce::Path panel;
    panel.addRoundedRectangle (area, theme.panelRadius);

    // The opaque panel hides the shadow everywhere but past its rounded
    // corners, and a shadow costs by the pixels it is drawn into.
    if (shadow != nullptr)
    {
        // The exclusions must end with the shadow: without the restored state, the panel's own
        // fill would be clipped away too.
        const juce::Graphics::ScopedSaveState outside (g);
        // Rounding outwards and then taking off a pixel leaves only pixels the panel covers
        // entirely: 10.5 to 90.5 becomes 10 to 91, then 11 to 90. The partly covered edge pixels
        // keep their shadow.
        const auto hidden = [] (juce::Rectangle<float> r) { return r.getSmallestIntegerContainer().reduced (1); };
        // The two rectangles form a cross that covers the panel except for its four corner
        // squares.
        g.excludeClipRegion (hidden (area.reduced (theme.panelRadius, 0.0f)));
        g.excludeClipRegion (hidden (area.reduced (0.0f, theme.panelRadius)));
        shadow->render (g, panel);
    }

    g.setColour (theme.panel);
    g.fillPath (panel);

    // Half a pixel in, so the 1 px outline lands on whole pixels.
    const juce::Rectangle<float> outline (area.getX() + 0.5f, area.getY() + 0.5f,
                                          juce::jmax (area.getWidth() - 1.0f, 0.0f),
                                          juce::jmax (area.getHeight() - 1.0f, 0.0f));
    g.setColour (theme.stroke);
    g.drawRoundedRectangle (outline, theme.panelRadius, 1.0f);
}

void drawCurveArea (juce::Graphics& g, const juce::Path& curve, const juce::Rectangle<float>& area, const Theme& theme)
{
    fillCurveArea (g, curve, area, theme);
    strokeCurve (g, curve, theme);
}

void fillCurveArea (juce::Graphics& g, const juce::Path& curve, const juce::Rectangle<float>& area, const Theme& theme)
{
    if (curve.isEmpty())
        return;

    // Works on a copy, so the closing lines are not stroked with the curve later. The curve has to
    // run from left to right, as the outline goes on from its last point to the bottom right
    // corner, then to the bottom left and back to the start.
    auto fill = curve;
    fill.lineTo (area.getRight(), area.getBottom());
    fill.lineTo (area.getX(), area.getBottom());
    fill.closeSubPath();

    g.setGradientFill (juce::ColourGradient (theme.curveFillTop, area.getCentreX(), area.getY(),
                                             theme.curveFillBottom, area.getCentreX(), area.getBottom(), false));
    g.fillPath (fill);
}

void strokeCurve (juce::Graphics& g, const juce::Path& curve, const Theme& theme)
{
    g.setColour (theme.curveLine);
    g.strokePath (curve, juce::PathStrokeType (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void drawMarkerLine (juce::Graphics& g, const juce::Rectangle<float>& area, float y, const Theme& theme, const juce::String& label)
{
    g.setColour (theme.markerLine.withAlpha (0.85f));
    g.fillRect (juce::Rectangle<float> (area.getX(), y, area.getWidth(), 1.0f));

    g.setColour (juce::Colours::white.withAlpha (0.20f));
    g.fillRect (juce::Rectangle<float> (area.getX(), y + 1.0f, area.getWidth(), 1.0f));

    if (label.isEmpty())
        return;

    g.setColour (theme.textSecondary);
    g.setFont (bodyFont (9.5f));
    // Cutting off the fractions puts the text box on whole pixels: with y at 50.6 it spans 38 to
    // 49, just clear of the line.
    g.drawText (label,
                juce::Rectangle<float> ((float) ((int) area.getX() + 4), (float) ((int) y - 12), 36.0f, 11.0f),
                juce::Justification::left, true);
}

} // namespace qo::gui
