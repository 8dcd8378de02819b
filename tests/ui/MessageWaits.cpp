#include "MessageWaits.h"

#include "TestEnvironment.h"

namespace juce
{
// The framework's own step of its message loop (juce_MessageManager.cpp): delivers what is
// pending, or returns false at once when nothing is.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace bramble::test
{

bool runPendingMessages (int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) scaledMs (timeoutMs);

    while (juce::dispatchNextMessageOnSystemQueue (true))
        if (juce::Time::getMillisecondCounter() >= end)
            return false;

    return true;
}

bool clickAndWait (juce::Button& button, int timeoutMs)
{
    button.triggerClick();
    return runPendingMessages (timeoutMs);
}

} // namespace bramble::test
