#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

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

    /** A delayed call that its holder owns: destroying it first cancels the call. */
    class PendingCall
    {
    public:
        virtual ~PendingCall() = default;
    };

    /** callAfterDelay whose call goes with the object returned, so that a widget holding it
        leaves nothing pending behind it. The holder must not destroy it from its own callback.
    */
    virtual std::unique_ptr<PendingCall> callAfterDelayOwned (int delayMs, std::function<void()> callback);

    /** The framework's clock, shared by every widget that is not given another. */
    static UiClock& framework();
};

} // namespace bramble
