/*
 * Draws the bar and passes its clicks on: preset steps to the preset manager, snapshots, undo and
 * redo to the state manager, and the rest to the owner's callbacks or the settings menu. The bar's
 * own copies of state, the shown name and the lights, are rebuilt from the processor in refresh,
 * which runs on preset messages, after a snapshot choice and on a timer. Layout starts from
 * leftWidth, the room the logo and name take, and the preset name is fitted again whenever its
 * button changes size. The processor is held by pointer and used in the destructor, so it must
 * outlive the bar.
 */
#include "HeaderBar.h"

#include "EmbeddedResources.h"
#include "qo_Typography.h"

#include <cmath>

namespace qo::gui
{

namespace
{
    // The longest the bar lags, in normal running, behind a change that sends no message.
    constexpr int refreshMs = 600;

    // Gives a null image for a name that is not embedded, which paint takes as the sign to draw
    // its own mark. The image cache spares paint from decoding the logo again on each call while
    // the image stays cached.
    juce::Image findImage (const char* resourceName)
    {
        const auto resource = EmbeddedResources::find (resourceName);

        if (resource.data == nullptr)
            return {};

        return juce::ImageCache::getFromMemory (resource.data, resource.size);
    }

    // Used both to measure the name in leftWidth and to draw it in paint; a change to one alone
    // would cut the name short or leave a hole beside it.
    juce::Font nameFont (float height)
    {
        return displayFont (height).boldened();
    }
} // namespace

HeaderBar::HeaderBar (core::ProcessorBase& p, const Theme& t, const Branding& branding)
    : processor (&p), theme (t), productImage (branding.productImage)
{
    prevButton.setButtonText ("<");
    nextButton.setButtonText (">");
    aButton.setButtonText ("a");
    bButton.setButtonText ("b");

    // Screen readers tell on from off only for buttons that say they toggle.
    for (auto* toggle : std::initializer_list<juce::Button*> { &aButton, &bButton, &helpButton })
        toggle->setToggleable (true);

    prevButton.onClick = [this] { processor->getPresetManager().stepPreset (-1); };
    nextButton.onClick = [this] { processor->getPresetManager().stepPreset (+1); };
    presetButton.onClick = [this]
    {
        if (onPresetsClicked)
            onPresetsClicked();
    };
    aButton.onClick = [this] { chooseSnapshot (0); };
    bButton.onClick = [this] { chooseSnapshot (1); };
    // Neither click refreshes the bar itself; the enabled states catch up at the next timer tick
    // at the latest.
    undoButton.onClick = [this] { processor->getStateManager().undo(); };
    redoButton.onClick = [this] { processor->getStateManager().redo(); };
    helpButton.onClick = [this]
    {
        if (onHelpClicked)
            onHelpClicked();
    };
    settingsButton.onClick = [this] { showSettingsMenu(); };

    for (auto* button : std::initializer_list<juce::Component*> { &prevButton, &nextButton, &presetButton, &aButton, &bButton,
                                                                  &undoButton, &redoButton, &helpButton, &settingsButton })
        addAndMakeVisible (button);

    // Tab reads the bar from left to right; by position alone, a and b, a
    // pixel lower than the rest, would come last.
    auto focusOrder = 0;
    for (auto* button : std::initializer_list<juce::Component*> { &prevButton, &presetButton, &nextButton, &aButton, &bButton,
                                                                  &undoButton, &redoButton, &helpButton, &settingsButton })
        button->setExplicitFocusOrder (++focusOrder);

    // The manager keeps a plain pointer to this bar, which the destructor has to take back. The
    // first refresh fills the bar at once, not one timer interval later.
    processor->getPresetManager().addChangeListener (this);
    refresh();
    startTimer (refreshMs);
}

HeaderBar::~HeaderBar()
{
    stopTimer();
    processor->getPresetManager().removeChangeListener (this);
}

// Reads everything anew and keeps no record of what changed, so it can be called at any time and
// as often as needed.
void HeaderBar::refresh()
{
    auto& presets = processor->getPresetManager();
    auto& state = processor->getStateManager();

    const auto name = presets.getCurrentPresetName();
    presetName = name.isEmpty() ? juce::String ("default") : name.toLowerCase();
    presetModified = presets.isModified();
    showPresetName();

    const auto active = state.getActiveSnapshot();
    // Set without notification: a notifying toggle would count as a click and run chooseSnapshot,
    // which calls refresh again.
    aButton.setToggleState (active == 0, juce::dontSendNotification);
    bButton.setToggleState (active == 1, juce::dontSendNotification);

    undoButton.setEnabled (state.canUndo());
    redoButton.setEnabled (state.canRedo());
}

// Elided here rather than by the button, so that a long name gives way and
// the modified mark stays.
void HeaderBar::showPresetName()
{
    // The font depends on the button's height and the room on its width, so the result holds only
    // for the present bounds. Before the first layout the width is 0 and the room -6, so the name
    // shrinks to the bare ellipsis until resized calls this again.
    const auto font = getLookAndFeel().getTextButtonFont (presetButton, presetButton.getHeight());
    const auto widthOf = [&font] (const juce::String& text) { return juce::GlyphArrangement::getStringWidth (font, text); };
    const auto mark = juce::String (presetModified ? " *" : "");
    const auto ellipsis = juce::String::charToString (0x2026);
    const auto room = static_cast<float> (presetButton.getWidth() - 6);

    auto name = presetName;

    if (widthOf (name + mark) > room)
    {
        // Drops one character at a time and measures the whole text, mark included. Trailing
        // spaces are trimmed so that the ellipsis follows a letter directly: "warm pad" cut after
        // the space becomes "warm…". An empty name ends the loop even if the ellipsis alone is too
        // wide.
        while (name.isNotEmpty() && widthOf (name.trimEnd() + ellipsis + mark) > room)
            name = name.dropLastCharacters (1);

        name = name.trimEnd() + ellipsis;
    }

    presetButton.setButtonText (name + mark);
}

void HeaderBar::setHelpMode (bool on)
{
    // No notification, or showing the mode would call onHelpClicked as if the button had been
    // pressed.
    helpButton.setToggleState (on, juce::dontSendNotification);
}

void HeaderBar::chooseSnapshot (int slot)
{
    auto& state = processor->getStateManager();

    // Choosing the slot that is already active does not select it again; slot 0 is a and slot 1 is
    // b. The refresh below moves the light at once, without waiting for the timer.
    if (slot != state.getActiveSnapshot())
        state.selectSnapshot (slot);

    refresh();
}

juce::String HeaderBar::lowerCaseName() const
{
    return processor->getName().toLowerCase();
}

// The logo's right edge at 16 + 26 = 42, then the name with 4 pixels to spare but at most 160,
// then a gap of 16. A name 90 pixels wide gives 42 + 94 + 16 = 152. The width is rounded up so
// that the name is not elided for a fraction of a pixel.
int HeaderBar::leftWidth() const
{
    const auto textWidth = static_cast<int> (std::ceil (juce::GlyphArrangement::getStringWidth (nameFont (20.0f), lowerCaseName())));
    return 42 + juce::jmin (160, textWidth + 4) + 16;
}

juce::PopupMenu HeaderBar::createSettingsMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    menu.addSectionHeader (processor->getName() + "  v" + processor->getVersion());
    // Disabled and without an action, so it only informs. The figure is read when the menu is
    // built, so each opening shows the current latency.
    menu.addItem ("latency: " + juce::String (processor->getLatencySamples()) + " smp", false, false, nullptr);
    menu.addSeparator();

    // The menu calls its items after it has closed, when the editor may be gone.
    for (const auto percent : { 100, 125, 150, 200 })
        menu.addItem ("size " + juce::String (percent) + " %", [safeThis = juce::Component::SafePointer<HeaderBar> (this), percent]
        {
            // The callback takes a factor, so 125 arrives as 1.25. Both the bar and its callback
            // are tested, as either may be missing.
            if (safeThis != nullptr && safeThis->onScaleChosen)
                safeThis->onScaleChosen (static_cast<float> (percent) / 100.0f);
        });

    return menu;
}

void HeaderBar::showSettingsMenu()
{
    // Returns at once, while the menu is still open. The deletion check closes the menu if the bar
    // is destroyed in the meantime.
    createSettingsMenu().showMenuAsync (juce::PopupMenu::Options()
                                            .withTargetComponent (&settingsButton)
                                            .withDeletionCheck (*this));
}

void HeaderBar::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();

    g.fillAll (theme.barBackground);
    g.setColour (theme.stroke);
    g.fillRect (0, h - 1, w, 1);

    const auto logo = findImage (productImage);

    if (logo.isNull())
    {
        juce::Path crescent;
        crescent.addEllipse (0.0f, 0.0f, 20.0f, 20.0f);
        crescent.addEllipse (4.6f, 2.2f, 15.6f, 15.6f);
        // Even-odd filling leaves the overlap of the two circles empty. The smaller one sits 4.6
        // from the left edge and reaches just past the right one, so what remains is a crescent
        // thick on the left.
        crescent.setUsingNonZeroWinding (false);
        crescent.applyTransform (juce::AffineTransform::translation (16.0f, static_cast<float> (h) / 2.0f - 10.0f));
        g.setColour (theme.accent);
        g.fillPath (crescent);

        g.setColour (theme.textPrimary);
        g.setFont (nameFont (18.0f));
        g.drawText (lowerCaseName(), 44, 0, 190, h, juce::Justification::centredLeft, true);
        return;
    }

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (logo, { 16.0f, static_cast<float> (h) / 2.0f - 13.0f, 26.0f, 26.0f }, juce::RectanglePlacement::centred);

    constexpr int nameX = 16 + 26 + 8;

    // This is the name's share of leftWidth without the logo and the gaps, plus 4: for a leftWidth
    // of 152 it is 152 - 4 - 50 = 98. At 30 or less the name is left out and the logo stands
    // alone.
    if (const auto nameWidth = leftWidth() - 4 - nameX; nameWidth > 30)
    {
        g.setColour (theme.textPrimary);
        g.setFont (nameFont (20.0f));
        g.drawText (lowerCaseName(), nameX, 0, nameWidth, h, juce::Justification::centredLeft, true);
    }
}

// Drawn here, after the children, because a button's own painting would cover a ring drawn in
// paint.
void HeaderBar::paintOverChildren (juce::Graphics& g)
{
    for (const auto* button : { &prevButton, &nextButton, &presetButton, &aButton, &bButton })
        if (button->showsFocusRing())
        {
            // Over the outline the look and feel draws.
            const auto area = button->getBounds().toFloat().reduced (0.75f);
            drawFocusRing (g, theme, area, area.getHeight() / 2.0f);
        }

    for (const auto* button : { &undoButton, &redoButton, &helpButton, &settingsButton })
        if (button->showsFocusRing())
        {
            // The icon square is in the button's coordinates and has to be moved into the bar's.
            // Half its width as corner size makes the ring a circle.
            const auto area = button->getIconSquare().translated ((float) button->getX(), (float) button->getY()).reduced (0.75f);
            drawFocusRing (g, theme, area, area.getWidth() / 2.0f);
        }
}

void HeaderBar::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto area = getLocalBounds().reduced (12, 14);

    // The group needs 165 of these 172 pixels. It is dealt out from the right, so in a bar too
    // narrow for it the buttons placed last, a first of all, lose their width before the settings
    // button does.
    auto right = area.withLeft (area.getRight() - juce::jmin (172, area.getWidth()));
    const auto shrunk = [] (juce::Rectangle<int> r) { return r.reduced (0, 1); };

    settingsButton.setBounds (right.removeFromRight (28));
    right.removeFromRight (3);
    helpButton.setBounds (right.removeFromRight (28));
    right.removeFromRight (8);
    redoButton.setBounds (right.removeFromRight (22));
    undoButton.setBounds (right.removeFromRight (22));
    right.removeFromRight (8);
    bButton.setBounds (shrunk (right.removeFromRight (22)));
    right.removeFromRight (2);
    aButton.setBounds (shrunk (right.removeFromRight (22)));

    const auto left = leftWidth();
    // The 186 pixels are the right group's 172, the margin of 12 and a gap of 2. For a bar 800
    // wide and a left part of 152 the space is 462, so the selector takes its full 330 and starts
    // at 152 + 66 = 218. With no space left its width is 0 and its three buttons vanish.
    const auto space = juce::jmax (0, juce::jmax (0, w - left) - 186);
    const auto selectorWidth = juce::jmin (330, space);
    juce::Rectangle<int> selector (left + (space - selectorWidth) / 2, (h - 28) / 2, selectorWidth, 28);

    prevButton.setBounds (selector.removeFromLeft (22));
    nextButton.setBounds (selector.removeFromRight (22));
    presetButton.setBounds (selector.reduced (3, 0));
    // Has to follow the new bounds, since the elision measures the button.
    showPresetName();
}

void HeaderBar::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refresh();
}

// Parameter changes send no message, so the modified mark and the undo and
// redo states follow on this timer.
void HeaderBar::timerCallback()
{
    refresh();
}

// The theme is kept by pointer and must outlive the button; the bar passes its own copy, a member
// beside the buttons.
HeaderBar::IconButton::IconButton (const juce::String& name, int iconNumber, const Theme* t)
    : FocusRinged<juce::Button> (name), icon (iconNumber), theme (t)
{
}

// One pixel is kept free on each side of the shorter dimension, and the square is centred: a
// button of 28 by 28 gets a square of 26.
juce::Rectangle<float> HeaderBar::IconButton::getIconSquare() const
{
    const auto size = static_cast<float> (juce::jmin (getWidth(), getHeight()) - 2);
    return juce::Rectangle<float> (size, size).withCentre (getLocalBounds().toFloat().getCentre());
}

void HeaderBar::IconButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto square = getIconSquare();
    const auto size = square.getWidth();
    const auto x0 = square.getX();
    const auto y0 = square.getY();

    const auto on = getToggleState();

    // The on state wins over hover and press. Undo and redo have no disc while off, so their
    // arrows stand directly on the bar.
    if (on)
    {
        g.setColour (theme->activeFill);
        g.fillEllipse (x0, y0, size, size);
    }
    else if (icon == help || icon == settings)
    {
        g.setColour (down ? theme->accentSoft : theme->surface);
        g.fillEllipse (x0, y0, size, size);
        g.setColour (highlighted ? theme->textSecondary : theme->surfaceStroke);
        // Inset by half the line width, so the outline stays within the square.
        g.drawEllipse (x0 + 0.5f, y0 + 0.5f, size - 1.0f, size - 1.0f, 1.0f);
    }

    if (on)
        g.setColour (theme->onActive);
    else if (isEnabled())
        g.setColour (highlighted ? theme->textPrimary : theme->textSecondary);
    else
        g.setColour (theme->textDisabled);

    const juce::Point<float> c (x0 + size / 2.0f, y0 + size / 2.0f);
    const auto r = 0.26f * size;

    switch (icon)
    {
        case undo:
        case redo:
        {
            // Negating the angles mirrors undo's arc into redo's. Angles run clockwise from twelve
            // o'clock, so undo's arc goes from 0.6 radians, about 34 degrees, to about 279.
            const auto d = icon == undo ? 1.0f : -1.0f;
            juce::Path arc;
            arc.addCentredArc (c.x, c.y, r, r, 0.0f, d * 0.6f, d * 4.8694687f, true);
            g.strokePath (arc, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

            // The arc's first point, where the head sits: with angles counted from the top, x
            // takes the sine and y the negative cosine.
            const juce::Point<float> e (c.x + std::sin (d * 0.6f) * r, c.y - std::cos (d * 0.6f) * r);
            juce::Path head;
            head.addTriangle (e.x - 2.6f, e.y - 1.2f, e.x + 2.6f, e.y - 1.2f, e.x, e.y + 3.0f);
            g.fillPath (head);
            break;
        }

        case help:
            g.setFont (displayFont (juce::jmax (0.55f * size, 11.0f)));
            g.drawText ("?", juce::Rectangle<float> (x0, y0, size, size), juce::Justification::centred, false);
            break;

        case settings:
        {
            juce::Path gear;
            gear.addEllipse (c.x - r, c.y - r, 2.0f * r, 2.0f * r);

            for (int k = 0; k < 6; ++k)
            {
                const auto angle = static_cast<float> (k) * juce::MathConstants<float>::pi / 3.0f;
                // Six small circles, 60 degrees apart. Their centres lie 2.6 outside the body and
                // their radius is 1.3, so the 1.5 wide strokes of tooth and body just meet.
                const auto tooth = c.getPointOnCircumference (r + 2.6f, angle);
                gear.addEllipse (tooth.x - 1.3f, tooth.y - 1.3f, 2.6f, 2.6f);
            }

            g.strokePath (gear, juce::PathStrokeType (1.5f));
            g.fillEllipse (c.x - 1.3f, c.y - 1.3f, 2.6f, 2.6f);
            break;
        }
    }
}

} // namespace qo::gui
