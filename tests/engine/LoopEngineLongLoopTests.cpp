#include "EngineHarness.h"

#include "engine/LoopEngine.h"

#include <gtest/gtest.h>

namespace
{

using State = LoopStateMachine::State;
using bramble::LoopBufferLedger;
using bramble::test::EngineHarness;

constexpr int kLength = 100000;
constexpr int kBlock = 64;

float loopContent (int ch, long long k) { return EngineHarness::longCode (ch, k) * 0.5f; }
float layerContent (int ch, long long k) { return (float) ((k * 31 + ch) % 97) / 4096.0f; }

/** One track holding a 100-second loop at 1 kHz with an overdub layer, playing near its end. */
struct LongLoopHarness
{
    LongLoopHarness()
    {
        auto& t = h.track (0);
        h.engine.syncRecord = false;
        t.state = State::Recording;

        while (t.getCapacity() < kLength)
        {
            t.writePosition = t.getCapacity() - 10;
            t.growRequest = true;
            h.engine.growTrackBuffersIfRequested();
        }

        h.fillLoop (0, kLength, loopContent);

        h.engine.runWithAudioHeldOff ([&] {
            for (int ch = 0; ch < 2; ++ch)
                for (int k = 0; k < kLength; ++k)
                    t.overdubLayer.setSample (ch, k, layerContent (ch, k));

            t.layerDirty = true;
            t.playPosition = kLength - 50;
            h.input = [] (int ch, long long n) { return (float) ((n * 13 + ch * 5) % 11 - 5) / 512.0f; };
        });
    }

    long long samplesWorked() { return h.track (0).ledger.getSamplesWorked(); }

    EngineHarness h { 1000.0, kBlock, 1 };
};

/** The work a block may do for the loop: a slice, and the chunks the block plays and overdubs. */
constexpr long long kWorkPerBlock = LoopBufferLedger::kSliceSamples + 4 * (kBlock + 30);

//==============================================================================
TEST (LongLoops, AnOverdubStartPlaysTheCommittedLayerAtOnceWithBoundedWork)
{
    struct Case
    {
        bool layerUndone;
        int latency; // a write position away from the played one
    };

    for (const auto c : { Case { false, 0 }, Case { true, 0 }, Case { false, 3000 }, Case { true, 3000 } })
    {
        SCOPED_TRACE (juce::String (c.layerUndone ? "undone" : "kept") + ", latency " + juce::String (c.latency));
        LongLoopHarness loop;
        loop.h.engine.setRecordLatencySamples (c.latency);
        loop.h.track (0).undone = c.layerUndone;
        const auto before = loop.samplesWorked();

        loop.h.track (0).pressRequest = true;
        loop.h.process (kBlock);

        ASSERT_EQ (loop.h.track (0).state.load(), State::Overdub);
        EXPECT_LE (loop.samplesWorked() - before, kWorkPerBlock);

        // Across the loop's end: the previous layer is heard as part of the loop (or not at
        // all when it was undone), the new layer is still empty where it is played first; an
        // undo of the new layer leaves the committed loop.
        loop.h.run (kBlock, { kBlock });
        loop.h.track (0).undoRequest = true;
        loop.h.run (2 * kBlock, { kBlock });

        for (int s = 0; s < 4 * kBlock; ++s)
        {
            const int p = (kLength - 50 + s) % kLength;

            for (int ch = 0; ch < 2; ++ch)
            {
                const float expected = c.layerUndone ? loopContent (ch, p) : loopContent (ch, p) + layerContent (ch, p);
                ASSERT_FLOAT_EQ (loop.h.output (ch, s), expected) << s;
            }
        }
    }
}

// The same presses, undos and clears on two engines: one does its commits as the loop is
// used, the other does them at once. Both must sound the same sample for sample,
// and the first must never do more than a slice of work in a block.
TEST (LongLoops, CommitsSpreadOverBlocksSoundAsIfDoneAtOnce)
{
    LongLoopHarness lazy, settled;

    for (auto* loop : { &lazy, &settled })
        loop->h.engine.setRecordLatencySamples (700);

    struct Step
    {
        int block;
        enum
        {
            press,
            undo,
            clear
        } what;
    };

    // Two commits follow each other before the first one's sweep is over; the second drops
    // an undone layer. A clear of the long loop is followed by a new recording and overdub.
    const Step steps[] = { { 0, Step::press }, { 3, Step::press }, { 4, Step::undo }, { 6, Step::press }, { 8, Step::press }, { 9, Step::undo }, { 10, Step::undo }, { 12, Step::press }, { 1700, Step::press }, { 1800, Step::clear }, { 1801, Step::press }, { 2300, Step::press }, { 2310, Step::press }, { 2400, Step::press } };

    size_t next = 0;
    long long worst = 0;

    for (int block = 0; block < 3200; ++block)
    {
        for (; next < std::size (steps) && steps[next].block == block; ++next)
        {
            // The lazy engine serves its requests in the block; the other one is served and
            // settled before the block, as if the work were done at once.
            auto& t = lazy.h.track (0);
            auto& r = settled.h.track (0);
            settled.h.engine.runWithAudioHeldOff ([&] {
                switch (steps[next].what)
                {
                    case Step::press:
                        t.pressRequest = true;
                        settled.h.engine.pressTrack (r);
                        break;
                    case Step::undo:
                        t.undoRequest = true;
                        r.undoRequest = true;
                        break;
                    case Step::clear:
                        t.clearRequest = true;
                        settled.h.engine.clearTrack (r);
                        break;
                }

                settled.h.engine.settleTrackAudio (r);
            });
        }

        const auto before = lazy.samplesWorked();
        lazy.h.process (kBlock);
        worst = std::max (worst, lazy.samplesWorked() - before);

        settled.h.process (kBlock);

        {
            settled.h.engine.runWithAudioHeldOff ([&] {
                settled.h.engine.settleTrackAudio (settled.h.track (0));
            });
        }

        ASSERT_EQ (lazy.h.track (0).state.load(), settled.h.track (0).state.load()) << block;

        for (int ch = 0; ch < 2; ++ch)
            for (long long s = (long long) block * kBlock; s < (long long) (block + 1) * kBlock; ++s)
                ASSERT_EQ (lazy.h.output (ch, s), settled.h.output (ch, s)) << "block " << block << " channel " << ch;

        if (block == 1800)
        {
            for (int ch = 0; ch < 2; ++ch)
                EXPECT_EQ (lazy.h.output (ch, (long long) block * kBlock), 0.0f); // silent at once
        }
    }

    EXPECT_LE (worst, kWorkPerBlock);

    // The new loop (499 blocks) plays with its own overdubs; what the clear left is zeroed.
    auto& t = lazy.h.track (0);
    ASSERT_EQ (t.length.load(), 499 * kBlock);
    EXPECT_TRUE (t.ledger.isIdle());

    const auto& reference = settled.h.track (0);

    for (int ch = 0; ch < 2; ++ch)
    {
        for (int k = 0; k < t.length.load(); k += 7)
        {
            ASSERT_EQ (t.loopBuffer.getSample (ch, k), reference.loopBuffer.getSample (ch, k)) << k;
            ASSERT_EQ (t.overdubLayer.getSample (ch, k), reference.overdubLayer.getSample (ch, k)) << k;
        }

        EXPECT_EQ (t.loopBuffer.getMagnitude (ch, t.length.load(), kLength - t.length.load()), 0.0f);
        EXPECT_EQ (t.overdubLayer.getMagnitude (ch, t.length.load(), kLength - t.length.load()), 0.0f);
    }
}

TEST (LongLoops, ASavedCopyTakenWhileACommitIsPendingHoldsTheCommittedLoop)
{
    LongLoopHarness loop;
    auto& t = loop.h.track (0);
    t.pressRequest = true;
    loop.h.process (kBlock);
    ASSERT_FALSE (t.ledger.isIdle());

    // Preparing anew keeps each loop in its buffers with the commit it still owes: once that is
    // done, they hold the committed loop.
    loop.h.engine.prepare (1000.0, kBlock, 2);
    loop.h.engine.prepareLoopBuffer (true);

    ASSERT_EQ (t.length.load(), kLength);
    ASSERT_FALSE (t.ledger.isIdle());

    loop.h.engine.runWithAudioHeldOff ([&] { loop.h.engine.settleTrackAudio (t); });

    for (int ch = 0; ch < 2; ++ch)
        for (int k = 0; k < kLength; k += 13)
        {
            const float newLayer = t.overdubLayer.getSample (ch, k);
            ASSERT_FLOAT_EQ (t.loopBuffer.getSample (ch, k), loopContent (ch, k) + layerContent (ch, k)) << k;
            ASSERT_TRUE (newLayer == 0.0f || (k >= kLength - 50 && k < kLength) || k < kBlock) << k;
        }
}

// A Clear All (or a load) of many long loops owes the zeroing of every one at once: the blocks
// share one budget for it across the tracks, so that a block does no more than for one track,
// and every buffer is still zeroed in the end.
TEST (LongLoops, ManyTracksOwingWorkAtOnceShareOneBlockBudget)
{
    constexpr int kTracks = 16;
    EngineHarness h { 1000.0, kBlock, kTracks };

    for (int i = 0; i < kTracks; ++i)
        h.fillLoop (i, kLength, loopContent);

    h.engine.clearAllTracksUnderLock();

    const auto worked = [&] {
        long long sum = 0;

        for (int i = 0; i < kTracks; ++i)
            sum += h.track (i).ledger.getSamplesWorked();

        return sum;
    };

    const auto idle = [&] {
        for (int i = 0; i < kTracks; ++i)
            if (! h.track (i).ledger.isIdle())
                return false;

        return true;
    };

    int blocks = 0;

    for (; ! idle() && blocks < 4 * kTracks * kLength / LoopBufferLedger::kSliceSamples; ++blocks)
    {
        const auto before = worked();
        h.process (kBlock);
        ASSERT_LE (worked() - before, LoopBufferLedger::kSliceSamples) << "block " << blocks;
    }

    ASSERT_TRUE (idle()) << "after " << blocks << " blocks";

    for (int i = 0; i < kTracks; ++i)
        for (const auto* buffer : { &h.track (i).loopBuffer, &h.track (i).overdubLayer })
            for (int ch = 0; ch < buffer->getNumChannels(); ++ch)
                ASSERT_EQ (buffer->getMagnitude (ch, 0, kLength), 0.0f) << "track " << i << " channel " << ch;
}

} // namespace
