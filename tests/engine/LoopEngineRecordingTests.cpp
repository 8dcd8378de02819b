/*
 * Checks how LoopEngine records, closes, overdubs and clears loops, driven block by block through
 * an EngineHarness. A test raises a request flag on a track, runs a block so that the engine
 * serves it, then reads the track's state, length, buffers and pending event. The input is mostly
 * a code of channel and absolute sample number, so a recorded or played sample can be compared
 * with the input position it should come from. Pending events are often taken with exchange (0),
 * so that a later check sees the next event and not the old one.
 */
#include "EngineHarness.h"

#include "engine/LoopEngine.h"

#include <gtest/gtest.h>

namespace
{

using State = LoopStateMachine::State;
using Event = LoopStateMachine::Event;
using bramble::test::EngineHarness;

float input (int channel, long long n)
{
    return EngineHarness::longCode (channel, n);
}

/** Presses a track and runs one block so that the press is served. */
void press (EngineHarness& h, int track, int blockSize)
{
    // The request is served at the start of the block, so the block itself counts: a press that
    // starts a recording with a block of 50 leaves 50 samples recorded. Later run lengths are
    // reduced by that amount.
    h.track (track).pressRequest = true;
    h.process (blockSize);
}

/** Checks that track `index` holds the input recorded from absolute sample `from` on. */
void expectRecorded (EngineHarness& h, int index, long long from, int length)
{
    const auto& t = h.track (index);

    // Steps by 7 to keep long loops cheap to check. A failed ASSERT leaves this helper only; the
    // calling test goes on with its next statement.
    for (int ch = 0; ch < 2; ++ch)
        for (int k = 0; k < length; k += 7)
            ASSERT_FLOAT_EQ (t.loopBuffer.getSample (ch, k), input (ch, from + k)) << "track " << index << " sample " << k;
}

//==============================================================================
TEST (LoopRecording, AFirstLoopWithoutMasterClosesAtOnceWithItsLength)
{
    EngineHarness h (1000.0, 50, 1);
    // Without this the press would arm the track until the input rises above the noise floor, and
    // the recording would not start with the press.
    h.engine.syncRecord = false;
    h.input = input;

    press (h, 0, 50);
    EXPECT_EQ (h.track (0).state.load(), State::Recording);
    EXPECT_EQ (h.track (0).pendingEvent.exchange (0), (int) Event::RecordingStarted);

    h.run (300, { 50, 13, 37 });
    // The press is served before its block is recorded, so the length is 50 + 300 = 350 and not
    // 400. The same block already plays the loop: output samples 350 to 399 are loop samples 0 to
    // 49.
    press (h, 0, 50); // recorded 350 at the press

    const auto& t = h.track (0);
    EXPECT_EQ (t.state.load(), State::Playing);
    EXPECT_EQ (t.length.load(), 350);
    EXPECT_EQ (t.pendingEvent.load(), (int) Event::PlaybackStarted);
    expectRecorded (h, 0, 0, 350);

    // It plays from its start in the block of the press.
    EXPECT_FLOAT_EQ (h.output (0, 350), input (0, 0));
    EXPECT_FLOAT_EQ (h.output (1, 399), input (1, 49));
}

TEST (LoopRecording, APressOnATooShortRecordingIsIgnoredAndAStopClearsIt)
{
    EngineHarness h (1000.0, 50, 1);
    h.engine.syncRecord = false;
    h.input = input;

    press (h, 0, 50);
    h.run (50, { 50 });
    press (h, 0, 10); // 100 recorded, below the minimum of 150

    EXPECT_EQ (h.track (0).state.load(), State::Recording);
    EXPECT_EQ (h.track (0).pendingEvent.exchange (0), (int) Event::PressIgnoredTooShort);

    // The ignored press left the track recording, and its block brought the take to 110 samples.
    // That is still under 150, so the stop discards it instead of keeping a loop.
    h.track (0).stopRequest = true;
    h.process (10);
    EXPECT_EQ (h.track (0).state.load(), State::Empty);
    EXPECT_EQ (h.track (0).pendingEvent.load(), (int) Event::Cleared);
}

// Tests both sides of the limit for both requests. One sample short, a press is ignored and the
// recording goes on, while a stop throws the take away; at 150 samples either request closes the
// loop, to Playing or to Stopped.
TEST (LoopRecording, APressOrAStopAtExactlyTheMinimumLengthClosesTheLoop)
{
    struct Case
    {
        bool stop;
        int recorded;
        State state;
        Event event;
        int length;
    };

    const Case cases[] = {
        { false, 149, State::Recording, Event::PressIgnoredTooShort, 0 },
        { false, 150, State::Playing, Event::PlaybackStarted, 150 },
        { true, 149, State::Empty, Event::Cleared, 0 },
        { true, 150, State::Stopped, Event::PlaybackStopped, 150 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((c.stop ? "stop after " : "press after ") + std::to_string (c.recorded));
        EngineHarness h (1000.0, 50, 1);
        h.engine.syncRecord = false;
        h.input = input;
        ASSERT_EQ (h.engine.getMinimumRecordingSamples(), 150);

        press (h, 0, 50);
        // The starting press has already recorded 50 samples, so 149 needs 99 more, run as blocks
        // of 50 and 49.
        h.run (c.recorded - 50, { 50 });
        ASSERT_EQ (h.track (0).getRecordedLength(), c.recorded);

        (c.stop ? h.track (0).stopRequest : h.track (0).pressRequest) = true;
        // The request is served before these 10 samples, so they cannot lift a take of 149 over
        // the minimum.
        h.process (10);

        EXPECT_EQ (h.track (0).state.load(), c.state);
        EXPECT_EQ (h.track (0).pendingEvent.load(), (int) c.event);
        EXPECT_EQ (h.track (0).length.load(), c.length);
    }
}

//==============================================================================
// A 2 s master at 48 kHz, then a second take pressed after each recorded length of the grid table.
struct QuantizedTake
{
    // Samples recorded when the closing press arrives. The test runs blocks of 100, so this must
    // be a multiple of 100 for the press to land exactly there.
    int recorded;
    // Loop length expected after the close: a quarter, a half, one or two times the master's 96000
    // samples.
    int length;
    // True when the take has already passed the expected length and is cut back at once; false
    // when it keeps recording until it reaches that length.
    bool late;
};

// The recorded lengths in the table differ from each other, so the names stay unique, as
// GoogleTest requires.
std::string nameOfTake (const ::testing::TestParamInfo<std::tuple<QuantizedTake, bool>>& info)
{
    return "Recorded" + std::to_string (std::get<0> (info.param).recorded) + (std::get<1> (info.param) ? "_MasterFirst" : "_MasterAfter");
}

class QuantizedClose : public ::testing::TestWithParam<std::tuple<QuantizedTake, bool>>
{
};

TEST_P (QuantizedClose, ASecondTakeClosesOnTheMastersGridInPhase)
{
    const auto [take, masterFirst] = GetParam();
    constexpr int kBlock = 100, kMaster = 96000;
    // Running each take with the master at index 0 and at index 1 shows that the result does not
    // depend on the order of the tracks.
    const int master = masterFirst ? 0 : 1;
    const int second = masterFirst ? 1 : 0;

    EngineHarness h (48000.0, kBlock, 2);
    h.servesGrowth = true;
    h.engine.syncRecord = false;
    h.input = input;

    press (h, master, kBlock);
    h.run (kMaster - kBlock, { kBlock });
    press (h, master, kBlock);
    ASSERT_EQ (h.track (master).length.load(), kMaster);

    // Armed while the master plays; records from its next boundary at 2 x kMaster.
    press (h, second, kBlock);
    EXPECT_EQ (h.track (second).state.load(), State::Armed);
    // The two presses since the master's 96000 samples ran 100 samples each, so 96200 are
    // processed and 95800 remain to the boundary at 192000.
    EXPECT_EQ (h.engine.getSamplesUntilArmedStart(), kMaster - 2 * kBlock);
    // Ends a block exactly on the boundary, so the next run counts recorded samples from zero.
    h.run (2 * kMaster - h.samplesProcessed(), { kBlock });
    h.run (take.recorded, { kBlock });
    ASSERT_EQ (h.track (second).state.load(), State::Recording);

    press (h, second, kBlock);
    auto& t = h.track (second);

    if (take.late)
    {
        // A late close needs no further block: after 30000 recorded samples the loop becomes the
        // first 24000 of them, and playback starts in the block of the press.
        EXPECT_EQ (t.pendingEvent.exchange (0), (int) Event::LateCloseTrimmed);
        EXPECT_EQ (t.state.load(), State::Playing);
    }
    else
    {
        EXPECT_EQ (t.pendingEvent.exchange (0), (int) Event::CloseQueued);
        EXPECT_EQ (t.queuedCloseLength.load(), take.length);
        // Runs exactly to the sample where the queued length is full. For a length of 24000 that
        // is 192000 + 24000 = 216000, and the track must already be Playing when that block ends.
        h.run (2 * kMaster + take.length - h.samplesProcessed(), { kBlock, 300 });
        EXPECT_EQ (t.state.load(), State::Playing);
        EXPECT_EQ (t.pendingEvent.exchange (0), (int) Event::PlaybackStarted);
    }

    EXPECT_EQ (t.length.load(), take.length);
    expectRecorded (h, second, 2 * kMaster, take.length);

    // Both loops sound, the new one in phase with its start on the master boundary.
    const long long from = h.samplesProcessed() + kBlock;
    // The block just after the close is left out of the comparison. The mixed block sizes make the
    // loops cross block edges at changing offsets.
    h.run (3000, { kBlock, 1, 299 });

    // The expected output is the sum of both loops. For the take of 30000 cut to 24000, the first
    // compared sample is 222200: the master is at 222200 % 96000 = 30200 and the take at 30200 %
    // 24000 = 6200, so it resumes as if it had looped since the boundary.
    for (long long n = from; n < h.samplesProcessed(); n += 3)
        for (int ch = 0; ch < 2; ++ch)
            ASSERT_FLOAT_EQ (h.output (ch, n), input (ch, n % kMaster) + input (ch, 2 * kMaster + (n - 2 * kMaster) % take.length)) << n;
}

// The table is not a plain rounding to the nearest length: 70000 is nearer to 48000 but must go on
// to 96000, and 120000 is nearer to 96000 but must go on to 192000. Combined with Bool, the nine
// takes give 18 tests.
INSTANTIATE_TEST_SUITE_P (TheGridTable, QuantizedClose,
                          ::testing::Combine (::testing::Values (QuantizedTake { 10000, 24000, false }, QuantizedTake { 30000, 24000, true },
                                                                 QuantizedTake { 40000, 48000, false }, QuantizedTake { 50000, 48000, true },
                                                                 QuantizedTake { 70000, 96000, false }, QuantizedTake { 100000, 96000, true },
                                                                 QuantizedTake { 120000, 192000, false }, QuantizedTake { 200000, 192000, true },
                                                                 QuantizedTake { 204000, 192000, true }),
                                              ::testing::Bool()),
                          nameOfTake);

//==============================================================================
TEST (LoopRecording, AStopWhileRecordingClosesOnTheGridThenStops)
{
    EngineHarness h (1000.0, 50, 2);
    h.engine.syncRecord = false;
    h.input = input;
    h.fillLoop (0, 2000, [] (int, long long) { return 0.0f; });
    h.run (50, { 50 });

    press (h, 1, 50); // armed, starts at 2000
    // Stops at sample 2170, so the take holds 170 samples. That is above the minimum of 150, and
    // the stop therefore queues a close instead of clearing the track.
    h.run (2000 + 170 - h.samplesProcessed(), { 50, 20 });
    ASSERT_EQ (h.track (1).state.load(), State::Recording);

    h.track (1).stopRequest = true;
    h.run (50, { 50 }); // 170 recorded: waits for the quarter at 500
    EXPECT_EQ (h.track (1).pendingEvent.exchange (0), (int) Event::CloseQueued);
    // Keeps the memory that a stop queued this close, so that it ends in Stopped where a press
    // would end in Playing.
    EXPECT_TRUE (h.track (1).stopAfterClose.load());

    h.run (2500 - h.samplesProcessed(), { 50 });
    EXPECT_EQ (h.track (1).state.load(), State::Stopped);
    EXPECT_EQ (h.track (1).length.load(), 500);
    EXPECT_EQ (h.track (1).playPosition.load(), 0);
    EXPECT_EQ (h.track (1).pendingEvent.load(), (int) Event::PlaybackStopped);
    expectRecorded (h, 1, 2000, 500);
}

TEST (LoopRecording, TheRecordLatencyIsCutFromTheStartOfABoundaryRecording)
{
    EngineHarness h (1000.0, 50, 2);
    // Input arrives 30 samples after the sound it was played to, so the take begins with input
    // sample 2030, and the samples from 2000 to 2029 are left out.
    h.engine.setRecordLatencySamples (30);
    h.input = input;
    h.fillLoop (0, 2000, [] (int, long long) { return 0.0f; });
    h.run (50, { 50 });

    press (h, 1, 50);
    h.run (2000 + 300 - h.samplesProcessed(), { 50 });
    press (h, 1, 50); // 270 recorded: the close waits for the quarter at 500
    EXPECT_EQ (h.track (1).queuedCloseLength.load(), 500);

    // The latency also delays the end of the take: 2000 + 30 + 500 = 2530, which lies inside this
    // run.
    h.run (2600 - h.samplesProcessed(), { 50 });
    EXPECT_EQ (h.track (1).state.load(), State::Playing);
    EXPECT_EQ (h.track (1).length.load(), 500);
    expectRecorded (h, 1, 2000 + 30, 500);
}

TEST (LoopRecording, SyncRecordStartsAtTheFirstSampleAboveTheNoiseFloor)
{
    EngineHarness h (1000.0, 64, 1);
    // The first 100 samples stay just below the noise floor, although they are not zero; the
    // offset of 0.01 lifts the later ones.
    h.input = [] (int ch, long long n) { return n < 100 ? 0.009f : input (ch, n) + 0.01f; };
    ASSERT_TRUE (h.engine.syncRecord.load());

    press (h, 0, 64);
    EXPECT_EQ (h.track (0).state.load(), State::Armed);
    EXPECT_EQ (h.track (0).pendingEvent.exchange (0), (int) Event::ArmedWaiting);

    h.run (64, { 64 });
    EXPECT_EQ (h.track (0).state.load(), State::Recording);
    EXPECT_EQ (h.track (0).pendingEvent.load(), (int) Event::RecordingStarted);
    // The second block covers samples 64 to 127 and the recording starts inside it, at sample 100,
    // which leaves 128 - 100 = 28 samples.
    EXPECT_EQ (h.track (0).writePosition.load(), 28);
    EXPECT_FLOAT_EQ (h.track (0).loopBuffer.getSample (0, 0), input (0, 100) + 0.01f);
}

TEST (LoopRecording, AMidiTriggeredArmedTrackStartsAtTheBlockStart)
{
    EngineHarness h (1000.0, 64, 1);
    h.input = [] (int ch, long long n) { return n < 128 ? 0.0f : input (ch, n); };
    // Two silent blocks show that the track stays armed on its own and put the next block's start
    // at sample 128.
    press (h, 0, 64);
    h.process (64);
    ASSERT_EQ (h.track (0).state.load(), State::Armed);

    h.track (0).midiSyncTriggered = true; // set by the MIDI input path
    h.process (64);
    EXPECT_EQ (h.track (0).state.load(), State::Recording);
    expectRecorded (h, 0, 128, 64);
}

TEST (LoopRecording, TheLongestLoopClosesItself)
{
    EngineHarness h (10.0, 100, 1); // a longest loop of 6000 samples
    h.engine.syncRecord = false;
    h.input = input;
    press (h, 0, 100);

    // The press recorded 100 samples, so 59 more blocks reach 6000. The bound of 60 ends the test
    // with a failure, not a hang, if the loop never closes.
    for (int i = 0; i < 60 && h.track (0).state.load() == State::Recording; ++i)
    {
        h.process (100);
        // Processing a block does not enlarge the buffers, so growth is served here between blocks
        // to let the take go on.
        h.engine.growTrackBuffersIfRequested();
    }

    EXPECT_EQ (h.track (0).state.load(), State::Playing);
    EXPECT_EQ (h.track (0).length.load(), 6000);
    EXPECT_EQ (h.track (0).pendingEvent.load(), (int) Event::MaxLengthReached);
}

//==============================================================================
TEST (LoopOverdub, LayersDecayUndoAndRedo)
{
    EngineHarness h (1000.0, 50, 1);
    h.fillLoop (0, 200, [] (int, long long) { return 0.0f; });
    h.input = [] (int ch, long long) { return ch == 0 ? 0.1f : 0.2f; };

    press (h, 0, 50);
    EXPECT_EQ (h.track (0).state.load(), State::Overdub);
    EXPECT_EQ (h.track (0).pendingEvent.exchange (0), (int) Event::OverdubStarted);
    h.run (350, { 50, 7 }); // two passes of the 200-sample loop

    // Two passes: 0.1 x 0.95 + 0.1 on channel 0, clamped never reached.
    auto& t = h.track (0);
    EXPECT_TRUE (t.layerDirty.load());
    // The first pass writes 0.1; the second scales that by 0.95 and adds 0.1, giving 0.195.
    // Channel 1 gives 0.39 in the same way.
    EXPECT_NEAR (t.overdubLayer.getSample (0, 10), 0.1f * 0.95f + 0.1f, 1e-6f);
    EXPECT_NEAR (t.overdubLayer.getSample (1, 10), 0.2f * 0.95f + 0.2f, 1e-6f);

    // Ending the overdub keeps the layer apart from the loop, which is what lets the undo below
    // mute it.
    press (h, 0, 50);
    EXPECT_EQ (t.state.load(), State::Playing);
    EXPECT_EQ (t.pendingEvent.exchange (0), (int) Event::OverdubStopped);

    const auto played = [&] { return h.output (0, h.samplesProcessed() - 1); };
    h.run (50, { 50 });
    EXPECT_GT (played(), 0.1f);

    h.track (0).undoRequest = true;
    h.run (50, { 50 });
    EXPECT_TRUE (t.undone.load());
    // The loop under the layer is silent and the input is still 0.1, so an exact zero also shows
    // that the input is not passed to the output.
    EXPECT_EQ (played(), 0.0f);

    // The same request serves as redo: it flips the undone flag, and the layer's samples are kept
    // while it is muted.
    h.track (0).undoRequest = true;
    h.run (50, { 50 });
    EXPECT_FALSE (t.undone.load());
    EXPECT_GT (played(), 0.1f);
}

TEST (LoopOverdub, TheNextPressCommitsTheLayerOrDropsItWhenUndone)
{
    for (const bool undone : { false, true })
    {
        EngineHarness h (1000.0, 50, 1);
        h.fillLoop (0, 100, [] (int, long long) { return 0.25f; });

        for (int k = 0; k < 100; ++k)
            h.track (0).overdubLayer.setSample (0, k, 0.5f);

        // The layer was filled directly, so it must be marked as holding something for the engine
        // to commit it.
        h.track (0).layerDirty = true;
        h.track (0).undone = undone;

        // One sample is enough, because the commit covers the whole layer: position 50 is checked
        // below though this block does not play up to it.
        press (h, 0, 1); // a new overdub begins

        const auto& t = h.track (0);
        // Committing adds the layer to the loop, 0.25 + 0.5 = 0.75; an undone layer is dropped and
        // the loop keeps 0.25. Either way the new overdub starts with an empty layer.
        EXPECT_FLOAT_EQ (t.loopBuffer.getSample (0, 50), undone ? 0.25f : 0.75f);
        EXPECT_EQ (t.overdubLayer.getSample (0, 50), 0.0f);
        EXPECT_FALSE (t.undone.load());
    }
}

TEST (LoopOverdub, TheOverdubLinesUpWithTheRecordLatency)
{
    EngineHarness h (1000.0, 50, 1);
    h.engine.setRecordLatencySamples (20);
    h.fillLoop (0, 200, [] (int, long long) { return 0.0f; });
    h.input = [] (int, long long n) { return n == 70 ? 0.5f : 0.0f; };

    press (h, 0, 50); // overdub from sample 0 of the first block
    h.run (50, { 50 });

    // The input at block sample 70 arrives 20 samples after position 50 was played.
    EXPECT_FLOAT_EQ (h.track (0).overdubLayer.getSample (0, 50), 0.5f);
}

TEST (LoopRecording, ClearingALeaderClearsItsFollower)
{
    EngineHarness h (1000.0, 50, 2);
    // The follower takes the index right after its leader.
    ASSERT_EQ (h.engine.addHarmoniesTrack (0), 1);
    h.fillLoop (0, 100, input);
    h.fillLoop (1, 100, input);

    h.track (0).clearRequest = true;
    h.process (50);

    EXPECT_EQ (h.track (0).state.load(), State::Empty);
    EXPECT_EQ (h.track (1).state.load(), State::Empty);
    EXPECT_EQ (h.track (1).loopBuffer.getSample (0, 10), 0.0f);
    // Clearing empties the follower's audio but keeps the link.
    EXPECT_TRUE (h.track (1).isFollower());
}

} // namespace

TEST (LoopRecording, ClearingAllTracksRaisesOneEngineEventAndNoTrackEvents)
{
    EngineHarness h;
    h.fillLoop (0, 400, EngineHarness::stepCode);
    h.fillLoop (1, 300, EngineHarness::stepCode, LoopStateMachine::State::Stopped);
    // Resets what the setup may have left, so that a nonzero event below can come only from the
    // clearing.
    h.track (0).pendingEvent = 0;
    h.track (1).pendingEvent = 0;

    EXPECT_EQ (h.engine.pollGlobalLoopEvent(), 0);
    h.engine.clearAllTracksUnderLock();

    EXPECT_EQ (h.engine.pollGlobalLoopEvent(), LoopEngine::kAllLoopsClearedEvent);
    // Polling consumes the event, so it is reported once.
    EXPECT_EQ (h.engine.pollGlobalLoopEvent(), 0);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ (h.track (i).state.load(), LoopStateMachine::State::Empty);
        EXPECT_EQ (h.track (i).pendingEvent.load(), 0);
    }
}
