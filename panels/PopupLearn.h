#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

//==============================================================================
/**
    How a popup reaches the main window's learn mode and key handling without knowing the main
    window. Each callback does nothing (returning false) once its owner is gone, and any may be
    empty: the popup then skips that step. Message thread.
*/
struct PopupLearn
{
    /** Whether learn mode was on when the record was made. */
    bool learnModeOn = false;

    /** Switches learn mode on or off. */
    std::function<void (bool)> setLearnMode;

    /** Takes the tail of an action id such as "fx.driveToggle", puts the popup's prefix in front
        and, in learn mode only, arms learning for it; returns whether it armed. */
    std::function<bool (const juce::String&)> armLearn;

    /** Hands a key press to the main window's own key handling; returns whether it was used. */
    std::function<bool (const juce::KeyPress&)> forwardKey;
};
