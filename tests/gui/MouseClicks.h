#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qo::test
{

inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys leftButtonShift { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier };

// An event from the main mouse source as JUCE delivers it to the component's
// own handlers; downPosition is where the drag started.
inline juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position, juce::Point<float> downPosition,
                                    juce::ModifierKeys mods = leftButton, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             position,
             mods,
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &component,
             &component,
             now,
             downPosition,
             now,
             clicks,
             position != downPosition };
}

// A left click: press and release at the same point.
inline void clickAt (juce::Component& component, juce::Point<float> position)
{
    component.mouseDown (mouseEvent (component, position, position));
    component.mouseUp (mouseEvent (component, position, position, {}));
}

} // namespace qo::test
