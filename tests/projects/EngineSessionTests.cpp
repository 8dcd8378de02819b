/*
 * Checks the path of a project between the running engine and disk: track audio is copied slice by
 * slice, captured with its settings into a snapshot, saved as a folder or a state blob, and
 * restored into an engine. The copy tests run a second thread that processes blocks meanwhile, and
 * expect whole takes and no allocation in those blocks. The restore tests cover missing or
 * mismatched audio, memory limits and silent loops, and expect a refused load to leave the engine
 * as it was. Sample values follow from channel and position, so expected audio can be computed at
 * each index.
 */
#include "AllocationCounter.h"
#include "ProjectTestTools.h"
#include "core/DevLog.h"
#include "engine/EngineHarness.h"
#include "projects/EngineSession.h"
#include "projects/ProjectSave.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <thread>

#include <sys/resource.h>

namespace
{

using bramble::EngineSession;
using bramble::test::EngineHarness;
using bramble::test::makeScratchFolder;
using namespace bramble::ProjectPersistence;

constexpr double kRate = 48000.0;

float baseSample (int channel, long long i)
{
    return EngineHarness::longCode (channel, i);
}

// Built from another code than the loop's, scaled and shifted, so loop, layer and their sum can
// each be worked out on their own.
float layerSample (int channel, long long i)
{
    return 0.125f + EngineHarness::stepCode (channel, i) * 0.25f;
}

/** Track index holds a loop of length samples and, when layerLength is above 0, an overdub
    layer of that many samples.
*/
void fillTrack (EngineHarness& h, int index, int length, int layerLength)
{
    auto& t = h.track (index);

    {
        h.engine.runWithAudioHeldOff ([&] {
            // Back to the track's full capacity, since an earlier case may have shrunk the layer,
            // and cleared so that nothing of its old content lies past the new layer.
            t.overdubLayer.setSize (2, t.getCapacity());
            t.overdubLayer.clear();
            t.undone = false;
        });
    }

    h.fillLoop (index, length, baseSample, LoopStateMachine::State::Playing);
    h.engine.runWithAudioHeldOff ([&] {
        if (layerLength > 0)
        {
            for (int ch = 0; ch < t.overdubLayer.getNumChannels(); ++ch)
                for (int k = 0; k < layerLength; ++k)
                    t.overdubLayer.setSample (ch, k, layerSample (ch, k));

            t.layerDirty = true;
        }

        // Drops any commit that an earlier use of this track still owed; otherwise it would act on
        // the new loop.
        t.ledger.reset (t.getCapacity());
    });
}

//==============================================================================
TEST (EngineSessionCopy, CopiesWhatTheTrackPlaysSliceBySlice)
{
    // What the ledger still has to do with the layer: nothing, add it to the loop, or leave it
    // out.
    enum class Commit
    {
        none,
        kept,
        dropped
    };

    struct Case
    {
        const char* what;
        // A layerCapacity of 0 leaves the layer as large as fillTrack made it.
        int length, layerLength, layerCapacity;
        bool undone, silentLoop;
        Commit owed;
    };

    const Case cases[] = {
        { "undone overdub: the loop only", 5000, 5000, 0, true, false, Commit::none },
        { "redone overdub: loop and layer", 5000, 5000, 0, false, false, Commit::none },
        { "silent loop buffer: the layer only", 5000, 5000, 0, false, true, Commit::none },
        { "short layer adds its own length", 5000, 3000, 3000, false, false, Commit::none },
        { "long loop in many slices", 600000, 600000, 0, false, false, Commit::none },
        { "owed commit of a kept layer", 300000, 300000, 0, false, false, Commit::kept },
        { "owed commit of a dropped layer", 300000, 300000, 0, false, false, Commit::dropped },
    };

    // Contiguous slices of at most kReadSliceSamples over the whole loop.
    const auto slicesOf = [] (int length) {
        std::vector<std::pair<int, int>> slices;

        // The last slice takes the remainder: a loop of two full slices and 5 samples gives three
        // slices, the last one 5 long.
        for (int start = 0; start < length; start += EngineSession::kReadSliceSamples)
            slices.emplace_back (start, std::min (EngineSession::kReadSliceSamples, length - start));

        return slices;
    };

    // One engine serves all the cases, so fillTrack has to undo what the case before it changed.
    EngineHarness h (kRate, 256, 1);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        fillTrack (h, 0, c.length, c.layerLength);
        auto& t = h.track (0);

        {
            h.engine.runWithAudioHeldOff ([&] {
                // The last argument keeps the content, so the 3000 layer samples written by
                // fillTrack survive the shrinking.
                if (c.layerCapacity > 0)
                    t.overdubLayer.setSize (2, c.layerCapacity, true);

                if (c.silentLoop)
                    t.loopBuffer.clear();

                // No block is processed between here and the copy, so the commit is still owed
                // when the copy reads the track and the copy itself has to take account of it.
                if (c.owed != Commit::none)
                    t.ledger.commitLayer (t.loopBuffer, t.overdubLayer, c.length, c.owed == Commit::kept);

                t.undone = c.undone;
            });
        }

        std::vector<std::pair<int, int>> chunks;
        // Called for each copied chunk; the recorded ranges must follow each other without a gap
        // or an overlap.
        h.engine.snapshotChunkCopied = [&] (int start, int count) { chunks.emplace_back (start, count); };

        juce::AudioBuffer<float> copy;
        ASSERT_TRUE (EngineSession::copyTrackAudioForSnapshot (h.engine, t, c.length, copy));

        EXPECT_EQ (chunks, slicesOf (c.length));
        ASSERT_EQ (copy.getNumChannels(), 2);
        ASSERT_EQ (copy.getNumSamples(), c.length);

        // An owed commit decides before the undone flag does: a kept layer sounds, a dropped one
        // doesn't. Only without a commit does undone matter.
        const auto withLayer = c.owed == Commit::kept || (c.owed == Commit::none && ! c.undone);

        for (int ch = 0; ch < 2; ++ch)
        {
            // Each sample is checked up to 70000 and then each 97th, so the loop of 600000 costs
            // about 75,000 checks a channel.
            for (int i = 0; i < c.length; i += (i < 70000 ? 1 : 97))
            {
                auto expected = c.silentLoop ? 0.0f : baseSample (ch, i);

                // With a layer of 3000 under a loop of 5000, sample 2999 is the last to hold the
                // sum and sample 3000 holds the loop alone.
                if (withLayer && i < c.layerLength)
                    expected += layerSample (ch, i);

                ASSERT_FLOAT_EQ (copy.getSample (ch, i), expected) << "channel " << ch << " sample " << i;
            }
        }
    }
}

TEST (EngineSessionCopy, CopiesWhileAFakeAudioThreadPlaysWithoutAllocating)
{
    // The sanitizers bring their own allocator: there the copy runs without the count.
    const auto counting = bramble::test::ScopedAllocationCounter::isAvailable();
    constexpr int kLength = 600000;
    EngineHarness h (kRate, 256, 2);
    fillTrack (h, 0, kLength, kLength);
    fillTrack (h, 1, kLength, 0);

    // Taken before the audio thread starts, so these copies are undisturbed and serve as the
    // reference for the ones made under load.
    std::vector<juce::AudioBuffer<float>> expected (2);

    for (int i = 0; i < 2; ++i)
        EngineSession::copyTrackAudioForSnapshot (h.engine, h.track (i), kLength, expected[(size_t) i]);

    // Each chunk's time from the lock request to its release bounds the hold of the lock.
    using Clock = std::chrono::steady_clock;
    auto chunkStart = Clock::now();
    Clock::duration longestHold {};
    h.engine.snapshotChunkCopied = [&] (int, int) {
        longestHold = std::max (longestHold, Clock::now() - chunkStart);
        chunkStart = Clock::now();
    };

    std::atomic<bool> stop { false };
    std::atomic<long long> blocks { 0 };
    std::atomic<size_t> allocations { 0 };

    std::thread audio ([&] {
        // Allocated before the loop and so outside the counter, which lives for one block at a
        // time.
        std::vector<float> left (256), right (256);
        float* outputs[] = { left.data(), right.data() };

        while (! stop.load())
        {
            const bramble::test::ScopedAllocationCounter counter;
            h.engine.processAudioBlock (nullptr, 0, outputs, 2, 256);
            // Frees count as well as allocations, since either may block an audio thread.
            allocations += counter.count() + counter.releaseCount();
            ++blocks;
        }
    });

    for (int round = 0; round < 8; ++round)
    {
        for (int i = 0; i < 2; ++i)
        {
            juce::AudioBuffer<float> copy;
            // Restarts the clock for each copy, so the time spent comparing the last one isn't
            // taken for a hold of the lock.
            chunkStart = Clock::now();
            EngineSession::copyTrackAudioForSnapshot (h.engine, h.track (i), kLength, copy);

            // An exact comparison of bytes is right here, because both copies are read from the
            // same unchanged loop and layer.
            for (int ch = 0; ch < 2; ++ch)
                ASSERT_EQ (std::memcmp (copy.getReadPointer (ch), expected[(size_t) i].getReadPointer (ch), sizeof (float) * kLength), 0)
                    << "round " << round << " track " << i;
        }
    }

    // The thread is joined before the checks, so the totals are final and nothing touches the
    // engine any more.
    stop = true;
    audio.join();

    // Without a single block the allocation count of zero would prove nothing.
    EXPECT_GT (blocks.load(), 0);
    if (counting)
    {
        EXPECT_EQ (allocations.load(), 0u);
    }
    ::testing::Test::RecordProperty ("longestLockHoldMicroseconds",
                                     (int) std::chrono::duration_cast<std::chrono::microseconds> (longestHold).count());
}

TEST (EngineSessionCopy, CopiesOneWholeTakeWhileTheAudioThreadSettlesAndUndoes)
{
    // Track 0 owes the commit of a kept layer, which the audio thread's blocks add into the loop
    // a slice at a time; track 1 has its overdub undone and redone every few blocks. A copy torn
    // between a slice's loop and its layer, or between an undone and a redone part, shows.
    constexpr int kLength = 600000;
    EngineHarness h (kRate, 256, 2);

    // The two takes a copy may validly show; any mixture of them is an error.
    std::vector<float> withLayer ((size_t) kLength), loopOnly ((size_t) kLength);

    for (int i = 0; i < kLength; ++i)
    {
        loopOnly[(size_t) i] = baseSample (0, i);
        withLayer[(size_t) i] = baseSample (0, i) + layerSample (0, i);
    }

    for (int round = 0; round < 6; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        fillTrack (h, 0, kLength, kLength);
        fillTrack (h, 1, kLength, kLength);

        {
            // The commit and the flag change in one held-off step, so no block sees one without
            // the other.
            h.engine.runWithAudioHeldOff ([&] {
                auto& t = h.track (0);
                t.ledger.commitLayer (t.loopBuffer, t.overdubLayer, kLength, true);
                t.layerDirty = false;
            });
        }

        std::atomic<bool> stop { false };
        std::atomic<long long> blocks { 0 };

        std::thread audio ([&] {
            std::vector<float> left (256), right (256);
            float* outputs[] = { left.data(), right.data() };

            while (! stop.load())
            {
                // Blocks 0, 3, 6 and so on ask for the toggle, so track 1 keeps changing between
                // the two takes while it is copied.
                if (blocks.load() % 3 == 0)
                    h.track (1).undoRequest = true;

                h.engine.processAudioBlock (nullptr, 0, outputs, 2, 256);
                ++blocks;
            }
        });

        juce::AudioBuffer<float> settling, undoing;
        const auto settled = EngineSession::copyTrackAudioForSnapshot (h.engine, h.track (0), kLength, settling);
        const auto toggled = EngineSession::copyTrackAudioForSnapshot (h.engine, h.track (1), kLength, undoing);
        // Read before the stop, so blocks that finish during the join don't count as having run
        // beside the copies.
        const auto blocksDuringCopies = blocks.load();

        stop = true;
        audio.join();

        // Settling moves the layer into the loop without changing what is heard, so this copy has
        // to succeed and hold the sum throughout, however far the commit has come.
        ASSERT_TRUE (settled);
        EXPECT_EQ (std::memcmp (settling.getReadPointer (0), withLayer.data(), sizeof (float) * kLength), 0);

        // An undo under the copy fails it: the caller reads the track again.
        if (toggled)
        {
            const auto* copied = undoing.getReadPointer (0);
            // The first sample tells which take was copied; the rest of the buffer must then agree
            // with that take to the last byte.
            const auto* expected = copied[0] == withLayer[0] ? withLayer.data() : loopOnly.data();
            EXPECT_EQ (std::memcmp (copied, expected, sizeof (float) * kLength), 0);
        }
        else
        {
            // A failed copy must leave no partial audio that a caller could mistake for a take.
            EXPECT_EQ (undoing.getNumSamples(), 0);
        }

        EXPECT_GT (blocksDuringCopies, 0);
    }
}

TEST (EngineSessionCopy, ASnapshotCompletesWhileBlocksLeaveNoGap)
{
    // Blocks back to back leave the reader hardly a window: the blocks copy its slices then.
    constexpr int kLength = 300000;
    // Three tracks, the middle one left empty, so the capture has to skip it while the blocks run.
    EngineHarness h (kRate, 256, 3);
    fillTrack (h, 0, kLength, kLength);
    fillTrack (h, 2, kLength, 0);

    std::atomic<bool> stop { false };
    std::atomic<long long> blocks { 0 };
    std::atomic<size_t> allocations { 0 };

    std::thread audio ([&] {
        std::vector<float> left (256), right (256);
        float* outputs[] = { left.data(), right.data() };

        while (! stop.load())
        {
            const bramble::test::ScopedAllocationCounter counter;
            h.engine.processAudioBlock (nullptr, 0, outputs, 2, 256);
            allocations += counter.count() + counter.releaseCount();
            ++blocks;
        }
    });

    // The whole capture runs against the busy thread, with no pause made for it.
    const auto snapshot = EngineSession::capture (h.engine);
    stop = true;
    audio.join();

    EXPECT_GT (blocks.load(), 0);

    // The total means something only where the counter can hook the allocator.
    if (bramble::test::ScopedAllocationCounter::isAvailable())
    {
        EXPECT_EQ (allocations.load(), 0u);
    }

    // Entries are packed: the second one belongs to track 2, because the empty track 1 has none.
    ASSERT_EQ (snapshot.tracks.size(), 2u);
    ASSERT_EQ (snapshot.tracks[0].audio.getNumSamples(), kLength);
    ASSERT_EQ (snapshot.tracks[1].audio.getNumSamples(), kLength);

    // Track 0 is checked in channel 1 with its layer and track 2 in channel 0 without one, so
    // swapped channels or a stray layer would show.
    for (int i = 0; i < kLength; i += 7)
    {
        ASSERT_FLOAT_EQ (snapshot.tracks[0].audio.getSample (1, i), baseSample (1, i) + layerSample (1, i)) << i;
        ASSERT_FLOAT_EQ (snapshot.tracks[1].audio.getSample (0, i), baseSample (0, i)) << i;
    }

    ::testing::Test::RecordProperty ("slicesPublished", (int) h.engine.snapshotSlicesPublished.load());
}

//==============================================================================
/** Three tracks, of which 0 and 2 hold loops with settings, routing and MIDI of their own. */
void setUpThreeTracks (EngineHarness& h)
{
    fillTrack (h, 0, 4800, 4800);
    fillTrack (h, 2, 2400, 0);

    auto& t = h.track (2);
    t.gain = 1.5f;
    t.muted = true;
    t.inputSource = -3;
    t.beats = 4;
    t.midiInChannel = 3;
    t.midiOutChannel = 5;
    t.setMidiInDeviceId ("in-device");
    t.setMidiOutDeviceId ("");

    TrackEffects::Settings fx;
    fx.delayOn = true;
    fx.delayFeedback = 0.8f;
    fx.delayTime = 4;
    t.effects.setSettings (fx);

    // The sequence is changed inside the edit call, through the track's own member rather than the
    // argument, which is the same track's sequence to edit.
    t.editMidiSequence ([&] (juce::MidiMessageSequence&) {
        t.midiSequence.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 100.0);
        t.midiSequence.addEvent (juce::MidiMessage::noteOff (1, 60), 900.0);
        // Links the note-on to its note-off, so it has to follow both events.
        t.midiSequence.updateMatchedPairs();
    });
}

TEST (EngineSessionCapture, TakesTheTracksThatHoldALoop)
{
    EngineHarness h (kRate, 256, 3);
    setUpThreeTracks (h);
    h.engine.setProjectBeatsPerBar (3);

    const auto s = EngineSession::capture (h.engine);
    EXPECT_EQ (s.trackCount, 3);
    EXPECT_EQ (s.sampleRate, kRate);
    EXPECT_EQ (s.beatsPerBar, 3);
    // Nothing in the setup gave the project a tempo or a rhythm, so the snapshot must show none.
    EXPECT_EQ (s.tempoBpm, 0.0);
    EXPECT_FALSE (s.rhythmOn);
    ASSERT_EQ (s.tracks.size(), 2u);

    // The position in the list and the track's index are two things: entry 1 below carries index
    // 2.
    EXPECT_EQ (s.tracks[0].index, 0);
    EXPECT_EQ (s.tracks[0].lengthSamples, 4800);
    // The layer of track 0 is part of what it plays, so the captured audio holds the sum.
    EXPECT_FLOAT_EQ (s.tracks[0].audio.getSample (1, 10), baseSample (1, 10) + layerSample (1, 10));

    const auto& t = s.tracks[1];
    EXPECT_EQ (t.index, 2);
    EXPECT_EQ (t.lengthSamples, 2400);
    EXPECT_EQ (t.gain, 1.5f);
    EXPECT_TRUE (t.muted);
    EXPECT_EQ (t.inputSource, -3);
    EXPECT_EQ (t.beats, 4);
    EXPECT_EQ (t.midiInChannel, 3);
    EXPECT_EQ (t.midiOutChannel, 5);
    EXPECT_EQ (t.midiInDeviceId, "in-device");
    EXPECT_TRUE (t.fxDelayOn);
    EXPECT_FLOAT_EQ (t.fxDelayFeedback, 0.8f);
    EXPECT_EQ (t.fxDelayTime, 4);
    EXPECT_EQ (t.midi.getNumEvents(), 2);
    EXPECT_TRUE (t.inputSourceName.isEmpty());
    // The loop of 2400 samples ends at index 2399, so this shows that the copy reaches its end.
    EXPECT_FLOAT_EQ (t.audio.getSample (0, 2399), baseSample (0, 2399));
}

//==============================================================================
/** The project of setUpThreeTracks saved as a folder, and its metadata. */
struct SavedProject
{
    juce::File folder;
    ProjectMetadata metadata;
};

// Saves from an engine that is gone when this returns, so whatever a test restores has come
// through the files and the metadata.
SavedProject saveThreeTracks (const juce::String& name)
{
    EngineHarness h (kRate, 256, 3);
    setUpThreeTracks (h);
    const auto folder = makeScratchFolder (name).getChildFile ("Jam");
    const auto saved = saveProject (EngineSession::capture (h.engine), folder, folder);
    // A fatal assertion can't be used in a function that returns a value; callers check
    // metadata.ok instead.
    EXPECT_TRUE (saved.ok) << saved.error;
    return { folder, loadProjectMetadata (saved.projectFile, 2) };
}

// One step of a 24-bit sample, about 0.00000012: the tolerance for values that were rounded when
// written to the file.
constexpr float k24BitStep = 1.0f / 8388607.0f;

TEST (EngineSessionRestore, RefillsTheEngineAsItWasSaved)
{
    const auto saved = saveThreeTracks ("restore");
    ASSERT_TRUE (saved.metadata.ok) << saved.metadata.error;

    // Starts with more tracks than the project has, and with a loop in the last one, so the
    // restore has to remove as well as fill.
    EngineHarness h (kRate, 256, 5);
    fillTrack (h, 4, 1000, 0);
    const auto counter = h.engine.contentCounter.load();

    ASSERT_TRUE (EngineSession::restore (h.engine, saved.metadata, saved.folder));
    EXPECT_EQ (h.engine.getNumTracks(), 3);
    // A restore raises the counter by exactly one, and the counter is part of the state
    // fingerprint.
    EXPECT_EQ (h.engine.contentCounter.load(), counter + 1);

    const auto s = EngineSession::capture (h.engine);
    ASSERT_EQ (s.tracks.size(), 2u);
    EXPECT_EQ (s.tracks[1].index, 2);
    EXPECT_EQ (s.tracks[1].gain, 1.5f);
    EXPECT_TRUE (s.tracks[1].muted);
    EXPECT_EQ (s.tracks[1].midiInDeviceId, "in-device");
    EXPECT_EQ (s.tracks[1].midi.getNumEvents(), 2);
    // The track was playing when it was saved; a restored loop waits at its start instead.
    EXPECT_EQ (h.track (2).state.load(), LoopStateMachine::State::Stopped);
    EXPECT_EQ (h.track (2).playPosition.load(), 0);

    // Loop and layer come back mixed into one take, each sample within one 24-bit step of their
    // sum.
    for (int i = 0; i < 4800; i += 7)
        ASSERT_NEAR (s.tracks[0].audio.getSample (0, i), baseSample (0, i) + layerSample (0, i), k24BitStep) << i;
}

TEST (EngineSessionRestore, HandlesMissingTornAndStrayTracks)
{
    auto saved = saveThreeTracks ("restore-edges");
    ASSERT_TRUE (saved.metadata.ok);

    struct Case
    {
        const char* what;
        // Edits a copy of the metadata and may also change the audio file on disk.
        std::function<void (ProjectMetadata&)> change;
        int expectedLength;
        bool settingsApplied;
        juce::String logLine;
    };

    // File names count from one, so this is the audio of track index 2, the second entry in the
    // metadata.
    const auto wav = saved.folder.getChildFile ("track-03.wav");
    juce::MemoryBlock original;
    // Kept so that each case can start from the file as it was saved.
    wav.loadFileAsData (original);

    const Case cases[] = {
        { "missing audio with a stated length: a silent loop no longer than the loop that is there",
          [&] (ProjectMetadata& m) {
              // The metadata asks for 48000 samples of silence, but the only loop present is track
              // 0's with 4800, and that caps it.
              wav.deleteFile();
              m.tracks[1].lengthSamples = 48000;
          },
          4800,
          true,
          {} },
        { "missing audio without a stated length: stays empty",
          [&] (ProjectMetadata& m) {
              // With neither a file nor a length there is nothing to size a silent loop by.
              wav.deleteFile();
              m.tracks[1].lengthSamples = 0;
          },
          0,
          false,
          {} },
        { "a newer, longer take under the old project.xml: loaded as found",
          [&] (ProjectMetadata& m) {
              // A take of 3600 samples replaces the 2400 saved ones, so the file's size no longer
              // matches the recorded one. It is silent because the check on magnitude below
              // expects silence from each loaded case.
              juce::AudioBuffer<float> longer (2, 3600);
              longer.clear();
              wav.deleteFile();
              std::unique_ptr<juce::OutputStream> out = std::make_unique<juce::FileOutputStream> (wav);
              ASSERT_TRUE (writeWavToStream (out, longer, kRate));
              ASSERT_NE (wav.getSize(), m.tracks[1].fileBytes);
          },
          3600, true, "Track 3: audio file does not match project.xml (interrupted save); loaded as found" },
        { "a track beyond the track count is ignored",
          [&] (ProjectMetadata& m) { m.tracks[1].index = 7; },
          0,
          false,
          {} },
    };

    // The log keeps the lines of earlier cases, so callers compare the count before and after a
    // restore.
    const auto mentionsOfTornFiles = [] {
        int n = 0;

        for (const auto& line : juce::StringArray::fromLines (DevLog::snapshot()))
            n += line.contains ("does not match project.xml") ? 1 : 0;

        return n;
    };

    EngineHarness h (kRate, 256, 3);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The case before may have deleted or replaced the file.
        wav.replaceWithData (original.getData(), original.getSize());
        auto metadata = saved.metadata;
        c.change (metadata);

        // Gives the track 500 audible samples, so anything the restore fails to clear shows up in
        // the length or the magnitude.
        fillTrack (h, 2, 500, 0);
        const auto tornBefore = mentionsOfTornFiles();
        ASSERT_TRUE (EngineSession::restore (h.engine, metadata, saved.folder));
        EXPECT_EQ (h.engine.getNumTracks(), 3);

        auto& t = h.track (2);
        EXPECT_EQ (t.length.load(), c.expectedLength);
        EXPECT_EQ (t.state.load(), c.expectedLength > 0 ? LoopStateMachine::State::Stopped : LoopStateMachine::State::Empty);
        // A skipped track falls back to a gain of 1.0 and unmuted; settings left from the previous
        // case would fail here.
        EXPECT_EQ (t.gain.load(), c.settingsApplied ? 1.5f : 1.0f);
        EXPECT_EQ (t.muted.load(), c.settingsApplied);

        if (c.expectedLength > 0)
        {
            EXPECT_EQ (t.loopBuffer.getMagnitude (0, c.expectedLength), 0.0f);
        }

        // Exactly one line for the mismatched file and none for the other cases, so missing audio
        // isn't reported as an interrupted save.
        EXPECT_EQ (mentionsOfTornFiles() - tornBefore, c.logLine.isNotEmpty() ? 1 : 0);

        if (c.logLine.isNotEmpty())
        {
            EXPECT_TRUE (DevLog::snapshot().contains (c.logLine));
        }
    }

    fillTrack (h, 0, 500, 0);
    const auto before = EngineSession::stateFingerprint (h.engine);
    // Metadata that was never loaded is refused, and the loop and the fingerprint must be the same
    // afterwards.
    EXPECT_FALSE (EngineSession::restore (h.engine, ProjectMetadata(), saved.folder));
    EXPECT_EQ (EngineSession::stateFingerprint (h.engine), before);
    EXPECT_EQ (h.track (0).length.load(), 500);
}

/** A project of one loop of loopSamples in t.wav and `missing` tracks after it whose audio is gone,
    each stating the greatest length.
*/
ProjectMetadata projectWithMissingTracks (const juce::File& folder, int loopSamples, int missing)
{
    {
        // The inner scope destroys the stream, so the file is closed before anyone reads it.
        std::unique_ptr<juce::OutputStream> out = std::make_unique<juce::FileOutputStream> (folder.getChildFile ("t.wav"));
        EXPECT_TRUE (writeWavToStream (out, bramble::test::makeAudio (2, loopSamples), kRate));
    }

    ProjectMetadata metadata;
    metadata.ok = true;
    metadata.sampleRate = kRate;
    metadata.trackCount = missing + 1;

    for (int i = 0; i <= missing; ++i)
    {
        TrackMetadata t;
        t.index = i;
        // The greatest int makes any buffer sized by the stated length stand out at once.
        t.lengthSamples = i == 0 ? loopSamples : std::numeric_limits<int>::max();
        t.file = i == 0 ? "t.wav" : "gone.wav";
        metadata.tracks.push_back (t);
    }

    return metadata;
}

TEST (EngineSessionRestore, MissingTracksBesideALoopHoldNoBuffersOfTheirLengthAndCostTheBudgetNothing)
{
    // 240000 samples, which the assertion below requires to be more than a track's initial buffer.
    // Otherwise the capacity checks could not tell a small buffer from one of the loop's length.
    constexpr int kLoop = 5 * 48000;
    EngineHarness h (kRate, 256, 1);
    const auto limits = EngineSession::loadLimits (h.engine);
    ASSERT_LT (limits.initialLoopSamples, kLoop);
    // Negative until the first pass, which has no missing tracks, sets the cost of the loop alone.
    juce::int64 aloneBytes = -1;

    for (const int missing : { 0, 1, 9 })
    {
        SCOPED_TRACE (juce::String (missing) + " missing");
        const auto folder = makeScratchFolder ("missing-beside-a-loop");
        const auto metadata = projectWithMissingTracks (folder, kLoop, missing);
        const auto plan = planProjectLoad (metadata, folder, limits);
        ASSERT_TRUE (plan.ok) << plan.error;

        if (aloneBytes < 0)
            aloneBytes = plan.bytes;

        // One or nine missing tracks must cost as much as none: the plan counts no bytes for their
        // silence.
        EXPECT_EQ (plan.bytes, aloneBytes);

        // The same engine takes all three projects and so goes from one track to two and then to
        // ten.
        ASSERT_TRUE (EngineSession::restore (h.engine, metadata, folder));
        ASSERT_EQ (h.engine.getNumTracks(), missing + 1);
        EXPECT_GE (h.track (0).getCapacity(), kLoop);

        for (int i = 1; i <= missing; ++i)
        {
            const auto& t = h.track (i);
            EXPECT_EQ (plan.entries[(size_t) i].source, EntryLoad::Source::silence) << i;
            // The length is that of the loop present while the capacity stays at the initial size:
            // a silent loop may be longer than its buffers.
            EXPECT_EQ (t.length.load(), kLoop) << i;
            EXPECT_EQ (t.state.load(), LoopStateMachine::State::Stopped) << i;
            EXPECT_EQ (t.getCapacity(), limits.initialLoopSamples) << i;
            EXPECT_EQ (t.getLayerCapacity(), limits.initialLoopSamples) << i;
        }
    }
}

TEST (EngineSessionRestore, TheProcesssMemoryLimitsRefuseALoadThatFitsWithoutThem)
{
    // A loop of ten seconds and its reads need about 15 MB: more than half of what the process may
    // still map under a limit 16 MB above what it maps now.
    constexpr juce::int64 kHeadroom = (juce::int64) 16 << 20;
    const auto folder = makeScratchFolder ("restore-too-large");
    // One loop of 480000 samples and three tracks without audio, four tracks in all.
    const auto metadata = projectWithMissingTracks (folder, 10 * 48000, 3);

    for (const auto resource : { RLIMIT_AS, RLIMIT_DATA })
    {
        SCOPED_TRACE (resource == RLIMIT_AS ? "address space" : "data");
        EngineHarness h (kRate, 256, 3);
        // Without the limit the same project loads, so the refusal further down can only come from
        // the limit.
        ASSERT_TRUE (EngineSession::restore (h.engine, metadata, folder));
        EXPECT_EQ (h.engine.getNumTracks(), 4);

        // Back to three tracks with one short loop, a state that differs from the project and
        // would betray a partly done restore.
        h.engine.setTrackCount (3);
        h.engine.clearAllTracksUnderLock();
        fillTrack (h, 2, 500, 0);
        const auto before = EngineSession::stateFingerprint (h.engine);
        const auto capacity = h.track (0).getCapacity();

        // Starts as true, so the false expected below must come from the call.
        bool restored = true;
        // The limit holds for the restore alone; the checks after it run without one.
        const auto run = bramble::test::runUnderSoftLimit (resource, kHeadroom,
                                                           [&] { restored = EngineSession::restore (h.engine, metadata, folder); });

        // A process can't raise its soft limit above the hard one, so on such a machine the case
        // can't be set up.
        if (run == bramble::test::LimitedRun::hardLimitTooLow)
            GTEST_SKIP() << "the hard limit is below what the test sets";

        ASSERT_EQ (run, bramble::test::LimitedRun::ran);

        EXPECT_FALSE (restored);
        EXPECT_EQ (EngineSession::stateFingerprint (h.engine), before);
        EXPECT_EQ (h.engine.getNumTracks(), 3);
        // The capacity shows that the refusal came before the track's buffers were resized.
        EXPECT_EQ (h.track (0).getCapacity(), capacity);
        EXPECT_TRUE (DevLog::snapshot().contains ("Project not restored: its loops need "));
    }
}

TEST (EngineSessionRestore, ASilentLoopIsSavedAsSilenceOfItsLengthAndComesBackSo)
{
    // 336011 samples, 11 past a whole number of seconds, so a length rounded on the way would
    // show.
    constexpr int kSilent = 7 * 48000 + 11;

    for (const bool blob : { false, true })
    {
        SCOPED_TRACE (blob ? "through the state blob" : "through a folder save");
        EngineHarness h (kRate, 256, 2);
        fillTrack (h, 0, 4800, 0);
        // No audio is passed, so the track gets a length but no buffers to match, which the
        // capacity check below confirms.
        ASSERT_TRUE (h.engine.installStoppedLoop (h.track (1), nullptr, kSilent, LoopTrack::kDefaultInputSource));
        h.track (1).gain = 0.5f;
        ASSERT_LT (h.track (1).getCapacity(), kSilent);

        // Only what the silent loop's buffers hold is copied; the file holds the rest as silence.
        auto snapshot = EngineSession::capture (h.engine);
        ASSERT_EQ (snapshot.tracks.size(), 2u);
        EXPECT_EQ (snapshot.tracks[1].lengthSamples, kSilent);
        // The snapshot carries two lengths here: lengthSamples for the loop and the shorter audio
        // that was really copied.
        EXPECT_EQ (snapshot.tracks[1].audio.getNumSamples(), h.track (1).getCapacity());

        // Begins with one track, so the reload has to add the second.
        EngineHarness reloaded (kRate, 256, 1);

        if (blob)
        {
            juce::MemoryBlock state;
            // The blob is written from the engine and captures for itself; the snapshot above
            // serves the folder save only.
            ASSERT_TRUE (EngineSession::writeStateChunk (h.engine, state));
            ASSERT_TRUE (EngineSession::readStateChunk (reloaded.engine, state.getData(), (int) state.getSize()));
        }
        else
        {
            const auto folder = makeScratchFolder ("silent-loop-saved").getChildFile ("Jam");
            const auto saved = saveProject (snapshot, folder, folder);
            ASSERT_TRUE (saved.ok) << saved.error;

            TrackAudioHeader header;
            juce::String error;
            ASSERT_TRUE (readTrackAudioHeader (folder.getChildFile (trackAudioFileName (1)), header, error)) << error;
            // The file has the full length although the snapshot's audio is shorter: the save
            // filled up the rest.
            EXPECT_EQ (header.numFrames, kSilent);

            const auto metadata = loadProjectMetadata (saved.projectFile, 2);
            ASSERT_TRUE (EngineSession::restore (reloaded.engine, metadata, folder));
        }

        ASSERT_EQ (reloaded.engine.getNumTracks(), 2);
        const auto& t = reloaded.track (1);
        EXPECT_EQ (t.length.load(), kSilent);
        EXPECT_EQ (t.state.load(), LoopStateMachine::State::Stopped);
        EXPECT_EQ (t.gain.load(), 0.5f);
        // After the reload the track is backed by a real file, so its buffers hold the whole loop
        // and the silence can be read from them.
        ASSERT_GE (t.getCapacity(), kSilent);

        for (int ch = 0; ch < t.loopBuffer.getNumChannels(); ++ch)
            EXPECT_EQ (t.loopBuffer.getMagnitude (ch, 0, kSilent), 0.0f) << ch;

        EXPECT_EQ (reloaded.track (0).length.load(), 4800);
    }
}

//==============================================================================
TEST (EngineSessionCapture, SavesTheLoopsInMemoryWithoutARunningDevice)
{
    // Three ways for the engine to have no running device while its loops are still in memory.
    enum class Device
    {
        stoppedBeforeTheSave,
        lostDuringTheCopy,
        neverRanAfterARestore
    };

    struct Case
    {
        const char* what;
        Device device;
    };

    const Case cases[] = {
        { "the device stopped before the save", Device::stoppedBeforeTheSave },
        { "the server went while the loops were copied", Device::lostDuringTheCopy },
        { "no device ran since the project was restored", Device::neverRanAfterARestore },
    };

    const auto saved = saveThreeTracks ("no-device-source");
    ASSERT_TRUE (saved.metadata.ok) << saved.metadata.error;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // An engine that no device has ever started, used by the restore case alone.
        LoopEngine restored;
        EngineHarness h (kRate, 256, 3);
        // The rest of the test goes through this pointer and so treats both engines alike.
        auto* engine = &h.engine;

        if (c.device == Device::neverRanAfterARestore)
        {
            engine = &restored;
            ASSERT_TRUE (EngineSession::restore (restored, saved.metadata, saved.folder));
        }
        else
        {
            setUpThreeTracks (h);
        }

        if (c.device == Device::stoppedBeforeTheSave)
            h.engine.deviceStopped();

        // Fires after the first copied chunk, so the device is gone while the remaining audio is
        // still to be read.
        if (c.device == Device::lostDuringTheCopy)
            h.engine.snapshotChunkCopied = [&] (int, int) { h.engine.deviceStopped(); };

        const auto folder = makeScratchFolder ("no-device").getChildFile ("Jam");
        const auto result = saveProject (EngineSession::capture (*engine), folder, folder);
        ASSERT_TRUE (result.ok) << result.error;
        // The engine reports no rate in any of the cases, yet the saved project must state 48000.
        // The rate written therefore has to be that of the loops, not of the device.
        EXPECT_EQ (engine->getSampleRate(), 0.0);

        const auto metadata = loadProjectMetadata (result.projectFile, 2);
        ASSERT_TRUE (metadata.ok) << metadata.error;
        EXPECT_EQ (metadata.sampleRate, kRate);
        ASSERT_EQ (metadata.tracks.size(), 2u);

        juce::AudioBuffer<float> audio;
        juce::String error;
        ASSERT_TRUE (readTrackAudio (folder.getChildFile (metadata.tracks[1].file), 2, 100000, 0, audio, error)) << error;
        // The whole loop of track 2 was saved, not just the part copied before the device went.
        ASSERT_EQ (audio.getNumSamples(), 2400);
        EXPECT_NEAR (audio.getSample (0, 2399), baseSample (0, 2399), k24BitStep);
    }
}

TEST (EngineSessionCapture, TheLastReadKeepsEachTracksAudioWithItsOwnSettings)
{
    // Every copy is spoiled by a new take until the last read; just before it, the list changes.
    struct Case
    {
        const char* what;
        bool remove;
    };

    const Case cases[] = {
        { "the first track moved to the end", false },
        { "the first track removed", true },
    };

    // Several slices a track, so a change made after the first chunk falls in the middle of a
    // copy.
    constexpr int kLength = 3 * EngineSession::kReadSliceSamples;
    // A constant level marks a track's audio and a gain marks its settings. Both use the same
    // position in their list, so a mismatched pair can be recognised after the tracks have moved.
    const float levels[] = { 0.1f, 0.2f, 0.3f };
    const float gains[] = { 0.5f, 0.75f, 1.25f };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EngineHarness h (kRate, 256, 3);

        for (int i = 0; i < 3; ++i)
        {
            const auto level = levels[i];
            h.fillLoop (i, kLength, [level] (int, long long) { return level; });
            h.track (i).gain = gains[i];
        }

        int spoiled = 0;
        h.engine.snapshotChunkCopied = [&] (int, int) {
            // Enough copies are spoiled; the last permitted attempt runs undisturbed.
            if (spoiled >= EngineSession::kMaxCaptureAttempts - 1)
                return;

            // The copy in progress is always of the first track in the list.
            h.track (0).recordingTake.fetch_add (1);

            // Only the last spoiled copy goes on to change the list, so the final read meets an
            // order the earlier ones never saw.
            if (++spoiled < EngineSession::kMaxCaptureAttempts - 1)
                return;

            if (c.remove)
            {
                h.track (0).clearRequest = true;
                // The clear is just a request until a block carries it out, and the track is to be
                // empty before it is removed.
                h.process (64);
                ASSERT_TRUE (h.engine.removeTrack (0));
            }
            else
            {
                // The order becomes 1, 2, 0, so the gains now read 0.75, 1.25, 0.5.
                h.engine.moveTrack (0, 2);
            }
        };

        const auto s = EngineSession::capture (h.engine);
        ASSERT_EQ (spoiled, EngineSession::kMaxCaptureAttempts - 1);
        ASSERT_EQ (s.tracks.size(), c.remove ? 2u : 3u);
        EXPECT_EQ (s.trackCount, c.remove ? 2 : 3);

        for (const auto& t : s.tracks)
        {
            ASSERT_EQ (t.audio.getNumSamples(), kLength);
            const auto* track = h.engine.getTrack (t.index);
            ASSERT_NE (track, nullptr);
            // Finds which original track the settings came from. A gain that matches none gives 3
            // and fails the next line.
            const auto k = (size_t) std::distance (std::begin (gains), std::find (std::begin (gains), std::end (gains), t.gain));
            ASSERT_LT (k, 3u) << "gain " << t.gain;
            // The audio must have the level of the same original track; audio paired with a
            // neighbour's settings fails here.
            EXPECT_FLOAT_EQ (t.audio.getSample (1, kLength - 1), levels[k]) << "track " << t.index;
            // The index in the snapshot must lead to that track in the changed list too.
            EXPECT_EQ (track->gain.load(), t.gain) << "track " << t.index;
        }
    }
}

//==============================================================================
class EngineSessionState : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The state blob's work folders land here, away from other test processes.
        temporary = makeScratchFolder ("tmp");
        ::setenv ("TMPDIR", temporary.getFullPathName().toRawUTF8(), 1);
    }

    juce::File temporary;
};

TEST_F (EngineSessionState, RoundTripsThroughTheBlobAndLeavesNoWorkFolder)
{
    EngineHarness source (kRate, 256, 3);
    setUpThreeTracks (source);

    juce::MemoryBlock blob;
    ASSERT_TRUE (EngineSession::writeStateChunk (source.engine, blob));

    // One track against the blob's three, so the track count has to come from the blob.
    EngineHarness target (kRate, 256, 1);
    ASSERT_TRUE (EngineSession::readStateChunk (target.engine, blob.getData(), (int) blob.getSize()));
    EXPECT_EQ (target.engine.getNumTracks(), 3);
    EXPECT_EQ (target.track (2).length.load(), 2400);
    EXPECT_EQ (target.track (2).gain.load(), 1.5f);
    // Both writing and reading the blob must have removed their work folders by now.
    EXPECT_EQ (temporary.getChildFile ("Brambletune").findChildFiles (juce::File::findFilesAndDirectories, false).size(), 0);

    // The loops in memory are written at their own rate after the device stopped.
    source.engine.deviceStopped();
    EXPECT_TRUE (EngineSession::writeStateChunk (source.engine, blob));
    EXPECT_FALSE (blob.isEmpty());
}

TEST_F (EngineSessionState, RefusesBadBlobsAndLeavesTheEngineAlone)
{
    juce::MemoryBlock hostile;

    {
        // A project.xml naming a track beyond the engine's limit is refused whole.
        const juce::String xml = "<brambletune-project version=\"1\"><tracks><track index=\"100\" file=\"track-100.wav\"/></tracks></brambletune-project>";
        juce::MemoryBlock xmlBytes (xml.toRawUTF8(), xml.getNumBytesAsUTF8());
        juce::ZipFile::Builder builder;
        // The builder takes over the stream, but the stream reads xmlBytes without a copy, so the
        // block must live until the zip is written.
        builder.addEntry (new juce::MemoryInputStream (xmlBytes, false), 0, "project/project.xml", juce::Time::getCurrentTime());
        // The stream trims the block to its real size when it is destroyed, at the end of this
        // scope and before the bytes are used.
        juce::MemoryOutputStream out (hostile, false);
        ASSERT_TRUE (builder.writeToStream (out, nullptr));
    }

    juce::MemoryBlock random (4096);
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    juce::Random (7).fillBitsRandomly (random.getData(), random.getSize());

    struct Case
    {
        const char* what;
        // A reference, so the blocks have to outlive the table.
        const juce::MemoryBlock& bytes;
    };

    const juce::MemoryBlock empty;
    const Case cases[] = { { "empty", empty }, { "random", random }, { "hostile project.xml", hostile } };

    EngineHarness h (kRate, 256, 3);
    setUpThreeTracks (h);
    const auto before = EngineSession::stateFingerprint (h.engine);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_FALSE (EngineSession::readStateChunk (h.engine, c.bytes.getData(), (int) c.bytes.getSize()));
        EXPECT_EQ (EngineSession::stateFingerprint (h.engine), before);
        EXPECT_EQ (h.track (0).length.load(), 4800);
        // The fingerprint leaves out the audio, so a sample is compared as well.
        EXPECT_EQ (h.track (0).loopBuffer.getSample (1, 77), baseSample (1, 77));
        EXPECT_EQ (temporary.getChildFile ("Brambletune").findChildFiles (juce::File::findFilesAndDirectories, false).size(), 0);
    }
}

TEST (EngineSessionFingerprint, ChangesWithTheProjectStateOnly)
{
    EngineHarness h (kRate, 256, 3);
    setUpThreeTracks (h);
    auto& engine = h.engine;
    const auto first = EngineSession::stateFingerprint (engine);
    // Reading the fingerprint must not change it; otherwise an untouched project would look
    // modified.
    EXPECT_EQ (EngineSession::stateFingerprint (engine), first);

    // The audio itself does not count.
    h.track (0).loopBuffer.setSample (0, 3, 0.75f);
    EXPECT_EQ (EngineSession::stateFingerprint (engine), first);

    // The changes add up, and each is compared with the state just before it rather than with the
    // first one.
    const std::function<void()> changes[] = {
        [&] { h.track (0).muted = true; },
        [&] {
            // Track 1 holds no loop, yet its effect settings count as project state.
            auto fx = h.track (1).effects.getSettings();
            fx.reverbSize = 0.7f;
            h.track (1).effects.setSettings (fx);
        },
        [&] { h.track (2).setMidiOutDeviceId ("out-device"); },
        [&] { engine.contentCounter.fetch_add (1); },
    };

    auto previous = first;

    for (const auto& change : changes)
    {
        change();
        const auto next = EngineSession::stateFingerprint (engine);
        EXPECT_NE (next, previous);
        previous = next;
    }
}

} // namespace
