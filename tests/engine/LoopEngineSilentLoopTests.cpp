/*
 * Checks silent loops, which are longer than a track's initial buffers and are kept as a length
 * without buffers of that size. They must play as silence without allocating, and keep their small
 * buffers when moved, linked or cleared. An overdub on one has to wait: the press marks it as
 * pending, the growth step outside the block processing swaps in buffers of the loop's length, and
 * that swap starts the overdub. Until then a second press or a stop takes it back, and a failed
 * allocation refuses it.
 */
#include "AllocationCounter.h"
#include "EngineHarness.h"

#include "core/DevLog.h"
#include "engine/LoopEngine.h"
#include "engine/LoopEventText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{

using State = LoopStateMachine::State;
using Event = LoopStateMachine::Event;
using bramble::test::EngineHarness;

// At 1000 Hz a track's initial buffers hold 30000 samples: these loops are longer.
constexpr double kRate = 1000.0;
// More than twice the initial 30000 samples, so code that reads a silent loop's buffers by its
// length would run past their end.
constexpr int kSilentLength = 60013;

void installSilence (EngineHarness& h, int index, int length)
{
    // The null source is what makes the loop silent: a length is installed with no samples.
    ASSERT_TRUE (h.engine.installStoppedLoop (h.track (index), nullptr, length, LoopTrack::kDefaultInputSource));
}

/** One short block: it serves the requests made before it. */
void runABlock (EngineHarness& h)
{
    h.process (16);
}

//==============================================================================
TEST (LoopEngineSilentLoops, PlayAsSilenceBesideRealLoopsWithoutBuffersOfTheirLength)
{
    EngineHarness h (kRate, 64, 3);
    const auto a = [] (int c, long long n) { return EngineHarness::stepCode (c, n); };
    const auto b = [] (int c, long long n) { return EngineHarness::longCode (c, n) * 0.5f; };
    // The loops are installed stopped so that one play request starts them together at sample 0,
    // which the comparison at the end relies on.
    h.fillLoop (0, 4321, a, State::Stopped);
    h.fillLoop (2, 50000, b, State::Stopped);
    installSilence (h, 1, kSilentLength);

    const auto& silent = h.track (1);
    const auto initial = h.engine.getInitialLoopSamples();
    EXPECT_EQ (silent.length.load(), kSilentLength);
    EXPECT_EQ (silent.state.load(), State::Stopped);
    EXPECT_EQ (silent.getCapacity(), initial);
    EXPECT_EQ (silent.getLayerCapacity(), initial);
    EXPECT_LT (initial, kSilentLength / 2);

    h.engine.requestPlayAll();
    // Two whole passes and 777 samples, 120803 in all, so the silent loop wraps twice and must end
    // at position 777.
    constexpr long long kTotal = 2 * kSilentLength + 777;
    h.run (kTotal, { 64, 17, 300, 1, 4096 });

    EXPECT_EQ (silent.state.load(), State::Playing);
    EXPECT_EQ (silent.playPosition.load(), (int) (kTotal % kSilentLength));
    EXPECT_EQ (silent.outputPeak.load(), 0.0f);
    // Playing past 30000 samples must not have made the buffers grow.
    EXPECT_EQ (silent.getCapacity(), initial);

    if (bramble::test::ScopedAllocationCounter::isAvailable())
    {
        EXPECT_EQ (h.engineAllocations, 0u);
    }

    // Each real loop wraps at its own length: at sample 50000 the first is at 50000 % 4321 = 2469
    // and the other back at 0. The equality is exact, so the silent track may add nothing at all.
    for (int c = 0; c < 2; ++c)
        for (long long n = 0; n < kTotal; ++n)
            ASSERT_EQ (h.output (c, n), a (c, n % 4321) + b (c, n % 50000)) << c << " " << n;
}

TEST (LoopEngineSilentLoops, AnOverdubStartsOnceBuffersOfItsLengthAreSwappedInAndLosesNoInput)
{
    struct Case
    {
        const char* what;
        // Record latency in samples; it moves the overdubbed input back by that much in the loop.
        int latency;
        // Chooses who swaps the buffers in: the engine's growth thread, or a direct call from the
        // test.
        bool growthThread;
    };

    const Case cases[] = {
        { "served by the window's tick", 0, false },
        { "served by the growth thread, with a record latency", 37, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EngineHarness h (kRate, 64, 2);
        h.engine.setRecordLatencySamples (c.latency);
        h.input = [] (int ch, long long n) { return EngineHarness::longCode (ch, n); };
        installSilence (h, 0, kSilentLength);
        auto& t = h.track (0);
        const auto initial = t.getCapacity();

        h.engine.requestPlayAll();
        h.run (1000, { 64 });

        // The press waits, shown as pending; the track plays on as silence meanwhile.
        t.pressRequest = true;
        runABlock (h);
        EXPECT_EQ (t.state.load(), State::Playing);
        EXPECT_TRUE (t.overdubPending.load());
        EXPECT_EQ (t.pendingEvent.load(), (int) Event::OverdubWaits);
        h.run (500, { 64, 7 });
        // Further blocks leave the buffers as they are; the swap needs the growth step.
        EXPECT_EQ (t.getCapacity(), initial);

        if (c.growthThread)
        {
            // No block comes, so the growth thread swaps the buffers in itself, between blocks.
            h.engine.startGrowthThread();
            // The limit turns a swap that never comes into a failed check below instead of an
            // endless wait.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);

            while (t.state.load() != State::Overdub && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();

            // Ends the thread's work before the test runs blocks and reads the buffers again.
            h.engine.stopGrowthThread();
        }
        else
        {
            // The swap itself switches the track to Overdub; no block runs between this call and
            // the check of the state.
            h.engine.growTrackBuffersIfRequested();
        }

        ASSERT_EQ (t.state.load(), State::Overdub);
        EXPECT_FALSE (t.overdubPending.load());
        EXPECT_GE (t.getCapacity(), kSilentLength);
        EXPECT_GE (t.getLayerCapacity(), kSilentLength);

        // One whole pass of the loop overdubbed, then a press ends it before the next block.
        const auto start = h.samplesProcessed();
        // The position where the overdub starts: 1000 + 16 + 500 = 1516 samples have been played.
        const auto first = t.playPosition.load();
        h.run (kSilentLength, { 64, 13, 257, 1 });
        // The run covered the loop exactly once. The press is served before the next sample is
        // overdubbed, since a second pass would scale the layer down and break the exact
        // comparison.
        t.pressRequest = true;
        h.process (1);
        EXPECT_EQ (t.state.load(), State::Playing);

        if (bramble::test::ScopedAllocationCounter::isAvailable())
        {
            EXPECT_EQ (h.engineAllocations, 0u);
        }

        for (int ch = 0; ch < 2; ++ch)
        {
            for (int j = 0; j < kSilentLength; ++j)
            {
                // Maps the j-th overdubbed sample to its place in the loop. With a latency of 37
                // the first one lands at 1516 - 37 = 1479, and the one at j = 58534 wraps to 0.
                // Adding the length before the second remainder keeps a negative value in range.
                const auto position = ((first + j - c.latency) % kSilentLength + kSilentLength) % kSilentLength;
                ASSERT_EQ (t.overdubLayer.getSample (ch, position), EngineHarness::longCode (ch, start + j)) << ch << " " << j;
                // The overdub goes to the layer; the loop under it stays silent in its new
                // buffers.
                ASSERT_EQ (t.loopBuffer.getSample (ch, position), 0.0f) << ch << " " << j;
            }
        }
    }
}

TEST (LoopEngineSilentLoops, AWaitingOverdubTakenBackOrRefusedLeavesTheSilentLoop)
{
    struct Case
    {
        const char* what;
        bool pressAgain, stop, noMemory;
    };

    const Case cases[] = {
        { "a second press takes it back", true, false, false },
        { "a stop takes it back", false, true, false },
        { "no memory for its buffers: refused, and the log says why", false, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // The skip returns from the whole test, so the case that needs the hooks comes last, after
        // the other two have run.
        if (c.noMemory && ! bramble::test::ScopedAllocationCounter::isAvailable())
            GTEST_SKIP() << "allocation hooks are not available under the sanitizers";

        EngineHarness h (kRate, 64, 2);
        installSilence (h, 0, kSilentLength);
        auto& t = h.track (0);
        const auto initial = t.getCapacity();
        h.engine.requestPlayAll();
        t.pressRequest = true;
        runABlock (h);
        // The play request and the press were served in the same block, which leaves the track
        // playing with its overdub waiting.
        ASSERT_TRUE (t.overdubPending.load());

        if (c.pressAgain)
            t.pressRequest = true;

        if (c.stop)
            t.stopRequest = true;

        runABlock (h);

        {
            // The scope limits the failure to the growth step; the block and the checks after it
            // allocate normally.
            const bramble::test::ScopedAllocationFailure failure (c.noMemory ? 200000 : 0);
            // After a second press or a stop this call must find nothing to grow, which the
            // unchanged capacity shows below.
            h.engine.growTrackBuffersIfRequested();
        }

        runABlock (h);
        // Taking the overdub back with a press, or having it refused, does not interrupt playback;
        // the stop also stops the track.
        EXPECT_EQ (t.state.load(), c.stop ? State::Stopped : State::Playing);
        EXPECT_FALSE (t.overdubPending.load());
        EXPECT_EQ (t.length.load(), kSilentLength);
        EXPECT_EQ (t.getCapacity(), initial);

        if (c.noMemory)
        {
            EXPECT_EQ (t.pendingEvent.load(), (int) Event::OverdubRefused);
            EXPECT_EQ (LoopEventText::describe (t.pendingEvent.load(), 0, kSilentLength, kRate), "out of memory: overdub refused; the silent loop stays");
            // The log counts tracks from 1, so the track at index 0 appears as track 1.
            EXPECT_TRUE (DevLog::snapshot().endsWith ("Could not give track 1 buffers of its loop's 60013 samples: out of memory; the overdub "
                                                      "is refused and the silent loop stays"));
        }
    }
}

TEST (LoopEngineSilentLoops, MovedClearedOrLinkedTheyKeepToTheirBuffers)
{
    EngineHarness h (kRate, 64, 3);
    installSilence (h, 0, kSilentLength);
    const auto initial = h.track (0).getCapacity();
    // Moving reorders the tracks without replacing them, so this pointer follows the loop through
    // the rest of the test while its index changes.
    auto* silent = &h.track (0);

    // Moved: the same loop elsewhere in the list.
    h.engine.moveTrack (0, 2);
    ASSERT_EQ (&h.track (2), silent);
    EXPECT_EQ (silent->length.load(), kSilentLength);

    // Linked as a leader: its follower mirrors nothing it cannot hold, and plays silence.
    ASSERT_EQ (h.engine.addHarmoniesTrack (2), 3);
    h.engine.requestPlayAll();
    h.run (5000, { 64 });
    EXPECT_EQ (h.track (3).state.load(), State::Empty);
    EXPECT_EQ (silent->state.load(), State::Playing);
    // Removes the link first, so that the clear and the new take below concern a plain track.
    h.engine.unlinkHarmoniesTrack (2);

    // Cleared: an empty track of the initial buffers that records a new take by the normal path.
    silent->clearRequest = true;
    runABlock (h);
    EXPECT_EQ (silent->state.load(), State::Empty);
    EXPECT_EQ (silent->length.load(), 0);
    EXPECT_EQ (silent->getCapacity(), initial);

    // Lets the press start the recording in its own block instead of waiting for a loud enough
    // input.
    h.engine.syncRecord = false;
    h.input = [] (int ch, long long n) { return EngineHarness::stepCode (ch, n); };
    silent->pressRequest = true;
    runABlock (h);
    ASSERT_EQ (silent->state.load(), State::Recording);
    // The input sample that became loop sample 0: 5032 processed minus 16 recorded gives 5016.
    const auto recordedFrom = h.samplesProcessed() - silent->writePosition.load();
    h.run (2000, { 64 });
    silent->pressRequest = true;
    runABlock (h);
    ASSERT_EQ (silent->state.load(), State::Playing);
    // The take holds 16 + 2000 samples when the press closes it; no other loop exists that could
    // impose a grid.
    ASSERT_GT (silent->length.load(), 2000);

    for (int k = 0; k < silent->length.load(); k += 97)
        ASSERT_EQ (silent->loopBuffer.getSample (0, k), EngineHarness::stepCode (0, recordedFrom + k)) << k;
}

} // namespace
