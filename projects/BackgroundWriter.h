#pragma once

#include "projects/ProjectSave.h"

#include <functional>
#include <memory>
#include <thread>

namespace bramble
{

//==============================================================================
/**
    Runs one project write at a time on a thread of its own, so that a long write keeps the
    message thread free, and hands its result back to the message thread.

    Every member is called on the message thread.
*/
class BackgroundWriter
{
public:
    using Job = std::function<ProjectPersistence::SaveResult()>;
    using Done = std::function<void (const ProjectPersistence::SaveResult&)>;

    BackgroundWriter();

    /** Waits for a running job; its completion is dropped. */
    ~BackgroundWriter();

    /** True from a start until its completion has run. */
    bool isBusy() const noexcept { return thread.joinable(); }

    /** Runs job on the writer thread, then done on the message thread with its result. Starts
        nothing and returns false while a job is busy.
    */
    bool start (Job job, Done done);

    /** Waits for a busy job and runs its completion now, so that the caller may touch what the
        job writes. Nothing when idle.
    */
    void finish();

private:
    std::thread thread;
    Done onDone;
    ProjectPersistence::SaveResult result;
    std::shared_ptr<BackgroundWriter*> self;

    JUCE_DECLARE_NON_COPYABLE (BackgroundWriter)
};

} // namespace bramble
