#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>

namespace bramble
{

//==============================================================================
/**
    Runs posted jobs one at a time on a thread of its own. A job posted while another still
    waits replaces it, and a running job learns from isLatest that a later one came, so that of
    requests in quick succession the last one asked for wins and no other is finished.

    post and supersede from any thread but the audio thread; the jobs run on the worker.
*/
class LatestJobThread : private juce::Thread
{
public:
    /** A job, given the generation it was posted as. */
    using Job = std::function<void (uint64_t generation)>;

    explicit LatestJobThread (const juce::String& name);

    /** Drops a waiting job and waits for a running one to end. */
    ~LatestJobThread() override;

    /** Posts job in place of any that waits; returns its generation. Starts the worker first. */
    uint64_t post (Job job);

    /** Makes every job posted so far stale (a waiting one is dropped) without posting one: for a
        caller that does the work itself. Returns the new generation.
    */
    uint64_t supersede();

    /** True while generation is the last one posted or superseded. Any thread. */
    bool isLatest (uint64_t generation) const noexcept { return latestGeneration.load() == generation; }

    /** True while a job waits or runs. Any thread. */
    bool isBusy() const noexcept { return busy.load(); }

private:
    void run() override;

    juce::CriticalSection jobLock;
    Job waitingJob;
    uint64_t waitingGeneration = 0;
    std::atomic<uint64_t> latestGeneration { 0 };
    std::atomic<bool> busy { false };
    juce::WaitableEvent wake;

    JUCE_DECLARE_NON_COPYABLE (LatestJobThread)
};

} // namespace bramble
