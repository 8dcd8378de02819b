/*
 * Keeps a local copy of one window's mapped, iconified and covered state and combines the three
 * into an answer on request. The first query opens the connection, a new window handle selects
 * events and reads the starting state, and later queries only drain the event queue into the
 * flags. Without a connection the peer's minimised state decides.
 */
#include "app/WindowVisibilityWatcher.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
Display* asDisplay (void* display) noexcept
{
    return static_cast<Display*> (display);
}
} // namespace

//==============================================================================
WindowVisibilityWatcher::WindowVisibilityWatcher() = default;

WindowVisibilityWatcher::~WindowVisibilityWatcher()
{
    if (display != nullptr)
        XCloseDisplay (asDisplay (display));
}

//==============================================================================
bool WindowVisibilityWatcher::isOnScreen (juce::ComponentPeer* peer)
{
    if (peer == nullptr)
    {
        // Forgetting the window makes the next peer start afresh, even if it has the same handle.
        watched = 0;
        return onScreen = false;
    }

    const auto window = (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle();

    // Event masks belong to the connection that asks for them, so the framework's own connection
    // keeps what it selected. Opened at the first window, once.
    if (! connectionTried)
    {
        // Set before the attempt, so a failed opening is not repeated at each query.
        connectionTried = true;

        if (auto* d = XOpenDisplay (nullptr))
        {
            display = d;
            stateAtom = XInternAtom (d, "WM_STATE", False);
        }
    }

    if (display == nullptr || window == 0)
        return onScreen = ! peer->isMinimised();

    if (window != watched)
        startWatching (window);

    readPendingEvents();
    return onScreen = mapped && ! iconic && ! covered;
}

void WindowVisibilityWatcher::startWatching (unsigned long window)
{
    auto* d = asDisplay (display);
    // Stored first because readIconic asks about the watched window.
    watched = window;

    // Selected before the state is read, so that no change between the two is missed.
    XSelectInput (d, (::Window) window, StructureNotifyMask | VisibilityChangeMask | PropertyChangeMask);

    XWindowAttributes attributes {};
    mapped = XGetWindowAttributes (d, (::Window) window, &attributes) != 0 && attributes.map_state == IsViewable;
    iconic = readIconic();
    // The attributes do not tell whether other windows lie on top, so it counts as uncovered until
    // a VisibilityNotify says otherwise.
    covered = false;
}

void WindowVisibilityWatcher::readPendingEvents()
{
    auto* d = asDisplay (display);

    // XPending reads what the server has sent without asking it anything.
    while (XPending (d) > 0)
    {
        XEvent event {};
        XNextEvent (d, &event);

        // The selection on an earlier window is not withdrawn, so its events can still arrive here
        // and must not change the flags.
        if (event.xany.window != (::Window) watched)
            continue;

        switch (event.type)
        {
            case MapNotify: mapped = true; break;
            case UnmapNotify:
            case DestroyNotify: mapped = false; break;
            case VisibilityNotify: covered = event.xvisibility.state == VisibilityFullyObscured; break;
            case PropertyNotify:
                // The event tells only that the property changed, so its value is fetched anew.
                if (event.xproperty.atom == (Atom) stateAtom)
                    iconic = readIconic();
                break;
            default: break;
        }
    }
}

bool WindowVisibilityWatcher::readIconic() const
{
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;

    const auto read = XGetWindowProperty (asDisplay (display), (::Window) watched, (Atom) stateAtom, 0, 2, False,
                                          (Atom) stateAtom, &type, &format, &items, &after, &data);
    auto iconified = false;

    // Xlib hands over format 32 items as longs, even where a long has 64 bits. A missing property
    // or one of another type yields no items and counts as not iconified.
    if (read == Success && data != nullptr && format == 32 && items > 0)
        iconified = reinterpret_cast<const long*> (data)[0] == IconicState;

    if (data != nullptr)
        XFree (data);

    return iconified;
}
