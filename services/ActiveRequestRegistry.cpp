/*
 * Sets the shutdown flag and cancels the open streams under one lock.
 */
#include "services/ActiveRequestRegistry.h"

namespace bramble
{

void ActiveRequestRegistry::shutDown()
{
    const juce::ScopedLock sl (lock);
    shuttingDown = true;

    for (auto* stream : streams)
        stream->cancel();
}

} // namespace bramble
