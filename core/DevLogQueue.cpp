/*
 * Keeps a deque within its capacity by discarding from the front on each push, and empties it by
 * swapping with a local one, so no strings are copied under the lock.
 */
#include "core/DevLogQueue.h"

namespace bramble
{

DevLogQueue::DevLogQueue (size_t capacityToUse) noexcept
    : capacity (capacityToUse)
{
}

void DevLogQueue::push (const juce::String& line)
{
    const juce::ScopedLock sl (lock);
    lines.push_back (line);

    while (lines.size() > capacity)
        lines.pop_front();
}

std::deque<juce::String> DevLogQueue::takeAll()
{
    std::deque<juce::String> taken;

    {
        const juce::ScopedLock sl (lock);
        taken.swap (lines);
    }

    return taken;
}

size_t DevLogQueue::size() const
{
    const juce::ScopedLock sl (lock);
    return lines.size();
}

} // namespace bramble
