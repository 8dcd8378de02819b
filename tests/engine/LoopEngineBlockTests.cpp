/*
 * Drives LoopEngine through EngineHarness, which fills loops, runs blocks of chosen sizes and
 * keeps the output for comparison by absolute sample index. Tests set request flags or settings
 * between blocks, let the engine serve them in the next block, and then check track state,
 * published event and sound. Several scenarios run with different block patterns, because the
 * result must not depend on how the host cuts up time. Most use a rate of 1000, which keeps loops
 * and positions small enough to work out by hand. The two long runs at the end mix random requests
 * with odd block sizes and demand that no block allocates.
 */
#include "AllocationCounter.h"
#include "EngineHarness.h"

#include "engine/LoopEngine.h"

#include <gtest/gtest.h>

namespace
{

using State = LoopStateMachine::State;
using Event = LoopStateMachine::Event;
using bramble::test::EngineHarness;

// Block patterns: regular, irregular, single samples, and one longer than the work size.
const std::vector<std::vector<int>> kBlockPatterns = { { 64 }, { 1, 7, 64, 13, 100 }, { 1 }, { 129, 64, 3 } };

// Serves both to fill the loops and to predict the output, so a test names the loop position it
// expects: sample 700 of a loop of 300 is loopCode (ch, 100).
float loopCode (int channel, long long k)
{
    return EngineHarness::stepCode (channel, k);
}

TEST (LoopEngineBlock, APlayingLoopComesOutSampleBySampleWhateverTheBlocks)
{
    for (const auto& pattern : kBlockPatterns)
    {
        EngineHarness h (1000.0, 64, 1);
        h.fillLoop (0, 300, loopCode);
        h.track (0).gain = 0.5f;
        h.run (1000, pattern);

        // A thousand samples pass the end of the loop three times, so the wraps are compared as
        // well as the straight stretches. The position then stands at 1000 - 900 = 100.
        for (long long n = 0; n < 1000; ++n)
            for (int ch = 0; ch < 2; ++ch)
                ASSERT_FLOAT_EQ (h.output (ch, n), 0.5f * loopCode (ch, n % 300)) << "sample " << n << " of pattern " << pattern.size();

        EXPECT_EQ (h.track (0).playPosition.load(), 1000 % 300);
        EXPECT_EQ (h.engineAllocations, 0u);
    }
}

TEST (LoopEngineBlock, ChannelsMapBetweenMonoAndStereo)
{
    // A stereo loop on a one-output device plays only its first channel.
    EngineHarness mono (1000.0, 64, 1, 2, 1);
    mono.fillLoop (0, 200, loopCode);
    // Buffers follow the outputs of the device, so the stereo loop has to be made by hand below.
    ASSERT_EQ (mono.track (0).loopBuffer.getNumChannels(), 1);

    {
        // The audio block reads this buffer too, so it is resized only while audio is held off.
        // Resizing does not keep the contents, which is why the loop is filled again afterwards.
        mono.engine.runWithAudioHeldOff ([&] {
            mono.track (0).loopBuffer.setSize (2, 200);
        });
    }

    mono.fillLoop (0, 200, loopCode);
    mono.run (100, { 64 });
    EXPECT_FLOAT_EQ (mono.output (0, 70), loopCode (0, 70));

    // A mono loop on a stereo device feeds both outputs.
    EngineHarness stereo (1000.0, 64, 1, 2, 2);

    {
        stereo.engine.runWithAudioHeldOff ([&] {
            stereo.track (0).loopBuffer.setSize (1, 3000);
            // The overdub layer gets the same shape as the loop, so both are mono on this stereo
            // device.
            stereo.track (0).overdubLayer.setSize (1, 3000);
        });
    }

    stereo.fillLoop (0, 200, loopCode);
    stereo.run (100, { 64 });
    EXPECT_FLOAT_EQ (stereo.output (0, 70), loopCode (0, 70));
    // The right output also carries channel 0 of the loop, the only one there is.
    EXPECT_FLOAT_EQ (stereo.output (1, 70), loopCode (0, 70));
}

TEST (LoopEngineBlock, AMutedTrackAdvancesSilentlyAndItsMeterFalls)
{
    EngineHarness h (1000.0, 50, 1);
    // A constant loop at full level makes the peak exactly 1 wherever the block falls.
    h.fillLoop (0, 300, [] (int, long long) { return 1.0f; });
    h.run (50, { 50 });
    EXPECT_FLOAT_EQ (h.track (0).outputPeak.load(), 1.0f);

    h.track (0).muted = true;
    h.run (100, { 50 });

    // Includes the 100 muted samples, so the track stays in time with the others and comes back at
    // the right place.
    EXPECT_EQ (h.track (0).playPosition.load(), 150);
    EXPECT_EQ (h.output (0, 120), 0.0f);
    // The meter falls by a factor of 0.85 per block, and two muted blocks have passed.
    EXPECT_FLOAT_EQ (h.track (0).outputPeak.load(), 0.85f * 0.85f);

    h.track (0).muted = false;
    h.run (50, { 50 });
    EXPECT_FLOAT_EQ (h.output (0, 170), 1.0f);
}

TEST (LoopEngineBlock, MetersShowTheLargerOfTheNewPeakAndTheDecayedOne)
{
    const float peaks[] = { 1.0f, 0.0f, 0.0f, 0.9f, 0.3f };
    // Each value is the larger of the new peak and 0.85 times the last one shown. In the fourth
    // block 0.9 beats 0.614; in the fifth 0.3 loses to 0.9 * 0.85 = 0.765.
    const float shown[] = { 1.0f, 0.85f, 0.7225f, 0.9f, 0.765f };

    EngineHarness h (1000.0, 10, 1);
    int block = 0;
    // The second channel gets the negative values, so its meter agrees only if it measures
    // magnitude. The lambda reads block by reference and follows the loop below.
    h.input = [&] (int ch, long long) { return ch == 0 ? peaks[block] : -peaks[block]; };

    for (block = 0; block < 5; ++block)
    {
        h.process (10);
        EXPECT_FLOAT_EQ (h.engine.getInputPeak (0), shown[block]) << block;
        EXPECT_FLOAT_EQ (h.engine.getInputPeak (1), shown[block]) << block;
    }

    EXPECT_EQ (h.engine.getNumInputPeaks(), 2);
    // A block without inputs must also take back the number of meters, or old peaks would still be
    // offered.
    h.engine.processAudioBlock (nullptr, 0, nullptr, 0, 10);
    EXPECT_EQ (h.engine.getNumInputPeaks(), 0);
}

//==============================================================================
TEST (LoopEngineBlock, StopRewindsAndPublishesItsEvent)
{
    EngineHarness h (1000.0, 64, 1);
    h.fillLoop (0, 300, loopCode);
    h.run (100, { 64 });

    // Requests are flags that the next block picks up, so nothing changes until run is called.
    h.track (0).stopRequest = true;
    h.run (64, { 64 });

    EXPECT_EQ (h.track (0).state.load(), State::Stopped);
    EXPECT_EQ (h.track (0).playPosition.load(), 0);
    // Reads the event and clears it in one step, so the check after the restart cannot see this
    // one.
    EXPECT_EQ (h.track (0).pendingEvent.exchange (0), (int) Event::PlaybackStopped);
    EXPECT_EQ (h.output (0, 130), 0.0f);

    // Without a master a press starts it again where it stood.
    h.track (0).pressRequest = true;
    h.run (10, { 10 });
    EXPECT_EQ (h.track (0).state.load(), State::Playing);
    EXPECT_EQ (h.track (0).pendingEvent.load(), (int) Event::PlaybackStarted);
    // The first sample after the press is loop position 0, as the stop rewound the track.
    EXPECT_FLOAT_EQ (h.output (0, 164), loopCode (0, 0));
}

TEST (LoopEngineBlock, StopAllThenPlayAllInOneBlockRestartsFromZero)
{
    EngineHarness h (1000.0, 64, 2);
    h.fillLoop (0, 300, loopCode);
    h.fillLoop (1, 200, loopCode);
    h.run (150, { 50 });

    // Both requests wait for the same block, which serves the stop first. In the other order the
    // tracks would end up stopped.
    h.engine.requestStopAll();
    h.engine.requestPlayAll();
    h.run (50, { 50 });

    for (int i : { 0, 1 })
    {
        EXPECT_EQ (h.track (i).state.load(), State::Playing);
        EXPECT_EQ (h.track (i).pendingEvent.load(), (int) Event::PlaybackStarted);
    }

    // Both loops sound from position 0, so the output is twice the first sample. Had they merely
    // played on, position 150 would be heard here.
    EXPECT_FLOAT_EQ (h.output (0, 150), 2.0f * loopCode (0, 0));
    // The last sample of the block is at position 49, so the restart took place at the block's
    // beginning.
    EXPECT_FLOAT_EQ (h.output (0, 199), 2.0f * loopCode (0, 49));
}

TEST (LoopEngineBlock, OneRequestPerTrackAndBlock)
{
    EngineHarness h (1000.0, 64, 2);
    h.fillLoop (0, 300, loopCode);
    // With this on and a master playing, a press on an empty track arms it to wait for the master.
    h.engine.syncRecord = true;

    // A clear and a press before one block: cleared now, the press served by the next block.
    h.track (1).clearRequest = true;
    h.track (1).pressRequest = true;
    h.fillLoop (1, 100, loopCode, State::Stopped);
    h.process (20);
    EXPECT_EQ (h.track (1).state.load(), State::Empty);
    EXPECT_EQ (h.track (1).pendingEvent.exchange (0), (int) Event::Cleared);
    EXPECT_TRUE (h.track (1).pressRequest.load());

    h.process (20);
    EXPECT_EQ (h.track (1).state.load(), State::Armed); // a master plays: wait for its start
    EXPECT_EQ (h.track (1).pendingEvent.load(), (int) Event::ArmedWaiting);

    // Two presses on a playing track before one block are one press.
    h.track (0).pressRequest = true;
    // The request is a flag, not a count, so the second press is lost. Had both been served, the
    // second block would have ended the overdub and the track would be back in Playing.
    h.track (0).pressRequest = true;
    h.process (20);
    h.process (20);
    EXPECT_EQ (h.track (0).state.load(), State::Overdub);
}

TEST (LoopEngineBlock, TheMasterIsTheFirstSoundingTrackInListOrder)
{
    EngineHarness h (1000.0, 64, 3);
    // Without a sounding loop the length is 0 and the waiting time -1, which keeps it apart from
    // the 0 that means "now".
    EXPECT_EQ (h.engine.getEffectiveMasterLength(), 0);
    EXPECT_EQ (h.engine.getSamplesUntilArmedStart(), -1);

    // Track 0 stays empty, so the master is not simply the first track in the list. Of the two
    // that sound, track 1 comes first.
    h.fillLoop (1, 200, loopCode);
    h.fillLoop (2, 500, loopCode);
    h.run (150, { 64 });

    EXPECT_EQ (h.engine.findMasterTrackIndex(), 1);
    EXPECT_EQ (h.engine.getEffectiveMasterLength(), 200);
    EXPECT_EQ (h.engine.getEffectiveMasterPhase(), 150);
    EXPECT_EQ (h.engine.getSamplesUntilArmedStart(), 50);

    // Exactly at the wrap the wait is 0, not a whole loop of 200.
    h.run (50, { 50 });
    EXPECT_EQ (h.engine.getSamplesUntilArmedStart(), 0);
}

TEST (LoopEngineBlock, TheMasterKeepsItsRoleWhileItSounds)
{
    EngineHarness h (1000.0, 64, 3);
    h.fillLoop (1, 200, loopCode);
    h.run (64, { 64 });
    ASSERT_EQ (h.engine.findMasterTrackIndex(), 1);

    // A loop that starts later above it, a move and a stop-all with play-all leave it master.
    h.fillLoop (0, 300, loopCode);
    h.run (64, { 64 });
    EXPECT_EQ (h.engine.findMasterTrackIndex(), 1);
    EXPECT_EQ (h.engine.getEffectiveMasterLength(), 200);

    // The role belongs to the track and not to its place, so the index follows the move from 1 to
    // 2.
    h.engine.moveTrack (1, 2);
    h.run (64, { 64 });
    EXPECT_EQ (h.engine.findMasterTrackIndex(), 2);

    h.engine.stopAllTracksImmediate();
    h.run (64, { 64 });
    // With nothing sounding there is no master to find, yet the engine remembers the last one. The
    // remembered track takes the role again on play-all, although track 0 comes before it in the
    // list.
    EXPECT_EQ (h.engine.findMasterTrackIndex(), -1);
    EXPECT_EQ (h.engine.getMasterTrackIndex(), 2) << "the master of the last loops that sounded";
    h.engine.requestPlayAll();
    h.run (64, { 64 });
    EXPECT_EQ (h.engine.getEffectiveMasterLength(), 200);

    // Once it stops, the first sounding track in list order takes over.
    h.track (2).stopRequest.exchange (true);
    // The remaining loop of 300 at index 0 takes over, so the master length changes from 200 to
    // 300.
    h.run (128, { 64 });
    EXPECT_EQ (h.engine.findMasterTrackIndex(), 0);
    EXPECT_EQ (h.engine.getEffectiveMasterLength(), 300);
}

TEST (LoopEngineBlock, AQueuedStartWaitsForTheMastersWrap)
{
    for (const auto& pattern : kBlockPatterns)
    {
        EngineHarness h (1000.0, 64, 2);
        // A silent master leaves the queued track as the only thing to be heard in the output.
        h.fillLoop (0, 250, [] (int, long long) { return 0.0f; });
        h.fillLoop (1, 100, loopCode, State::Stopped);
        h.run (30, pattern);

        h.track (1).pressRequest = true;
        // A single sample is enough to serve the press, and it is still far from the wrap. The
        // start is queued, but no event is published until something really starts.
        h.run (1, { 1 });
        EXPECT_TRUE (h.track (1).startQueued.load());
        EXPECT_EQ (h.track (1).pendingEvent.load(), 0);

        h.run (469, pattern);

        EXPECT_EQ (h.track (1).state.load(), State::Playing);
        EXPECT_EQ (h.output (0, 249), 0.0f);

        // The start must hit the sample and not the block. With blocks of 64 from sample 31 on,
        // the wrap at 250 lies inside the block from 223 to 286.
        for (long long n = 250; n < 500; ++n)
            ASSERT_FLOAT_EQ (h.output (0, n), loopCode (0, (n - 250) % 100)) << n;
    }
}

TEST (LoopEngineBlock, APressWhileQueuedCancelsTheStart)
{
    EngineHarness h (1000.0, 64, 2);
    h.fillLoop (0, 250, loopCode);
    h.fillLoop (1, 100, loopCode, State::Stopped);
    h.process (30);

    h.track (1).pressRequest = true;
    h.process (10);
    EXPECT_TRUE (h.track (1).startQueued.load());
    h.track (1).pressRequest = true;
    h.process (10);
    EXPECT_FALSE (h.track (1).startQueued.load());

    // The run passes the master's wraps at 250 and 500, where a start that was still queued would
    // have happened.
    h.run (500, { 64 });
    EXPECT_EQ (h.track (1).state.load(), State::Stopped);
}

TEST (LoopEngineBlock, UndoTogglesTheLayerWhenTheTrackNextSounds)
{
    EngineHarness h (1000.0, 64, 1);
    h.fillLoop (
        0, 100, [] (int, long long) { return 0.25f; }, State::Stopped);

    for (int k = 0; k < 100; ++k)
        h.track (0).overdubLayer.setSample (0, k, 0.5f);

    // Set by hand because the layer was written directly and not by an overdub.
    h.track (0).layerDirty = true;
    h.track (0).undoRequest = true;
    h.process (10);
    EXPECT_TRUE (h.track (0).undoRequest.load()); // not consumed while stopped

    // The undo request is still pending from before and is served by the first block in which the
    // track plays.
    h.track (0).state = State::Playing;
    h.process (10);
    EXPECT_TRUE (h.track (0).undone.load());
    EXPECT_FLOAT_EQ (h.output (0, 15), 0.25f);

    h.track (0).undoRequest = true; // redo
    h.process (10);
    EXPECT_FALSE (h.track (0).undone.load());
    // Redo brings the layer back on top of the loop: 0.25 + 0.5.
    EXPECT_FLOAT_EQ (h.output (0, 25), 0.75f);
}

TEST (LoopEngineBlock, ABlockLongerThanTheWorkSizeStillPlaysTracks)
{
    EngineHarness h (1000.0, 64, 1);
    // A harness with blocks of 64 gets a work size of 128, so 129 is the shortest block that
    // exceeds it.
    ASSERT_EQ (h.engine.getWorkSize(), 128);
    h.fillLoop (0, 300, loopCode);

    h.run (129, { 129 });
    h.run (64, { 64 });

    // Sample 128 is the last one of the long block, the one beyond the work size. Sample 192 ends
    // the normal block after it and shows that playback went on from the right position.
    EXPECT_FLOAT_EQ (h.output (1, 128), loopCode (1, 128));
    EXPECT_FLOAT_EQ (h.output (1, 192), loopCode (1, 192));
}

TEST (LoopEngineBlock, AnOverdubDecaysItsLayerAlikeWhateverTheBlocks)
{
    // Blocks within the work size take the block path; longer ones the sample-by-sample one.
    for (const auto& pattern : std::vector<std::vector<int>> { { 50 }, { 1, 7, 64, 13, 100 }, { 129 }, { 200, 129, 3 } })
    {
        SCOPED_TRACE ("first block " + std::to_string (pattern.front()));
        EngineHarness h (1000.0, 64, 1);
        h.fillLoop (
            0, 200, [] (int, long long) { return 0.0f; }, State::Playing);
        // The input repeats every 200 samples, the length of the loop, so both passes record the
        // same value at the same position. The second channel is twice the first, which would
        // reveal swapped channels.
        const auto played = [] (int channel, long long n) { return 0.001f * (float) ((channel + 1) * (n % 200)); };
        h.input = played;

        // Two passes: the first one's take decays once under the second.
        h.track (0).pressRequest = true;
        h.run (400, pattern);
        ASSERT_EQ (h.track (0).state.load(), State::Overdub);

        // Silence while the layer plays back, and the second press ends the overdub before
        // anything more decays.
        h.input = [] (int, long long) { return 0.0f; };
        h.track (0).pressRequest = true;
        h.run (200, pattern);
        ASSERT_EQ (h.track (0).state.load(), State::Playing);

        // The first pass was decayed once and the second added on top, so each position holds
        // played * feedback + played. Sample 400 is loop position 0 again, as two full passes went
        // before it.
        for (long long n = 400; n < 600; ++n)
            for (int ch = 0; ch < 2; ++ch)
                ASSERT_NEAR (h.output (ch, n), played (ch, n) * (1.0f + LoopEngine::kOverdubFeedback), 1.0e-6f) << n;
    }
}

TEST (LoopEngineBlock, NullPointersAreSkipped)
{
    EngineHarness h (1000.0, 64, 1);
    h.fillLoop (0, 300, loopCode);

    std::vector<float> right (64, 0.0f);
    float* outputs[] = { nullptr, right.data() };
    const float* inputs[] = { nullptr, nullptr };

    // First single channels are null, then the whole arrays although their counts say 2. The right
    // channel must still sound in the first call, and both calls move the track on by 64.
    h.engine.processAudioBlock (inputs, 2, outputs, 2, 64);
    h.engine.processAudioBlock (nullptr, 2, nullptr, 2, 64);

    EXPECT_FLOAT_EQ (right[10], loopCode (1, 10));
    EXPECT_EQ (h.track (0).playPosition.load(), 128);
}

//==============================================================================
TEST (LoopEngineSources, TheSourceEncoding)
{
    // A pair that starts at channel c is written as -2 - c, so it cannot be mixed up with single
    // channels, which count from 0. The value -1 is no pair in this sense.
    EXPECT_EQ (LoopEngine::stereoPairSourceValue (0), -2);
    EXPECT_EQ (LoopEngine::stereoPairSourceValue (3), -5);
    EXPECT_EQ (LoopEngine::stereoPairFirstChannel (-5), 3);
    EXPECT_FALSE (LoopEngine::isStereoPairSource (-1));
    EXPECT_TRUE (LoopEngine::isStereoPairSource (-2));
    EXPECT_FALSE (LoopEngine::isStereoPairSource (LoopEngine::kSourceNone));

    // Source, number of inputs, and whether it may be used. A pair needs both of its channels: -3
    // means channels 1 and 2 and so asks for three inputs. The named sources need no input at all.
    const std::tuple<int, int, bool> validity[] = {
        { -1, 1, false },
        { -1, 2, true },
        { -3, 2, false },
        { -3, 3, true },
        { 2, 2, false },
        { 1, 2, true },
        { LoopEngine::kSourceNone, 0, true },
        { LoopEngine::kSourceHarmonies, 0, true },
        { LoopEngine::kSourceVoiceInput, 0, true },
        { LoopEngine::kSourceDrumMachine, 0, true },
        { std::numeric_limits<int>::min(), 64, false },
    };

    for (const auto& [source, inputs, valid] : validity)
        EXPECT_EQ (LoopEngine::isValidSource (source, inputs), valid) << source << " with " << inputs;

    // Source, track channel, number of inputs, and the expected input channel. Results beyond the
    // last input are pulled back to it: -40 asks for channel 38 + 1 and gets 7 of 8. Sources that
    // do not come from a device input give -1.
    const std::tuple<int, int, int, int> mapping[] = {
        { 5, 0, 4, 3 },
        { -3, 1, 8, 2 },
        { -3, 0, 8, 1 },
        { -1, 1, 1, 0 },
        { -1, 1, 8, 1 },
        { 2, 1, 0, 0 },
        { LoopEngine::kSourceHarmonies, 0, 8, -1 },
        { LoopEngine::kSourceNone, 1, 8, -1 },
        { -40, 1, 8, 7 },
    };

    for (const auto& [source, channel, inputs, expected] : mapping)
        EXPECT_EQ (LoopEngine::mapSourceToInputChannel (source, channel, inputs), expected) << source << " " << channel << " " << inputs;
}

TEST (LoopEngineSources, TheVoiceInputFollowsTheHarmonizerInput)
{
    EngineHarness h (1000.0, 64, 1);
    h.input = [] (int ch, long long) { return ch == 0 ? 0.5f : 0.25f; };
    auto& t = h.track (0);
    t.inputSource = LoopEngine::kSourceVoiceInput;
    // No other loop plays, so the armed track waits for input that is loud enough and not for a
    // master.
    t.state = State::Armed;
    h.engine.syncRecord = true;

    h.engine.harmonizerInput = LoopEngine::kSourceNone;
    h.process (64);
    EXPECT_EQ (t.state.load(), State::Armed); // silence never triggers
    EXPECT_EQ (t.inputPeak.load(), 0.0f);

    // The track's own source stays the same; only the harmonizer's input changes, and the track
    // must now hear channel 1 at 0.25.
    h.engine.harmonizerInput = 1;
    h.process (64);
    EXPECT_EQ (t.state.load(), State::Recording);
    EXPECT_FLOAT_EQ (t.inputPeak.load(), 0.25f);
    // The first recorded sample already holds the input, so the sound that triggers the recording
    // is not cut off.
    EXPECT_FLOAT_EQ (t.loopBuffer.getSample (0, 0), 0.25f);
}

TEST (LoopEngineSources, MonitoringSendsEachUsedInputOnce)
{
    EngineHarness h (1000.0, 64, 3, 4, 2);
    h.input = [] (int ch, long long) { return 0.1f * (float) (ch + 1); };
    h.engine.inputMonitoring = true;
    // Two tracks share input 0, which must still be heard once: the left output is 0.1 + 0.3 and
    // not 0.5. The single input goes to both sides, while the pair sends channel 2 left and
    // channel 3 right.
    h.track (0).inputSource = 0;
    h.track (1).inputSource = 0;
    h.track (2).inputSource = LoopEngine::stereoPairSourceValue (2);

    h.process (64);

    EXPECT_FLOAT_EQ (h.output (0, 5), 0.1f + 0.3f);
    EXPECT_FLOAT_EQ (h.output (1, 5), 0.1f + 0.4f);

    h.track (2).inputSource = LoopEngine::kSourceHarmonies;
    h.engine.inputMonitoring = false;
    h.process (64);
    EXPECT_EQ (h.output (0, 70), 0.0f);
}

//==============================================================================
// Every scenario above, driven long enough to meet every path many times: not one allocation.
TEST (LoopEngineRealTime, TheBlockNeverAllocates)
{
    if (! bramble::test::ScopedAllocationCounter::isAvailable())
        GTEST_SKIP() << "allocation hooks are not available under the sanitizers";

    EngineHarness h (1000.0, 64, 4);
    // Sound for 300 samples and silence for 400, so armed tracks meet both input that triggers
    // them and input that does not.
    h.input = [] (int ch, long long n) { return EngineHarness::stepCode (ch, n) * (n % 700 < 300 ? 1.0f : 0.0f); };
    h.engine.inputMonitoring = true;
    h.engine.liveInputEffects = true;
    // The new track goes in behind track 0, so the tracks that followed move up by one.
    ASSERT_EQ (h.engine.addHarmoniesTrack (0), 1);

    TrackEffects::Settings all;
    all.driveOn = all.filterOn = all.delayOn = all.reverbOn = true;
    h.track (2).effects.setSettings (all);
    h.engine.drumMachineEffects.setSettings (all);

    // Sizes on both sides of the work size of 128, and single samples, so both the block path and
    // the sample-by-sample path are used.
    const std::vector<int> sizes = { 64, 1, 17, 128, 129, 33 };
    // A fixed seed repeats the same sequence of requests in each run, so a failure can be
    // reproduced.
    juce::Random random (42);

    for (int block = 0; block < 12000; ++block)
    {
        if (block % 37 == 0)
        {
            auto& t = h.track (random.nextInt (h.engine.getNumTracks()));

            switch (random.nextInt (10))
            {
                case 0: t.pressRequest = true; break;
                case 1: t.stopRequest = true; break;
                case 2: t.clearRequest = true; break;
                case 3: t.undoRequest = true; break;
                case 4: t.muted = ! t.muted.load(); break;
                case 5: t.gain = random.nextFloat(); break;
                case 6: h.engine.requestStopAll(); break;
                case 7: h.engine.requestPlayAll(); break;
                case 8: h.track (3).effects.setSettings (random.nextBool() ? all : TrackEffects::Settings {}); break;
                default: h.engine.syncRecord = ! h.engine.syncRecord.load(); break;
            }
        }

        h.process (sizes[(size_t) block % sizes.size()]);

        // Done between blocks, where an allocation does not break the rule under test.
        if (block % 500 == 0)
            h.engine.growTrackBuffersIfRequested();
    }

    EXPECT_EQ (h.engineAllocations, 0u);
}

} // namespace

namespace
{

// The harmonizer singing, a voice-input track noting what is sung, MIDI arriving between
// blocks and recorded MIDI playing back to an output: still not one allocation in a block.
TEST (LoopEngineRealTime, TheBlockNeverAllocatesWithTheHarmonizerAndTrackMidi)
{
    if (! bramble::test::ScopedAllocationCounter::isAvailable())
        GTEST_SKIP() << "allocation hooks are not available under the sanitizers";

    EngineHarness h (48000.0, 256, 3);
    // The pitch changes between 220 and 330 Hz every half second, and 20000 of each 60000 samples
    // are silent. The tracker thus meets steps, onsets and pauses.
    h.input = [] (int, long long n) {
        const double hz = (n / 24000) % 2 == 0 ? 220.0 : 330.0;
        return (n % 60000) < 40000 ? 0.4f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * (double) n / 48000.0) : 0.0f;
    };

    h.engine.setHarmonizerEnabled (true);
    h.engine.harmonizerInput = 0;
    h.track (0).inputSource = LoopEngine::kSourceVoiceInput;
    ASSERT_EQ (h.engine.addHarmoniesTrack (0), 1);

    for (int i = 0; i < h.engine.getNumTracks(); ++i)
    {
        // The same device name as in the messages sent below, so that they reach these tracks.
        h.track (i).setMidiInDeviceId ("keys");
        h.track (i).setMidiOutDeviceId ("synth");
    }

    const std::vector<int> sizes = { 256, 1, 97, 512, 300, 64 };
    juce::Random random (7);
    int note = 40;
    int mostEvents = 0;

    for (int block = 0; block < 10000; ++block)
    {
        if (block % 23 == 0)
        {
            // Chooses between a voice-input track and an ordinary one; index 1 is the harmonies
            // track added above.
            auto& t = h.track (random.nextBool() ? 0 : 2);

            switch (random.nextInt (6))
            {
                case 0: t.pressRequest = true; break;
                case 1: t.stopRequest = true; break;
                case 2: t.clearRequest = true; break;
                case 3: t.muted = ! t.muted.load(); break;
                case 4: h.engine.requestPlayAll(); break;
                // A second case for the press, which makes it twice as likely as the others and
                // gets more recordings started.
                default: t.pressRequest = true; break;
            }
        }

        if (block % 5 == 0)
        {
            // Steps of seven within 40..79: 47, 54, 61, 68, 75, then 42. The note-off below
            // reaches 65 at most, so harmonizer keys from 66 up stay held once pressed, and in
            // time more keys are held than there are voices.
            note = 40 + (note + 7) % 40;
            h.engine.harmonizerNoteOn (note);
            h.engine.harmonizerNoteOff (note - 14);
            h.engine.consumeMidiInputMessage (juce::MidiMessage::noteOn (1, note, (juce::uint8) 90), "keys", "Keys");
            h.engine.consumeMidiInputMessage (juce::MidiMessage::noteOff (1, note - 7), "keys", "Keys");
        }

        if (block % 8 == 0) // the UI tick
        {
            // These calls stand in for the UI thread and run between blocks, so their own work is
            // not part of what a block does.
            h.engine.serviceHarmoniesNotes();
            h.engine.serviceDrumMachineMidi();
            h.engine.collectRetiredTrackMidi();

            h.track (0).editMidiSequence ([&] (juce::MidiMessageSequence&) {
                // Keeps the highest count seen, as a track may be cleared again before the run
                // ends.
                mostEvents = std::max (mostEvents, h.track (0).midiSequence.getNumEvents());
            });
        }

        h.process (sizes[(size_t) block % sizes.size()]);
    }

    // Guards against an empty success: without recorded events, the MIDI paths would have had
    // nothing to do.
    EXPECT_GT (mostEvents, 20); // the scenario recorded and played MIDI
    EXPECT_EQ (h.engineAllocations, 0u);
}

} // namespace
