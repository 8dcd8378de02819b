/*
 * Waits through the framework's timers, either fire-and-forget or tied to an object whose
 * destruction stops the timer, and reads the time from its millisecond counter.
 */
#include "ui/UiClock.h"

namespace bramble
{

namespace
{
/** A one-shot framework timer that stops with its owner. */
class TimerCall final : public UiClock::PendingCall,
                        private juce::Timer
{
public:
    // A delay of 0 or -5 becomes 1 ms.
    TimerCall (int delayMs, std::function<void()> fn) : callback (std::move (fn)) { startTimer (juce::jmax (1, delayMs)); }
    ~TimerCall() override { stopTimer(); }

private:
    void timerCallback() override
    {
        // The timer would repeat until stopped; stopping it before the call keeps this to one
        // shot.
        stopTimer();

        // Called from a local, so the callback's captures are released when this block ends; an
        // empty callback is skipped.
        if (auto call = std::move (callback))
            call();
    }

    std::function<void()> callback;
};
} // namespace

double UiClock::nowMs() const
{
    return juce::Time::getMillisecondCounterHiRes();
}

void UiClock::callAfterDelay (int delayMs, std::function<void()> callback)
{
    juce::Timer::callAfterDelay (delayMs, std::move (callback));
}

std::unique_ptr<UiClock::PendingCall> UiClock::callAfterDelayOwned (int delayMs, std::function<void()> callback)
{
    return std::make_unique<TimerCall> (delayMs, std::move (callback));
}

UiClock& UiClock::framework()
{
    // Built on the first call, then shared.
    static UiClock clock;
    return clock;
}

} // namespace bramble
