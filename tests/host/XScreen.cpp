/*
 * Reads back what the X server has on its screen and feeds windows synthetic pointer and key
 * events over a display connection of its own. Input follows one path: find the deepest window
 * under a root position, take a time stamp from the server, fill in an XEvent whose
 * window-relative position comes from XTranslateCoordinates, and pass it to XSendEvent. Pointer
 * moves go through XWarpPointer instead. A closing XSync waits until the server has processed the
 * requests. Without a display the public methods return empty results or do nothing; serverTime
 * and sendButton do not check and rely on their callers for that.
 */
#include "XScreen.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>

namespace
{
Display* asDisplay (void* d) { return static_cast<Display*> (d); }

// Counts the zero bits below the mask's lowest set bit: 0xff00 gives 8. A zero mask gives 0
// instead of looping for ever.
int lowestBit (unsigned long mask)
{
    int shift = 0;

    while (mask != 0 && (mask & 1u) == 0)
    {
        mask >>= 1;
        ++shift;
    }

    return shift;
}

// Xlib's own handler ends the process. JUCE replaces it with one that ignores
// errors, but a plug-in's copy of JUCE puts back what it found when it unloads,
// which may be Xlib's again.
int ignoreErrors (Display*, XErrorEvent*)
{
    return 0;
}

// Cuts one colour field out of a pixel and stretches it to 0-255, whatever its width. With the
// five-bit mask 0xf800 the shift is 11 and the maximum 31, so a field of 31 becomes 255 and one of
// 16 becomes 131.
juce::uint8 channel (unsigned long pixel, unsigned long mask)
{
    // A zero mask would make the maximum zero, and the division below would divide by it.
    if (mask == 0)
        return 0;

    const auto shift = lowestBit (mask);
    const auto maximum = mask >> shift;
    return static_cast<juce::uint8> (((pixel & mask) >> shift) * 255u / maximum);
}

// Opening the display failed now and then while other test runs shared the
// machine; a short retry rides that out, and a missing display still fails.
void* openDisplay()
{
    // The pause follows each failed attempt, so giving up takes at least two seconds.
    for (int attempt = 0; attempt < 20; ++attempt)
    {
        if (auto* d = XOpenDisplay (nullptr))
            return d;

        juce::Thread::sleep (100);
    }

    return nullptr;
}
} // namespace

XScreen::XScreen()
    : display (openDisplay())
{
    if (display == nullptr)
        return;

    // Xlib keeps one handler for the whole process, not one per connection. With this one in
    // place, a request on a window that has just vanished comes back as a failed status, which the
    // methods below test for.
    XSetErrorHandler (ignoreErrors);

    auto* d = asDisplay (display);
    const auto root = DefaultRootWindow (d);

    // Never mapped: it only turns a property change into a server time stamp.
    clockWindow = XCreateSimpleWindow (d, root, 0, 0, 1, 1, 0, 0, 0);
    // serverTime() blocks until a property event arrives on this window, so without this selection
    // it would never return.
    XSelectInput (d, clockWindow, PropertyChangeMask);
}

XScreen::~XScreen()
{
    if (display == nullptr)
        return;

    // The window has to go first, as destroying it is a request on the connection closed next.
    XDestroyWindow (asDisplay (display), clockWindow);
    XCloseDisplay (asDisplay (display));
}

juce::Rectangle<int> XScreen::area() const
{
    if (display == nullptr)
        return {};

    auto* d = asDisplay (display);
    return { DisplayWidth (d, DefaultScreen (d)), DisplayHeight (d, DefaultScreen (d)) };
}

juce::Rectangle<int> XScreen::windowArea (unsigned long window) const
{
    if (display == nullptr || window == 0)
        return {};

    auto* d = asDisplay (display);
    XWindowAttributes attributes {};

    // The status is zero when the window no longer exists. IsViewable also asks that its ancestors
    // are mapped, so a mapped window inside a hidden one counts as empty too.
    if (XGetWindowAttributes (d, window, &attributes) == 0 || attributes.map_state != IsViewable)
        return {};

    int x = 0, y = 0;
    Window child = 0;
    // The attributes give a position relative to the parent, so the window's own origin is
    // translated to the root instead.
    XTranslateCoordinates (d, window, DefaultRootWindow (d), 0, 0, &x, &y, &child);
    return { x, y, attributes.width, attributes.height };
}

// Walks down from the root: each round asks which mapped child of the current window holds the
// point, and the walk ends where there is none. Over bare desktop that is the root itself. If a
// query fails, the last window reached is returned.
unsigned long XScreen::deepestWindowAt (juce::Point<int> screenPosition) const
{
    if (display == nullptr)
        return 0;

    auto* d = asDisplay (display);
    const auto root = DefaultRootWindow (d);
    Window window = root;

    for (;;)
    {
        int x = 0, y = 0;
        Window child = 0;

        if (XTranslateCoordinates (d, root, window, screenPosition.x, screenPosition.y, &x, &y, &child) == 0 || child == 0)
            return window;

        window = child;
    }
}

juce::Image XScreen::grab (juce::Rectangle<int> screenArea) const
{
    if (display == nullptr || screenArea.isEmpty())
        return {};

    auto* d = asDisplay (display);
    // The server refuses an area that reaches beyond the root window; the image is then null and
    // the caller gets an empty one.
    auto* image = XGetImage (d, DefaultRootWindow (d), screenArea.getX(), screenArea.getY(),
                             static_cast<unsigned int> (screenArea.getWidth()),
                             static_cast<unsigned int> (screenArea.getHeight()), AllPlanes, ZPixmap);

    if (image == nullptr)
        return {};

    juce::Image result (juce::Image::RGB, screenArea.getWidth(), screenArea.getHeight(), false);

    {
        // The inner scope ends the write access before the image is handed out.
        juce::Image::BitmapData pixels (result, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < screenArea.getHeight(); ++y)
        {
            for (int x = 0; x < screenArea.getWidth(); ++x)
            {
                const auto pixel = XGetPixel (image, x, y);
                pixels.setPixelColour (x, y, juce::Colour (channel (pixel, image->red_mask), channel (pixel, image->green_mask), channel (pixel, image->blue_mask)));
            }
        }
    }

    XDestroyImage (image);
    return result;
}

void XScreen::movePointer (juce::Point<int> screenPosition)
{
    if (display == nullptr)
        return;

    auto* d = asDisplay (display);
    // No source window is given, so the pointer moves wherever it was before, and the position
    // counts from the root's origin.
    XWarpPointer (d, 0, DefaultRootWindow (d), 0, 0, 0, 0, screenPosition.x, screenPosition.y);
    XSync (d, False);
}

void XScreen::click (juce::Point<int> screenPosition)
{
    if (display == nullptr)
        return;

    movePointer (screenPosition);
    const auto window = deepestWindowAt (screenPosition);
    const auto time = serverTime();
    // Both events go out at once; only their stamps lie 40 ms apart, taken from one server time so
    // that the release cannot seem earlier than the press.
    sendButton (true, Button1, window, screenPosition, time);
    sendButton (false, Button1, window, screenPosition, time + 40);
    XSync (asDisplay (display), False);
}

void XScreen::drag (juce::Point<int> from, juce::Point<int> to, bool shift)
{
    if (display == nullptr)
        return;

    auto* d = asDisplay (display);
    const auto root = DefaultRootWindow (d);
    movePointer (from);
    const auto window = deepestWindowAt (from);
    const auto keyMask = shift ? static_cast<unsigned int> (ShiftMask) : 0u;
    auto time = serverTime();
    sendButton (true, Button1, window, from, time, keyMask);

    constexpr int steps = 8;
    for (int i = 1; i <= steps; ++i)
    {
        // Multiplying before dividing keeps the integer steps even and lands the last one exactly
        // on the target: over 20 pixels, step 3 is at 60 / 8 = 7.
        const auto at = from + (to - from) * i / steps;
        XEvent event {};
        auto& motion = event.xmotion;
        motion.type = MotionNotify;
        motion.display = d;
        motion.window = window;
        motion.root = root;
        // Stamps climb by 15 ms a step, to 120 ms after the press at step 8; the release follows
        // at 135.
        motion.time = time += 15;
        motion.x_root = at.x;
        motion.y_root = at.y;
        motion.state = static_cast<unsigned int> (Button1Mask) | keyMask;
        motion.same_screen = True;

        Window child = 0;
        XTranslateCoordinates (d, root, window, at.x, at.y, &motion.x, &motion.y, &child);
        // The window under the press stays the target even when the position has left it, so the
        // translated coordinates may be negative or beyond its size. If no client selected these
        // events there, the True lets them propagate to its ancestors.
        XSendEvent (d, window, True, PointerMotionMask | ButtonMotionMask, &event);
    }

    sendButton (false, Button1, window, to, time + 15, keyMask);
    XSync (d, False);
}

void XScreen::scrollDown (juce::Point<int> screenPosition, int notches)
{
    if (display == nullptr)
        return;

    movePointer (screenPosition);
    const auto window = deepestWindowAt (screenPosition);

    for (int i = 0; i < notches; ++i)
    {
        // A fresh stamp for each notch keeps the notches in order on the server's clock.
        const auto time = serverTime();
        sendButton (true, Button5, window, screenPosition, time);
        sendButton (false, Button5, window, screenPosition, time + 10);
    }

    XSync (asDisplay (display), False);
}

void XScreen::typeKeys (juce::Point<int> screenPosition, const juce::StringArray& keySymbols)
{
    if (display == nullptr)
        return;

    auto* d = asDisplay (display);
    const auto root = DefaultRootWindow (d);
    const auto window = deepestWindowAt (screenPosition);

    for (const auto& name : keySymbols)
    {
        for (const auto press : { true, false })
        {
            XEvent event {};
            auto& key = event.xkey;
            key.type = press ? KeyPress : KeyRelease;
            key.display = d;
            key.window = window;
            key.root = root;
            key.time = serverTime();
            key.x_root = screenPosition.x;
            key.y_root = screenPosition.y;
            // The keycode comes from the server's current keyboard mapping. The event's state
            // stays zero, so no modifier is reported as held.
            key.keycode = XKeysymToKeycode (d, XStringToKeysym (name.toRawUTF8()));
            key.same_screen = True;

            Window child = 0;
            XTranslateCoordinates (d, root, window, screenPosition.x, screenPosition.y, &key.x, &key.y, &child);
            XSendEvent (d, window, True, press ? KeyPressMask : KeyReleaseMask, &event);
        }
    }

    XSync (d, False);
}

// The receiver turns event times into its own clock, so they must be the server's.
unsigned long XScreen::serverTime() const
{
    auto* d = asDisplay (display);
    const auto property = XInternAtom (d, "QO_SERVER_TIME", False);
    // Appending nothing leaves the property's content alone but still makes the server announce a
    // change, stamped with its time.
    XChangeProperty (d, clockWindow, property, XA_STRING, 8, PropModeAppend, nullptr, 0);

    XEvent event {};
    XWindowEvent (d, clockWindow, PropertyChangeMask, &event);
    return event.xproperty.time;
}

void XScreen::sendButton (bool press, unsigned int buttonNumber, unsigned long window, juce::Point<int> screenPosition, unsigned long time,
                          unsigned int keyMask)
{
    auto* d = asDisplay (display);
    const auto root = DefaultRootWindow (d);

    XEvent event {};
    auto& button = event.xbutton;
    button.type = press ? ButtonPress : ButtonRelease;
    button.display = d;
    button.window = window;
    button.root = root;
    button.subwindow = 0;
    button.time = time;
    button.x_root = screenPosition.x;
    button.y_root = screenPosition.y;
    // X reports the state just before the event: a left press does not yet show its own button,
    // the release does. With Shift held, the press carries ShiftMask and the release Button1Mask |
    // ShiftMask. Button 5 carries the modifiers alone.
    button.state = (press || buttonNumber != Button1 ? 0u : static_cast<unsigned int> (Button1Mask)) | keyMask;
    button.button = buttonNumber;
    button.same_screen = True;

    Window child = 0;
    XTranslateCoordinates (d, root, window, screenPosition.x, screenPosition.y, &button.x, &button.y, &child);

    XSendEvent (d, window, True, press ? ButtonPressMask : ButtonReleaseMask, &event);
}
