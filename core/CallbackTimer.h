#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace bramble
{

//==============================================================================
/** A juce::Timer that runs callback, when one is set, on each tick. Message thread. */
class CallbackTimer : public juce::Timer
{
public:
    std::function<void()> callback;

    void timerCallback() override
    {
        if (callback != nullptr)
            callback();
    }
};

} // namespace bramble
