/*
 * Checks the tempo clock, its click and the bar tags of loops. With a tempo set, recordings start
 * on bar lines, after a count-in bar if asked for, and can close themselves after a number of
 * bars. Without one, a tagged loop supplies the beat. Most tests run at 48000 Hz and 120 BPM,
 * where a beat is 24000 samples and a bar of four beats 96000, and compare the output with a click
 * computed here sample by sample.
 */
#include "EngineHarness.h"

#include "engine/LoopEngine.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using State = LoopStateMachine::State;
using Event = LoopStateMachine::Event;
using bramble::test::EngineHarness;

constexpr double kRate = 48000.0;

/** The click the engine renders from sample `start`: 60 ms of a decaying sine. */
std::vector<float> expectedClick (bool downbeat, float volume)
{
    // These are angular frequencies in radians per second: divided by 2 pi they give 1760 Hz for
    // the downbeat and 1320 Hz for the other beats. Dividing by the rate gives the phase step per
    // sample.
    const double increment = (downbeat ? 11058.406140636072 : 8293.804605477053) / kRate;
    // The amplitude falls to 1/e in 12 ms, or 576 samples. At the end of the 2880 samples it is
    // down to about 0.7 percent.
    const auto decay = (float) std::exp (-1.0 / (0.012 * kRate));
    float amplitude = downbeat ? 1.0f : 0.6f;
    double phase = 0.0;
    std::vector<float> v;

    for (int k = 0; k < (int) (0.06 * kRate); ++k)
    {
        v.push_back ((float) std::sin (phase) * amplitude * volume);
        phase += increment;
        amplitude *= decay;
    }

    return v;
}

void expectClickAt (const EngineHarness& h, int channel, long long start, bool downbeat, float volume)
{
    const auto click = expectedClick (downbeat, volume);

    for (size_t k = 0; k < click.size(); ++k)
        ASSERT_FLOAT_EQ (h.output (channel, start + (long long) k), click[k]) << "click at " << start << ", sample " << k;

    // The sample after the click must be exactly zero, so the tail is cut off at 60 ms and does
    // not ring on.
    EXPECT_EQ (h.output (channel, start + (long long) click.size()), 0.0f);
}

TEST (TempoClock, ACountInBarClicksOnItsBeatsThenTheTrackRecordsOnTheBarLine)
{
    std::vector<std::vector<float>> renders;

    // The same scene is rendered with three patterns of block sizes, since clicks and the start of
    // the recording must not depend on where blocks begin.
    for (const auto& pattern : std::vector<std::vector<int>> { { 256 }, { 1, 100, 511, 64 }, { 512, 3 } })
    {
        EngineHarness h (kRate, 256, 1);
        h.servesGrowth = true;
        h.input = EngineHarness::longCode;
        h.engine.setTempoBpm (120.0);
        h.engine.clickCountIn = true;
        ASSERT_EQ (h.engine.getTempoBarLength(), 96000);

        h.track (0).pressRequest = true;
        // Two bars: the count-in, then one bar of recording.
        h.run (2 * 96000, pattern);

        EXPECT_EQ (h.track (0).pendingEvent.exchange (0), (int) Event::RecordingStarted);

        // Four clicks during the count-in, though the click is off, and none after it.
        for (int beat = 0; beat < 4; ++beat)
            expectClickAt (h, 0, beat * 24000, beat == 0, 0.5f);

        // The input is not silent here, so zeros show that neither a click nor the recorded input
        // reaches the output.
        for (long long n = 96000; n < 2 * 96000; n += 13)
            ASSERT_EQ (h.output (0, n), 0.0f) << n;

        // The recording began exactly at clock 0.
        const auto& t = h.track (0);
        EXPECT_EQ (t.state.load(), State::Recording);
        EXPECT_EQ (t.writePosition.load(), 96000);
        EXPECT_FLOAT_EQ (t.loopBuffer.getSample (1, 0), EngineHarness::longCode (1, 96000));
        // The clock reads 0 at the end of the count-in, so after 192000 processed samples it
        // stands at 96000.
        EXPECT_EQ (h.engine.tempoClockPosition.load(), 96000);

        renders.emplace_back();

        for (long long n = 0; n < 96000; ++n)
            renders.back().push_back (h.output (1, n));
    }

    // Exact equality, not a tolerance: the count-in bar must be the same float for float.
    EXPECT_EQ (renders[0], renders[1]);
    EXPECT_EQ (renders[0], renders[2]);
}

TEST (TempoClock, ALaterTrackWaitsForTheNextBarLineAndClosesAfterItsBars)
{
    EngineHarness h (kRate, 500, 2);
    h.servesGrowth = true;
    h.input = EngineHarness::longCode;
    h.engine.setTempoBpm (120.0);
    // Makes a recording close itself after one bar, so no second press is given in this test.
    h.engine.loopBars = 1;

    h.track (0).pressRequest = true;
    h.run (30000, { 500 });
    EXPECT_EQ (h.track (0).state.load(), State::Recording); // started on the bar line at 0

    h.track (1).pressRequest = true;
    h.run (500, { 500 });
    EXPECT_EQ (h.track (1).state.load(), State::Armed);
    // After 30500 samples the next bar line at 96000 is 65500 away.
    EXPECT_EQ (h.engine.getSamplesUntilArmedStart(), 96000 - 30500);

    // Runs to sample 192500: track 0 recorded the first bar, track 1 the second, and 500 samples
    // of the third have played.
    h.run (96000 + 96000 + 500 - h.samplesProcessed(), { 500 });

    // Track 0 closed itself after one bar; track 1 began on the next bar line and closed too.
    EXPECT_EQ (h.track (0).state.load(), State::Playing);
    EXPECT_EQ (h.track (0).length.load(), 96000);
    EXPECT_EQ (h.track (1).state.load(), State::Playing);
    EXPECT_EQ (h.track (1).length.load(), 96000);
    EXPECT_FLOAT_EQ (h.track (1).loopBuffer.getSample (0, 0), EngineHarness::longCode (0, 96000));

    // Closed on the clock, both play in phase with it.
    EXPECT_EQ (h.track (0).playPosition.load(), (int) (h.engine.tempoClockPosition.load() % 96000));
    // The clock is at 192500, so both loops are at 192500 % 96000 = 500.
    EXPECT_EQ (h.track (1).playPosition.load(), (int) (h.engine.tempoClockPosition.load() % 96000));
}

TEST (TempoClock, TheClickSoundsOnlyWhileSomethingIsActive)
{
    EngineHarness h (kRate, 256, 1);
    h.engine.setTempoBpm (120.0);
    h.engine.clickEnabled = true;
    h.run (96000, { 256 });

    // The click is enabled but no loop plays or records, so the whole first bar stays silent.
    for (long long n = 0; n < 96000; n += 7)
        ASSERT_EQ (h.output (0, n), 0.0f);

    // A silent loop makes the engine active without adding to the output, which leaves the click
    // to be compared alone.
    h.fillLoop (0, 96000, [] (int, long long) { return 0.0f; });
    h.run (96000, { 256 });
    expectClickAt (h, 0, 96000, true, 0.5f);
    expectClickAt (h, 1, 96000 + 24000, false, 0.5f);
}

TEST (TempoClock, TheClickUsesItsOutputPairWhenTheDeviceHasIt)
{
    for (const int outputs : { 2, 4 })
    {
        EngineHarness h (kRate, 256, 1, 2, outputs);
        h.engine.setTempoBpm (120.0);
        h.engine.clickOutputPair = 1;
        h.engine.clickCountIn = true;
        h.track (0).pressRequest = true;
        h.run (3000, { 256 });

        // Pair 1 means channels 2 and 3. A device with two outputs lacks them, and the click falls
        // back to channels 0 and 1.
        const int first = outputs == 4 ? 2 : 0;
        expectClickAt (h, first, 0, true, 0.5f);
        expectClickAt (h, first + 1, 0, true, 0.5f);

        if (outputs == 4)
        {
            // Sample 10 lies inside the click, so a zero shows that the first pair does not get it
            // as well.
            EXPECT_EQ (h.output (0, 10), 0.0f);
        }
    }
}

//==============================================================================
TEST (BarTags, ATaggedLoopGivesAFreeTempoProjectItsTempo)
{
    EngineHarness h (kRate, 256, 2);
    h.fillLoop (0, 192000, [] (int, long long) { return 0.0f; });
    h.fillLoop (1, 95000, [] (int, long long) { return 0.0f; });

    // Two bars of four beats over 192000 samples give 8 beats of 24000 samples, which is 120 BPM.
    h.engine.setTrackTimeSignature (0, 2.0, 4);
    EXPECT_EQ (h.engine.getTrackBeats (0), 8);
    // Tagging one loop also tags the other: 95000 / 24000 is about 3.96, which rounds to 4 beats.
    EXPECT_EQ (h.engine.getTrackBeats (1), 4);
    EXPECT_EQ (h.engine.getProjectBeatsPerBar(), 4);
    EXPECT_DOUBLE_EQ (h.engine.getProjectSamplesPerBeat(), 24000.0);
    EXPECT_DOUBLE_EQ (h.engine.getProjectBpm(), 120.0);
    EXPECT_DOUBLE_EQ (h.engine.getTrackBars (1).bars, 1.0);
    // An index without a track gives zero bars.
    EXPECT_EQ (h.engine.getTrackBars (7).bars, 0.0);

    // Zero bars removes the tag from this loop and leaves the other one.
    h.engine.setTrackTimeSignature (0, 0.0, 4);
    EXPECT_EQ (h.engine.getTrackBeats (0), 0);
    EXPECT_EQ (h.engine.getProjectBeatsPerBar(), 4); // track 1 is still tagged

    h.engine.clearTrackTimeSignature (1);
    // With the last tag gone the project has no beats per bar any more.
    EXPECT_EQ (h.engine.getProjectBeatsPerBar(), 0);

    // A closing loop is tagged from the project's tempo.
    h.engine.setTrackTimeSignature (0, 2.0, 4);
    // Tagging track 0 may have tagged this one too, so the tag is reset to make sure that the next
    // call sets it.
    h.track (1).beats = 0;
    h.engine.autoTagTrackFromTempo (1);
    EXPECT_EQ (h.engine.getTrackBeats (1), 4);

    // On the tempo clock tags are not set by hand.
    h.engine.setTempoBpm (90.0);
    h.engine.setTrackTimeSignature (1, 3.0, 4);
    // Three bars of four would be 12 beats; the old 4 shows that the request was ignored.
    EXPECT_EQ (h.engine.getTrackBeats (1), 4);
}

TEST (BarTags, SettingTheTempoKeepsTheBeatsPerBar)
{
    LoopEngine engine;
    engine.setProjectBeatsPerBar (3);
    engine.setTempoBpm (90.0);
    EXPECT_EQ (engine.getProjectBeatsPerBar(), 3);
    // A tempo of 0 turns the tempo off but leaves the bar as it was set.
    engine.setTempoBpm (0.0);
    EXPECT_EQ (engine.getProjectBeatsPerBar(), 3);
    EXPECT_EQ (engine.tempoBpm.load(), 0.0);

    LoopEngine fresh;
    fresh.setTempoBpm (100.0);
    // With no beats per bar chosen before, setting a tempo brings in 4.
    EXPECT_EQ (fresh.getProjectBeatsPerBar(), 4);
    fresh.setProjectBeatsPerBar (-2);
    // Negative values are held at 0.
    EXPECT_EQ (fresh.getProjectBeatsPerBar(), 0);
}

TEST (BarTags, AFreeTempoClickFollowsTheTaggedMasterLoop)
{
    EngineHarness h (kRate, 256, 1);
    h.fillLoop (0, 192000, [] (int, long long) { return 0.0f; });
    h.engine.setTrackTimeSignature (0, 2.0, 4);
    h.engine.clickEnabled = true;
    h.run (192000, { 256, 1000 });

    // The downbeat falls on beats 0 and 4. The last click starts at 168000 and ends at 170880,
    // inside the one pass that was run.
    for (int beat = 0; beat < 8; ++beat)
        expectClickAt (h, 0, beat * 24000, beat % 4 == 0, 0.5f);
}

} // namespace
