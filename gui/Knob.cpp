/*
 * Ties one parameter to a slider, a value chip and a drawn disc. Drags and the wheel change the
 * slider, whose attachment passes the value to the parameter; keys go through the chip instead.
 * The slider paints nothing, so its changes of value, drag and focus each repaint the knob, which
 * draws the arcs and pointer from the slider's value. The disc and its shadows come from one
 * cached image, used both by the knob and by the sibling behind it that shows the shadow outside
 * the knob's box. An unknown parameter leaves a disabled knob without chip or attachment.
 */
#include "Knob.h"
#include "FocusRinged.h"
#include "TooltipLayer.h"
#include "core/platform/Platform.h"

#include "qo_Typography.h"

namespace qo::gui
{

namespace
{
    constexpr auto pi = juce::MathConstants<float>::pi;
    // Radians clockwise from twelve o'clock: the sweep runs from 225 degrees, lower left, to 495,
    // lower right, 270 in all. Twelve o'clock is written as a full turn, not 0, so that it falls
    // between the two ends, exactly at the middle of the range.
    constexpr auto startAngle = 1.25f * pi;
    constexpr auto endAngle = 2.75f * pi;
    constexpr auto twelveOClock = 2.0f * pi;

    // Room around the disc for its shadows in the cached image.
    constexpr auto cacheMargin = 20.0f;
} // namespace

Knob::Knob (core::StateManager& sm, const juce::String& parameterId, const juce::String& labelText, const Theme& t,
            bool isBipolar, const juce::String& tooltip, Size sizeClass)
    : theme (t),
      label (labelText),
      bipolar (isBipolar),
      size (sizeClass),
      outerShadow (t.knobShadow),
      contactShadow (t.knobContactShadow),
      innerHighlight (juce::Colour (0x40ffffff), 3, { 0, 1 }),
      stateManager (sm)
{
    if (stateManager.getValueTreeState().getParameter (parameterId) == nullptr)
    {
        // From here parameter, attachment and chip stay null and the slider is never added, so the
        // methods that use them have to allow for that.
        setEnabled (false);
        setTitle (label);
        return;
    }

    parameter = &stateManager.getParameter (parameterId);
    setTitle (parameter->getName (256));
    // Gives the slider the parameter's range, on which the conversions between value and
    // proportion below and in paint depend.
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (stateManager.getValueTreeState(), parameterId, slider);

    slider.setRotaryParameters (startAngle, endAngle, true);
    // The default is stored as a proportion; it is turned into a real value and put on the
    // parameter's grid. For a range of 0 to 10 in steps of 0.5, a default of 0.52 becomes 5.2 and
    // then 5.0. The reset key reads the same value back.
    slider.setDoubleClickReturnValue (true, parameter->getNormalisableRange().snapToLegalValue (
                                                parameter->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter->getDefaultValue()))));
    // Pixels for the whole range, read back by the slider's own mouseDrag.
    slider.setMouseDragSensitivity (170);

    slider.onValueChange = [this]
    {
        // The accessibility event goes out from the knob because the slider is hidden from screen
        // readers. The handler can be null.
        repaint();
        if (auto* handler = getAccessibilityHandler())
            handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
    };
    slider.onDragStart = [this]
    {
        // The slider reports a wheel notch as a drag too, so this runs for each notch, and only
        // the first of a turn opens an undo step.
        if (slider.startsUndoStep())
            stateManager.beginUndoTransaction();

        dragging = true;
        repaint();
    };
    slider.onDragEnd = [this]
    {
        dragging = false;
        repaint();
    };

    // Hover follows the pointer over the slider too.
    slider.addMouseListener (this, false);

    chip = std::make_unique<ValueChip> (stateManager, parameterId, theme, tooltip);

    // Each key is a change of its own, with its own undo step and gesture, as
    // a value typed into the chip is.
    slider.setWantsKeyboardFocus (true);
    slider.onKeyStep = [this] (double proportion) { chip->applyValue ((float) slider.proportionOfLengthToValue (proportion)); };
    slider.onKeyReset = [this] { chip->applyValue ((float) slider.getDoubleClickReturnValue()); };
    slider.onKeyOpenField = [this] { chip->openEditor(); };

    // The keys go back where they were before the field, so the arrows go on
    // turning this knob.
    chip->onFieldClosedByKey = [this] { slider.grabFocusFromKeyboard(); };

    if (tooltip.isNotEmpty())
    {
        // The slider covers the disc, so a pointer there is over the slider and not the knob; both
        // carry the text.
        getProperties().set (tooltipProperty, tooltip);
        slider.getProperties().set (tooltipProperty, tooltip);
        setHelpText (tooltip);
    }

    // The knob alone speaks for its slider and chip to screen readers.
    slider.setAccessible (false);
    chip->setAccessible (false);

    addAndMakeVisible (slider);
    addAndMakeVisible (*chip);
}

void Knob::SilentSlider::mouseDown (const juce::MouseEvent& e)
{
    // The base call starts the drag, so it comes first and the anchor is taken from the value it
    // leaves.
    juce::Slider::mouseDown (e);
    anchorDrag (e.position, e.mods.isShiftDown());
}

// The framework's own Shift mode is a velocity mode that barely moves and
// hides the pointer. The drag is measured from the last change of Shift, not
// from the press, so the value stays put when Shift goes down or up; pressing
// Shift brings no event of its own, so that change counts from the event
// before.
void Knob::SilentSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (! isEnabled() || e.mods.isPopupMenu())
        return;

    // The anchor moves to the previous event's position, so this event's movement already counts
    // at the new rate.
    if (e.mods.isShiftDown() != fine)
        anchorDrag (lastPosition, e.mods.isShiftDown());

    // 170 pixels cover the range, or 1700 with Shift: from 0.5, 17 pixels up give 0.6, or 0.51
    // with Shift. Right and up add together. The limit applies to the result and not to the
    // distance, so a drag that overshoots an end has to come back that far before the value moves.
    const auto pixelsForRange = getMouseDragSensitivity() * (fine ? 10.0 : 1.0);
    const auto moved = (e.position.x - anchorPosition.x) + (anchorPosition.y - e.position.y);
    setValue (proportionOfLengthToValue (juce::jlimit (0.0, 1.0, anchorProportion + moved / pixelsForRange)), juce::sendNotificationSync);
    lastPosition = e.position;
}

void Knob::SilentSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const auto now = juce::Time::getMillisecondCounter();
    // Zero means no notch so far. The unsigned difference stays right when the counter wraps. Each
    // notch restarts the half second, so notches at 1000, 1300 and 1700 ms are one turn, and one
    // at 2300 starts another.
    continuingWheel = lastWheelMs != 0 && now - lastWheelMs < 500;
    lastWheelMs = now;

    // The flag has to be set before this call, which triggers onDragStart, and cleared after it,
    // so that a later press of the mouse opens its own undo step.
    juce::Slider::mouseWheelMove (e, wheel);
    continuingWheel = false;
}

bool Knob::SilentSlider::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    // Belongs to this key press alone; the member of the same name is the state of the drag.
    const auto fine = key.getModifiers().isShiftDown();
    const auto step = fine ? 0.001 : 0.01;
    const auto current = valueToProportionOfLength (getValue());

    // Steps are in proportion of the range, not in units: on a linear range of 0 to 10, an arrow
    // takes 5.0 to 5.1. The key counts as handled even at the end of the range, so it does not
    // travel on to a parent.
    const auto moveTo = [this] (double proportion)
    {
        if (onKeyStep != nullptr)
            onKeyStep (juce::jlimit (0.0, 1.0, proportion));
        return true;
    };

    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        return moveTo (current + step);
    if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        return moveTo (current - step);
    if (code == juce::KeyPress::pageUpKey)
        return moveTo (current + 0.1);
    if (code == juce::KeyPress::pageDownKey)
        return moveTo (current - 0.1);
    if (code == juce::KeyPress::homeKey)
        return moveTo (0.0);
    if (code == juce::KeyPress::endKey)
        return moveTo (1.0);

    if ((code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey) && onKeyReset != nullptr)
    {
        onKeyReset();
        return true;
    }

    if (code == juce::KeyPress::returnKey && onKeyOpenField != nullptr)
    {
        onKeyOpenField();
        return true;
    }

    // Other keys are left to the parents, as are Delete, Backspace and Return when nothing is
    // attached to them.
    return false;
}

void Knob::SilentSlider::focusGained (FocusChangeType cause)
{
    focusFromKeyboard = cause == focusChangedByTabKey;
    if (auto* knob = getParentComponent())
        knob->repaint();
}

void Knob::SilentSlider::grabFocusFromKeyboard()
{
    // Taking focus directly runs focusGained with a cause other than Tab, which clears the flag;
    // it is therefore set afterwards, and only if the focus was really obtained.
    grabKeyboardFocus();
    focusFromKeyboard = hasKeyboardFocus (false);
    if (auto* knob = getParentComponent())
        knob->repaint();
}

void Knob::SilentSlider::focusLost (FocusChangeType)
{
    focusFromKeyboard = false;
    if (auto* knob = getParentComponent())
        knob->repaint();
}

// Makes the present value and this position the new zero of the drag, so changing the rate cannot
// make the value jump.
void Knob::SilentSlider::anchorDrag (juce::Point<float> position, bool shiftDown)
{
    anchorPosition = lastPosition = position;
    anchorProportion = valueToProportionOfLength (getValue());
    fine = shiftDown;
}

Knob::~Knob()
{
    // The overhang is a child of the knob's parent, so it is taken out while the knob it refers to
    // is still whole.
    if (auto* parent = shadowOverhang.getParentComponent())
        parent->removeChildComponent (&shadowOverhang);
}

Knob::ShadowOverhang::ShadowOverhang (Knob& k) : knob (k)
{
    // It reaches 20 pixels over the neighbours, whose clicks it must not take.
    setInterceptsMouseClicks (false, false);
    setAccessible (false);
}

void Knob::ShadowOverhang::paint (juce::Graphics& g)
{
    // The knob's corner in this component's coordinates. The excluded box is given in those
    // coordinates, so it comes before the move of the origin, after which paintBody draws as if
    // inside the knob.
    const auto knobOrigin = knob.getPosition() - getPosition();
    g.excludeClipRegion (knob.getLocalBounds() + knobOrigin); // the knob draws its own box
    g.setOrigin (knobOrigin);
    knob.paintBody (g);
}

void Knob::parentHierarchyChanged()
{
    auto* parent = getParentComponent();

    // Also called when an ancestor further up changes, in which case the overhang is already in
    // the right parent. With no parent it is only removed.
    if (shadowOverhang.getParentComponent() != parent)
    {
        if (auto* old = shadowOverhang.getParentComponent())
            old->removeChildComponent (&shadowOverhang);

        if (parent != nullptr)
            parent->addChildComponent (shadowOverhang);
    }

    placeShadowOverhang();
}

void Knob::moved()
{
    placeShadowOverhang();
}

void Knob::visibilityChanged()
{
    placeShadowOverhang();
}

// A sibling does not follow the knob by itself, so each change of place, size, visibility or
// parent comes through here. The overhang is put directly behind the knob again each time.
void Knob::placeShadowOverhang()
{
    if (shadowOverhang.getParentComponent() == nullptr)
        return;

    shadowOverhang.setBounds (getBounds().expanded ((int) cacheMargin));
    shadowOverhang.setVisible (isVisible());
    shadowOverhang.toBehind (this);
}

// Height goes to the caption first, then the chip, then the gap, and the disc gets what remains.
// At 110 high that is 15, 20, 5 and 70, with the chip at y = 90. When little height is left the
// chip keeps its 20 pixels, centred on its share.
void Knob::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    const auto labelH = juce::jmin (h, 15);
    labelArea = { 0, 0, w, labelH };

    const auto rest = h - labelH;
    const auto chipH = juce::jmin (rest, 20);
    const auto below = rest - chipH;
    const auto gap = juce::jmin (below, 5);

    knobArea = { 0, labelH, w, below - gap };
    slider.setBounds (knobArea);

    if (chip != nullptr)
    {
        const auto chipW = juce::jmin (w, 64);
        chip->setBounds ((w - chipW) / 2, labelH + below + (chipH - 20) / 2, chipW, 20);
    }

    // Marks the cached image as stale: paintBody works with scales of at least 0.25, so the next
    // one differs.
    bodyCacheScale = 0.0f;
    placeShadowOverhang();
}

// Leaves 7 pixels on each side of the shorter dimension for the arcs, whose radius is 5 more than
// the disc's. An area of 80 by 70 gives 56 at Large or Medium, but 46 at Small. Under 14 pixels
// the result is negative, which callers have to test.
juce::Rectangle<float> Knob::getDiscBounds() const
{
    const auto maxD = size == Size::Large ? 78.0f : size == Size::Medium ? 60.0f : 46.0f;
    const auto d = juce::jmin ((float) juce::jmin (knobArea.getWidth(), knobArea.getHeight()) - 14.0f, maxD);
    return juce::Rectangle<float> (d, d).withCentre (knobArea.toFloat().getCentre());
}

void Knob::renderBodyCache (float scale)
{
    const auto disc = getDiscBounds();

    if (disc.getWidth() < 8.0f || knobArea.isEmpty())
    {
        bodyCache = {};
        return;
    }

    // Under Wine the editor paints with JUCE's software renderer (EditorShell)
    // and Wine's Direct2D misdraws the native images: the cache follows suit.
    const juce::NativeImageType native;
    const juce::SoftwareImageType software;
    const auto& type = core::platform::runsUnderWine() ? static_cast<const juce::ImageType&> (software) : native;
    // The margin is added before scaling: an area of 80 by 70 at scale 2 gives an image of 240 by
    // 220.
    bodyCache = juce::Image (juce::Image::ARGB,
                             juce::jmax (juce::roundToInt (((float) knobArea.getWidth() + 2.0f * cacheMargin) * scale), 1),
                             juce::jmax (juce::roundToInt (((float) knobArea.getHeight() + 2.0f * cacheMargin) * scale), 1),
                             true, type);

    juce::Graphics g (bodyCache);
    g.addTransform (juce::AffineTransform::translation (cacheMargin, cacheMargin).scaled (scale));

    const auto local = disc.translated (-(float) knobArea.getX(), -(float) knobArea.getY());
    juce::Path body;
    body.addEllipse (local);

    // Painted from back to front: the shadows lie under the body, the rim and highlights over it.
    outerShadow.render (g, body);
    contactShadow.render (g, body);

    g.setGradientFill (juce::ColourGradient (theme.knobTop, local.getCentreX(), local.getY(),
                                             theme.knobBottom, local.getCentreX(), local.getBottom(), false));
    g.fillPath (body);

    g.setColour (theme.knobRim);
    g.drawEllipse (local.reduced (0.75f), 1.5f);

    innerHighlight.render (g, body);

    g.setColour (juce::Colour (0x1affffff));
    g.drawEllipse (local.reduced (2.0f), 1.0f);
}

void Knob::paintBody (juce::Graphics& g)
{
    // The knob and its overhang share one image, rendered again only when the scale or the size
    // changes. A disc too small to render leaves a null image, and nothing is drawn.
    const auto scale = juce::jlimit (0.25f, 8.0f, g.getInternalContext().getPhysicalPixelScaleFactor());

    if (std::abs (scale - bodyCacheScale) > 0.01f)
    {
        bodyCacheScale = scale;
        renderBodyCache (scale);
    }

    if (bodyCache.isValid())
    {
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        // Undoes the pixel scale and shifts back by the margin, so the disc lands on the knob area
        // and its shadow around it.
        g.drawImageTransformed (bodyCache, juce::AffineTransform::scale (1.0f / scale)
                                               .translated ((float) knobArea.getX() - cacheMargin, (float) knobArea.getY() - cacheMargin));
    }
}

void Knob::paint (juce::Graphics& g)
{
    g.setColour (theme.textSecondary);
    g.setFont (displayFont (13.0f));
    g.drawText (label, labelArea, juce::Justification::centred, true);

    paintBody (g);

    const auto disc = getDiscBounds();
    const auto d = disc.getWidth();

    // A knob area too small for a disc has no room for arcs either.
    if (parameter == nullptr || d <= 0.0f)
        return;

    const auto centre = disc.getCentre();
    const auto r = d / 2.0f + 5.0f;
    // Half the range gives 0.75 pi + 1.25 pi = 2 pi, which is twelve o'clock.
    const auto angle = (float) slider.valueToProportionOfLength (slider.getValue()) * 1.5f * pi + startAngle;
    const juce::PathStrokeType stroke (theme.arcThickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path track;
    track.addCentredArc (centre.x, centre.y, r, r, 0.0f, startAngle, endAngle, true);
    g.setColour (theme.arcTrack);
    g.strokePath (track, stroke);

    // An empty arc would still leave its round caps as a dot.
    const auto from = bipolar ? twelveOClock : startAngle;
    if (std::abs (angle - from) > 1.0e-3f)
    {
        juce::Path value;
        // In a bipolar knob the value may lie on either side of the start. At a quarter of the
        // range the angle is 1.625 pi, so the arc runs from there up to 2 pi.
        value.addCentredArc (centre.x, centre.y, r, r, 0.0f, juce::jmin (angle, from), juce::jmax (angle, from), true);

        const auto active = hovered || dragging;
        if (active)
        {
            g.setColour (theme.accentSoft);
            g.strokePath (value, juce::PathStrokeType (theme.arcThickness * 2.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }

        g.setColour (active ? theme.accent : theme.knobArc);
        g.strokePath (value, stroke);
    }

    if (slider.showsFocus())
        drawFocusRing (g, theme, knobArea.toFloat().reduced (1.75f), 8.0f);

    // The pointer dot sits inside the rim by a tenth of the diameter, at least 5: a disc of 56
    // puts it 22.4 from the centre. Sine and negative cosine fit an angle counted clockwise from
    // the top.
    const auto q = d / 2.0f - juce::jmax (d * 0.1f, 5.0f);
    const auto dot = juce::jmax (d * 0.085f, 4.5f);
    g.setColour (theme.knobPointer);
    g.fillEllipse (juce::Rectangle<float> (dot, dot).withCentre ({ centre.x + q * std::sin (angle), centre.y - q * std::cos (angle) }));
}

void Knob::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void Knob::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

std::unique_ptr<juce::AccessibilityHandler> Knob::createAccessibilityHandler()
{
    // The chip supplies the value that screen readers announce; a knob without a chip reports
    // none.
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::slider, juce::AccessibilityActions(),
                                                         chip != nullptr ? chip->createAccessibleValue() : nullptr);
}

} // namespace qo::gui
