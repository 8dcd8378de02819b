#include "AllocationCounter.h"
#include "EngineHarness.h"
#include "TrackMidiEvents.h"
#include "drums/ImpulsePads.h"

#include "engine/LoopEngine.h"

#include <gtest/gtest.h>

#include <tuple>

namespace
{

using State = LoopStateMachine::State;
using bramble::test::EngineHarness;
using bramble::test::eventsOf;
using bramble::test::nowSeconds;

DrumEngine::PadSet impulsePads (int frames = 8192)
{
    return bramble::test::impulsePads (frames);
}

//==============================================================================
TEST (LoopEngineDrumPads, PreparingTheEngineBuildsTheKitAtTheDeviceRate)
{
    LoopEngine engine;
    EXPECT_FALSE (engine.getDrumSampler().isKitLoaded());

    engine.prepare (44100.0, 256, 2);
    EXPECT_TRUE (engine.getDrumSampler().isKitLoaded());
    EXPECT_EQ (engine.getDrumSampler().getSampleRate(), 44100.0);

    engine.prepare (44100.0, 512, 2);
    EXPECT_EQ (engine.getDrumSampler().getNumKitBuilds(), 1);

    engine.deviceAboutToStart (nullptr);
    EXPECT_EQ (engine.getDrumSampler().getSampleRate(), 44100.0);
}

TEST (LoopEngineDrumPads, PadsSoundAtTheirSamplePositionsInTheBlock)
{
    EngineHarness h (48000.0, 1024, 1);
    h.engine.getDrumSampler().swapInPads (impulsePads());
    h.process (1024);

    // Hits are placed by the time since the block before; a block that comes more than a block
    // period late has its hits squeezed into it, as the framework's collector does, and one that
    // comes more than a period after a hit places that hit at its start. The test is of a block
    // on time: one that a preempted test thread made late is tried again.
    for (int attempt = 0; attempt < 20; ++attempt)
    {
        // The voices of the attempt before have ended.
        for (int i = 0; i < 8; ++i)
            h.process (1024);
        const auto start = h.samplesProcessed();
        const auto begun = nowSeconds();
        h.process (1024);

        // Two hits 5 ms apart during the last block period.
        auto& pads = h.engine.getDrumSampler();
        const double now = nowSeconds();
        pads.trigger (0, 1.0f, now - 0.0005 - 0.005);
        pads.trigger (1, 1.0f, now - 0.0005);
        h.process (1024);

        // Within a period (21.3 ms) of the block before, and of the first hit (5.5 ms before now).
        const double end = nowSeconds();

        if (end - begun > 0.02 || end - now > 0.015)
            continue;

        std::vector<long long> hits;

        for (long long n = start + 1024; n < start + 2048; ++n)
        {
            const float left = h.output (0, n);

            if (left != 0.0f)
            {
                hits.push_back (n);
                EXPECT_EQ (h.output (1, n), left) << n;
                EXPECT_EQ (h.engine.readPadMixAtSample (0, (int) (n - start - 1024)), left);
                EXPECT_EQ (h.engine.readPadMixAtSample (1, (int) (n - start - 1024)), left);
            }
        }

        ASSERT_EQ (hits.size(), 2u);
        EXPECT_EQ (h.output (0, hits[0]), 1.0f);
        EXPECT_EQ (h.output (0, hits[1]), 2.0f);
        EXPECT_NEAR (hits[1] - hits[0], 240, 1);

        // With no record delay the recording feed of the block is the pad mix itself.
        for (int j = 0; j < 1024; ++j)
        {
            ASSERT_EQ (h.engine.readPadRecordMixAtSample (0, j), h.engine.readPadMixAtSample (0, j)) << j;
        }

        return;
    }

    FAIL() << "no attempt of 20 had its blocks on time";
}

TEST (LoopEngineDrumPads, TheRecordingFeedIsThePadMixDelayedByTheLatencyAcrossBlocksAndWraps)
{
    // Delays shorter, equal and longer than a block, and the line's longest, with block sizes that
    // make the one-second line wrap at every place in a block.
    struct Case
    {
        int delay;
        std::vector<int> blocks;
    };

    for (const auto& c : { Case { 0, { 256 } }, Case { 100, { 256 } }, Case { 256, { 256 } }, Case { 1000, { 64, 256, 199 } },
                           Case { 47999, { 256, 173 } } })
    {
        SCOPED_TRACE (c.delay);
        EngineHarness h (48000.0, 256, 1);
        h.engine.getDrumSampler().swapInPads (impulsePads (64));
        h.engine.setRecordLatencySamples (c.delay);
        ASSERT_EQ (h.engine.getPadRecordDelaySamples(), c.delay);

        std::vector<float> mix;
        int hitsFed = 0;

        for (size_t b = 0; mix.size() < 48000 * 5 / 2; ++b)
        {
            const int size = c.blocks[b % c.blocks.size()];
            h.engine.getDrumSampler().trigger ((int) (b % 4), 1.0f, nowSeconds() - 0.001 * (double) (b % 5));
            h.process (size);

            for (int j = 0; j < size; ++j)
                mix.push_back (h.engine.readPadMixAtSample (0, j));

            for (int j = 0; j < size; ++j)
            {
                const auto at = (long long) mix.size() - size + j - c.delay;
                const float fed = h.engine.readPadRecordMixAtSample (0, j);
                ASSERT_EQ (fed, at >= 0 ? mix[(size_t) at] : 0.0f) << "block " << b << ", sample " << j;
                hitsFed += fed != 0.0f ? 1 : 0;
            }
        }

        EXPECT_GT (hitsFed, 100);
    }
}

TEST (LoopEngineDrumPads, ABlockLongerThanTheWorkSizePlaysNoPads)
{
    EngineHarness h (48000.0, 64, 1);
    h.engine.getDrumSampler().swapInPads (impulsePads());
    h.process (64);

    h.engine.getDrumSampler().trigger (2, 1.0f, nowSeconds() - 0.0005);
    h.process (2 * 64 + 1);

    for (long long n = 64; n < h.samplesProcessed(); ++n)
        ASSERT_EQ (h.output (0, n), 0.0f) << n;

    // The hit was left waiting and plays with the next block of normal size.
    h.process (64);
    float sum = 0.0f;

    for (long long n = 64 + 129; n < h.samplesProcessed(); ++n)
        sum += h.output (0, n);

    EXPECT_EQ (sum, 3.0f);
}

TEST (LoopEngineDrumPads, ABlockLongerThanTheWorkSizeRecordsNoHitTwice)
{
    EngineHarness h (48000.0, 64, 1);
    h.engine.syncRecord = false;
    h.engine.getDrumSampler().swapInPads (impulsePads());
    h.track (0).pressRequest = true;
    h.process (64);
    ASSERT_EQ (h.track (0).state.load(), State::Recording);

    // The hit sounds and goes into the recording in this block ...
    h.engine.getDrumSampler().trigger (2, 1.0f, nowSeconds() - 0.0005);
    h.process (64);

    // ... and the long block that follows feeds none of it again.
    h.process (2 * 64 + 1);
    h.process (64);

    const auto& t = h.track (0);
    ASSERT_EQ (t.writePosition.load(), 64 + 64 + 129 + 64);
    std::vector<int> hits;

    for (int k = 0; k < t.writePosition.load(); ++k)
        if (t.loopBuffer.getSample (0, k) != 0.0f)
            hits.push_back (k);

    ASSERT_EQ (hits.size(), 1u);
    EXPECT_EQ (t.loopBuffer.getSample (0, hits[0]), 3.0f);
    EXPECT_GE (hits[0], 64);
    EXPECT_LT (hits[0], 128);
}

//==============================================================================
TEST (LoopEngineDrumPads, TriggerPadRecordsASeventyMillisecondNoteIntoCapturingTracks)
{
    struct Case
    {
        float velocity;
        int midiVelocity;
    };

    const Case cases[] = { { 0.5f, 64 }, { 0.0f, 1 }, { 1.0f, 127 }, { 0.3f, 38 }, { 7.0f, 127 }, { -1.0f, 1 } };

    for (const auto& c : cases)
    {
        EngineHarness h (48000.0, 256, 3);
        h.fillLoop (
            1, 48000, [] (int, long long) { return 0.0f; }, State::Overdub);
        h.track (1).playPosition = 47000;
        h.track (0).state = State::Recording;
        h.track (0).writePosition = 500;
        h.track (0).setMidiInDeviceId ("keys"); // routing is not asked for pads
        h.track (2).state = State::Empty;

        h.engine.getDrumSampler().setKit (2);
        h.engine.triggerPad (14, c.velocity); // "808": note 35

        // The overdub's note-off falls past its loop's end and wraps round it.
        for (const auto& [index, position, end] : { std::tuple { 0, 500.0, 3860.0 }, std::tuple { 1, 47000.0, 2360.0 } })
        {
            const auto events = eventsOf (h.track (index));
            ASSERT_EQ (events.size(), 2u) << c.velocity;
            const auto& on = events[end > position ? 0 : 1];
            const auto& off = events[end > position ? 1 : 0];
            EXPECT_EQ (on.first, position);
            EXPECT_TRUE (on.second.isNoteOn());
            EXPECT_EQ (on.second.getChannel(), 10);
            EXPECT_EQ (on.second.getNoteNumber(), 35);
            EXPECT_EQ (on.second.getVelocity(), c.midiVelocity) << c.velocity;
            EXPECT_TRUE (off.second.isNoteOff());
            EXPECT_EQ (off.first, end);
        }

        EXPECT_TRUE (eventsOf (h.track (2)).empty());
    }
}

TEST (LoopEngineDrumPads, TriggerPadDoesNothingBeforeADeviceOrForAPadThatDoesNotExist)
{
    LoopEngine engine;
    engine.addTrack();
    engine.getTrack (0)->state = State::Recording;
    engine.triggerPad (0, 1.0f);
    EXPECT_TRUE (eventsOf (*engine.getTrack (0)).empty());

    EngineHarness h (48000.0, 256, 1);
    h.engine.getDrumSampler().swapInPads (impulsePads());
    h.track (0).state = State::Recording;

    for (const int pad : { -1, 16 })
        h.engine.triggerPad (pad, 1.0f);

    EXPECT_TRUE (eventsOf (h.track (0)).empty());
    h.process (256);
    h.process (256);
    EXPECT_EQ (h.engine.getDrumSampler().getEngine().getNumActiveVoices(), 0);

    // After the device stopped, taps neither sound nor record.
    h.engine.deviceStopped();
    h.engine.triggerPad (3, 1.0f);
    EXPECT_TRUE (eventsOf (h.track (0)).empty());
}

TEST (LoopEngineDrumPads, ATapPlaysInTheNextBlockAndStartsASyncRecording)
{
    EngineHarness h (48000.0, 256, 1);
    h.engine.getDrumSampler().swapInPads (impulsePads());
    h.track (0).state = State::Armed; // no master: waits for a sound
    h.process (256);

    h.engine.triggerPad (4, 1.0f);
    h.process (256);

    float sum = 0.0f;

    for (long long n = 256; n < 512; ++n)
        sum += h.output (0, n);

    EXPECT_EQ (sum, 5.0f);
    EXPECT_EQ (h.track (0).state.load(), State::Recording);
}

//==============================================================================
TEST (LoopEngineRealTime, PadHitsNeverAllocateInTheBlock)
{
    if (! bramble::test::ScopedAllocationCounter::isAvailable())
        GTEST_SKIP() << "allocation hooks are not available under the sanitizers";

    EngineHarness h (48000.0, 256, 2);
    h.engine.getDrumSampler().swapInPads (impulsePads (2000));
    h.fillLoop (
        1, 20000, [] (int, long long) { return 0.0f; }, State::Overdub);
    h.track (0).state = State::Recording;

    const std::vector<int> sizes = { 256, 1, 100, 512, 513, 33 };
    juce::Random random (7);

    for (int block = 0; block < 3000; ++block)
    {
        // Bursts of taps now and then, single taps in between.
        const int taps = block % 200 == 0 ? 100 : (block % 3 == 0 ? 1 : 0);

        for (int i = 0; i < taps; ++i)
            h.engine.triggerPad (random.nextInt (16), random.nextFloat());

        h.process (sizes[(size_t) block % sizes.size()]);
    }

    EXPECT_EQ (h.engineAllocations, 0u);
}

} // namespace
