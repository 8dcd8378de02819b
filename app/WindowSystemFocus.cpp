#include "app/WindowSystemFocus.h"

#include <X11/Xlib.h>

namespace
{
/** A connection of its own: the framework's is private to it. Opened at the first use and kept
    for the run; the framework's error handler, which is process-wide, reports its errors. */
Display* connection()
{
    static Display* const display = XOpenDisplay (nullptr);
    return display;
}
} // namespace

void takeWindowSystemFocus (juce::ComponentPeer& peer)
{
    auto* display = connection();
    const auto window = (::Window) (juce::pointer_sized_uint) peer.getNativeHandle();

    if (display == nullptr || window == 0)
        return;

    XWindowAttributes attributes {};

    if (XGetWindowAttributes (display, window, &attributes) == 0 || attributes.map_state != IsViewable)
        return;

    XSetInputFocus (display, window, RevertToParent, CurrentTime);

    // Done before the framework asks the server where the focus is.
    XSync (display, False);
}
