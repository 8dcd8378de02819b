/*
 * Runs track loops, live input and the drum bus through their effect chains and checks what
 * reaches the outputs. Each test fills or records a track in an EngineHarness, gives a chain its
 * settings, runs blocks and then reads the harness's stored output, sample by sample or as energy.
 * The echo tests use a chain with the delay alone, so that a sound after its source has ended can
 * only be an echo.
 */
#include "EngineHarness.h"

#include "engine/LoopEngine.h"

#include <gtest/gtest.h>

namespace
{

using State = LoopStateMachine::State;
using bramble::test::EngineHarness;

TrackEffects::Settings delayOnly()
{
    TrackEffects::Settings s;
    s.delayOn = true;
    s.delayMix = 0.5f;
    s.delayFeedback = 0.5f;
    return s;
}

TrackEffects::Settings everything()
{
    TrackEffects::Settings s;
    s.driveOn = s.filterOn = s.delayOn = s.reverbOn = true;
    return s;
}

// Sums the squares of both outputs over from up to, but not including, to. The result is exactly 0
// only if each sample is 0, so it serves as a test for silence too.
double energy (const EngineHarness& h, long long from, long long to)
{
    double sum = 0.0;

    for (long long n = from; n < to; ++n)
        sum += (double) h.output (0, n) * h.output (0, n) + (double) h.output (1, n) * h.output (1, n);

    return sum;
}

TEST (LoopEngineEffects, AChainWithEverythingOffLeavesTheLoopUntouched)
{
    EngineHarness h (48000.0, 256, 1);
    h.fillLoop (0, 20000, EngineHarness::longCode);
    h.track (0).effects.setSettings (TrackEffects::Settings {});
    h.run (30000, { 256, 100 });

    // The run goes past the loop's end at 20000, so the wrap is compared as well.
    for (long long n = 0; n < 30000; n += 11)
        ASSERT_FLOAT_EQ (h.output (1, n), EngineHarness::longCode (1, n % 20000)) << n;
}

TEST (LoopEngineEffects, TheOutputDoesNotDependOnTheBlockSizes)
{
    std::vector<std::vector<float>> renders;

    // The blocks of 500 exceed the device's 256 but still fit the work size of 512.
    for (const auto& pattern : std::vector<std::vector<int>> { { 256 }, { 1, 255, 17, 64 }, { 500, 12 } })
    {
        EngineHarness h (48000.0, 256, 2);
        h.fillLoop (0, 30000, EngineHarness::longCode);
        h.fillLoop (1, 7000, EngineHarness::stepCode);
        h.track (0).effects.setSettings (everything());
        h.track (1).effects.setSettings (delayOnly());
        h.run (48000, pattern);

        renders.emplace_back();

        for (long long n = 0; n < 48000; ++n)
            renders.back().push_back (h.output (0, n));
    }

    // Compared for exact equality: effect state carried from block to block must not depend on
    // where the blocks are cut.
    EXPECT_EQ (renders[0], renders[1]);
    EXPECT_EQ (renders[0], renders[2]);
}

TEST (LoopEngineEffects, EchoesRingOnAfterTheTrackStops)
{
    EngineHarness h (48000.0, 256, 1);
    h.fillLoop (0, 24000, [] (int, long long k) { return k < 2000 ? 0.5f : 0.0f; });
    h.track (0).effects.setSettings (delayOnly());
    h.run (24000, { 256 });

    h.track (0).stopRequest = true;
    h.run (48000, { 256 });
    ASSERT_EQ (h.track (0).state.load(), State::Stopped);

    // The half-beat delay at the fallback tempo repeats the burst after the stop.
    EXPECT_GT (energy (h, 24256, 72000), 1.0);

    h.run (48000 * 4, { 256 });
    // The tail has to end in true zeros, not just become quiet; this window starts five seconds
    // after the beginning.
    EXPECT_EQ (energy (h, 48000 * 5, 48000 * 5 + 4800), 0.0);
}

TEST (LoopEngineEffects, LiveInputOfARecordingTrackGoesThroughItsChain)
{
    for (const bool live : { false, true })
    {
        EngineHarness h (48000.0, 256, 1);
        h.engine.syncRecord = false;
        h.engine.liveInputEffects = live;
        h.input = [] (int, long long n) { return n % 1000 < 10 ? 0.5f : 0.0f; };

        auto s = delayOnly();
        s.delayMix = 1.0f;
        h.track (0).effects.setSettings (s);
        h.track (0).pressRequest = true;
        h.run (24000, { 256 });

        ASSERT_EQ (h.track (0).state.load(), State::Recording);
        // One comparison covers both cases: some energy with live effects on, and exactly none
        // with them off.
        EXPECT_EQ (energy (h, 0, 24000) > 0.0, live) << live;
    }
}

TEST (LoopEngineEffects, TheDrumBusChainRunsEveryBlockItNeedsTo)
{
    EngineHarness h (48000.0, 256, 1);
    h.engine.drumMachineEffects.setSettings (everything());
    h.run (2560, { 256 });

    // A silent bus through an active chain stays silent: nothing leaks into the outputs.
    EXPECT_EQ (energy (h, 0, 2560), 0.0);
    // The chain still counts as active after ten silent blocks, so the silence above is not that
    // of a chain switched off.
    EXPECT_TRUE (h.engine.drumMachineEffects.isActive());
}

} // namespace
