#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    Follows whether any of a top-level window can be seen, from the window system's own events:
    the window mapped, not iconified (WM_STATE) and not wholly covered by other windows
    (VisibilityNotify). The framework reports none of these as they change, so the watcher asks
    for them on an X connection of its own and reads them without a round trip to the server.

    Under a compositing window manager every window counts as uncovered; it then still sees a
    minimised window. Message thread only.
*/
class WindowVisibilityWatcher
{
public:
    WindowVisibilityWatcher();
    ~WindowVisibilityWatcher();

    /** Reads what changed since the last call for peer's window (the watch moves to a new
        window at once) and tells whether any of it can be seen. No peer: false. A window the
        watcher cannot follow (no connection of its own) counts as seen while the framework
        shows it. */
    bool isOnScreen (juce::ComponentPeer* peer);

    /** The last answer of isOnScreen. */
    bool wasOnScreen() const noexcept { return onScreen; }

private:
    void startWatching (unsigned long window);
    void readPendingEvents();
    bool readIconic() const;

    void* display = nullptr; // the connection, a Display*
    unsigned long watched = 0;
    unsigned long stateAtom = 0;
    bool connectionTried = false, mapped = false, iconic = false, covered = false, onScreen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WindowVisibilityWatcher)
};
