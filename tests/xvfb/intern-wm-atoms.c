/* Interns the window-manager atoms that the framework looks up with only-if-exists, so that
   windows work on an X server without a window manager (a server started with -noreset keeps
   them after this program disconnects). Uses DISPLAY. */

#include <X11/Xlib.h>
#include <stdio.h>

static const char* const kAtoms[] = {
    "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE",
    "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_STATE",
    "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_ABOVE",
};

int main (void)
{
    Display* display = XOpenDisplay (NULL);

    if (display == NULL)
    {
        fprintf (stderr, "intern-wm-atoms: cannot open the display\n");
        return 1;
    }

    for (size_t i = 0; i < sizeof (kAtoms) / sizeof (kAtoms[0]); ++i)
        if (XInternAtom (display, kAtoms[i], False) == None)
        {
            fprintf (stderr, "intern-wm-atoms: cannot intern %s\n", kAtoms[i]);
            XCloseDisplay (display);
            return 1;
        }

    XSync (display, False);
    XCloseDisplay (display);
    return 0;
}
