#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qo::test
{

// A mouse event from the main mouse source, as the component's peer would
// deliver it.
inline juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position, juce::ModifierKeys modifiers)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, modifiers, juce::MouseInputSource::defaultPressure,
             0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now, position, now, 1, false };
}

// A left click: press and release at the same point.
inline void clickAt (juce::Component& component, juce::Point<float> position)
{
    component.mouseDown (mouseEventAt (component, position, juce::ModifierKeys::leftButtonModifier));
    component.mouseUp (mouseEventAt (component, position, {}));
}

} // namespace qo::test
