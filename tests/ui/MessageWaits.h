#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace bramble::test
{

/** Delivers every message and window-system event pending now, and those that they post in
    turn, until none is left or timeoutMs (stretched by the tests' time scale) has passed;
    whether none is left. What a timer, another thread or the X server delivers later is not
    waited for: wait for that with pumpMessagesUntil. Message thread.
*/
bool runPendingMessages (int timeoutMs = 3000);

/** Clicks button as a press of it does (Button::triggerClick posts the click) and delivers the
    click and what it posts (runPendingMessages); whether that was done in time. The click may
    delete the button. Message thread.
*/
bool clickAndWait (juce::Button& button, int timeoutMs = 3000);

} // namespace bramble::test
