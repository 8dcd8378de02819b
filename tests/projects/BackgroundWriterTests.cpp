/*
 * Checks how a save job runs on a worker thread and how its result comes back. A held job signals
 * that it has been entered and then blocks, so a test can look at the writer at a known moment
 * before letting the job go. The result can come through the message loop or straight from finish,
 * and the tests check that a job completes once whichever way is taken. Destroying the writer
 * still runs the job to its end but drops the completion.
 */
#include "TestEnvironment.h"
#include "projects/BackgroundWriter.h"
#include "tests/ui/MessageWaits.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <atomic>

namespace
{
using bramble::BackgroundWriter;
using bramble::ProjectPersistence::SaveResult;

/** A job that waits until released, then reports what it was told. */
struct HeldJob
{
    // The returned job keeps a pointer to this object, so a HeldJob must outlive its run.
    BackgroundWriter::Job make (const juce::String& error)
    {
        return [this, error] {
            entered.signal();
            release.wait();
            ++runs;
            SaveResult result;
            result.error = error;
            return result;
        };
    }

    // Both events reset themselves: one signal lets one wait pass, even when the signal comes
    // first.
    juce::WaitableEvent entered, release;
    std::atomic<int> runs { 0 };
};

// Delivers messages in steps of 10 ms, because a completion posted to the message thread can't
// arrive while that thread only waits.
void pumpUntil (const std::function<bool()>& done)
{
    bramble::test::waitUntil (
        [&] {
            if (done())
                return true;

            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
            return done();
        },
        5000);
}
} // namespace

//==============================================================================
TEST (BackgroundWriter, RunsOneJobAtATimeAndHandsItsResultToTheMessageThreadOnce)
{
    BackgroundWriter writer;
    HeldJob first, second;
    juce::StringArray results;
    bool onMessageThread = false;
    const auto done = [&] (const SaveResult& r) {
        results.add (r.error);
        onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
    };

    ASSERT_TRUE (writer.start (first.make ("first"), done));
    first.entered.wait();

    EXPECT_TRUE (writer.isBusy());
    EXPECT_FALSE (writer.start (second.make ("second"), done)) << "a second write while one runs";

    first.release.signal();
    pumpUntil ([&] { return ! writer.isBusy(); });

    EXPECT_FALSE (writer.isBusy());
    EXPECT_EQ (results, juce::StringArray ({ "first" }));
    EXPECT_TRUE (onMessageThread);
    EXPECT_EQ (second.runs.load(), 0);

    // Idle again: the next job runs.
    second.release.signal();
    ASSERT_TRUE (writer.start (second.make ("second"), done));
    writer.finish();
    EXPECT_EQ (results, juce::StringArray ({ "first", "second" }));
}

TEST (BackgroundWriter, FinishWaitsAndCompletesAtOnceAndTheLateDeliveryDoesNothing)
{
    BackgroundWriter writer;
    HeldJob job;
    int completions = 0;

    ASSERT_TRUE (writer.start (job.make ({}), [&] (const SaveResult&) { ++completions; }));
    job.entered.wait();

    // finish blocks this thread, so another one has to release the job.
    std::thread releaser ([&] { job.release.signal(); });
    writer.finish();
    releaser.join();

    EXPECT_EQ (job.runs.load(), 1);
    EXPECT_EQ (completions, 1);
    EXPECT_FALSE (writer.isBusy());

    // Runs whatever delivery the job still has queued; it must not complete the job again.
    EXPECT_TRUE (bramble::test::runPendingMessages());
    EXPECT_EQ (completions, 1);

    writer.finish();
    EXPECT_EQ (completions, 1) << "finishing when idle does nothing";
}

TEST (BackgroundWriter, TheDestructorWaitsForTheJobAndDropsItsCompletion)
{
    auto writer = std::make_unique<BackgroundWriter>();
    HeldJob job;
    int completions = 0;

    ASSERT_TRUE (writer->start (job.make ({}), [&] (const SaveResult&) { ++completions; }));
    job.entered.wait();

    // The pause makes it likely that the destructor is already waiting when the job is released.
    std::thread releaser ([&] {
        juce::Thread::sleep (50);
        job.release.signal();
    });
    writer.reset();

    EXPECT_EQ (job.runs.load(), 1) << "the write ran to its end before the writer went";
    releaser.join();

    EXPECT_TRUE (bramble::test::runPendingMessages());
    EXPECT_EQ (completions, 0);
}
