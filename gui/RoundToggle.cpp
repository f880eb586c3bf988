/*
 * A round button that works either on a plugin parameter or as a free-standing switch. Mouse,
 * keyboard and screen reader all end in toggle. For a parameter, toggle only writes the new value,
 * and the attachment's callback then updates isOn; for a switch, setOn changes isOn and onSwitched
 * tells the owner. Both ways repaint the button and notify accessibility clients.
 */
#include "RoundToggle.h"
#include "TooltipLayer.h"

namespace qo::gui
{

// Screen readers see a toggle button named after the parameter.
class RoundToggle::ToggleAccessibilityHandler final : public juce::AccessibilityHandler
{
public:
    explicit ToggleAccessibilityHandler (RoundToggle& toggleToWrap)
        : juce::AccessibilityHandler (toggleToWrap, juce::AccessibilityRole::toggleButton,
                                      juce::AccessibilityActions().addAction (juce::AccessibilityActionType::toggle, [&toggleToWrap] { toggleToWrap.toggle(); })),
          owner (toggleToWrap)
    {
    }

    juce::AccessibleState getCurrentState() const override
    {
        // Adds to the base class's state, so what it reports, such as focus, is kept. isOn is read
        // anew on each request.
        const auto state = juce::AccessibilityHandler::getCurrentState().withCheckable();
        return owner.isOn ? state.withChecked() : state;
    }

private:
    RoundToggle& owner;
};

RoundToggle::RoundToggle (core::StateManager& manager, const juce::String& parameterId, Icon iconToDraw,
                          const Theme& themeToUse, const juce::String& tooltip)
    : stateManager (&manager), theme (themeToUse), icon (iconToDraw), shadow (themeToUse.controlShadow)
{
    // The outline follows the mouse, so entering and leaving must repaint.
    setRepaintsOnMouseActivity (true);

    // The id is looked up first so that the manager is asked only for a parameter that exists.
    // With an unknown id the button is still drawn, but disabled and without an attachment.
    if (manager.getValueTreeState().getParameter (parameterId) != nullptr)
    {
        parameter = &manager.getParameter (parameterId);
        setTitle (parameter->getName (128));
        attachment = std::make_unique<juce::ParameterAttachment> (*parameter, [this] (float value)
                                                                  {
                                                                      // Runs for every change of the parameter, be it a
                                                                      // click here, automation or an undo, so isOn follows
                                                                      // the parameter and not the click.
                                                                      isOn = value > 0.5f;
                                                                      repaint();

                                                                      if (auto* handler = getAccessibilityHandler())
                                                                          handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
                                                                  });
        // Calls the callback once with the present value; without it the button would not show the
        // parameter's state until the next change.
        attachment->sendInitialUpdate();
        setWantsKeyboardFocus (true);
    }
    else
    {
        setEnabled (false);
    }

    if (tooltip.isNotEmpty())
        setTooltip (*this, tooltip);
}

// A switch has neither state manager nor parameter; isSwitch keeps toggle on the branch that
// touches neither.
RoundToggle::RoundToggle (const juce::String& title, Icon iconToDraw, const Theme& themeToUse, const juce::String& tooltip)
    : theme (themeToUse), icon (iconToDraw), shadow (themeToUse.controlShadow), isSwitch (true)
{
    setRepaintsOnMouseActivity (true);
    setWantsKeyboardFocus (true);
    setTitle (title);

    if (tooltip.isNotEmpty())
        setTooltip (*this, tooltip);
}

// Does nothing on a parameter's button, where isOn may only follow the parameter. It does not call
// onSwitched, so the owner can set the state from outside without being called back.
void RoundToggle::setOn (bool shouldBeOn)
{
    if (! isSwitch || isOn == shouldBeOn)
        return;

    isOn = shouldBeOn;
    repaint();

    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

void RoundToggle::mouseUp (const juce::MouseEvent& e)
{
    // Acts on release, and only inside the bounds, so dragging off the button cancels the click.
    if (getLocalBounds().contains (e.getPosition()))
        toggle();
}

bool RoundToggle::keyPressed (const juce::KeyPress& key)
{
    // Returning false passes other keys on to the parent components.
    if (key != juce::KeyPress::spaceKey && key != juce::KeyPress::returnKey)
        return false;

    toggle();
    return true;
}

void RoundToggle::toggle()
{
    if (isSwitch)
    {
        // The state changes before the callback, so an owner that looks at the button from
        // onSwitched finds the new state.
        setOn (! isOn);

        if (onSwitched != nullptr)
            onSwitched (isOn);

        return;
    }

    if (parameter == nullptr)
        return;

    // One click is one undo step; without this it joins the previous edit
    // (a knob drag, say), and undoing it would revert both.
    stateManager->beginUndoTransaction();
    // isOn is not touched here; the attachment's callback sets it. A complete gesture lets the
    // host record the click as one finished edit.
    attachment->setValueAsCompleteGesture (isOn ? 0.0f : 1.0f);
}

void RoundToggle::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // Leaves at least a pixel free on each side: in 40 by 30 the circle is 28 wide and starts at
    // (6, 1).
    const auto d = juce::jmin (w, h) - 2.0f;
    const juce::Rectangle<float> circle ((w - d) / 2.0f, (h - d) / 2.0f, d, d);

    juce::Path path;
    path.addEllipse (circle);
    shadow.render (g, path);

    if (isOn)
    {
        g.setColour (isSwitch ? theme.accent : theme.textPrimary);
        g.fillPath (path);
    }
    else
    {
        g.setColour (theme.surface);
        g.fillPath (path);
        g.setColour (isMouseOver() ? theme.textSecondary : theme.surfaceStroke);
        // Half a pixel in on each side, so that the outline lies almost wholly within the circle.
        const auto inset = juce::jmax (d - 1.0f, 0.0f);
        g.drawEllipse (circle.withSizeKeepingCentre (inset, inset), 1.2f);
    }

    if (showsFocusRing() && isSwitch && isOn)
    {
        // The usual ring would vanish on the lit switch: one inside, in the icon's colour.
        g.setColour (theme.onActive);
        g.drawEllipse (circle.reduced (2.5f), 1.5f);
    }
    else if (showsFocusRing())
    {
        const auto ring = circle.reduced (0.75f);
        drawFocusRing (g, theme, ring, ring.getWidth() / 2.0f);
    }

    g.setColour (isOn ? theme.onActive : theme.textSecondary);

    // 0.4 of the diameter, set in by 0.3, centres the icon: a circle of 28 gives a box of 11.2,
    // starting 8.4 from its edge.
    const auto s = juce::jmax (0.4f * d, 0.0f);
    const juce::Rectangle<float> box (circle.getX() + 0.3f * d, circle.getY() + 0.3f * d, s, s);

    switch (icon)
    {
        case Icon::Power:
            drawPowerIcon (g, box);
            break;
        case Icon::Headphones:
            drawHeadphonesIcon (g, box);
            break;
    }
}

void RoundToggle::drawPowerIcon (juce::Graphics& g, juce::Rectangle<float> box) const
{
    const auto s = box.getWidth();
    const auto cx = box.getCentreX();
    constexpr auto gap = 0.6f;

    juce::Path arc;
    // Angles run clockwise from twelve o'clock, in radians. Leaving out 0.6 on either side opens
    // the ring at the top, where the stem goes.
    arc.addCentredArc (cx, box.getY() + s / 2.0f, s / 2.0f, s / 2.0f, 0.0f, gap, juce::MathConstants<float>::twoPi - gap, true);
    g.strokePath (arc, juce::PathStrokeType (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.drawLine (cx, box.getY() - 1.0f, cx, box.getY() + s / 2.0f - 1.0f, 1.8f);
}

void RoundToggle::drawHeadphonesIcon (juce::Graphics& g, juce::Rectangle<float> box) const
{
    const auto s = box.getWidth();
    const auto r = s * 0.55f;
    const auto cx = box.getCentreX();
    // The centre lies one radius below the box's top, so the half circle from nine over twelve to
    // three o'clock peaks at that edge.
    const auto bandY = box.getY() + r;

    juce::Path band;
    band.addCentredArc (cx, bandY, r, r, 0.0f, -juce::MathConstants<float>::halfPi, juce::MathConstants<float>::halfPi, true);
    g.strokePath (band, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    const auto cupW = juce::jmax (s * 0.3f, 2.5f);
    const auto cupH = s * 0.5f;
    // One cup hangs at each end of the band. The 0.8 is half the band's 1.6 stroke, which lines
    // the cup's outer side up with the band's outer edge.
    for (const auto side : { -1.0f, 1.0f })
        g.fillRoundedRectangle (juce::Rectangle<float> (cupW, cupH).withCentre ({ cx + side * (r - cupW / 2.0f + 0.8f), bandY + cupH / 2.0f - 0.5f }),
                                cupW / 2.0f);
}

std::unique_ptr<juce::AccessibilityHandler> RoundToggle::createAccessibilityHandler()
{
    return std::make_unique<ToggleAccessibilityHandler> (*this);
}

} // namespace qo::gui
