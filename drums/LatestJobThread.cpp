/*
 * Keeps at most one pending job in a slot guarded by jobLock. post overwrites the slot and wakes
 * run, which swaps the job out and calls it unlocked. Each post or supersede raises the
 * generation, making earlier jobs stale.
 */
#include "drums/LatestJobThread.h"

namespace bramble
{

namespace
{
// A decode takes about a second; the worker is given far longer to finish one on the way out.
constexpr int kStopTimeoutMs = 30000;
} // namespace

LatestJobThread::LatestJobThread (const juce::String& name) : juce::Thread (name) {}

LatestJobThread::~LatestJobThread()
{
    {
        const juce::ScopedLock sl (jobLock);
        // Emptied first, so the worker cannot start it before seeing the exit signal.
        waitingJob = nullptr;
    }

    signalThreadShouldExit();
    wake.signal();
    stopThread (kStopTimeoutMs);
}

uint64_t LatestJobThread::post (Job job)
{
    uint64_t generation = 0;

    {
        const juce::ScopedLock sl (jobLock);
        generation = latestGeneration.load() + 1;
        latestGeneration.store (generation);
        waitingJob = std::move (job);
        waitingGeneration = generation;
        busy.store (true);
    }

    if (! isThreadRunning())
        startThread();

    wake.signal();
    return generation;
}

uint64_t LatestJobThread::supersede()
{
    const juce::ScopedLock sl (jobLock);
    const auto generation = latestGeneration.load() + 1;
    latestGeneration.store (generation);
    waitingJob = nullptr;
    return generation;
}

void LatestJobThread::run()
{
    while (! threadShouldExit())
    {
        Job job;
        uint64_t generation = 0;

        {
            const juce::ScopedLock sl (jobLock);
            std::swap (job, waitingJob);
            generation = waitingGeneration;

            // Cleared under the lock that post holds when setting it, so a new job's flag is not
            // overwritten.
            if (job == nullptr)
                busy.store (false);
        }

        if (job == nullptr)
        {
            // A signal sent before this wait is remembered, so no post is missed.
            wake.wait (-1);
            continue;
        }

        job (generation);
    }

    busy.store (false);
}

} // namespace bramble
