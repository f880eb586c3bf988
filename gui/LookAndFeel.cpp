/*
 * Draws the editor's buttons, toggles and rotary sliders as plain vector shapes, and colours the
 * inherited drawing through a table of colour IDs. The two ways are separate: the overrides here
 * read the theme directly, so setting, say, a button colour on a single component does not change
 * what they draw. JUCE paints a text button in two calls, background first and text second, and
 * both look at the toggle state so that fill and text colour match. Shapes and font sizes follow
 * from the size of the component, and nothing is kept between calls but the theme.
 */
#include "LookAndFeel.h"

#include "qo_Typography.h"

namespace qo::gui
{

namespace
{
    // Text too wide for the area is shortened with an ellipsis.
    void drawCentredText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area)
    {
        g.drawText (text, area, juce::Justification::centred, true);
    }

    // Angles are in radians, clockwise from twelve o'clock. The final true starts a new sub-path,
    // so no line joins the arc to the origin.
    juce::Path centredArc (juce::Point<float> centre, float radius, float fromAngle, float toAngle)
    {
        juce::Path arc;
        arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, fromAngle, toAngle, true);
        return arc;
    }

    juce::PathStrokeType arcStroke (float thickness)
    {
        return { thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
    }
} // namespace

LookAndFeel::LookAndFeel (const Theme& t)
    : theme (t)
{
    // These are defaults: a colour set on a component itself wins over them. The
    // default-constructed Colour is fully transparent, so a list shows what lies behind it.
    const std::pair<int, juce::Colour> colours[] = {
        { juce::Label::textColourId, theme.textSecondary },
        { juce::TextButton::buttonColourId, theme.surface },
        { juce::TextButton::buttonOnColourId, theme.accentSoft },
        { juce::TextButton::textColourOffId, theme.textPrimary },
        { juce::TextButton::textColourOnId, theme.textPrimary },
        { juce::TextEditor::backgroundColourId, theme.surface },
        { juce::TextEditor::textColourId, theme.textPrimary },
        { juce::TextEditor::highlightedTextColourId, theme.textPrimary },
        { juce::TextEditor::outlineColourId, theme.surfaceStroke },
        { juce::TextEditor::focusedOutlineColourId, theme.accent },
        { juce::TextEditor::highlightColourId, theme.accentSoft },
        { juce::CaretComponent::caretColourId, theme.textPrimary },
        { juce::ListBox::backgroundColourId, juce::Colour() },
        { juce::PopupMenu::backgroundColourId, theme.surface },
        { juce::PopupMenu::textColourId, theme.textPrimary },
        { juce::PopupMenu::headerTextColourId, theme.textSecondary },
        { juce::PopupMenu::highlightedBackgroundColourId, theme.accentSoft },
        { juce::PopupMenu::highlightedTextColourId, theme.textPrimary },
        { juce::ScrollBar::thumbColourId, theme.stroke },
        { juce::Slider::textBoxTextColourId, theme.textPrimary },
    };

    for (const auto& [id, colour] : colours)
        setColour (id, colour);
}

void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                        bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // The half-pixel inset puts the 1 px outline on whole pixels inside the button, and jmax keeps
    // a button of zero size from giving a negative area.
    const juce::Rectangle<float> area (0.5f, 0.5f,
                                       (float) juce::jmax (button.getWidth() - 1, 0),
                                       (float) juce::jmax (button.getHeight() - 1, 0));
    // Half the height as corner radius makes the ends full semicircles.
    const auto corner = area.getHeight() * 0.5f;

    // A button that is on is a flat fill without outline, and looks the same when hovered or
    // pressed.
    if (button.getToggleState())
    {
        g.setColour (theme.activeFill);
        g.fillRoundedRectangle (area, corner);
        return;
    }

    // Pressed is tested before hovered, since a button held down is normally under the mouse too.
    g.setColour (shouldDrawButtonAsDown          ? theme.accentSoft
                 : shouldDrawButtonAsHighlighted ? theme.surface.darker (0.04f)
                                                 : theme.surface);
    g.fillRoundedRectangle (area, corner);

    g.setColour (theme.surfaceStroke);
    g.drawRoundedRectangle (area, corner, 1.0f);
}

// The text grows with the button up to 14: a height of 20 gives 11.6, and from about 24 on the cap
// holds.
juce::Font LookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    return displayFont (juce::jmin ((float) buttonHeight * 0.58f, 14.0f));
}

void LookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // Asking the same method JUCE uses for the button's font keeps drawn and measured text the
    // same size.
    g.setFont (getTextButtonFont (button, button.getHeight()));
    // On wins over disabled, because the text then lies on the active fill.
    g.setColour (button.getToggleState() ? theme.onActive
                 : button.isEnabled()    ? theme.textPrimary
                                         : theme.textDisabled);
    drawCentredText (g, button.getButtonText(), button.getLocalBounds().toFloat());
}

// The whole button is the pill with its text inside; there is no separate tick box.
void LookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                    bool shouldDrawButtonAsHighlighted, bool)
{
    const auto w = (float) juce::jmax (button.getWidth() - 2, 0);
    const auto h = (float) juce::jmax (button.getHeight() - 2, 0);
    const juce::Rectangle<float> area (1.0f, 1.0f, w, h);
    const auto on = button.getToggleState();

    if (on)
    {
        g.setColour (theme.activeFill);
        g.fillRoundedRectangle (area, h * 0.5f);
    }
    else
    {
        g.setColour (theme.surface);
        g.fillRoundedRectangle (area, h * 0.5f);
        g.setColour (shouldDrawButtonAsHighlighted ? theme.textSecondary : theme.surfaceStroke);
        // Half a pixel further in than the fill, so the 1.2 px stroke stays within the bounds of
        // the button.
        g.drawRoundedRectangle ({ 1.5f, 1.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f) }, h * 0.5f, 1.2f);
    }

    g.setColour (on ? theme.onActive : theme.textPrimary);
    g.setFont (displayFont (juce::jmin (h * 0.55f, 13.0f)));
    drawCentredText (g, button.getButtonText(), area);
}

// Only the height of the label's own font is kept; its typeface and style give way to the body
// font.
juce::Font LookAndFeel::getLabelFont (juce::Label& label)
{
    return bodyFont (label.getFont().getHeight());
}

// sliderPos is the position as a proportion from 0 to 1, so 0.5 ends the value arc halfway between
// the two angles. Six pixels stay free on each side and the radius is 4 less again, to leave room
// for the stroke: a 60 by 60 area gives a radius of 20 around (30, 30). The radius stays at least
// 1 however small the area.
void LookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                    float rotaryStartAngle, float rotaryEndAngle, juce::Slider&)
{
    const auto w = (float) juce::jmax (width - 12, 0);
    const auto h = (float) juce::jmax (height - 12, 0);
    const juce::Point<float> centre ((float) x + 6.0f + w * 0.5f, (float) y + 6.0f + h * 0.5f);
    const auto radius = juce::jmax (juce::jmin (w, h) * 0.5f - 4.0f, 1.0f);
    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);

    g.setColour (theme.arcTrack);
    g.strokePath (centredArc (centre, radius, rotaryStartAngle, rotaryEndAngle), arcStroke (theme.arcThickness));

    // Drawn after the full track, so it covers the track up to the current value.
    g.setColour (theme.accent);
    g.strokePath (centredArc (centre, radius, rotaryStartAngle, angle), arcStroke (theme.arcThickness));
}

void LookAndFeel::drawCornerResizer (juce::Graphics&, int, int, bool, bool)
{
}

} // namespace qo::gui
