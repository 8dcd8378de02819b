#include "ui/UiClock.h"

namespace bramble
{

double UiClock::nowMs() const
{
    return juce::Time::getMillisecondCounterHiRes();
}

void UiClock::callAfterDelay (int delayMs, std::function<void()> callback)
{
    juce::Timer::callAfterDelay (delayMs, std::move (callback));
}

UiClock& UiClock::framework()
{
    static UiClock clock;
    return clock;
}

} // namespace bramble
