#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <thread>

namespace bramble
{

//==============================================================================
/**
    Runs one job at a time on a thread of its own, so that a long job keeps the message thread
    free, and hands its result back to the message thread.

    Every member is called on the message thread.
*/
template <typename Result>
class BackgroundJob
{
public:
    using Job = std::function<Result()>;
    using Done = std::function<void (const Result&)>;

    BackgroundJob() : self (std::make_shared<BackgroundJob*> (this)) {}

    /** Waits for a running job; its completion is dropped. */
    ~BackgroundJob()
    {
        self.reset();

        if (thread.joinable())
            thread.join();
    }

    /** True from a start until its completion has run. */
    bool isBusy() const noexcept { return thread.joinable(); }

    /** Runs job on the job's thread, then done on the message thread with its result. Starts
        nothing and returns false while a job is busy.
    */
    bool start (Job job, Done done)
    {
        if (isBusy() || job == nullptr)
            return false;

        onDone = std::move (done);
        thread = std::thread ([this, job = std::move (job), weak = std::weak_ptr<BackgroundJob*> (self)] {
            // Only this thread writes result until the join in finish.
            result = job();

            juce::MessageManager::callAsync ([weak] {
                if (const auto owner = weak.lock())
                    (*owner)->finish();
            });
        });

        return true;
    }

    /** Waits for a busy job and runs its completion now, so that the caller may touch what the
        job wrote. Nothing when idle.
    */
    void finish()
    {
        if (! thread.joinable())
            return;

        thread.join();

        // A copy: the completion may start the next job, whose thread writes result.
        if (const auto done = std::exchange (onDone, nullptr))
            done (Result (result));
    }

private:
    std::thread thread;
    Done onDone;
    Result result;
    std::shared_ptr<BackgroundJob*> self;

    JUCE_DECLARE_NON_COPYABLE (BackgroundJob)
};

} // namespace bramble
