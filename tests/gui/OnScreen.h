#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <dlfcn.h>

// Hosts give their plug-ins an X error handler; a test process has none, so
// Xlib's default one would end it at the first error (JUCE sets window-manager
// properties whose atoms a bare virtual X server lacks). Ignore them, as a
// host does.
inline void tolerateXErrors()
{
    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);

    static const auto installed = []
    {
        if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY))
            if (auto* setHandler = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
                setHandler ([] (void*, void*)
                            { return 0; });

        return true;
    }();

    juce::ignoreUnused (installed);
}

// Puts a component in a window of its own so that mouse events travel the
// real route (peer, mouse source, component) and isMouseOver() sees them.
class OnScreen
{
public:
    explicit OnScreen (juce::Component& c)
        : component (c)
    {
        component.setTopLeftPosition (200, 200);
        tolerateXErrors();
        component.addToDesktop (0);
        component.setVisible (true);
    }

    ~OnScreen()
    {
        juce::ModifierKeys::currentModifiers = {};
        component.removeFromDesktop();
    }

    void move (juce::Point<float> p) { send (p, {}); }
    void press (juce::Point<float> p, juce::ModifierKeys keys = {}) { send (p, keys.withFlags (juce::ModifierKeys::leftButtonModifier)); }
    void drag (juce::Point<float> p, juce::ModifierKeys keys = {}) { send (p, keys.withFlags (juce::ModifierKeys::leftButtonModifier)); }
    void release (juce::Point<float> p) { send (p, {}); }

    // One notch of a mouse wheel, as the window system reports it. Sliders
    // take one notch per event time, so each notch gets a later one.
    void wheel (juce::Point<float> p, float deltaY)
    {
        juce::Desktop::setMousePosition (component.localPointToGlobal (p.roundToInt()));
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        wheelTime = juce::jmax (wheelTime + 1, juce::Time::currentTimeMillis());
        component.getPeer()->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, p, wheelTime, details);
    }

    void click (juce::Point<float> p)
    {
        move (p);
        press (p);
        release (p);
    }

private:
    void send (juce::Point<float> p, juce::ModifierKeys modifiers)
    {
        // The system pointer goes there too: isMouseOver() asks it.
        juce::Desktop::setMousePosition (component.localPointToGlobal (p.roundToInt()));
        juce::ModifierKeys::currentModifiers = modifiers;
        component.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p, modifiers,
                                               juce::MouseInputSource::defaultPressure,
                                               juce::MouseInputSource::defaultOrientation,
                                               juce::Time::currentTimeMillis());
    }

    juce::Component& component;
    juce::int64 wheelTime = 0;

    JUCE_DECLARE_NON_COPYABLE (OnScreen)
};
