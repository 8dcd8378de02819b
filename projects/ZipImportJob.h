#pragma once

#include "projects/BackgroundJob.h"
#include "projects/ProjectPersistence.h"

#include <functional>

namespace bramble
{

//==============================================================================
/**
    Runs one zip import at a time on a thread of its own, so that the window keeps answering
    while a large zip is copied and unpacked, and hands its result back to the message thread.
    The job is given the control that it reports its progress to and that says when to give up.

    Every member is called on the message thread.
*/
class ZipImportJob
{
public:
    using ImportResult = ProjectPersistence::ImportResult;
    using Job = std::function<ImportResult (ProjectPersistence::ImportControl&)>;
    using Done = std::function<void (const ImportResult&)>;

    ZipImportJob() = default;

    /** Cancels a running job and waits for it to give up; its completion is dropped. */
    ~ZipImportJob();

    /** True from a start until its completion has run. */
    bool isBusy() const noexcept { return job.isBusy(); }

    /** Runs job on the import thread, then done on the message thread with its result. Starts
        nothing and returns false while a job is busy.
    */
    bool start (Job importJob, Done done);

    /** Waits for a busy job and runs its completion now. Nothing when idle. */
    void finish() { job.finish(); }

    /** Asks a busy job to give up; its completion still runs, with the job's result. */
    void cancel() noexcept;

    /** The bytes the busy job has unpacked so far and in all (0 in all until it knows). */
    juce::int64 getBytesDone() const noexcept { return control.bytesDone.load(); }
    juce::int64 getBytesTotal() const noexcept { return control.bytesTotal.load(); }

private:
    // Declared first, so that the running job is joined before its control goes.
    ProjectPersistence::ImportControl control;
    BackgroundJob<ImportResult> job;

    JUCE_DECLARE_NON_COPYABLE (ZipImportJob)
};

} // namespace bramble
