#include "ProjectTestTools.h"
#include "engine/EngineHarness.h"
#include "projects/EngineSession.h"
#include "projects/FileStamp.h"
#include "projects/ProjectSnapshotter.h"
#include "projects/ScratchFolderSwap.h"
#include "projects/TrackFiles.h"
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

//==============================================================================
namespace
{
using bramble::EngineSession;
using bramble::test::EngineHarness;

constexpr int kLengths[] = { 4000, 3000 };

float secondTake (int channel, long long i)
{
    return 0.5f - EngineHarness::stepCode (channel, i) * 0.5f;
}

/** Two playing loops, a snapshotter and a folder it writes, counting the samples it copies. */
struct ReuseRig
{
    explicit ReuseRig (bool wholeFolder)
    {
        h.fillLoop (0, kLengths[0], EngineHarness::stepCode);
        h.fillLoop (1, kLengths[1], EngineHarness::longCode);
        h.engine.snapshotChunkCopied = [this] (int, int count) { copied += count; };

        write = [this, wholeFolder] (const ProjectSnapshot& snapshot) {
            if (! wholeFolder)
                return bramble::ProjectPersistence::saveProject (snapshot, folder, folder);

            SaveResult result;
            const auto swapped = swap.writeAndSwap (folder, [&] (const juce::File& fresh) {
                result = bramble::ProjectPersistence::saveProject (snapshot, fresh, folder);
                return result.ok ? juce::Result::ok() : juce::Result::fail (result.error);
            });
            result.ok = result.ok && swapped.wasOk();
            return result;
        };
    }

    /** One write to the folder: the samples it copied. */
    long long writeOnce()
    {
        copied = 0;
        bool ok = false;
        snapshotter.queueWrite (
            {}, write, [&] (const SaveResult& r) { ok = r.ok; }, folder);
        snapshotter.finish();
        EXPECT_TRUE (ok);
        return copied;
    }

    juce::File file (int index) const { return folder.getChildFile (bramble::ProjectPersistence::trackAudioFileName (index)); }

    /** The track's file holds content over its loop, to the file's 24 bits. */
    void expectHolds (int index, const EngineHarness::Signal& content, int length)
    {
        juce::AudioBuffer<float> read;
        juce::String error;
        ASSERT_TRUE (bramble::ProjectPersistence::readTrackAudio (file (index), 2, length, length, read, error)) << error;
        ASSERT_EQ (read.getNumSamples(), length);

        for (int ch = 0; ch < 2; ++ch)
            for (int k = 0; k < length; k += 97)
                ASSERT_NEAR (read.getSample (ch, k), content (ch, k), 1.0e-6) << "track " << index << " channel " << ch << " sample " << k;
    }

    EngineHarness h { 1000.0, 64, 2 };
    juce::File folder = bramble::test::makeScratchFolder ("reuse").getChildFile ("project");
    bramble::ScratchFolderSwap swap { folder.getParentDirectory() };
    ProjectSnapshotter snapshotter { h.engine };
    ProjectSnapshotter::Write write;
    long long copied = 0;
};
} // namespace

TEST (ProjectSnapshotter, AWriteCopiesAndWritesOnlyTheTracksThatChangedSinceItsLastWriteToThatFolder)
{
    for (const bool wholeFolder : { false, true })
    {
        SCOPED_TRACE (wholeFolder ? "written whole beside and swapped in" : "saved in place");
        ReuseRig rig (wholeFolder);

        EXPECT_EQ (rig.writeOnce(), kLengths[0] + kLengths[1]);
        const auto first = bramble::FileStamp::of (rig.file (0));

        // Nothing changed: nothing copied, the files are the ones written, the folder whole.
        EXPECT_EQ (rig.writeOnce(), 0);
        EXPECT_EQ (bramble::FileStamp::of (rig.file (0)), first);
        EXPECT_TRUE (bramble::ScratchFolderSwap::isComplete (rig.folder));

        // A new take on track 1: only it is copied, and its file holds the new take.
        rig.h.fillLoop (1, kLengths[1], secondTake);
        EXPECT_EQ (rig.writeOnce(), kLengths[1]);
        EXPECT_EQ (bramble::FileStamp::of (rig.file (0)), first);
        rig.expectHolds (0, EngineHarness::stepCode, kLengths[0]);
        rig.expectHolds (1, secondTake, kLengths[1]);

        // A file changed on the disk since it was written is not trusted.
        rig.file (0).setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1));
        EXPECT_EQ (rig.writeOnce(), kLengths[0]);

        // Another folder starts with a full copy.
        rig.folder = rig.folder.getSiblingFile ("elsewhere");
        EXPECT_EQ (rig.writeOnce(), kLengths[0] + kLengths[1]);
        rig.expectHolds (0, EngineHarness::stepCode, kLengths[0]);
        EXPECT_TRUE (bramble::ScratchFolderSwap::isComplete (rig.folder));
    }
}

TEST (ProjectSnapshotter, TracksThatMovedAreWrittenFromAFullCopyWhereTheirFilesWouldBeOverwritten)
{
    for (const bool wholeFolder : { false, true })
    {
        SCOPED_TRACE (wholeFolder ? "written whole beside and swapped in" : "saved in place");
        ReuseRig rig (wholeFolder);
        rig.h.fillLoop (1, kLengths[0], EngineHarness::longCode);
        rig.writeOnce();

        rig.h.engine.moveTrack (0, 1);
        const auto copied = rig.writeOnce();

        // In place, the two files swap names: a link from one would overwrite the other first.
        EXPECT_EQ (copied, wholeFolder ? 0 : 2 * kLengths[0]);
        rig.expectHolds (0, EngineHarness::longCode, kLengths[0]);
        rig.expectHolds (1, EngineHarness::stepCode, kLengths[0]);
    }
}

TEST (EngineSessionIdentity, MovesWithEveryChangeToWhatATrackPlaysAndIsNoneWhileItRecords)
{
    EngineHarness h (1000.0, 64, 1);
    h.fillLoop (0, 2000, EngineHarness::stepCode);
    auto& t = h.track (0);

    const auto before = EngineSession::identify (h.engine, t);
    ASSERT_TRUE (before.has_value());
    h.process (256);
    EXPECT_EQ (EngineSession::identify (h.engine, t), before) << "playing changes nothing";

    // An overdub: none while it runs, another identity after it.
    t.pressRequest = true;
    h.process (64);
    ASSERT_EQ (t.state.load(), LoopStateMachine::State::Overdub);
    EXPECT_FALSE (EngineSession::identify (h.engine, t).has_value());
    h.process (256);
    t.pressRequest = true;
    h.process (64);
    ASSERT_EQ (t.state.load(), LoopStateMachine::State::Playing);
    const auto overdubbed = EngineSession::identify (h.engine, t);
    ASSERT_TRUE (overdubbed.has_value());
    EXPECT_NE (overdubbed, before);

    // Undo and redo: each a change, the redo back where the overdub left it.
    t.undoRequest = true;
    h.process (64);
    const auto undone = EngineSession::identify (h.engine, t);
    EXPECT_NE (undone, overdubbed);
    t.undoRequest = true;
    h.process (64);
    EXPECT_EQ (EngineSession::identify (h.engine, t), overdubbed);

    // A stopped loop keeps it; a clear ends it.
    t.stopRequest = true;
    h.process (64);
    ASSERT_EQ (t.state.load(), LoopStateMachine::State::Stopped);
    EXPECT_EQ (EngineSession::identify (h.engine, t), overdubbed);
    t.clearRequest = true;
    h.process (64);
    EXPECT_FALSE (EngineSession::identify (h.engine, t).has_value());
}
