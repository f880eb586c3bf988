/*
 * Places the bypass toggle at the left and paints the logo and text to its right, choosing the
 * text's position and wording anew on each paint from the current width. The toggle is a child
 * that draws itself, so paint and resized both hold its left edge and size as plain numbers, which
 * must change together.
 */
#include "BottomBar.h"

#include "EmbeddedResources.h"
#include "TooltipLayer.h"
#include "core/ParameterFactory.h"
#include "qo_Typography.h"

#include <cmath>

namespace qo::gui
{

namespace
{
    const juce::String separator (juce::CharPointer_UTF8 ("  \xc2\xb7  "));

    int roundedUpWidth (const juce::Font& font, const juce::String& text)
    {
        return static_cast<int> (std::ceil (juce::GlyphArrangement::getStringWidth (font, text)));
    }
} // namespace

BottomBar::BottomBar (core::ProcessorBase& p, const Theme& t, const Branding& b)
    : processor (&p),
      theme (t),
      branding (b),
      bypassToggle (std::make_unique<RoundToggle> (p.getStateManager(), core::ParameterFactory::bypassId, RoundToggle::Icon::Power, theme,
                                                   branding.bypassTooltip.in (Language::german)))
{
    addAndMakeVisible (*bypassToggle);
}

void BottomBar::setLanguage (Language language)
{
    setTooltip (*bypassToggle, branding.bypassTooltip.in (language));
}

void BottomBar::resized()
{
    // In a bar 44 high this gives y = 8, which centres the toggle.
    bypassToggle->setBounds (14, 8 + (getHeight() - 16 - 28) / 2, 28, 28);
}

void BottomBar::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();

    g.fillAll (theme.barBackground);
    g.setColour (theme.stroke);
    g.fillRect (0, 0, w, 1);

    auto x = 14 + 28 + 12;

    const auto resource = EmbeddedResources::find (branding.makerLogo);
    const auto logo = resource.data != nullptr ? juce::ImageCache::getFromMemory (resource.data, resource.size) : juce::Image();

    if (logo.isValid())
    {
        // Scales to a height of 15 and keeps the proportions: a 120 by 30 logo becomes 60 wide, so
        // the text moves from x = 54 to 54 + 60 + 8 = 122.
        const auto logoWidth = static_cast<float> (logo.getWidth()) * 15.0f / static_cast<float> (logo.getHeight());
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.setOpacity (0.75f);
        g.drawImage (logo, { static_cast<float> (x), static_cast<float> (h) / 2.0f - 7.5f, logoWidth, 15.0f }, juce::RectanglePlacement::centred);
        g.setOpacity (1.0f);
        x += static_cast<int> (logoWidth) + 8;
    }

    const auto font = displayFont (10.5f);
    const auto available = w - 220 - x - 10;
    const auto version = "v" + processor->getVersion();
    auto text = branding.caption + separator + version;

    // A line too long loses the version first. If the caption alone is still too wide, the version
    // stands alone, and drawText ends it with an ellipsis if need be.
    if (roundedUpWidth (font, text) > available)
        text = roundedUpWidth (font, branding.caption) <= available ? branding.caption : version;

    if (logo.isNull())
        text = branding.makerName + " - " + text;

    g.setColour (theme.textDisabled);
    g.setFont (font);
    g.drawText (text, x, 0, juce::jmax (10, available + 6), h, juce::Justification::centredLeft, true);
}

} // namespace qo::gui
