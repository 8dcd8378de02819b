/*
 * Runs audio blocks on a second thread while the test thread adds, moves, fills and removes
 * tracks, and checks that the playing loops do not fall silent and that the blocks neither
 * allocate nor free memory. BlockThread drives the engine and keeps atomic counts, which the tests
 * read while it is still running. The order of the list is checked through the track serials,
 * against a copy that the test changes in step with the engine. The last test has no second thread
 * and calls the blocks itself.
 */
#include "AllocationCounter.h"
#include "TestEnvironment.h"
#include "engine/EngineHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

namespace
{

using bramble::test::EngineHarness;
using State = LoopStateMachine::State;

constexpr double kRate = 48000.0;
constexpr int kBlock = 64;
// 4800 samples are 0.1 s at 48 kHz and exactly 75 blocks of 64, so a playing loop wraps many times
// within a test.
constexpr int kLoop = 4800;

/** A device's blocks on a thread of their own, each block's output summed: a block that played
    nothing while loops play shows as silent.
*/
class BlockThread
{
public:
    // The thread starts in the body, when the other members are already built. Waiting for a first
    // block means that the changes made afterwards meet audio that is already running.
    explicit BlockThread (LoopEngine& e) : engine (e)
    {
        thread = std::thread ([this] {
            std::vector<float> left (kBlock), right (kBlock);
            float* outputs[] = { left.data(), right.data() };

            while (! stop.load())
            {
                // The buffers are reused, so without this the samples of the last block could hide
                // one in which the engine wrote nothing.
                std::fill (left.begin(), left.end(), 0.0f);
                std::fill (right.begin(), right.end(), 0.0f);

                // The counts are read straight after the engine call, so the summing below is not
                // part of them. Releases are added too, because freeing memory in a block is as
                // unwelcome as allocating it.
                const bramble::test::ScopedAllocationCounter counter;
                engine.processAudioBlock (nullptr, 0, outputs, 2, kBlock);
                allocations += counter.count() + counter.releaseCount();

                float sum = 0.0f;

                // Absolute values keep positive and negative samples from cancelling out to a
                // false silence. The left channel alone decides.
                for (auto v : left)
                    sum += std::abs (v);

                if (sum == 0.0f)
                    ++silentBlocks;

                ++blocks;
                // A 64-sample block lasts 1.33 ms at 48 kHz, so with this short pause the blocks
                // can come faster than a device would ask for them, and more of them meet a
                // change.
                std::this_thread::sleep_for (std::chrono::microseconds (200));
            }
        });

        bramble::test::waitUntil ([this] { return blocks.load() > 0; });
    }

    // Joins before the members go. The tests declare the harness first and the BlockThread after
    // it, so the thread has ended before the engine is destroyed.
    ~BlockThread()
    {
        stop = true;
        thread.join();
    }

    LoopEngine& engine;
    std::atomic<bool> stop { false };
    // Written by the block thread and read by the test while blocks still run, hence atomic. A
    // block raises silentBlocks before blocks, which matters to a test that compares the two.
    std::atomic<long long> blocks { 0 }, silentBlocks { 0 };
    std::atomic<size_t> allocations { 0 };
    std::thread thread;
};

// Gives the serials in list order. A serial stays with its track through a move, so comparing two
// such lists shows both which tracks are there and how they are ordered.
std::vector<juce::uint32> serialsOf (LoopEngine& engine)
{
    std::vector<juce::uint32> serials;

    for (int i = 0; i < engine.getNumTracks(); ++i)
        serials.push_back (engine.getTrack (i)->serial);

    return serials;
}

//==============================================================================
TEST (LoopEngineTrackChanges, TheBlocksServeEveryStructuralChangeWithoutMissingOne)
{
    EngineHarness h (kRate, kBlock, 2);
    // Constant values other than zero leave no quiet stretch in the loops, so a block that sums to
    // zero can only have played nothing.
    h.fillLoop (0, kLoop, [] (int, long long) { return 0.25f; });
    h.fillLoop (1, kLoop, [] (int, long long) { return 0.125f; });

    juce::AudioBuffer<float> loaded (2, kLoop);
    loaded.clear();

    // A ramp makes a sample's value tell its place: index 2400 of 4800 holds 0.5, which is checked
    // after the install.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < kLoop; ++i)
            loaded.setSample (ch, i, (float) i / kLoop);

    const BlockThread audio (h.engine);
    auto expected = serialsOf (h.engine);

    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));

        h.engine.addTrack();
        // A round starts and ends with two tracks, so the added one is at index 2.
        expected.push_back (h.engine.getTrack (2)->serial);
        ASSERT_EQ (serialsOf (h.engine), expected);

        // To the front and back: the new track is empty, so it can go again.
        h.engine.moveTrack (2, 0);
        // Mirrors the move: from {a, b, new} the rotation makes {new, a, b}.
        std::rotate (expected.begin(), expected.begin() + 2, expected.end());
        ASSERT_EQ (serialsOf (h.engine), expected);

        ASSERT_TRUE (h.engine.installStoppedLoop (*h.engine.getTrack (0), &loaded, kLoop, -1));
        EXPECT_EQ (h.engine.getTrack (0)->state.load(), State::Stopped);
        EXPECT_EQ (h.engine.getTrack (0)->length.load(), kLoop);
        EXPECT_FLOAT_EQ (h.engine.getTrack (0)->loopBuffer.getSample (1, kLoop / 2), 0.5f);

        // A loop refuses its removal; emptied, the track goes.
        EXPECT_FALSE (h.engine.removeTrack (0));
        // The request is carried out by a block on the other thread, so the state has to be
        // polled. Removing the track before it is Empty would be refused again.
        h.engine.getTrack (0)->clearRequest = true;
        ASSERT_TRUE (bramble::test::waitUntil ([&] { return h.engine.getTrack (0)->state.load() == State::Empty; }));
        ASSERT_TRUE (h.engine.removeTrack (0));
        expected.erase (expected.begin());
        ASSERT_EQ (serialsOf (h.engine), expected);
    }

    EXPECT_EQ (h.engine.getNumTracks(), 2);
    EXPECT_EQ (audio.silentBlocks.load(), 0) << "a block played nothing while a change was made";

    if (bramble::test::ScopedAllocationCounter::isAvailable())
    {
        EXPECT_EQ (audio.allocations.load(), 0u);
    }
}

// Tracks added together (a load that grows the project) join in one change: each is empty with
// its own buffers, and the loops that play go on without a silent block.
TEST (LoopEngineTrackChanges, ManyTracksAddedTogetherJoinInOneChangeEachEmptyAndReady)
{
    EngineHarness h (kRate, kBlock, 2);
    h.fillLoop (0, kLoop, [] (int, long long) { return 0.25f; });
    const BlockThread audio (h.engine);
    auto serials = serialsOf (h.engine);

    // Starting from two tracks, the counts add up to the limit: 2 + 1 + 29 + (kMaxTracks - 32) =
    // kMaxTracks.
    for (const auto count : { 1, 29, LoopEngine::kMaxTracks - 32 })
    {
        SCOPED_TRACE (count);
        const auto before = h.engine.getNumTracks();
        h.engine.addTracks (count);
        ASSERT_EQ (h.engine.getNumTracks(), before + count);

        for (int i = before; i < before + count; ++i)
        {
            const auto& t = *h.engine.getTrack (i);
            EXPECT_EQ (t.state.load(), State::Empty);
            EXPECT_EQ (t.length.load(), 0);
            EXPECT_GE (t.getCapacity(), h.engine.getInitialLoopSamples());
            // Serials must rise along the added tracks, since each new one is compared with the
            // one pushed just before it.
            EXPECT_GT (t.serial, serials.back());
            serials.push_back (t.serial);
        }

        ASSERT_EQ (serialsOf (h.engine), serials);
    }

    h.engine.addTracks (0);
    EXPECT_EQ (h.engine.getNumTracks(), LoopEngine::kMaxTracks);

    // Tracks made on another thread and offered are the ones added, while they fit.
    while (h.engine.getNumTracks() > 2)
        h.engine.removeLastTrack();

    // Returns how many of the added tracks came from the offer. The addresses are noted before the
    // offer is moved into the engine, as made.tracks can't be relied on after that.
    const auto offerAndAdd = [&h] (LoopEngine::EmptyTracks made, int count) {
        std::set<const LoopTrack*> offered;

        for (const auto& t : made.tracks)
            offered.insert (t.get());

        const auto before = h.engine.getNumTracks();
        h.engine.offerEmptyTracks (std::move (made));
        h.engine.addTracks (count);
        h.engine.dropOfferedTracks();
        EXPECT_EQ (h.engine.getNumTracks(), before + count);
        int used = 0;

        for (int i = before; i < before + count; ++i)
        {
            used += offered.count (h.engine.getTrack (i)) > 0 ? 1 : 0;
            EXPECT_EQ (h.engine.getTrack (i)->getCapacity(), h.engine.getInitialLoopSamples());
        }

        return used;
    };

    // Three are offered and four wanted, so three are used and the engine makes the fourth itself.
    auto made = h.engine.makeEmptyTracks (3);
    ASSERT_EQ (made.tracks.size(), 3u);
    EXPECT_EQ (made.tracks[0]->getCapacity(), h.engine.getInitialLoopSamples());
    EXPECT_EQ (offerAndAdd (std::move (made), 4), 3);

    // Tracks made for another rate (before a device change) are not used.
    made = h.engine.makeEmptyTracks (2);
    made.sampleRate *= 2.0;
    // The add must still give two tracks, as the lambda checks; they are just not the offered
    // ones.
    EXPECT_EQ (offerAndAdd (std::move (made), 2), 0);
    // The list was cut back to two tracks, but serials still holds those of the removed ones, so
    // this shows that a serial is not given out twice.
    EXPECT_GT (h.engine.getTrack (h.engine.getNumTracks() - 1)->serial, serials.back());
    EXPECT_EQ (h.engine.getTrack (0)->state.load(), State::Playing);
    EXPECT_EQ (audio.silentBlocks.load(), 0) << "a block played nothing while the tracks were added";

    if (bramble::test::ScopedAllocationCounter::isAvailable())
    {
        EXPECT_EQ (audio.allocations.load(), 0u);
    }
}

TEST (LoopEngineTrackChanges, HeldOffBlocksPlayNothingAndChangeNothing)
{
    EngineHarness h (kRate, kBlock, 1);
    h.fillLoop (0, kLoop, [] (int, long long) { return 0.25f; });
    const BlockThread audio (h.engine);

    long long blocksWhileHeld = 0;
    int positionAtStart = 0, positionAtEnd = 0;

    // The block thread keeps calling the engine during the hold. Its blocks must come out silent,
    // and the playhead must stand still.
    h.engine.runWithAudioHeldOff ([&] {
        positionAtStart = h.track (0).playPosition.load();
        const auto before = audio.blocks.load();
        const auto silentBefore = audio.silentBlocks.load();
        // A failed ASSERT in here returns from the lambda only, and the checks after the hold
        // still run.
        ASSERT_TRUE (bramble::test::waitUntil ([&] { return audio.blocks.load() >= before + 5; }));
        blocksWhileHeld = audio.silentBlocks.load() - silentBefore;
        positionAtEnd = h.track (0).playPosition.load();

        // A change asked for inside the hold runs at once.
        h.engine.addTrack();
    });

    // Four of the five are enough: a block raises silentBlocks before blocks, so one may already
    // be in silentBefore while it is not yet in before.
    EXPECT_GE (blocksWhileHeld, 4);
    EXPECT_EQ (positionAtEnd, positionAtStart);
    EXPECT_EQ (h.engine.getNumTracks(), 2);

    // Released, the loop plays on.
    const auto silent = audio.silentBlocks.load();
    const auto blocks = audio.blocks.load();
    ASSERT_TRUE (bramble::test::waitUntil ([&] { return audio.blocks.load() >= blocks + 5; }));
    // One silent block is allowed, because a block that ran under the hold may add its count after
    // silent was read.
    EXPECT_LE (audio.silentBlocks.load() - silent, 1);
}

TEST (LoopEngineTrackChanges, ChangesRunOnTheAskingThreadWhileNoBlockComes)
{
    // The blocks run on this thread, as a test or an offline render drives them: a change asked
    // for between them runs at once instead of waiting for a block that cannot come.
    EngineHarness h (kRate, kBlock, 1);
    h.process (kBlock);
    h.engine.setTrackCount (8);
    EXPECT_EQ (h.engine.getNumTracks(), 8);
    h.engine.moveTrack (7, 0);
    h.engine.setTrackCount (3);
    EXPECT_EQ (h.engine.getNumTracks(), 3);
    // One more block runs over the list as the changes left it, three tracks with another one at
    // the front.
    h.process (kBlock);
}

} // namespace
