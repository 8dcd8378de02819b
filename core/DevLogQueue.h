#pragma once

#include <juce_core/juce_core.h>

#include <deque>

namespace bramble
{

//==============================================================================
/**
    The bounded queue of log lines between the threads that write to the log and the log
    writer thread.

    push() may be called from any thread; takeAll() is called by the writer thread. Each holds
    the lock only while it touches the deque, so the file work of the writer never holds up a
    writer of lines. When more than the capacity is queued the oldest lines are dropped.
*/
class DevLogQueue
{
public:
    explicit DevLogQueue (size_t capacityToUse) noexcept;

    /** Appends a line, dropping the oldest lines beyond the capacity. Any thread. */
    void push (const juce::String& line);

    /** Exchanges the queued lines for an empty queue and returns them, oldest first. */
    std::deque<juce::String> takeAll();

    size_t size() const;
    size_t getCapacity() const noexcept { return capacity; }

private:
    const size_t capacity;
    juce::CriticalSection lock;
    std::deque<juce::String> lines;

    JUCE_DECLARE_NON_COPYABLE (DevLogQueue)
};

} // namespace bramble
