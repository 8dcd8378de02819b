/*
 * Checks the timing arithmetic of the looper with fixed numbers: where a recording closes against
 * a master loop, the length of a bar, the phase and beat within it, the beats of a loop and the
 * countdown to a start. The calls share no state, so the tests do not depend on their order.
 * Lengths and phases are in samples. Unusable input, such as a bar or tempo of zero, is expected
 * to give 0 or -1.
 */
#include "engine/LoopTiming.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{

using Unit = LoopTiming::CountdownUnit;

TEST (LoopTiming, QuantizedCloseAgainstATwoSecondMaster)
{
    // The closing candidates are a quarter (24000), a half (48000) and whole multiples of the
    // master. A length up to 12000 past a candidate closes back to it and is late: 36000 gives
    // 24000. One sample more waits for the next: 36001 gives 48000. Landing exactly on a candidate
    // also counts as late.
    struct Case
    {
        int length;
        int expectedLength;
        bool late;
    };

    // Master 96000 (2 s at 48 kHz), minimum 7200, late window 12000.
    const Case cases[] = {
        { 10000, 24000, false },
        { 30000, 24000, true },
        { 40000, 48000, false },
        { 50000, 48000, true },
        { 70000, 96000, false },
        { 100000, 96000, true },
        { 120000, 192000, false },
        { 200000, 192000, true },
        { 96000, 96000, true },
        { 1, 24000, false },
        { 24000, 24000, true },
        { 36000, 24000, true },
        { 36001, 48000, false },
        { 288000, 288000, true },
        { 300001, 384000, false },
        // Exactly the late window after a whole multiple, and one sample more.
        { 204000, 192000, true },
        { 204001, 288000, false },
    };

    for (const auto& c : cases)
    {
        const auto result = LoopTiming::calculateQuantizedClose (c.length, 96000, 7200, 12000);
        EXPECT_EQ (result.length, c.expectedLength) << c.length;
        EXPECT_EQ (result.late, c.late) << c.length;

        // A close that is not late lies ahead of the recording, so it must be strictly longer than
        // what was recorded.
        if (! result.late)
        {
            EXPECT_GT (result.length, c.length);
            EXPECT_GE (result.length, 7200);
        }
    }
}

TEST (LoopTiming, QuantizedCloseEdgeCases)
{
    // A master shorter than the late window: the quarter wins even below the minimum length.
    auto r = LoopTiming::calculateQuantizedClose (7200, 9600, 7200, 12000);
    // 7200 is 4800 past the quarter and 2400 past the half, both within the window of 12000; the
    // smaller candidate is taken.
    EXPECT_EQ (r.length, 2400);
    EXPECT_TRUE (r.late);

    // Without a master the loop closes at what it has.
    r = LoopTiming::calculateQuantizedClose (50000, 0, 7200, 12000);
    EXPECT_EQ (r.length, 50000);
    EXPECT_FALSE (r.late);

    r = LoopTiming::calculateQuantizedClose (50000, -5, 7200, 12000);
    EXPECT_EQ (r.length, 50000);
    EXPECT_FALSE (r.late);

    // Below the minimum length nothing is late: wait for the first candidate above the minimum.
    r = LoopTiming::calculateQuantizedClose (5000, 16000, 7200, 12000);
    EXPECT_EQ (r.length, 8000);
    EXPECT_FALSE (r.late);

    // A tiny master still gives whole candidates of at least one sample.
    r = LoopTiming::calculateQuantizedClose (0, 3, 0, 0);
    // A quarter of 3 is 0 in whole numbers, and a loop of 0 samples must not come out.
    EXPECT_EQ (r.length, 1);
    EXPECT_FALSE (r.late);
}

TEST (LoopTiming, BarLengthOfATimeSignature)
{
    // At 120 BPM a quarter note is 24000 samples, and four make 96000. The tempo counts quarter
    // notes whatever the denominator: 7/8 at 100 BPM is 3.5 quarters of 28800, which is 100800.
    EXPECT_EQ (LoopTiming::hostBarLengthSamples (48000, 120, 4, 4), 96000);
    EXPECT_EQ (LoopTiming::hostBarLengthSamples (44100, 90, 3, 4), 88200);
    EXPECT_EQ (LoopTiming::hostBarLengthSamples (48000, 100, 7, 8), 100800);
    EXPECT_EQ (LoopTiming::hostBarLengthSamples (44100, 97, 4, 4), 109113);

    EXPECT_EQ (LoopTiming::hostBarLengthSamples (0, 120, 4, 4), 0);
    EXPECT_EQ (LoopTiming::hostBarLengthSamples (48000, 0, 4, 4), 0);
    EXPECT_EQ (LoopTiming::hostBarLengthSamples (48000, 120, 0, 4), 0);
    EXPECT_EQ (LoopTiming::hostBarLengthSamples (48000, 120, 4, 0), 0);
    EXPECT_EQ (LoopTiming::hostBarLengthSamples (48000, -120, 4, 4), 0);

    // A bar longer than an int holds, or of a tempo that is not a number, is none.
    EXPECT_EQ (LoopTiming::hostBarLengthSamples (48000, 1e-6, 4, 4), 0);
    EXPECT_EQ (LoopTiming::hostBarLengthSamples (48000, 120, std::numeric_limits<int>::max(), 4), 0);
    EXPECT_EQ (LoopTiming::hostBarLengthSamples (48000, std::numeric_limits<double>::quiet_NaN(), 4, 4), 0);
    EXPECT_EQ (LoopTiming::hostBarLengthSamples (48000, std::numeric_limits<double>::infinity(), 4, 4), 0);
    // At 1 BPM a beat is 2880000 samples: 745 beats make 2145600000, which fits an int, and 746
    // make 2148480000, which does not.
    EXPECT_EQ (LoopTiming::hostBarLengthSamples (48000, 1.0, 745, 4), 2145600000);
    EXPECT_EQ (LoopTiming::hostBarLengthSamples (48000, 1.0, 746, 4), 0);
}

TEST (LoopTiming, BarPhaseWrapsNegativePositions)
{
    // The % operator keeps the sign of a negative left side, so a plain remainder would turn -1
    // into -1 instead of 95999.
    EXPECT_EQ (LoopTiming::clockBarPhase (-96000, 96000), 0);
    EXPECT_EQ (LoopTiming::clockBarPhase (-1, 96000), 95999);
    EXPECT_EQ (LoopTiming::clockBarPhase (100000, 96000), 4000);
    EXPECT_EQ (LoopTiming::clockBarPhase (96000LL * 1000000 + 7, 96000), 7);
    EXPECT_EQ (LoopTiming::clockBarPhase (12345, 0), 0);
    EXPECT_EQ (LoopTiming::clockBarPhase (-12345, -1), 0);
}

TEST (LoopTiming, BeatStartingAtAPhase)
{
    // Beat k starts at bar * k / beats rounded down: a bar of 100 with 3 beats starts them at 0,
    // 33 and 66. Other phases give -1, and so does a phase outside the bar.
    const std::tuple<int, int, int, int> cases[] = {
        // phase, bar, beats, expected
        { 0, 96000, 4, 0 },
        { 24000, 96000, 4, 1 },
        { 24001, 96000, 4, -1 },
        { 72000, 96000, 4, 3 },
        { 95999, 96000, 4, -1 },
        { 96000, 96000, 4, -1 },
        { -1, 96000, 4, -1 },
        { 0, 100, 3, 0 },
        { 33, 100, 3, 1 },
        { 66, 100, 3, 2 },
        { 34, 100, 3, -1 },
        { 67, 100, 3, -1 },
        { 0, 0, 4, -1 },
        { 0, 96000, 0, -1 },
    };

    for (const auto& [phase, bar, beats, expected] : cases)
        EXPECT_EQ (LoopTiming::beatStartingAt (phase, bar, beats), expected) << phase << " " << bar << " " << beats;

    // Every beat start of a long, odd bar is found exactly once (no 32-bit overflow).
    const int bar = 2'000'000'017;
    EXPECT_EQ (LoopTiming::beatStartingAt ((int) ((long long) bar * 6 / 7), bar, 7), 6);
}

TEST (LoopTiming, BeatsOfATaggedLoop)
{
    // Rounded to the nearest beat, but at least 1 for a loop with content: 95000 / 24000 = 3.96
    // gives 4, and 10000 / 24000 = 0.42 gives 1.
    EXPECT_EQ (LoopTiming::inferBeats (95000, 24000.0), 4);
    EXPECT_EQ (LoopTiming::inferBeats (10000, 24000.0), 1);
    EXPECT_EQ (LoopTiming::inferBeats (0, 24000.0), 0);
    EXPECT_EQ (LoopTiming::inferBeats (96000, 0.0), 0);
    EXPECT_EQ (LoopTiming::inferBeats (36000, 24000.0), 2); // 1.5 rounds away from zero

    EXPECT_DOUBLE_EQ (LoopTiming::inferSamplesPerBeat (96000, 4), 24000.0);
    EXPECT_DOUBLE_EQ (LoopTiming::inferSamplesPerBeat (100, 3), 100.0 / 3.0);
    EXPECT_DOUBLE_EQ (LoopTiming::inferSamplesPerBeat (0, 4), 0.0);
    EXPECT_DOUBLE_EQ (LoopTiming::inferSamplesPerBeat (96000, 0), 0.0);
}

TEST (LoopTiming, StartCountdown)
{
    struct Case
    {
        int samplesUntil;
        double samplesPerBeat;
        int beatsPerBar;
        double sampleRate;
        int value;
        Unit unit;
    };

    // Counts are rounded up: 30000 / 24000 = 1.25 shows 2 beats. Up to one bar counts in beats
    // (96000 gives 4), one sample more in bars (96001 gives 2). Without a beat length or beats per
    // bar it falls back to seconds, and a start already reached gives 0 seconds.
    const Case cases[] = {
        { 30000, 24000, 4, 48000, 2, Unit::Beats },
        { 96000, 24000, 4, 48000, 4, Unit::Beats },
        { 200000, 24000, 4, 48000, 3, Unit::Bars },
        { 60000, 0, 4, 48000, 2, Unit::Seconds },
        { 60000, 0, 4, 0, 0, Unit::Seconds },
        { 0, 24000, 4, 48000, 0, Unit::Seconds },
        { -5, 24000, 4, 48000, 0, Unit::Seconds },
        { 60000, 24000, 0, 48000, 2, Unit::Seconds },
        { 96001, 24000, 4, 48000, 2, Unit::Bars },
        { 1, 24000, 4, 48000, 1, Unit::Beats },
    };

    for (const auto& c : cases)
    {
        const auto r = LoopTiming::startCountdown (c.samplesUntil, c.samplesPerBeat, c.beatsPerBar, c.sampleRate);
        EXPECT_EQ (r.value, c.value) << c.samplesUntil << " " << c.samplesPerBeat;
        EXPECT_EQ (r.unit, c.unit) << c.samplesUntil << " " << c.samplesPerBeat;
    }
}

} // namespace
