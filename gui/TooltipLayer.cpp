/*
 * Shows one tooltip box for whichever component the owner names, placed beside it in the layer's
 * parent. A single timer serves both the delayed show and the delayed hide, and hidePending tells
 * its callback which is due, so starting one replaces the other. Each show ends in showNow, which
 * measures the text, places the box and copies the text for paint. The layer's bounds exceed the
 * tip by shadowReach on each side, and paint takes the same amount off again.
 */
#include "TooltipLayer.h"

#include "qo_Typography.h"

namespace qo::gui
{

namespace
{
    constexpr auto fontHeight = 11.5f;
    constexpr auto lineHeight = 14;
    constexpr auto maxLines = 3;
    constexpr auto maxTextWidth = 240;
    constexpr auto padding = juce::Point<int> { 14, 10 }; // from the layer's edge to the text
    constexpr auto shadowRoom = 6.0f;
    constexpr auto noSqueezing = 1.0f; // wrap long tips instead of narrowing their letters
    constexpr int showDelayMs = 350;
    constexpr int hideDelayMs = 120;

    // Lays the text out exactly as paint will, at the box width, and counts
    // the lines it takes.
    int countLines (const juce::Font& font, const juce::String& text, int width)
    {
        juce::GlyphArrangement arrangement;
        arrangement.addFittedText (font, text, 0.0f, 0.0f, (float) width, (float) (maxLines * lineHeight),
                                   juce::Justification::centredLeft, maxLines, noSqueezing);

        auto lines = 0;
        auto lastBaseline = 0.0f;

        for (const auto& glyph : arrangement)
        {
            // Glyphs on one line share a baseline, so each change of baseline counts as a new
            // line; text without glyphs gives 0.
            if (lines == 0 || ! juce::approximatelyEqual (glyph.getBaselineY(), lastBaseline))
                ++lines;

            lastBaseline = glyph.getBaselineY();
        }

        return lines;
    }
} // namespace

void setTooltip (juce::Component& c, const juce::String& text)
{
    c.getProperties().set (tooltipProperty, text);
    c.setHelpText (text);
}

TooltipLayer::TooltipLayer (const Theme& themeToUse)
    : theme (themeToUse),
      shadow (themeToUse.popupShadow),
      font (bodyFont (fontHeight)),
      shadowReach (2 * themeToUse.popupShadow.radius
                   + juce::jmax (std::abs (themeToUse.popupShadow.offset.x), std::abs (themeToUse.popupShadow.offset.y)))
{
    // The layer lies over its siblings, shadow margin included, so the mouse must pass through to
    // the controls below.
    setInterceptsMouseClicks (false, false);
    setAlwaysOnTop (true);
}

void TooltipLayer::showFor (juce::Component& newTarget, const juce::String& newText)
{
    target = &newTarget;
    text = newText;
    // Cancels a hide still waiting, so moving from one control to the next swaps the tip without a
    // gap.
    hidePending = false;

    if (isVisible() || instant)
        showNow();
    else
        startTimer (showDelayMs);
}

void TooltipLayer::hideSoon()
{
    // The tip stays up for the short delay, and a showFor within it keeps the layer visible.
    target = nullptr;
    hidePending = true;
    startTimer (hideDelayMs);
}

void TooltipLayer::setInstant (bool shouldBeInstant)
{
    instant = shouldBeInstant;

    if (! instant)
    {
        stopTimer();
        setVisible (false);
    }
}

void TooltipLayer::timerCallback()
{
    stopTimer();

    if (hidePending)
        setVisible (false);
    else
        showNow();
}

void TooltipLayer::showNow()
{
    // Never during a click or a drag: try again shortly.
    if (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
    {
        startTimer (200);
        return;
    }

    stopTimer();

    auto* parent = getParentComponent();

    // The safe pointer turns null if the target was deleted during the delay.
    if (parent == nullptr || target == nullptr || text.isEmpty())
        return;

    // Paint reads this copy, so a new text still waiting for the mouse button's release is not
    // drawn in a box measured for the old one.
    shownText = text;

    // A text 100 px wide gives a 108 px box, and 136 px with the padding.
    const auto textWidth = (int) std::ceil (juce::GlyphArrangement::getStringWidth (font, shownText)) + 8;
    const auto boxWidth = juce::jmin (textWidth, maxTextWidth);

    // A one-line tip still gets a two-line box.
    const auto lines = juce::jlimit (2, maxLines, countLines (font, shownText, boxWidth));
    const auto width = boxWidth + 2 * padding.x;
    const auto height = lines * lineHeight + 2 * padding.y;

    const auto area = parent->getLocalArea (target, target->getLocalBounds());

    auto x = area.getX() + area.getWidth() / 2 - width / 2;
    x = x < 2 ? 2 : juce::jmin (x, juce::jmax (parent->getWidth() - width - 2, 2));

    auto y = area.getBottom() + 4;
    // Without room below, the tip goes above the target, but no higher than 2 px from the parent's
    // top.
    if (y + height > parent->getHeight() - 2)
        y = juce::jmax (area.getY() - height - 4, 2);

    setBounds (juce::Rectangle<int> (x, y, width, height).expanded (shadowReach));
    setVisible (true);
    toFront (false);
    repaint();
}

juce::Rectangle<int> TooltipLayer::getTipBounds() const
{
    return getBounds().reduced (shadowReach);
}

void TooltipLayer::paint (juce::Graphics& g)
{
    const auto tip = getLocalBounds().reduced (shadowReach);
    const auto bounds = tip.toFloat();

    juce::Path box;
    box.addRoundedRectangle (bounds.reduced (shadowRoom), theme.popupRadius);
    shadow.render (g, box);
    g.setColour (theme.surface);
    g.fillPath (box);

    g.setColour (theme.surfaceStroke);
    g.drawRoundedRectangle (bounds.reduced (shadowRoom + 0.5f), theme.popupRadius, 1.0f);

    g.setColour (theme.textSecondary);
    g.setFont (font);
    g.drawFittedText (shownText, tip.reduced (padding.x, padding.y), juce::Justification::centredLeft, maxLines, noSqueezing);
}

} // namespace qo::gui
