/*
 * Checks how a background import reports progress, hands over its result, takes a cancel and shuts
 * down. Each test starts a job that stores its counts, signals that it has begun and then holds,
 * so a running import can be examined without a race. The test then releases the job, cancels it
 * or destroys the importer, and looks at what reached the completion callback.
 */
#include "TestEnvironment.h"
#include "projects/ZipImportJob.h"
#include "tests/ui/MessageWaits.h"
#include "tests/ui/Snapshot.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <atomic>

namespace
{
using bramble::ZipImportJob;
using bramble::ProjectPersistence::ImportControl;
using bramble::ProjectPersistence::ImportResult;

/** A job that reports progress, then waits until released or cancelled. */
struct HeldJob
{
    ZipImportJob::Job make()
    {
        // The lambda keeps a pointer to this object, so a HeldJob must outlive the import that
        // runs it.
        return [this] (ImportControl& control) {
            control.bytesTotal = 100;
            control.bytesDone = 40;
            entered.signal();

            // Each wait lasts at most 1 ms, so a cancel is noticed soon even without a release.
            while (! release.wait (1))
                if (control.cancelled.load())
                {
                    sawCancel = true;
                    return ImportResult { false, {}, bramble::ProjectPersistence::kImportCancelled };
                }

            return ImportResult { true, juce::File ("/imported"), {} };
        };
    }

    juce::WaitableEvent entered, release;
    std::atomic<bool> sawCancel { false };
};

} // namespace

//==============================================================================
TEST (ZipImportJob, ShowsProgressWhileItRunsAndHandsItsResultToTheMessageThreadOnce)
{
    ZipImportJob importer;
    HeldJob job, second;
    std::vector<ImportResult> results;
    bool onMessageThread = false;
    const auto done = [&] (const ImportResult& r) {
        results.push_back (r);
        onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
    };

    ASSERT_TRUE (importer.start (job.make(), done));
    job.entered.wait();

    EXPECT_TRUE (importer.isBusy());
    EXPECT_EQ (importer.getBytesDone(), 40);
    EXPECT_EQ (importer.getBytesTotal(), 100);
    EXPECT_FALSE (importer.start (second.make(), done)) << "a second import while one runs";

    job.release.signal();
    EXPECT_TRUE (bramble::test::pumpMessagesUntil ([&] { return ! importer.isBusy(); }, 5000));

    ASSERT_EQ (results.size(), 1u);
    EXPECT_TRUE (results[0].ok);
    EXPECT_EQ (results[0].projectFolder, juce::File ("/imported"));
    EXPECT_TRUE (onMessageThread);

    // Idle again: the next one runs, from fresh counts.
    second.release.signal();
    // The job returns the count it starts with as its error text, so a leftover from the first
    // import would show as "40".
    ASSERT_TRUE (importer.start ([] (ImportControl& c) { return ImportResult { false, {}, juce::String (c.bytesDone.load()) }; }, done));
    importer.finish();
    ASSERT_EQ (results.size(), 2u);
    EXPECT_EQ (results[1].error, "0");
}

TEST (ZipImportJob, ACancelReachesTheJobAndItsResultStillComesBack)
{
    ZipImportJob importer;
    HeldJob job;
    juce::String error;

    ASSERT_TRUE (importer.start (job.make(), [&] (const ImportResult& r) { error = r.error; }));
    job.entered.wait();
    importer.cancel();
    // Relies on the cancel before it: nothing signals release here, so the job could not end
    // otherwise.
    importer.finish();

    EXPECT_TRUE (job.sawCancel.load());
    EXPECT_EQ (error, bramble::ProjectPersistence::kImportCancelled);
}

TEST (ZipImportJob, DestroyedWhileItRunsCancelsTheJobAndDropsItsCompletion)
{
    HeldJob job;
    bool completed = false;

    {
        ZipImportJob importer;
        ASSERT_TRUE (importer.start (job.make(), [&] (const ImportResult&) { completed = true; }));
        // Without this wait the importer might be destroyed before the job had begun, and
        // sawCancel would prove nothing.
        job.entered.wait();
    }

    EXPECT_TRUE (job.sawCancel.load());
    // Lets a completion that is still queued run now, while the flag it would set is in scope.
    bramble::test::runPendingMessages();
    EXPECT_FALSE (completed);
}
