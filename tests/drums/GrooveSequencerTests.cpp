#include "AllocationCounter.h"

#include "drums/GrooveSequencer.h"
#include "drums/InsertionSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>

namespace
{

using bramble::GrooveSection;
using bramble::GrooveSequencer;

constexpr double kRate = 48000.0;
constexpr double kBeat = 24000.0; // 120 bpm: a bar of 96000 samples
constexpr long long kBar = 96000;
constexpr int kKick = 0, kCrash = 1; // the slots of every built-in style

// Humanising moves a hit by at most 2.5 ms x 1.734 either way.
constexpr long long kJitter = 209;

bramble::CompiledGroove compiled (const std::string& id)
{
    for (const auto& style : bramble::grooveStyles())
        if (id == style.id)
            return bramble::compileGroove (style);

    throw std::runtime_error (id);
}

struct Hit
{
    long long time; // transport position
    int slot;
    float velocity;

    bool operator== (const Hit&) const = default;
};

std::ostream& operator<< (std::ostream& s, const Hit& h)
{
    return s << "{" << h.time << ", slot " << h.slot << ", " << h.velocity << "}";
}

class RecordingSink : public bramble::GrooveHitSink
{
public:
    void grooveHit (int slot, float velocity, int sampleOffset) override
    {
        EXPECT_GE (sampleOffset, 0);
        EXPECT_LT (sampleOffset, blockLength);
        EXPECT_GE (velocity, 0.05f);
        EXPECT_LE (velocity, 1.0f);
        hits.push_back ({ blockStart + sampleOffset, slot, velocity });
    }

    std::vector<Hit> between (long long from, long long to) const
    {
        std::vector<Hit> result;
        std::copy_if (hits.begin(), hits.end(), std::back_inserter (result), [&] (const Hit& h) { return h.time >= from && h.time < to; });
        return result;
    }

    bool has (long long time, int slot, float velocity) const
    {
        return std::find (hits.begin(), hits.end(), Hit { time, slot, velocity }) != hits.end();
    }

    long long blockStart = 0;
    int blockLength = 0;
    std::vector<Hit> hits;
};

/** Drives a sequencer block by block along a transport. */
struct Harness
{
    explicit Harness (const std::string& style, int blockSizeToUse = 256)
        : blockSize (blockSizeToUse)
    {
        sequencer.setGroove (compiled (style));
    }

    /** Runs blocks until the transport reaches `end` (the last block may be shorter). */
    void runTo (long long end)
    {
        while (position < end)
        {
            const auto n = (int) std::min<long long> (blockSize, end - position);
            block (position, n);
            position += n;
        }
    }

    void block (long long blockStart, int numSamples)
    {
        sink.blockStart = blockStart;
        sink.blockLength = numSamples;
        sequencer.process (blockStart, numSamples, samplesPerBeat, kRate, sink);
    }

    GrooveSection section() const { return (GrooveSection) sequencer.playingSection.load(); }

    GrooveSequencer sequencer;
    RecordingSink sink;
    long long position = 0;
    int blockSize;
    double samplesPerBeat = kBeat;
};

//==============================================================================
TEST (GrooveSequencer, HitsDoNotDependOnTheBlockSize)
{
    // Tight Funk at its own 98 bpm (fractional bar lines), with swing, nudges, an intro, a fill
    // replacing the rest of a bar and an ending; requests fall on boundaries of both block sizes.
    const auto samplesPerBeat = 60.0 * kRate / 98.0;
    const auto bar = 4.0 * samplesPerBeat;

    auto render = [&] (int blockSize) {
        Harness h ("tight-funk", blockSize);
        h.samplesPerBeat = samplesPerBeat;
        h.sequencer.start (GrooveSection::Intro);
        h.runTo (384000); // bar 3 at 0.27
        h.sequencer.requestFill();
        h.runTo (768000); // bar 6 at 0.53
        h.sequencer.requestEnding();
        h.runTo (1000000);
        EXPECT_FALSE (h.sequencer.playing.load());
        return h.sink.hits;
    };

    // Humanising may move a hit before one listed earlier; the order in which hits are
    // reported then follows the blocks, their times and velocities do not.
    auto inTimeOrder = [] (std::vector<Hit> hits) {
        std::stable_sort (hits.begin(), hits.end(), [] (const Hit& a, const Hit& b) { return a.time < b.time || (a.time == b.time && a.slot < b.slot); });
        return hits;
    };

    const auto small = inTimeOrder (render (64));
    const auto large = inTimeOrder (render (1000));
    EXPECT_EQ (small, large);

    // Eight bars were played: the crash after the fill, then the ending's kick and crash.
    const auto crashAfterFill = (long long) std::floor (4 * bar);
    const auto lastLine = (long long) std::floor (8 * bar);
    RecordingSink result;
    result.hits = small;

    EXPECT_TRUE (result.has (crashAfterFill, kCrash, 0.8f));
    EXPECT_TRUE (result.has (lastLine, kKick, 1.0f));
    EXPECT_TRUE (result.has (lastLine, kCrash, 0.9f));
    ASSERT_FALSE (small.empty());
    EXPECT_EQ (small.back(), (Hit { lastLine, kCrash, 0.9f }));
    EXPECT_GT (small.size(), 150u);
}

TEST (GrooveSequencer, StartLandsOnTheNextBarLine)
{
    struct Case
    {
        long long firstBlock;
        int blockSize;
        long long line;
    };

    const Case cases[] = {
        { 0, 256, 0 }, // a block on a line starts the bar at once
        { -5000, 256, 0 }, // a count-in: the first bar is bar 0
        { -5000, 10000, 0 }, // ... also when the line lies inside the first block
        { 50000, 256, kBar }, // mid-bar: wait for the next line
        { 96000, 512, kBar }, // exactly on a line
        { 95999, 1, kBar }, // the line is the next block's first sample
        { 100, 300000, kBar }, // a long block: the line in the middle
        { 200000, 100, 3 * kBar }, // the ceiling of the bar number
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("from " + std::to_string (c.firstBlock) + " in blocks of " + std::to_string (c.blockSize));
        Harness h ("pop-eighths", c.blockSize);
        h.position = c.firstBlock;
        h.sequencer.start (GrooveSection::Ending);

        // Waiting: nothing sounds before the line.
        h.runTo (c.line);
        EXPECT_TRUE (h.sink.hits.empty());
        EXPECT_FALSE (h.sequencer.playing.load());

        // The Ending bar starts on the line: its first hits lie within the jitter after it, and
        // its closing kick and crash fall exactly one bar later.
        h.runTo (c.line + kBar + 1000);
        ASSERT_FALSE (h.sink.hits.empty());
        EXPECT_GE (h.sink.hits.front().time, c.line);
        EXPECT_LE (h.sink.hits.front().time, c.line + kJitter);

        const auto n = h.sink.hits.size();
        ASSERT_GE (n, 2u);
        EXPECT_EQ (h.sink.hits[n - 2], (Hit { c.line + kBar, kKick, 1.0f }));
        EXPECT_EQ (h.sink.hits[n - 1], (Hit { c.line + kBar, kCrash, 0.9f }));
        EXPECT_FALSE (h.sequencer.playing.load());
        EXPECT_FALSE (h.sequencer.starting.load());
    }
}

TEST (GrooveSequencer, StartSectionsAndRestartWhilePlaying)
{
    Harness h ("pop-eighths");
    h.sequencer.start (GrooveSection::Intro);
    EXPECT_EQ (h.sequencer.pendingStart.load(), (int) GrooveSection::Intro);

    h.runTo (1000);
    EXPECT_TRUE (h.sequencer.playing.load());
    EXPECT_EQ (h.section(), GrooveSection::Intro);
    EXPECT_EQ (h.sequencer.mainSection.load(), (int) GrooveSection::A);

    h.runTo (kBar + 1000);
    EXPECT_EQ (h.section(), GrooveSection::A);
    EXPECT_EQ (h.sequencer.beatInBar.load(), 0);
    h.runTo (kBar + 3 * kBeat + 300);
    EXPECT_EQ (h.sequencer.beatInBar.load(), 3);

    // A start while playing silences the rest of the bar and begins on the next line.
    h.sequencer.start (GrooveSection::B);
    h.runTo (2 * kBar);
    EXPECT_FALSE (h.sequencer.playing.load());
    EXPECT_TRUE (h.sink.between (kBar + 3 * kBeat + 256, 2 * kBar).empty());

    h.runTo (2 * kBar + 1000);
    EXPECT_TRUE (h.sequencer.playing.load());
    EXPECT_EQ (h.section(), GrooveSection::B);
    EXPECT_EQ (h.sequencer.mainSection.load(), (int) GrooveSection::B);
    EXPECT_FALSE (h.sink.between (2 * kBar, 2 * kBar + 1000).empty());

    // A stop is immediate and keeps the section; out-of-range starts are ignored.
    h.sequencer.stop();
    h.sequencer.start ((GrooveSection) 9);
    h.sequencer.start ((GrooveSection) -1);
    h.runTo (4 * kBar);
    EXPECT_FALSE (h.sequencer.playing.load());
    EXPECT_FALSE (h.sequencer.starting.load());
    EXPECT_EQ (h.sequencer.pendingStart.load(), -1);
    EXPECT_TRUE (h.sink.between (2 * kBar + 1000, 4 * kBar).empty());
    EXPECT_EQ (h.section(), GrooveSection::B);
}

TEST (GrooveSequencer, WholeBarJumpsWithinTheToleranceKeepTheBar)
{
    // The transport runs two bars, then jumps to `landing`; afterwards the sequencer timeline
    // is the transport plus (2 bars - landing) when the bar was kept.
    struct Case
    {
        long long landing;
        bool keeps;
    };

    const Case cases[] = {
        { 0, true }, // a two-bar loop wraps
        { 7, true },
        { 8, false },
        { kBar - 7, true }, // back by one bar, landing early
        { kBar - 8, false },
        { kBar + 5, true },
        { 4 * kBar + 2, true }, // forward by two bars
        { -3, false }, // a jump into negative positions always re-seeks
        { kBar / 2, false }, // into the middle of a bar
    };

    const long long jumpAt = 2 * kBar;
    const long long length = 2 * kBar;

    Harness reference ("pop-eighths", 512);
    reference.sequencer.start (GrooveSection::A);
    reference.runTo (jumpAt + length);
    const auto expected = reference.sink.between (jumpAt, jumpAt + length);
    ASSERT_FALSE (expected.empty());

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("landing at " + std::to_string (c.landing));
        Harness h ("pop-eighths", 512);
        h.sequencer.start (GrooveSection::A);
        h.runTo (jumpAt);
        const auto before = h.sink.hits.size();

        h.position = c.landing;
        h.runTo (c.landing + length);

        std::vector<Hit> after (h.sink.hits.begin() + (long) before, h.sink.hits.end());

        for (auto& hit : after)
            hit.time += jumpAt - c.landing;

        if (c.keeps)
        {
            EXPECT_EQ (after, expected);
        }
        else
        {
            EXPECT_NE (after, expected);
        }

        EXPECT_TRUE (h.sequencer.playing.load());
        EXPECT_EQ (h.section(), GrooveSection::A);
    }
}

TEST (GrooveSequencer, FillsBeforeAndAfterThreeQuartersOfTheBar)
{
    struct Case
    {
        double fraction; // of bar 1 at the request
        bool replacesThisBar;
    };

    for (const auto& c : { Case { 0.1, true }, Case { 0.5, true }, Case { 0.74, true }, Case { 0.75, false }, Case { 0.9, false } })
    {
        SCOPED_TRACE ("fill at " + std::to_string (c.fraction));
        Harness h ("pop-eighths", 100);
        h.sequencer.start (GrooveSection::A);
        const auto request = kBar + (long long) (c.fraction * kBar);
        h.runTo (request);
        h.sequencer.requestFill();
        h.runTo (request + 100);

        // The fill's bar ends with the crash on its closing line, then main A returns.
        const auto fillBar = c.replacesThisBar ? 1 : 2;
        EXPECT_EQ (h.section(), c.replacesThisBar ? GrooveSection::Fill : GrooveSection::A);

        h.runTo (fillBar * kBar + 1000);
        EXPECT_EQ (h.section(), GrooveSection::Fill);

        h.runTo ((fillBar + 1) * kBar + 1000);
        EXPECT_EQ (h.section(), GrooveSection::A);
        EXPECT_TRUE (h.sink.has ((fillBar + 1) * kBar, kCrash, 0.8f));

        // Pop's fill: its two "tom1" hits in the last quarter, its hats stopping at half the bar
        // (main A's go on); the only crash is the one after the fill.
        const int tom1 = 7, hat = 3; // Pop's slots: kick, crash, stick, hat, snare, ride, foot, tom1, tom3
        const auto fillStart = fillBar * kBar, fillEnd = (fillBar + 1) * kBar;
        int toms = 0;

        for (const auto& hit : h.sink.hits)
        {
            if (hit.slot == tom1)
            {
                ++toms;
                EXPECT_GE (hit.time, fillStart + 3 * kBeat - kJitter);
                EXPECT_LT (hit.time, fillEnd);
            }

            if (hit.slot == hat && hit.time >= request && hit.time > fillStart + kBar / 2 + kJitter)
            {
                EXPECT_GE (hit.time, fillEnd);
            }

            if (hit.slot == kCrash)
            {
                EXPECT_EQ (hit.time, fillEnd);
            }
        }

        EXPECT_EQ (toms, 2);
    }
}

TEST (GrooveSequencer, SectionRequests)
{
    using S = GrooveSection;

    struct Case
    {
        const char* what;
        S start;
        S request;
        bool fill;
        std::vector<S> bars; // the sections of bars 0 to 3
        bool withoutFills = false;
    };

    // Requests come in the middle of the first main bar (bar 1), or of the intro (bar 0).
    const Case cases[] = {
        { "B from A is bridged by a fill", S::A, S::B, false, { S::A, S::Fill, S::B, S::B } },
        { "Lite from A takes the next bar", S::A, S::Lite, false, { S::A, S::A, S::Lite, S::Lite } },
        { "Lite with a fill", S::A, S::Lite, true, { S::A, S::Fill, S::Lite, S::Lite } },
        { "the main section again changes nothing", S::A, S::A, false, { S::A, S::A, S::A, S::A } },
        { "... but its fill still plays", S::A, S::A, true, { S::A, S::Fill, S::A, S::A } },
        { "Fill through requestSection is ignored", S::A, S::Fill, false, { S::A, S::A, S::A, S::A } },
        { "Ending through requestSection is ignored", S::A, S::Ending, false, { S::A, S::A, S::A, S::A } },
        { "a fill from the intro takes the next bar", S::Intro, S::Intro, true, { S::Intro, S::Fill, S::A, S::A } },
        { "B during the intro: intro, fill, B", S::Intro, S::B, false, { S::Intro, S::Fill, S::B, S::B } },
        { "B during the intro of a style without fills", S::Intro, S::B, false, { S::Intro, S::B, S::B, S::B }, true },
        { "a fill in a style without fills", S::A, S::A, true, { S::A, S::A, S::A, S::A }, true },
        { "Lite as the start section", S::Lite, S::B, false, { S::Lite, S::Fill, S::B, S::B } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Harness h ("pop-eighths");

        if (c.withoutFills)
        {
            auto groove = compiled ("pop-eighths");
            groove.sections[(size_t) S::Fill].clear();
            h.sequencer.setGroove (std::move (groove));
        }

        h.sequencer.start (c.start);
        const auto requestAt = c.start == S::Intro ? kBar / 2 : kBar + kBar / 2;
        std::vector<S> bars;

        for (long long bar = 0; bar < 4; ++bar)
        {
            const auto sampleAt = bar * kBar + 3 * kBar / 4;

            if (h.position <= requestAt && requestAt < sampleAt)
            {
                h.runTo (requestAt);
                h.sequencer.requestSection (c.request);

                if (c.fill)
                    h.sequencer.requestFill();
            }

            h.runTo (sampleAt);
            bars.push_back (h.section());
        }

        EXPECT_EQ (bars, c.bars);
    }
}

TEST (GrooveSequencer, EndingWhileAFillIsPending)
{
    Harness h ("pop-eighths");
    h.sequencer.start (GrooveSection::A);
    h.runTo (kBar + 8 * kBar / 10);
    h.sequencer.requestFill(); // pending for bar 2
    h.runTo (kBar + 9 * kBar / 10);
    h.sequencer.requestEnding();
    h.runTo (2 * kBar + 1000);

    EXPECT_EQ (h.section(), GrooveSection::Ending);
    h.runTo (4 * kBar);

    // No crash before the ending, the fill was dropped; kick then crash close the ending.
    EXPECT_FALSE (h.sink.has (2 * kBar, kCrash, 0.8f));
    EXPECT_FALSE (h.sequencer.playing.load());
    EXPECT_TRUE (h.sink.between (3 * kBar + 1, 4 * kBar).empty());

    const auto closing = h.sink.between (3 * kBar, 3 * kBar + 1);
    EXPECT_EQ (closing, (std::vector<Hit> { { 3 * kBar, kKick, 1.0f }, { 3 * kBar, kCrash, 0.9f } }));

    for (const auto& hit : h.sink.between (2 * kBar, 3 * kBar))
        EXPECT_NE (hit.slot, 7) << "tom1 belongs to the dropped fill";

    // Without kick and crash slots the ending stops silently on its line.
    Harness bare ("pop-eighths");
    auto groove = compiled ("pop-eighths");
    groove.kickSlot = groove.crashSlot = -1;
    bare.sequencer.setGroove (std::move (groove));
    bare.sequencer.start (GrooveSection::Ending);
    bare.runTo (kBar + 1000);
    EXPECT_FALSE (bare.sequencer.playing.load());
    EXPECT_TRUE (bare.sink.between (kBar - kJitter, kBar + 1000).empty());
}

TEST (GrooveSequencer, TempoChangesKeepSectionAndVariation)
{
    // Pop A alternates two variations; only variation 1 has a kick at 3/8 of the bar.
    auto kickAtThreeEighths = [] (const Harness& h, long long barStart, long long bar) {
        const auto at = barStart + 3 * bar / 8;

        for (const auto& hit : h.sink.between (at - kJitter, at + kJitter + 1))
            if (hit.slot == kKick)
                return true;

        return false;
    };

    Harness h ("pop-eighths");
    h.sequencer.start (GrooveSection::A);
    h.runTo (kBar + kBar / 10); // bar 1, variation 1
    EXPECT_TRUE (h.sink.between (0, kBar).size() > 0);
    EXPECT_FALSE (kickAtThreeEighths (h, 0, kBar));

    // Faster: bars of 80000. The position 105600 is bar 1 of the new grid at 0.32.
    h.samplesPerBeat = 20000.0;
    const long long newBar = 80000;
    h.runTo (5 * newBar);

    EXPECT_EQ (h.section(), GrooveSection::A);
    EXPECT_TRUE (kickAtThreeEighths (h, newBar, newBar)); // bar 1 continues variation 1
    EXPECT_FALSE (kickAtThreeEighths (h, 2 * newBar, newBar)); // then 0, 1, 0
    EXPECT_TRUE (kickAtThreeEighths (h, 3 * newBar, newBar));
    EXPECT_FALSE (kickAtThreeEighths (h, 4 * newBar, newBar));

    // The hits of the new bars stay on the new grid: each bar's kick on its line.
    for (long long bar = 2; bar < 5; ++bar)
    {
        const auto lineHits = h.sink.between (bar * newBar, bar * newBar + kJitter + 1);
        EXPECT_TRUE (std::any_of (lineHits.begin(), lineHits.end(), [] (const Hit& hit) { return hit.slot == kKick; })) << bar;
    }
}

TEST (GrooveSequencer, IdleGuards)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();

    struct Case
    {
        const char* what;
        int numSamples;
        double samplesPerBeat;
        double sampleRate;
    };

    const Case cases[] = {
        { "an empty block", 0, kBeat, kRate },
        { "a negative block", -64, kBeat, kRate },
        { "a bar below 16 samples", 256, 3.99, kRate },
        { "a negative bar", 256, -kBeat, kRate },
        { "a NaN bar", 256, nan, kRate },
        { "an infinite bar", 256, inf, kRate },
        { "a zero rate", 256, kBeat, 0.0 },
        { "a negative rate", 256, kBeat, -kRate },
        { "a NaN rate", 256, kBeat, nan },
        { "an infinite rate", 256, kBeat, inf },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // Waiting for a start: the start keeps waiting.
        Harness waiting ("pop-eighths");
        waiting.sequencer.start (GrooveSection::A);

        for (long long b = 0; b < 400; ++b)
        {
            waiting.sink.blockStart = b * 256;
            waiting.sequencer.process (b * 256, c.numSamples, c.samplesPerBeat, c.sampleRate, waiting.sink);
        }

        EXPECT_TRUE (waiting.sink.hits.empty());
        EXPECT_TRUE (waiting.sequencer.starting.load());
        EXPECT_FALSE (waiting.sequencer.playing.load());

        // Playing: silent while the input is invalid, then on with the same bar and section.
        Harness playing ("pop-eighths");
        playing.sequencer.start (GrooveSection::B);
        playing.runTo (kBar + 100);
        const auto before = playing.sink.hits.size();

        for (long long b = 0; b < 400; ++b)
        {
            playing.sink.blockStart = playing.position;
            playing.sequencer.process (playing.position, c.numSamples, c.samplesPerBeat, c.sampleRate, playing.sink);
            playing.position += std::max (c.numSamples, 0);
        }

        EXPECT_EQ (playing.sink.hits.size(), before);
        EXPECT_TRUE (playing.sequencer.playing.load());
        EXPECT_EQ (playing.section(), GrooveSection::B);

        playing.runTo (playing.position + kBar);
        EXPECT_GT (playing.sink.hits.size(), before);
        EXPECT_EQ (playing.section(), GrooveSection::B);
    }
}

TEST (GrooveSequencer, EmptyGrooveStillWalksItsSections)
{
    GrooveSequencer sequencer;
    RecordingSink sink;
    sequencer.start (GrooveSection::A);
    sequencer.requestEnding();

    // Requests posted before the start is taken are discarded with it.
    for (long long b = 0; b < 10; ++b)
        sequencer.process (b * 100000, 100000, kBeat, kRate, sink);

    EXPECT_TRUE (sequencer.playing.load());
    EXPECT_EQ (sequencer.playingSection.load(), (int) GrooveSection::A);

    sequencer.requestEnding();
    sequencer.process (1000000, 200000, kBeat, kRate, sink);
    EXPECT_FALSE (sequencer.playing.load());
    EXPECT_TRUE (sink.hits.empty());
}

//==============================================================================
class CountingSink : public bramble::GrooveHitSink
{
public:
    void grooveHit (int, float, int) override { ++count; }
    int count = 0;
};

TEST (GrooveSequencer, PlayingAllocatesNothing)
{
    if (! bramble::test::ScopedAllocationCounter::isAvailable())
        GTEST_SKIP() << "allocation hooks are not available under the sanitizers";

    GrooveSequencer sequencer;
    sequencer.setGroove (compiled ("big-room"));
    sequencer.start (GrooveSection::Intro);
    CountingSink sink;

    bramble::test::ScopedAllocationCounter allocations;
    long long position = 0;

    auto run = [&] (int blocks, double samplesPerBeat) {
        for (int b = 0; b < blocks; ++b, position += 256)
            sequencer.process (position, 256, samplesPerBeat, kRate, sink);
    };

    run (500, kBeat);
    sequencer.requestSection (GrooveSection::B);
    run (1000, kBeat);
    sequencer.requestFill();
    run (500, 22500.0); // a tempo change re-seeks
    position = 0; // a jump
    sequencer.requestSection (GrooveSection::Lite);
    run (500, 22500.0);
    sequencer.requestEnding();
    run (1000, 22500.0);
    sequencer.stop();
    run (10, 22500.0);

    EXPECT_EQ (allocations.count(), 0u);
    EXPECT_GT (sink.count, 100);
    EXPECT_FALSE (sequencer.playing.load());
}

//==============================================================================
struct PendingHit
{
    int slot;
    float velocity;
    int sampleOffset;
};

TEST (InsertionSort, StableByOffsetAndWithoutAllocating)
{
    std::mt19937 random (7);
    auto byOffset = [] (const PendingHit& a, const PendingHit& b) { return a.sampleOffset < b.sampleOffset; };

    for (int round = 0; round < 200; ++round)
    {
        // Nearly sorted with ties: a bar's events, with humanising and bar-line hits.
        const auto n = (int) (random() % 97);
        std::vector<PendingHit> hits;

        for (int i = 0; i < n; ++i)
            hits.push_back ({ i, 0.5f, std::max (0, i * 2 + (int) (random() % 7) - 3) });

        auto expected = hits;
        std::stable_sort (expected.begin(), expected.end(), byOffset);

        {
            bramble::test::ScopedAllocationCounter allocations;
            bramble::insertionSort (hits.begin(), hits.end(), byOffset);
            EXPECT_EQ (allocations.count(), 0u);
        }

        for (size_t i = 0; i < hits.size(); ++i)
        {
            EXPECT_EQ (hits[i].slot, expected[i].slot) << i;
            EXPECT_EQ (hits[i].sampleOffset, expected[i].sampleOffset) << i;
        }
    }

    // On a plain array, as the machine keeps its hits; and the counter sees what the standard
    // library's stable sort allocates, which is why it has no place on the audio thread.
    PendingHit fixed[] = { { 0, 1, 5 }, { 1, 1, 5 }, { 2, 1, 2 }, { 3, 1, 9 }, { 4, 1, 2 } };
    bramble::insertionSort (fixed, fixed + 5, byOffset);
    EXPECT_EQ (fixed[0].slot, 2);
    EXPECT_EQ (fixed[1].slot, 4);
    EXPECT_EQ (fixed[2].slot, 0);
    EXPECT_EQ (fixed[3].slot, 1);
    EXPECT_EQ (fixed[4].slot, 3);

    if (bramble::test::ScopedAllocationCounter::isAvailable())
    {
        bramble::test::ScopedAllocationCounter allocations;
        std::stable_sort (fixed, fixed + 5, byOffset);
        EXPECT_GT (allocations.count(), 0u);
    }
}

} // namespace
