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
    // The returned write keeps a pointer to this object, so the queue has to be drained before the
    // object goes. The name travels in the result's error field, though ok is true, so that a
    // completion can record which write it belongs to.
    ProjectSnapshotter::Write make (const juce::String& name, bool hold = false)
    {
        return [this, name, hold] (const ProjectSnapshot&) {
            if (hold)
            {
                // Tells the test that this write is under way, then keeps it there until the test
                // signals release.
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
    // Both events reset themselves when a waiter gets through, so one signal lets one held write
    // go on.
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
    // Once this returns, the first write is running and can't finish, so what is asked for next is
    // certain to queue behind it.
    writes.entered.wait();

    snapshotter.queueWrite ({}, writes.make ("second"), done);
    // A job waits its turn in the same queue but gets no snapshot. It doesn't go through Writes,
    // so it turns up in completed and not in ran.
    snapshotter.queueJob (
        [&] {
            SaveResult r;
            r.error = "job";
            return r;
        },
        done);

    EXPECT_TRUE (snapshotter.isBusy());
    // Where queueWrite waits its turn, startWrite refuses while anything is busy. Neither its
    // write nor its completion runs later, which is why "dropped" is missing from both lists.
    EXPECT_FALSE (snapshotter.startWrite ({}, writes.make ("dropped"), done)) << "an autosave never jumps the queue";

    // Has to come before finish, which would otherwise wait without end for the held write.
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
                                // Called from inside a completion, finish must still run the
                                // completions of "second" and "third" before it returns. That puts
                                // "finished" last in the list.
                                snapshotter.finish();
                                completed.add ("finished");
                            });
    writes.entered.wait();
    // Queued while "first" is still held, so it stands ahead of "third", which is asked for only
    // when "first" completes.
    snapshotter.queueWrite ({}, writes.make ("second"), done);

    writes.release.signal();

    // Runs the message loop instead of calling finish, so that the first completion arrives by
    // itself and the finish inside it is the one that drains the queue.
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

// The lengths differ so that a count of copied samples names the tracks: 7000 is both, 4000 the
// first, 3000 the second.
constexpr int kLengths[] = { 4000, 3000 };

// A code of 0 becomes 0.5 and a code of 1 becomes 0. The two signals meet only where the code is a
// third, so a file still holding stepCode would not pass for this take.
float secondTake (int channel, long long i)
{
    return 0.5f - EngineHarness::stepCode (channel, i) * 0.5f;
}

/** Two playing loops, a snapshotter and a folder it writes, counting the samples it copies. */
struct ReuseRig
{
    // Picks one of two ways to save: straight into the folder, or as a whole new folder that then
    // takes its place.
    explicit ReuseRig (bool wholeFolder)
    {
        h.fillLoop (0, kLengths[0], EngineHarness::stepCode);
        h.fillLoop (1, kLengths[1], EngineHarness::longCode);
        // Adds up the size of each copied chunk. Samples are counted once for both channels, so a
        // full copy of track 0 adds 4000.
        h.engine.snapshotChunkCopied = [this] (int, int count) { copied += count; };

        write = [this, wholeFolder] (const ProjectSnapshot& snapshot) {
            if (! wholeFolder)
                return bramble::ProjectPersistence::saveProject (snapshot, folder, folder);

            // Declared outside the inner function, which can hand back no more than a
            // juce::Result; the full SaveResult is carried out through here. A failed save is
            // returned as a failure, so that the swap knows of it.
            SaveResult result;
            const auto swapped = swap.writeAndSwap (folder, [&] (const juce::File& fresh) {
                result = bramble::ProjectPersistence::saveProject (snapshot, fresh, folder);
                return result.ok ? juce::Result::ok() : juce::Result::fail (result.error);
            });
            // Saving and swapping must both have worked: a good save that was never swapped in is
            // not in the folder.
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
        // Runs the completion, so ok and copied are final when they are read below.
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
        // The length is asserted next, before the loop reads samples up to it.
        ASSERT_TRUE (bramble::ProjectPersistence::readTrackAudio (file (index), 2, length, length, read, error)) << error;
        ASSERT_EQ (read.getNumSamples(), length);

        // Every 97th sample is compared, 42 per channel for a loop of 4000. The tolerance of
        // 1.0e-6 leaves room for 24 bits, where one step is about 1.2e-7.
        for (int ch = 0; ch < 2; ++ch)
            for (int k = 0; k < length; k += 97)
                ASSERT_NEAR (read.getSample (ch, k), content (ch, k), 1.0e-6) << "track " << index << " channel " << ch << " sample " << k;
    }

    EngineHarness h { 1000.0, 64, 2 };
    // The project sits one level inside the scratch folder, so that the swap, which is given the
    // parent, has room beside it for the new folder.
    juce::File folder = bramble::test::makeScratchFolder ("reuse").getChildFile ("project");
    bramble::ScratchFolderSwap swap { folder.getParentDirectory() };
    // Declared after the engine it refers to, and so destroyed before it.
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
        // Identifies the file as it stands on disk. An equal stamp later means the file was
        // carried over and not written anew, also when the folder around it was replaced.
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
        // Makes both loops 4000 samples long, so that a mix-up of the two files shows in the
        // content and can't be caught by the length.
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
    // Four blocks of 64 samples: the playhead has moved, the content hasn't.
    h.process (256);
    EXPECT_EQ (EngineSession::identify (h.engine, t), before) << "playing changes nothing";

    // An overdub: none while it runs, another identity after it.
    t.pressRequest = true;
    h.process (64);
    ASSERT_EQ (t.state.load(), LoopStateMachine::State::Overdub);
    // While the layer is being recorded the content changes from block to block, so there is no
    // value that could stand for it.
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
    // Equality here rules out a plain count of changes, which would have moved on. A track brought
    // back to what was saved can thus be recognised as unchanged.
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

//==============================================================================
namespace
{
using State = LoopStateMachine::State;

/** A loop playing on track 0, a take on track 1, and a snapshotter saving both in place. */
struct TakeRig
{
    // The first loop already plays when a test starts, so a take pressed on track 1 is recorded
    // against it.
    TakeRig() : h (1000.0, 50, 2)
    {
        h.engine.syncRecord = false;
        // Lets the harness supply memory as a take gets longer; the case "no memory to grow into"
        // switches it off.
        h.servesGrowth = true;
        h.input = EngineHarness::longCode;
        h.fillLoop (0, 2000, EngineHarness::stepCode);
    }

    bool write()
    {
        // Stays false unless the completion runs and reports success, so a write that was dropped
        // counts as failed as well.
        bool ok = false;
        snapshotter.queueWrite (
            {}, [this] (const ProjectSnapshot& s) { return bramble::ProjectPersistence::saveProject (s, folder, folder); },
            [&ok] (const SaveResult& r) { ok = r.ok; }, folder);
        snapshotter.finish();
        return ok;
    }

    // Asks with the same default frame that write passes, so a difference found here comes from
    // the engine or the folder.
    bool holds() const { return snapshotter.holds (folder, {}); }

    /** Runs blocks until done holds, at most limit samples; false if it never did. */
    bool runUntil (const std::function<bool()>& done, long long limit)
    {
        // Tests done before each block of 50 samples, so a condition that already holds processes
        // nothing, and one met by the last permitted block still counts.
        for (const auto end = h.samplesProcessed() + limit; ! done(); h.process (50))
            if (h.samplesProcessed() >= end)
                return false;

        return true;
    }

    /** The saved lengths of the folder's tracks, in order. */
    std::vector<int> savedLengths() const
    {
        // Read back from project.xml rather than from the engine, so it shows what a later load
        // would find.
        std::vector<int> lengths;

        for (const auto& t : bramble::ProjectPersistence::loadProjectMetadata (folder.getChildFile ("project.xml"), 2).tracks)
            lengths.push_back (t.lengthSamples);

        return lengths;
    }

    EngineHarness h;
    juce::File folder = bramble::test::makeScratchFolder ("takes").getChildFile ("project");
    ProjectSnapshotter snapshotter { h.engine };
};
} // namespace

TEST (ProjectSnapshotterHolds, ATakeThatClosesOnTheAudioThreadAfterAWriteIsAChangeWhateverClosesIt)
{
    struct Case
    {
        const char* name;
        // The first runs before the take starts and the second once it has been recorded and
        // written midway. A case that closes by itself leaves the second empty.
        std::function<void (TakeRig&)> before, close;
    };

    const auto nothing = [] (TakeRig&) {};
    const Case cases[] = {
        { "a close queued for the bar line", nothing, [] (TakeRig& r) { r.h.track (1).pressRequest = true; } },
        { "the close after the set bars",
          [] (TakeRig& r) {
              // At 120 BPM and 1000 samples a second a beat lasts 500 samples. With four beats to
              // the bar the set length is 2000, so the 300 samples recorded before the first write
              // don't reach it.
              r.h.engine.setTempoBpm (120.0);
              r.h.engine.loopBars = 1;
          },
          nothing },
        { "a stop", nothing, [] (TakeRig& r) { r.h.track (1).stopRequest = true; } },
        { "stop all", nothing, [] (TakeRig& r) { r.h.engine.requestStopAll(); } },
        { "the longest loop", nothing, nothing },
        { "no memory to grow into", nothing,
          [] (TakeRig& r) {
              r.h.servesGrowth = false;
              // Marks the take now recording as the one whose memory could not grow. The value is
              // the take's own number, so it has to be read while that take is running.
              r.h.track (1).growFailedTake = (juce::int64) r.h.track (1).recordingTake.load();
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TakeRig rig;
        auto& take = rig.h.track (1);
        c.before (rig);

        take.pressRequest = true;
        // The press may have to wait for the playing loop, so the start is waited for rather than
        // expected in the next block.
        ASSERT_TRUE (rig.runUntil ([&] { return take.state.load() == State::Recording; }, 10000));
        rig.h.run (300, { 50 });

        // Written mid-take: the folder has the first loop only, and the take still changes.
        ASSERT_TRUE (rig.write());
        EXPECT_EQ (rig.savedLengths(), std::vector<int> { 2000 });
        // The write has just succeeded, yet the folder doesn't count as holding the session,
        // because the take goes on changing.
        EXPECT_FALSE (rig.holds());

        c.close (rig);
        // Waits for recording to end and not for Playing, since the stop cases end up stopped. The
        // limit is high for the case that records until the longest loop is reached.
        ASSERT_TRUE (rig.runUntil ([&] { return take.state.load() != State::Recording; }, 1000000));
        ASSERT_GT (take.length.load(), 0);
        EXPECT_FALSE (rig.holds()) << "the closed take is not in the folder";

        ASSERT_TRUE (rig.write());
        // The second length comes from the engine, as each way of closing may give the take a
        // different one.
        EXPECT_EQ (rig.savedLengths(), (std::vector<int> { 2000, take.length.load() }));
        EXPECT_TRUE (rig.holds());

        rig.h.run (500, { 50 });
        EXPECT_TRUE (rig.holds()) << "a loop that plays or stands stopped changes nothing";
    }
}

TEST (ProjectSnapshotterHolds, EveryChangeASaveWouldShowIsSeenAndNothingElse)
{
    struct Case
    {
        const char* name;
        std::function<void (TakeRig&)> change;
        // Whether the folder should stop holding the session after the change.
        bool changes;
    };

    // Requests are flags that the engine acts on while it processes audio, so a change made
    // through one needs a block before it shows.
    const auto block = [] (TakeRig& r) { r.h.process (50); };
    const Case cases[] = {
        { "blocks that play the loops", [] (TakeRig& r) { r.h.run (3000, { 50 }); }, false },
        { "a stop of a playing loop",
          [&] (TakeRig& r) {
              // Whether a loop plays or stands still is not something the save keeps, so stopping
              // it leaves the folder up to date.
              r.h.track (0).stopRequest = true;
              block (r);
          },
          false },
        { "a clear",
          [&] (TakeRig& r) {
              r.h.track (0).clearRequest = true;
              block (r);
          },
          true },
        { "an undo",
          [&] (TakeRig& r) {
              r.h.track (1).undoRequest = true;
              block (r);
          },
          true },
        { "an undo and its redo",
          [&] (TakeRig& r) {
              // Two requests lead back to the saved content, so the folder holds the session again
              // without a write.
              r.h.track (1).undoRequest = true;
              block (r);
              r.h.track (1).undoRequest = true;
              block (r);
          },
          false },
        { "an overdub under way",
          [&] (TakeRig& r) {
              // Left running on purpose: an overdub counts as a change before it closes, and the
              // write after it still can't hold the session.
              r.h.track (0).pressRequest = true;
              block (r);
          },
          true },
        { "a new take of the same length", [] (TakeRig& r) { r.h.fillLoop (1, 1000, secondTake); }, true },
        { "a gain", [] (TakeRig& r) { r.h.track (0).gain = 0.5f; }, true },
        { "a mute", [] (TakeRig& r) { r.h.track (0).muted = true; }, true },
        { "an effect",
          [] (TakeRig& r) {
              TrackEffects::Settings reverb;
              reverb.reverbOn = true;
              r.h.track (0).effects.setSettings (reverb);
          },
          true },
        { "a MIDI input", [] (TakeRig& r) { r.h.track (0).setMidiInDeviceId ("keys"); }, true },
        { "recorded MIDI",
          [] (TakeRig& r) {
              auto notes = juce::MidiMessageSequence();
              notes.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 10.0);
              LoopEngine::installTrackMidi (r.h.track (0), notes);
          },
          true },
        { "the tracks' order", [] (TakeRig& r) { r.h.engine.moveTrack (0, 1); }, true },
        { "a new track", [] (TakeRig& r) { r.h.engine.addTrack(); }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TakeRig rig;

        // Track 1 holds an overdubbed loop, so that undo has a layer to take back.
        rig.h.fillLoop (1, 1000, EngineHarness::longCode);
        rig.h.track (1).pressRequest = true;
        rig.h.run (400, { 50 });
        rig.h.track (1).pressRequest = true;
        rig.h.process (50);
        ASSERT_EQ (rig.h.track (1).state.load(), State::Playing);

        ASSERT_TRUE (rig.write());
        // The starting point must be held, or the cases that expect a change would pass without
        // one.
        ASSERT_TRUE (rig.holds());

        c.change (rig);
        EXPECT_EQ (rig.holds(), ! c.changes);

        // The next write holds it, unless a take still changes.
        ASSERT_TRUE (rig.write());
        // After a fresh write the one thing that can still stand in the way is a take under way.
        // The overdub case expects false here, while a closed session expects true.
        EXPECT_EQ (rig.holds(), rig.h.engine.readContentMark().isStill());
    }
}

TEST (ProjectSnapshotterHolds, AFolderHoldsOnlyWhatItsOwnLastWriteLeftThere)
{
    TakeRig rig;
    ASSERT_TRUE (rig.write());
    ASSERT_TRUE (rig.holds());

    // Another frame, another folder, a project.xml written by someone else, a moved folder.
    ProjectSnapshotter::Frame tempo;
    tempo.tempoBpm = 90.0;
    EXPECT_FALSE (rig.snapshotter.holds (rig.folder, tempo));
    EXPECT_FALSE (rig.snapshotter.holds (rig.folder.getSiblingFile ("other"), {}));

    const auto moved = rig.folder.getSiblingFile ("renamed");
    ASSERT_TRUE (rig.folder.moveFileTo (moved));
    // The snapshotter knows folders by their path, so it has to be told of a move; the earlier
    // write then counts for the new place.
    rig.snapshotter.folderMoved (rig.folder, moved);
    EXPECT_TRUE (rig.snapshotter.holds (moved, {}));

    // A space after the end changes nothing a load would read, but the file is no longer the one
    // this snapshotter wrote.
    moved.getChildFile ("project.xml").appendText (" ");
    EXPECT_FALSE (rig.snapshotter.holds (moved, {}));

    // A load notes what the folder holds; a failed write forgets it.
    rig.snapshotter.noteHeld (moved, {});
    EXPECT_TRUE (rig.snapshotter.holds (moved, {}));

    // Starts as true, so that finding false below proves the completion ran and reported the
    // failure.
    bool ok = true;
    rig.snapshotter.queueWrite (
        {}, [] (const ProjectSnapshot&) { return SaveResult {}; }, [&ok] (const SaveResult& r) { ok = r.ok; }, moved);
    rig.snapshotter.finish();
    EXPECT_FALSE (ok);
    EXPECT_FALSE (rig.snapshotter.holds (moved, {}));
}
