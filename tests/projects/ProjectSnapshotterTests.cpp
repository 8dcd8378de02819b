#include "engine/EngineHarness.h"
#include "projects/ProjectSnapshotter.h"
#include "tests/ui/Snapshot.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <atomic>

namespace
{
using bramble::ProjectSnapshotter;
using bramble::ProjectPersistence::ProjectSnapshot;
using bramble::ProjectPersistence::SaveResult;

/** A write that waits until released and records its name, in the order the writes ran. */
struct Writes
{
    ProjectSnapshotter::Write make (const juce::String& name, bool hold = false)
    {
        return [this, name, hold] (const ProjectSnapshot&) {
            if (hold)
            {
                entered.signal();
                release.wait();
            }

            const juce::ScopedLock sl (lock);
            ran.add (name);
            SaveResult result;
            result.ok = true;
            result.error = name;
            return result;
        };
    }

    juce::CriticalSection lock;
    juce::StringArray ran;
    juce::WaitableEvent entered, release;
};
} // namespace

//==============================================================================
TEST (ProjectSnapshotter, QueuedWritesRunInTheOrderAskedEachAfterTheLastHasCompleted)
{
    bramble::test::EngineHarness h;
    ProjectSnapshotter snapshotter (h.engine);
    Writes writes;
    juce::StringArray completed;
    const auto done = [&] (const SaveResult& r) { completed.add (r.error); };

    snapshotter.queueWrite ({}, writes.make ("first", true), done);
    writes.entered.wait();

    snapshotter.queueWrite ({}, writes.make ("second"), done);
    snapshotter.queueJob (
        [&] {
            SaveResult r;
            r.error = "job";
            return r;
        },
        done);

    EXPECT_TRUE (snapshotter.isBusy());
    EXPECT_FALSE (snapshotter.startWrite ({}, writes.make ("dropped"), done)) << "an autosave never jumps the queue";

    writes.release.signal();
    snapshotter.finish();

    EXPECT_FALSE (snapshotter.isBusy());
    EXPECT_EQ (writes.ran, juce::StringArray ({ "first", "second" }));
    EXPECT_EQ (completed, juce::StringArray ({ "first", "second", "job" }));
}

TEST (ProjectSnapshotter, ACompletionThatQueuesOrFinishesKeepsTheOrderAndDrainsTheQueue)
{
    bramble::test::EngineHarness h;
    ProjectSnapshotter snapshotter (h.engine);
    Writes writes;
    juce::StringArray completed;
    const auto done = [&] (const SaveResult& r) { completed.add (r.error); };

    // The first completion asks for another write and then waits for every write, as a save
    // followed by a load does.
    snapshotter.queueWrite ({}, writes.make ("first", true),
                            [&] (const SaveResult& r) {
                                completed.add (r.error);
                                snapshotter.queueWrite ({}, writes.make ("third"), done);
                                snapshotter.finish();
                                completed.add ("finished");
                            });
    writes.entered.wait();
    snapshotter.queueWrite ({}, writes.make ("second"), done);

    writes.release.signal();

    bramble::test::pumpMessagesUntil ([&snapshotter] { return ! snapshotter.isBusy(); }, 5000);

    EXPECT_FALSE (snapshotter.isBusy());
    EXPECT_EQ (writes.ran, juce::StringArray ({ "first", "second", "third" }));
    EXPECT_EQ (completed, juce::StringArray ({ "first", "second", "third", "finished" }));
}
