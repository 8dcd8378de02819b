#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Gives the window system's keyboard focus to a window of the program at once, whatever time
    the framework last saw a user event in it: the framework's own request carries that time, and
    the window system ignores it after a later focus change, such as a popup that took the focus
    when it was clicked. Does nothing for a window that is not on screen. Message thread.
*/
void takeWindowSystemFocus (juce::ComponentPeer& peer);
