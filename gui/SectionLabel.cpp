/*
 * Draws a caption centred between two one-pixel rules. resized() fits the font and works out both
 * rules, and paint() only draws what it stored.
 */
#include "SectionLabel.h"

#include "qo_Typography.h"

namespace qo::gui
{

SectionLabel::SectionLabel (const juce::String& caption, const Theme& themeToUse)
    : text (caption), theme (themeToUse), font (displayFont (12.5f))
{
    setInterceptsMouseClicks (false, false);
}

void SectionLabel::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    font = displayFont (juce::jmin ((float) h * 0.85f, 12.5f));

    // Whole pixels keep the rules crisp and the same length on both sides.
    const auto textWidth = (int) std::ceil (juce::GlyphArrangement::getStringWidth (font, text));
    // The rules never get shorter than 8 px, as the box leaves them at least 24 px. With w = 200
    // and 60 px text, box is 76 and each rule 58.
    const auto box = juce::jmin (textWidth + 16, w - 24);
    const auto rule = (w - box) / 2 - 4;

    leftRule = { 0, h / 2, rule, 1 };
    rightRule = { w - rule, h / 2, rule, 1 };
}

void SectionLabel::paint (juce::Graphics& g)
{
    g.setFont (font);
    g.setColour (theme.textSecondary);
    g.drawText (text, getLocalBounds().toFloat(), juce::Justification::centred, true);

    g.setColour (theme.stroke);
    g.fillRect (leftRule);
    g.fillRect (rightRule);
}

} // namespace qo::gui
