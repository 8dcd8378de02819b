#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace bramble
{

//==============================================================================
/**
    The time source of every widget that reads the time or waits: high-resolution milliseconds
    and delayed calls. The default is the framework's counter and timers; a test passes its own
    clock and steps it. Message thread.
*/
class UiClock
{
public:
    virtual ~UiClock() = default;

    /** Milliseconds since an arbitrary start (juce::Time::getMillisecondCounterHiRes). */
    virtual double nowMs() const;

    /** Calls callback once on the message thread, delayMs from now (juce::Timer::callAfterDelay).
        The callback must check itself whether what it touches still exists. */
    virtual void callAfterDelay (int delayMs, std::function<void()> callback);

    /** The framework's clock, shared by every widget that is not given another. */
    static UiClock& framework();
};

} // namespace bramble
