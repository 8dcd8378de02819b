#pragma once

#include <juce_core/juce_core.h>

#include <set>

namespace bramble
{

//==============================================================================
/**
    The streams one client's jobs have open, so that the client's destructor can cancel them.
    Each client makes its own and shares it with its queued jobs; it lives until the last of
    them is gone. Any thread, under lock.
*/
struct ActiveRequestRegistry
{
    juce::CriticalSection lock;
    std::set<juce::WebInputStream*> streams;
    bool shuttingDown = false;

    /** Sets shuttingDown and cancels every registered stream; the owner's destructor calls it. */
    void shutDown();
};

} // namespace bramble
