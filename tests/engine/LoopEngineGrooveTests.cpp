/*
 * Checks when the engine's drum machine starts, stops and resumes, which hits it plays, and how
 * these are recorded as notes and audio. The timing tests collect each block's hits with blockHits
 * and compare them with a Reference, a bare sequencer that is handed the transport the engine is
 * expected to follow. That transport must be read before the block runs, since processing moves it
 * on. Requests such as a stop-all, a press or a clear are flags that take effect in a processed
 * block, so a block is run between a request and the check of its result. Recorded notes are
 * checked after serviceDrumMachineMidi has been called.
 */
#include "AllocationCounter.h"
#include "EngineHarness.h"

#include "drums/DrumSampler.h"
#include "drums/GrooveInstrument.h"
#include "drums/GrooveStyle.h"
#include "engine/LoopEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{

using State = LoopStateMachine::State;
using bramble::GrooveSection;
using bramble::test::EngineHarness;

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
// Four beats of 24000 samples each.
constexpr int kBar = 96000; // 120 bpm

// A hit with its time counted from the harness's start instead of the block's, so that hits of
// different blocks can be put in one list and compared.
struct Hit
{
    long long time; // samples since the harness started
    int slot;
    float velocity;

    // Velocities are compared exactly too, which works because both sides get them from the same
    // kind of sequencer and groove.
    bool operator== (const Hit&) const = default;
};

std::ostream& operator<< (std::ostream& s, const Hit& h)
{
    return s << "{" << h.time << ", slot " << h.slot << ", " << h.velocity << "}";
}

/** Runs one engine block and gives the drum machine's hits of it. */
std::vector<Hit> blockHits (EngineHarness& h, int numSamples = kBlock)
{
    // Taken before the block runs, because the offsets of the pending hits count from the block's
    // first sample. A hit at offset 40 in the block that starts at 512 gets the time 552.
    const auto start = h.samplesProcessed();
    h.process (numSamples);

    std::vector<Hit> hits;
    const auto& machine = h.engine.grooveMachine;

    for (int i = 0; i < machine.getNumPendingHits(); ++i)
        hits.push_back ({ start + machine.getPendingHit (i).sampleOffset, machine.getPendingHit (i).slot, machine.getPendingHit (i).velocity });

    return hits;
}

/** A plain sequencer of the engine's style, fed the transport the engine should give. */
struct Reference : bramble::GrooveHitSink
{
    // Uses the first style in the list, so the comparison holds only while a new engine starts
    // with that same style.
    Reference() { sequencer.setGroove (bramble::compileGroove (bramble::grooveStyles().front())); }

    std::vector<Hit> block (long long transport, double samplesPerBeat, long long timeBase)
    {
        hits.clear();
        sequencer.process (transport, kBlock, samplesPerBeat, kRate, *this);
        // Sorted by time to match the order of the machine's pending hits. The sort is stable, so
        // hits on the same sample stay in the order the sequencer gave them, which the element by
        // element comparison depends on.
        std::stable_sort (hits.begin(), hits.end(), [] (const Hit& a, const Hit& b) { return a.time < b.time; });

        // Only now are the offsets turned into times since the harness started.
        for (auto& hit : hits)
            hit.time += timeBase;

        return hits;
    }

    // Called by the sequencer during process(); the time stored here is still an offset within the
    // block.
    void grooveHit (int slot, float velocity, int sampleOffset) override { hits.push_back ({ sampleOffset, slot, velocity }); }

    bramble::GrooveSequencer sequencer;
    std::vector<Hit> hits;
};

void runBlocks (EngineHarness& h, long long samples)
{
    h.run (samples, { kBlock });
}

//==============================================================================
TEST (LoopEngineGroove, StartsOnTheTempoClocksBarLine)
{
    EngineHarness h (kRate, kBlock, 1);
    h.engine.setTempoBpm (120.0);
    // Some blocks pass first, so that the start has to bring the clock to 0 after audio has
    // already run.
    runBlocks (h, 50 * kBlock);

    // Nothing else runs: the drum machine restarts the clock and begins at once.
    h.engine.startGroove (GrooveSection::A);
    EXPECT_EQ (h.engine.tempoClockPosition.load(), 0);
    EXPECT_TRUE (h.engine.anyTrackActive());

    Reference reference;
    reference.sequencer.start (GrooveSection::A);
    std::vector<Hit> expected, actual;

    // Steps the reference and the engine side by side for at least the given number of samples, in
    // whole blocks. The reference goes first, as blockHits moves both the clock and the sample
    // count that it reads.
    const auto play = [&] (long long samples) {
        for (long long end = h.samplesProcessed() + samples; h.samplesProcessed() < end;)
        {
            const auto ref = reference.block (h.engine.tempoClockPosition.load(), 24000.0, h.samplesProcessed());
            const auto hits = blockHits (h);
            expected.insert (expected.end(), ref.begin(), ref.end());
            actual.insert (actual.end(), hits.begin(), hits.end());
        }
    };

    const auto startedAt = h.samplesProcessed();
    play (150000);
    ASSERT_FALSE (actual.empty());
    EXPECT_LE (actual.front().time - startedAt, 209);

    // While it runs, a new start keeps the clock and waits for its next bar line.
    const auto clock = h.engine.tempoClockPosition.load();
    h.engine.startGroove (GrooveSection::B);
    reference.sequencer.start (GrooveSection::B);
    EXPECT_EQ (h.engine.tempoClockPosition.load(), clock);

    // An index into the list, not a time: the next hit to arrive is the first one after the
    // restart.
    const auto restartedAt = actual.size();
    play (150000);
    EXPECT_EQ (actual, expected);
    ASSERT_GT (actual.size(), restartedAt);
    // The restart comes about 150000 samples in, between the bar lines at 96000 and 192000. So the
    // first hit of B may not come before 192000, and no hit of A may fill the gap.
    EXPECT_GE (actual[restartedAt].time - startedAt, 2 * kBar);
    EXPECT_EQ (h.engine.grooveMachine.sequencer.playingSection.load(), (int) GrooveSection::B);
}

TEST (LoopEngineGroove, FollowsATaggedMasterLoopElseItsOwnClock)
{
    for (const bool tagged : { true, false })
    {
        SCOPED_TRACE (tagged ? "tagged master" : "untagged master");
        EngineHarness h (kRate, kBlock, 1);
        h.fillLoop (0, 2 * kBar, [] (int, long long) { return 0.0f; });
        h.track (0).playPosition = 50000;

        if (tagged)
        {
            h.engine.setTrackTimeSignature (0, 2.0, 4); // 8 beats: 24000 samples a beat
            ASSERT_EQ (h.engine.getProjectSamplesPerBeat(), 24000.0);
        }

        // 150 bpm makes a beat of 48000 * 60 / 150 = 19200 samples. This differs from the 24000 of
        // the tagged loop, so following the wrong clock would show in the hit times.
        h.engine.grooveMachine.ownBpm = 150.0;
        h.engine.startGroove (GrooveSection::A);
        Reference reference;
        reference.sequencer.start (GrooveSection::A);
        std::vector<Hit> expected, actual;
        // The test's own count of the machine's clock, which begins at 0 with the start and moves
        // on by one block per turn.
        long long ownClock = 0;

        while (h.samplesProcessed() < 500000)
        {
            // The loop position jumps back to 0 after 192000 samples, and the reference is given
            // that jump just as it is.
            const long long transport = tagged ? h.track (0).playPosition.load() : ownClock;
            const auto ref = reference.block (transport, tagged ? 24000.0 : 19200.0, h.samplesProcessed());
            const auto hits = blockHits (h);
            expected.insert (expected.end(), ref.begin(), ref.end());
            actual.insert (actual.end(), hits.begin(), hits.end());
            ownClock += kBlock;
        }

        // With the tag the first bar begins where the master's phase crosses its middle
        // (46000 samples in), and bars carry on across the loop's wraps.
        EXPECT_EQ (actual, expected);
        // Two empty lists would be equal as well, so a fair number of hits is asked for.
        ASSERT_GT (actual.size(), 40u);
        EXPECT_GE (actual.front().time, tagged ? 46000 : 0);
        EXPECT_LE (actual.front().time, (tagged ? 46000 : 0) + 209);
    }
}

TEST (LoopEngineGroove, StopAllPausesItAndPlayAllResumesItWhereATempoIsKnown)
{
    // What gives the beat when play-all comes: a set tempo with nothing else running, a set tempo
    // while a loop plays, a loop with a time signature, or a loop without one. Only the last
    // leaves the tempo unknown, and there the machine must not resume.
    enum class Grid
    {
        idleClock,
        busyClock,
        taggedLoop,
        freeLoop
    };

    struct Case
    {
        Grid grid;
        bool resumes;
    };

    for (const auto c : { Case { Grid::idleClock, true }, Case { Grid::busyClock, true }, Case { Grid::taggedLoop, true }, Case { Grid::freeLoop, false } })
    {
        SCOPED_TRACE ((int) c.grid);
        EngineHarness h (kRate, kBlock, 2);
        auto& machine = h.engine.grooveMachine;

        if (c.grid == Grid::idleClock || c.grid == Grid::busyClock)
            h.engine.setTempoBpm (120.0);
        else
            h.fillLoop (0, 2 * kBar, [] (int, long long) { return 0.0f; });

        if (c.grid == Grid::taggedLoop)
            h.engine.setTrackTimeSignature (0, 2.0, 4);

        h.engine.startGroove (GrooveSection::A);
        runBlocks (h, kBar / 2);
        // The groove starts in A and is moved to B, so that a resume in the section it was started
        // with would be noticed below.
        machine.sequencer.requestSection (GrooveSection::B);
        runBlocks (h, 2 * kBar);
        ASSERT_TRUE (machine.sequencer.playing.load());
        ASSERT_EQ (machine.sequencer.mainSection.load(), (int) GrooveSection::B);

        h.engine.requestStopAll();
        runBlocks (h, kBlock);
        EXPECT_FALSE (machine.isActive());
        // This flag remembers, while the machine is paused, that the next play-all should start it
        // again.
        EXPECT_TRUE (h.engine.grooveStartPending.load());
        EXPECT_FALSE (h.engine.anyTrackActive());

        // Filled only after the stop-all has been carried out, as that would have stopped this
        // track too.
        if (c.grid == Grid::busyClock)
            h.fillLoop (1, kBar, [] (int, long long) { return 0.0f; }); // something plays on

        runBlocks (h, 10000);
        const auto clockBefore = h.engine.tempoClockPosition.load();
        h.engine.requestPlayAll();
        runBlocks (h, kBlock);

        EXPECT_EQ (machine.isActive(), c.resumes);
        // Without a known tempo the pending start is kept, not dropped.
        EXPECT_EQ (h.engine.grooveStartPending.load(), ! c.resumes);

        if (c.grid == Grid::idleClock)
        {
            EXPECT_EQ (h.engine.tempoClockPosition.load(), kBlock); // restarted at the play-all
        }
        else if (c.grid == Grid::busyClock)
        {
            // With a loop sounding, the play-all must not restart the clock, so it has only moved
            // on by the one block.
            EXPECT_EQ (h.engine.tempoClockPosition.load(), clockBefore + kBlock);
        }

        if (c.resumes)
        {
            runBlocks (h, 2 * kBar);
            EXPECT_TRUE (machine.sequencer.playing.load());
            EXPECT_EQ (machine.sequencer.playingSection.load(), (int) GrooveSection::B); // its main section
        }

        // A stop of the drum machine itself forgets the resume.
        h.engine.requestStopAll();
        runBlocks (h, kBlock);
        // The stop-all has left a start pending again, in the freeLoop case too. stopGroove clears
        // it at once, without a block in between, so the play-all that follows finds nothing to
        // resume.
        h.engine.stopGroove();
        EXPECT_FALSE (h.engine.grooveStartPending.load());
        h.engine.requestPlayAll();
        runBlocks (h, kBlock);
        EXPECT_FALSE (machine.isActive());
    }
}

TEST (LoopEngineGroove, TheClickSoundsOnceTheDrumMachineRuns)
{
    EngineHarness h (kRate, kBlock, 1);
    h.engine.setTempoBpm (120.0);
    h.engine.clickEnabled = true;
    h.engine.grooveMachine.level = 0.0f; // the click alone

    // Runs past a full bar, so beats and a bar line go by; with nothing playing the click must
    // stay silent although it is enabled and a tempo is set.
    runBlocks (h, kBar + 1000);
    EXPECT_FALSE (h.engine.anyTrackActive());

    for (long long n = 0; n < h.samplesProcessed(); ++n)
        ASSERT_EQ (h.output (0, n), 0.0f);

    h.engine.startGroove (GrooveSection::A);
    const auto startedAt = h.samplesProcessed();
    runBlocks (h, 1000);

    // The downbeat click at clock 0.
    EXPECT_EQ (h.output (0, startedAt), 0.0f);
    // The click's first sample is 0 and its second is not, so the two checks together place its
    // start exactly at the groove's start.
    EXPECT_NE (h.output (0, startedAt + 1), 0.0f);

    h.engine.stopGroove();
    runBlocks (h, kBlock);
    EXPECT_FALSE (h.engine.anyTrackActive());
}

TEST (LoopEngineGroove, AClosedRecordingOfTheDrumMachineStopsIt)
{
    // Closing the recording keeps the take and stops the machine that was recorded. Clearing
    // throws the take away, and then both the machine and the pending start must be left alone.
    for (const bool close : { true, false })
    {
        SCOPED_TRACE (close ? "closed" : "cleared");
        EngineHarness h (kRate, kBlock, 1);
        h.engine.syncRecord = false;
        h.track (0).inputSource = LoopEngine::kSourceDrumMachine;
        h.engine.startGroove (GrooveSection::A);
        h.engine.grooveStartPending = true; // as if a stop-all had paused it once

        h.track (0).pressRequest = true;
        runBlocks (h, 48000);
        ASSERT_EQ (h.track (0).state.load(), State::Recording);

        if (close)
            h.track (0).pressRequest = true;
        else
            h.track (0).clearRequest = true;

        runBlocks (h, kBlock);
        EXPECT_EQ (h.track (0).state.load(), close ? State::Playing : State::Empty);
        EXPECT_EQ (h.engine.grooveMachine.sequencer.stopRequested.load(), close); // taken at the next block
        runBlocks (h, kBlock);
        // The stop request seen above has now been taken by a further block; after a clear the
        // machine is still running.
        EXPECT_EQ (h.engine.grooveMachine.isActive(), ! close);
        EXPECT_EQ (h.engine.grooveStartPending.load(), ! close);
    }
}

TEST (LoopEngineGroove, HitsAreRecordedAsDelayedNotesIntoTracksThatRecordTheDrumMachine)
{
    // Longer than a block of 256, so a note always falls due in a later block than the one its hit
    // sounds in, and has to be carried over.
    constexpr int delay = 300;
    constexpr int loopLength = 48000;
    // The conversion cuts off the fraction, so the assertion below makes sure that the product did
    // not end up just under 3360.
    const int noteLength = (int) (kRate * 0.07);
    ASSERT_EQ (noteLength, 3360);

    for (const auto state : { State::Recording, State::Overdub })
    {
        SCOPED_TRACE (LoopEngine::loopStateName (state));
        EngineHarness h (kRate, kBlock, 2);
        h.engine.setRecordLatencySamples (delay);
        ASSERT_EQ (h.engine.getPadRecordDelaySamples(), delay);

        auto& drums = h.track (0);
        auto& voice = h.track (1); // records an input, not the drum machine
        drums.inputSource = LoopEngine::kSourceDrumMachine;
        voice.inputSource = 0;

        if (state == State::Recording)
        {
            h.engine.syncRecord = false;
            drums.pressRequest = true;
            voice.pressRequest = true;
            runBlocks (h, kBlock);
        }
        else
        {
            h.fillLoop (
                0, loopLength, [] (int, long long) { return 0.0f; }, State::Overdub);
            h.fillLoop (
                1, loopLength, [] (int, long long) { return 0.0f; }, State::Overdub);
            // Close to the loop's end at 48000, so after 8000 samples the notes have to wrap round
            // it.
            drums.playPosition = 40000;
        }

        ASSERT_EQ (drums.state.load(), state);

        // The Ending: its closing kick (velocity 1) and crash (0.9) share the bar line.
        h.engine.startGroove (GrooveSection::Ending);
        std::vector<std::pair<long long, int>> blockStarts; // absolute start, track position then
        std::vector<std::tuple<long long, int, int>> due; // absolute due time, note, velocity
        const auto& instruments = bramble::grooveInstruments();
        const auto groove = bramble::compileGroove (bramble::grooveStyles().front());

        while (h.samplesProcessed() < 2 * kBar)
        {
            // Read before the block runs, since a due time is later turned into a track position
            // by its distance from the block's start.
            const int position = state == State::Recording ? drums.writePosition.load() : drums.playPosition.load();
            blockStarts.emplace_back (h.samplesProcessed(), position);

            for (const auto& hit : blockHits (h))
            {
                // Velocity 1 becomes 127 and 0.9 becomes 114 (114.3 rounded). The lower limit
                // keeps a very soft hit from becoming 0, which MIDI reads as a note-off.
                const int velocity = juce::jlimit (1, 127, (int) std::lrint (hit.velocity * 127.0f));
                due.emplace_back (hit.time + delay, instruments[(size_t) groove.slots[(size_t) hit.slot]].gmNote, velocity);
            }

            // Called only every 16 blocks, or 4096 samples, so that several notes can be waiting
            // at a time. The call after the loop deals with those of the last blocks.
            if (h.samplesProcessed() % (16 * kBlock) == 0)
                h.engine.serviceDrumMachineMidi();
        }

        h.engine.serviceDrumMachineMidi();
        ASSERT_GT (due.size(), 10u);

        // Expected: each note at the track's position at the start of the block it falls due in.
        std::vector<std::tuple<double, bool, int, int>> expected, actual; // time, on, note, velocity

        for (const auto& [time, note, velocity] : due)
        {
            // Finds the last block that starts at or before the due time. INT32_MAX makes the pair
            // sort after a block that starts at exactly that time: for 512 the search goes past
            // the block at 512, and the step back lands on it.
            const auto block = std::upper_bound (blockStarts.begin(), blockStarts.end(), std::make_pair (time, INT32_MAX)) - 1;

            if (time >= h.samplesProcessed())
                continue; // not yet due

            // In the overdub case the block at 256 starts at position 40256, so a note due at 300
            // belongs at 40300.
            long long at = block->second + (time - block->first);
            long long off = at + noteLength;

            // An overdub wraps the note's start and its end separately: a note at 47000 ends at
            // 50360, which is 2360 in the loop. A first recording has no length to wrap at yet.
            if (state == State::Overdub)
            {
                at %= loopLength;
                off = (at + noteLength) % loopLength;
            }

            expected.emplace_back ((double) at, true, note, velocity);
            expected.emplace_back ((double) off, false, note, 0);
        }

        {
            drums.editMidiSequence ([&] (juce::MidiMessageSequence&) {
                for (auto* e : drums.midiSequence)
                {
                    EXPECT_EQ (e->message.getChannel(), 10);
                    // Note-offs are entered with velocity 0 on both sides, so their own velocity
                    // plays no part in the comparison.
                    actual.emplace_back (e->message.getTimeStamp(), e->message.isNoteOn(), e->message.getNoteNumber(), e->message.isNoteOn() ? e->message.getVelocity() : 0);
                }
            });
        }

        // Notes that share a time may be stored in either order, so both lists are sorted before
        // they are compared.
        std::sort (expected.begin(), expected.end());
        std::sort (actual.begin(), actual.end());
        EXPECT_EQ (actual, expected);
        // The second track was in the same state all along but records an input, so none of the
        // notes may reach it.
        EXPECT_EQ (voice.midiSequence.getNumEvents(), 0);

        // The closing line of the Ending: kick at 127 and crash at 114 on one frame.
        const auto [lineTime, lineKick, kickVelocity] = due[due.size() - 2];
        const auto [crashTime, lineCrash, crashVelocity] = due.back();
        EXPECT_EQ (lineTime, crashTime);
        EXPECT_EQ (lineKick, 36);
        EXPECT_EQ (kickVelocity, 127);
        EXPECT_EQ (lineCrash, 49);
        EXPECT_EQ (crashVelocity, 114);
    }
}

TEST (LoopEngineGroove, ARunningDrumMachineAllocatesNothingInTheBlock)
{
    if (! bramble::test::ScopedAllocationCounter::isAvailable())
        GTEST_SKIP() << "allocation hooks are not available under the sanitizers";

    // On the tempo clock, overdubbing its notes into one track while another plays.
    EngineHarness h (kRate, kBlock, 2);
    h.engine.setTempoBpm (128.0);
    h.engine.setRecordLatencySamples (700);
    h.engine.grooveMachine.setStyle (GrooveMachine::findStyle ("big-room"));
    h.fillLoop (
        0, 4 * kBar, [] (int, long long) { return 0.0f; }, State::Overdub);
    h.fillLoop (1, kBar, EngineHarness::stepCode);
    h.track (0).inputSource = LoopEngine::kSourceDrumMachine;
    h.engine.drumMachineEffects.setSettings ([] {
        TrackEffects::Settings s;
        s.delayOn = true;
        s.delayMix = 0.3f;
        return s;
    }());
    h.engine.startGroove (GrooveSection::Intro);

    for (int b = 0; b < 12000; ++b)
    {
        if (b % 700 == 300)
            h.engine.grooveMachine.sequencer.requestFill();

        // Changes section every 2000 blocks, to B at block 1000, to A at 3000 and so on, so
        // section changes fall under the allocation count as well as fills.
        if (b % 2000 == 1000)
            h.engine.grooveMachine.sequencer.requestSection (b % 4000 == 1000 ? GrooveSection::B : GrooveSection::A);

        if (b % 16 == 0)
            h.engine.serviceDrumMachineMidi();

        // Every 50th block has 512 samples, the longest that still fits the work size.
        h.process (b % 50 == 0 ? 2 * kBlock : kBlock);
    }

    EXPECT_EQ (h.engineAllocations, 0u);
    EXPECT_TRUE (h.engine.grooveMachine.sequencer.playing.load());
    // Having no allocations would prove little if nothing had been recorded, so the notes are
    // counted as well.
    EXPECT_GT (h.track (0).midiSequence.getNumEvents(), 100);
}

TEST (LoopEngineGroove, ABlockLongerThanTheWorkSizeFeedsNothingOfTheLastBlockToTheRecording)
{
    // Without the recordings the kit makes no sound, and the wait for a feed above 0 could not
    // succeed.
    if (DrumSampler::loadLayeredPad ("tk_ks", 4, 3, 0, kRate).layers.empty())
        GTEST_SKIP() << "needs the compiled-in drum recordings, which this build does not have yet";

    EngineHarness h (kRate, kBlock, 1);
    h.engine.setTempoBpm (120.0);
    h.engine.startGroove (GrooveSection::A);

    // The highest level in the drum machine's recording feed, over both channels and the whole
    // work size, so that leftovers beyond the last block's length are found too.
    const auto feedPeak = [&] {
        float peak = 0.0f;

        for (int c = 0; c < 2; ++c)
            for (int j = 0; j < h.engine.getWorkSize(); ++j)
                peak = std::max (peak, std::abs (h.engine.readTrackSourceAtSample (LoopEngine::kSourceDrumMachine, c, nullptr, 0, j)));

        return peak;
    };

    // Runs until the first audible block. The limit of one bar makes a silent machine fail the
    // assertion below instead of looping for ever.
    while (feedPeak() == 0.0f && h.samplesProcessed() < kBar)
        h.process (kBlock);

    ASSERT_GT (feedPeak(), 0.0f);

    // One sample more than the work size of 512. The feed must be empty after it, or a recording
    // would take in the block before a second time.
    h.process (2 * kBlock + 1);
    EXPECT_EQ (feedPeak(), 0.0f);
}

TEST (LoopEngineGroove, AtLevelZeroItIsSilentButStillRecordedElseHeardThroughTheBus)
{
    EngineHarness h (kRate, kBlock, 1);
    h.engine.setTempoBpm (120.0);
    h.engine.grooveMachine.level = 0.0f;
    h.fillLoop (
        0, 2 * kBar, [] (int, long long) { return 0.0f; }, State::Overdub);
    h.track (0).inputSource = LoopEngine::kSourceDrumMachine;
    h.engine.startGroove (GrooveSection::A);
    runBlocks (h, kBar);
    h.engine.serviceDrumMachineMidi();

    // The notes do not depend on the level, so they arrive even though the outputs are checked to
    // be silent.
    EXPECT_GT (h.track (0).midiSequence.getNumEvents(), 20);

    for (long long n = 0; n < h.samplesProcessed(); ++n)
        ASSERT_EQ (h.output (0, n), 0.0f);

    if (DrumSampler::loadLayeredPad ("tk_ks", 4, 3, 0, kRate).layers.empty())
        GTEST_SKIP() << "needs the compiled-in drum recordings, which this build does not have yet";

    // At a level the kit sounds on both outputs, and the bus (the recording feed) holds it dry.
    h.engine.grooveMachine.level = 0.8f;
    const auto from = h.samplesProcessed();
    float peak = 0.0f;

    while (h.samplesProcessed() < from + kBar)
    {
        h.process (kBlock);
        // No device input is handed over here, so a peak can only come from the drum machine's
        // feed.
        peak = std::max (peak, h.engine.computeInputPeakForTrack (h.track (0), nullptr, 0, kBlock));
    }

    float loudest = 0.0f;

    for (long long n = from; n < h.samplesProcessed(); ++n)
    {
        EXPECT_EQ (h.output (0, n), h.output (1, n));
        loudest = std::max (loudest, std::abs (h.output (0, n)));
    }

    EXPECT_GT (loudest, 0.01f);
    EXPECT_GT (peak, 0.01f);
}

} // namespace
