#pragma once

#include <juce_graphics/juce_graphics.h>

// The X server as a user sees it: what is on the screen, where windows are,
// and a pointer that moves and clicks. A plug-in hosted on Linux draws into an
// X window of its own, inside the host's, which only the server can show.
class XScreen final
{
public:
    XScreen();
    ~XScreen();

    bool isOpen() const { return display != nullptr; }

    juce::Rectangle<int> area() const;

    // A window's area on the screen; empty while it is not mapped.
    juce::Rectangle<int> windowArea (unsigned long window) const;

    // The topmost window under a screen position, children included.
    unsigned long deepestWindowAt (juce::Point<int> screenPosition) const;

    juce::Image grab (juce::Rectangle<int> screenArea) const;

    // The server itself sends the crossing and motion events, as for a real move.
    void movePointer (juce::Point<int> screenPosition);

    // Press and release of the left button, sent to the window under the
    // pointer: without the XTest extension the server cannot fake a button.
    void click (juce::Point<int> screenPosition);

    // A press at one position, the pointer moved in steps to another with the
    // left button (and Shift) held, and the release there, all sent to the
    // window under the press, as a drag arrives from the server.
    void drag (juce::Point<int> from, juce::Point<int> to, bool shift = false);

    // Notches of the mouse wheel towards the user, sent as X sends them: as
    // presses and releases of button 5.
    void scrollDown (juce::Point<int> screenPosition, int notches);

    // Press and release of each key, named as X names its key symbols ("9",
    // "Return"), sent to the window under a screen position.
    void typeKeys (juce::Point<int> screenPosition, const juce::StringArray& keySymbols);

private:
    unsigned long serverTime() const;
    void sendButton (bool press, unsigned int button, unsigned long window, juce::Point<int> screenPosition, unsigned long time,
                     unsigned int keyMask = 0);

    void* display = nullptr;
    unsigned long clockWindow = 0;

    JUCE_DECLARE_NON_COPYABLE (XScreen)
};
