#include "AllocationCounter.h"
#include "EngineHarness.h"

#include "core/DevLog.h"
#include "engine/LoopEngine.h"
#include "engine/LoopEventText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sys/resource.h>
#include <thread>

namespace
{

using State = LoopStateMachine::State;
using bramble::test::EngineHarness;

void setTracks (LoopEngine& engine, int n)
{
    while (engine.getNumTracks() < n)
        engine.addTrack();
}

// An empty track's buffers hold the growth lead, or more where LoopEngine::kEmptyTrackBytes allows
// (30 seconds at most).
TEST (LoopEngineBuffers, PrepareGivesEveryTrackItsInitialCapacityAndLogsIt)
{
    struct Case
    {
        double rate;
        int outputs, channels, initial, maximum;
    };

    const Case cases[] = {
        { 48000.0, 2, 2, 192000, 28800000 }, // the growth lead is more than the budget
        { 96000.0, 2, 2, 384000, 57600000 },
        { 44100.0, 2, 2, 176400, 26460000 },
        { 48000.0, 1, 1, 192000, 28800000 },
        { 48000.0, 0, 2, 192000, 28800000 },
        { 0.0, 2, 2, 192000, 28800000 }, // no device: sized for 48 kHz
        { 16000.0, 1, 1, 130048, 9600000 }, // the budget is more than the lead
        { 2000.0, 2, 2, 60000, 1200000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.rate) + " Hz, " + juce::String (c.outputs) + " outputs");
        LoopEngine engine;
        engine.prepare (c.rate, 256, c.outputs);
        setTracks (engine, 3);
        engine.prepareLoopBuffer (false);

        EXPECT_EQ (engine.getInitialLoopSamples(), c.initial);
        EXPECT_EQ (engine.getMaxLoopSamples(), c.maximum);

        for (int i = 0; i < 3; ++i)
        {
            const auto& t = *engine.getTrack (i);
            EXPECT_EQ (t.state.load(), State::Empty);
            EXPECT_EQ (t.getCapacity(), c.initial);
            EXPECT_EQ (t.getLayerCapacity(), c.initial);
            EXPECT_EQ (t.loopBuffer.getNumChannels(), c.channels);
            EXPECT_TRUE (t.getCapacity() <= (int) (LoopEngine::kGrowLeadSeconds * std::max (c.rate, 48000.0))
                         || (t.getCapacity() + t.getLayerCapacity()) * c.channels * (int) sizeof (float) <= LoopEngine::kEmptyTrackBytes);
        }

        EXPECT_TRUE (DevLog::snapshot().endsWith ("Prepared loop buffer: 3 track(s), " + juce::String (c.channels) + " channel(s), 600 seconds max"));
    }
}

TEST (LoopEngineBuffers, TracksAddedBeforeAnyPreparationHaveNoBuffers)
{
    LoopEngine engine;
    engine.addTrack();
    EXPECT_EQ (engine.getTrack (0)->getCapacity(), 0);

    engine.getTrack (0)->growRequest = true;
    engine.growTrackBuffersIfRequested();
    EXPECT_EQ (engine.getTrack (0)->getCapacity(), 0);
}

//==============================================================================
class PreservedLoops : public ::testing::Test
{
protected:
    // At 100 Hz a loop buffer holds 3000 samples and the longest loop 60000.
    EngineHarness h { 100.0, 16, 3 };

    const float* t0Samples() { return h.track (0).loopBuffer.getReadPointer (0); }

    void reprepare (double rate, int outputs = 2)
    {
        h.engine.prepare (rate, 16, outputs);
        h.engine.prepareLoopBuffer (true);
    }
};

TEST_F (PreservedLoops, LoopsComeBackInTheirStateWithoutResampling)
{
    h.fillLoop (0, 2000, [] (int ch, long long k) { return (float) k / 4000.0f + (float) ch * 0.5f; });
    h.track (0).playPosition = 1000;
    h.track (0).gain = 0.5f;
    h.track (0).inputSource = 3;
    h.track (1).state = State::Armed;
    h.track (1).inputSource = 1;

    const auto* kept = t0Samples();
    reprepare (50.0);

    // The loop keeps its very buffers; the armed track stays armed, in fresh buffers for the rate.
    const auto& t = h.track (0);
    EXPECT_EQ (t.state.load(), State::Playing);
    EXPECT_EQ (t.length.load(), 2000);
    EXPECT_EQ (t.playPosition.load(), 1000);
    EXPECT_EQ (t0Samples(), kept);
    EXPECT_FLOAT_EQ (t.gain.load(), 0.5f);
    EXPECT_EQ (t.inputSource.load(), 3);
    EXPECT_FLOAT_EQ (t.loopBuffer.getSample (1, 1999), 1999.0f / 4000.0f + 0.5f);

    EXPECT_EQ (h.track (1).state.load(), State::Armed);
    EXPECT_EQ (h.track (1).inputSource.load(), 1);
    EXPECT_EQ (h.track (1).getCapacity(), 1500);
    EXPECT_TRUE (DevLog::snapshot().endsWith (", loops preserved"));
}

// What runs at the change ends where it is: a take closes at what it holds (a take that holds
// nothing yet is armed again), an overdub ends with its layer kept for undo; nothing is emptied.
TEST_F (PreservedLoops, TakesAndOverdubsRunningAtTheChangeCloseAtWhatTheyHold)
{
    h.engine.syncRecord = false;
    h.input = [] (int ch, long long n) { return (float) (n + 1) / 65536.0f + (float) ch * 0.5f; };
    h.track (0).pressRequest = true;
    h.run (16, { 16 });
    h.fillLoop (2, 800, [] (int, long long) { return 0.1f; });
    h.track (2).pressRequest = true; // Playing: overdubs
    h.run (464, { 16 });
    ASSERT_EQ (h.track (0).state.load(), State::Recording);
    ASSERT_EQ (h.track (2).state.load(), State::Overdub);

    // A take whose start is still in the latency ahead holds nothing.
    h.track (1).state = State::Recording;
    h.track (1).recordStartOffset = 50;
    h.track (1).writePosition = 10;

    reprepare (200.0);

    const auto& taken = h.track (0);
    EXPECT_EQ (taken.state.load(), State::Playing);
    EXPECT_EQ (taken.length.load(), 480);

    for (int k = 0; k < 480; ++k)
        ASSERT_FLOAT_EQ (taken.loopBuffer.getSample (1, k), (float) (k + 1) / 65536.0f + 0.5f) << k;

    EXPECT_EQ (h.track (1).state.load(), State::Armed);

    const auto& overdubbed = h.track (2);
    EXPECT_EQ (overdubbed.state.load(), State::Playing);
    EXPECT_EQ (overdubbed.length.load(), 800);
    EXPECT_TRUE (overdubbed.layerDirty.load());
    EXPECT_FALSE (overdubbed.undone.load());
}

TEST_F (PreservedLoops, ALoopLongerThanTheNewMaximumIsCut)
{
    auto& t = h.track (0);

    {
        h.engine.runWithAudioHeldOff ([&] {
            t.loopBuffer.setSize (2, 60000);
            t.overdubLayer.setSize (2, 60000);
        });
    }

    h.fillLoop (0, 60000, [] (int, long long k) { return k == 29999 ? 0.25f : 0.0f; });
    t.playPosition = 45000;
    t.queuedCloseLength = 50000;
    t.closeQueued = true;

    reprepare (50.0);

    EXPECT_EQ (t.getCapacity(), 60000);
    EXPECT_EQ (t.length.load(), 30000);
    EXPECT_EQ (t.writePosition.load(), 30000);
    EXPECT_EQ (t.playPosition.load(), 15000);
    EXPECT_EQ (t.queuedCloseLength.load(), 30000);
    EXPECT_FLOAT_EQ (t.loopBuffer.getSample (0, 29999), 0.25f);
}

// A loop keeps its undo layer and its channels through a change to a mono device; an empty track
// takes the device's channels at once, and the kept loop's buffers do once it is cleared.
TEST_F (PreservedLoops, ALoopKeepsItsUndoLayerAndChannelsUntilItIsCleared)
{
    h.fillLoop (0, 1000, [] (int ch, long long) { return ch == 0 ? 0.1f : 0.2f; });
    h.track (0).overdubLayer.setSample (0, 10, 0.3f);
    h.track (0).undone = true;
    h.track (0).layerDirty = true;

    reprepare (100.0, 1);

    const auto& t = h.track (0);
    EXPECT_TRUE (t.layerDirty.load());
    EXPECT_TRUE (t.undone.load());
    EXPECT_FLOAT_EQ (t.overdubLayer.getSample (0, 10), 0.3f);
    EXPECT_EQ (t.loopBuffer.getNumChannels(), 2);
    EXPECT_FLOAT_EQ (t.loopBuffer.getSample (1, 999), 0.2f);
    EXPECT_EQ (h.track (1).loopBuffer.getNumChannels(), 1);

    h.track (0).clearRequest = true;
    h.run (16, { 16 });
    h.engine.growTrackBuffersIfRequested();
    EXPECT_EQ (t.loopBuffer.getNumChannels(), 1);
    EXPECT_EQ (t.getCapacity(), h.engine.getInitialLoopSamples());
}

//==============================================================================
TEST (LoopEngineBuffers, GrowthDoublesUpToTheMaximumKeepingTheRecording)
{
    EngineHarness h (100.0, 16, 1);
    auto& t = h.track (0);
    const int expected[] = { 6000, 12000, 24000, 48000, 60000, 60000 };

    for (const int capacity : expected)
    {
        const int before = t.getCapacity();

        {
            h.engine.runWithAudioHeldOff ([&] {
                for (int k = 0; k < before; ++k)
                    t.loopBuffer.setSample (1, k, (float) k / 65536.0f);

                t.state = State::Recording;
                t.writePosition = before;
            });
        }

        t.growRequest = true;
        h.engine.growTrackBuffersIfRequested();

        ASSERT_EQ (t.getCapacity(), capacity);
        EXPECT_EQ (t.getLayerCapacity(), capacity);
        EXPECT_FLOAT_EQ (t.loopBuffer.getSample (1, before - 1), (float) (before - 1) / 65536.0f);

        if (before < capacity)
        {
            EXPECT_EQ (t.loopBuffer.getSample (1, before), 0.0f);
        }
        EXPECT_FALSE (t.growRequest.load());
    }
}

TEST (LoopEngineBuffers, ARecordingRequestsGrowthAtFourFifthsOfItsCapacity)
{
    EngineHarness h (100.0, 100, 1);
    h.engine.syncRecord = false;
    h.input = [] (int, long long n) { return n < 2399 ? 0.5f : 0.25f; };
    h.track (0).pressRequest = true;

    h.run (2400, { 100 });
    EXPECT_FALSE (h.track (0).growRequest.load()); // 2400 is not above 2400

    h.run (100, { 100 });
    EXPECT_TRUE (h.track (0).growRequest.load());

    h.engine.growTrackBuffersIfRequested();
    EXPECT_EQ (h.track (0).getCapacity(), 6000);

    // Not grown again in time: the take closes at what the buffer holds and says why, and a
    // growth served afterwards neither reopens it nor writes on at the place it stopped.
    h.input = [] (int, long long n) { return (float) (n + 1) / 65536.0f; };
    h.run (3600, { 100 });
    h.engine.growTrackBuffersIfRequested();
    h.run (1000, { 100 });

    const auto& t = h.track (0);
    EXPECT_EQ (t.state.load(), State::Playing);
    EXPECT_EQ (t.length.load(), 6000);
    EXPECT_EQ (t.pendingEvent.load(), (int) LoopStateMachine::Event::GrowthTooLate);
    EXPECT_EQ (LoopEventText::describe (t.pendingEvent.load(), 0, t.length.load(), 100.0),
               "recording stopped: the loop could not grow in time; closed at 6000 samples, 60.00s");

    for (int k = 2500; k < 6000; ++k)
        ASSERT_FLOAT_EQ (t.loopBuffer.getSample (0, k), (float) (k + 1) / 65536.0f) << k;
}

// The audio runs at the device's pace while the message thread serves nothing: the growth thread
// alone keeps a 96 kHz take whole, sample for sample, through two growths.
TEST (LoopEngineBuffers, ATakeOutrunsNoGrowthWhileTheMessageThreadStalls)
{
    constexpr double kRate = 96000.0;
    constexpr int kBlock = 256, kTakeBlocks = 1700; // 4.53 s
    EngineHarness h (kRate, kBlock, 1);
    h.engine.syncRecord = false;
    h.input = [] (int ch, long long n) { return (float) (n + 1) / 1048576.0f * (ch == 0 ? 1.0f : -1.0f); };
    h.engine.startGrowthThread();

    auto& t = h.track (0);
    t.pressRequest = true;

    // The message thread is held up for the whole take: it only waits for the audio thread.
    std::thread audio ([&] {
        const auto start = std::chrono::steady_clock::now();

        for (int b = 0; b < kTakeBlocks; ++b)
        {
            // A device asks for the next block one period after the last.
            std::this_thread::sleep_until (start + std::chrono::microseconds ((long long) b * kBlock * 1000000 / (long long) kRate));
            h.process (kBlock);
        }

        t.pressRequest = true;
        h.process (kBlock);
    });

    audio.join();
    h.engine.stopGrowthThread();

    const int played = kTakeBlocks * kBlock;
    ASSERT_EQ (t.state.load(), State::Playing);
    ASSERT_EQ (t.length.load(), played);
    EXPECT_GE (t.getCapacity(), 4 * (int) kRate);

    for (int ch = 0; ch < 2; ++ch)
        for (int k = 0; k < played; ++k)
            ASSERT_EQ (t.loopBuffer.getSample (ch, k), h.input (ch, k)) << ch << ", " << k;
}

// A block thread records while the message thread grows: nothing recorded is lost.
TEST (LoopEngineBuffers, SamplesRecordedDuringGrowthSurviveTheSwap)
{
    EngineHarness h (1000.0, 32, 1, 1, 2);
    h.engine.syncRecord = false;
    h.input = [] (int, long long n) { return EngineHarness::stepCode (0, n); };
    h.track (0).pressRequest = true;

    std::atomic<bool> done { false };
    // Asked between this thread's own blocks through the engine: while no block comes, the
    // growing thread swaps with blocks held off.
    const auto roomLeft = [&] { return h.engine.readCapacity (h.track (0)) - h.track (0).writePosition.load(); };

    std::thread audio ([&] {
        while (h.track (0).writePosition.load() < 200000)
        {
            // A real device gives the tick time to grow before the buffer is full.
            while (roomLeft() < 64)
                std::this_thread::yield();

            h.process (32);
        }

        done = true;
    });

    while (! done)
    {
        h.engine.growTrackBuffersIfRequested();
        std::this_thread::yield();
    }

    audio.join();

    const auto& t = h.track (0);
    const int written = t.writePosition.load();
    ASSERT_GE (t.getCapacity(), written);

    // The press is served at the start of the first block, which is recorded from its sample 0.
    for (int k = 0; k < written; k += 97)
        ASSERT_FLOAT_EQ (t.loopBuffer.getSample (0, k), EngineHarness::stepCode (0, k)) << k;
}

// The track is cleared and records a new take between the unlocked copy and the swap: the
// copy of the old take must not come back.
TEST (LoopEngineBuffers, AGrownCopyOfAnEndedTakeIsNotInstalled)
{
    EngineHarness h (100.0, 16, 1);
    auto& t = h.track (0);

    for (int k = 0; k < 2500; ++k)
        t.loopBuffer.setSample (0, k, 0.9f);

    t.state = State::Recording;
    t.writePosition = 2500;
    t.growRequest = true;

    int copiesMade = 0;

    h.engine.growthCopyMade = [&] {
        ++copiesMade;
        h.engine.runWithAudioHeldOff ([&] {
            h.engine.clearTrack (t);
            t.state = State::Recording;
            t.recordingTake.fetch_add (1);

            for (int k = 0; k < 100; ++k)
                t.loopBuffer.setSample (0, k, 0.2f);

            t.writePosition = 100;
        });
    };

    h.engine.growTrackBuffersIfRequested();

    ASSERT_EQ (copiesMade, 1);
    EXPECT_EQ (t.getCapacity(), 3000);

    for (int k = 0; k < 2500; k += 50)
        ASSERT_FLOAT_EQ (t.loopBuffer.getSample (0, k), k < 100 ? 0.2f : 0.0f) << k;
}

TEST (LoopEngineBuffers, AllocationFailureKeepsTheOldBuffersAndIsLogged)
{
    if (! bramble::test::ScopedAllocationCounter::isAvailable())
        GTEST_SKIP() << "allocation hooks are not available under the sanitizers";

    EngineHarness h (1000.0, 16, 2);
    h.fillLoop (0, 500, [] (int, long long) { return 0.5f; });

    h.engine.prepare (2000.0, 16, 2); // decodes the drum kits, which may allocate large buffers

    {
        const bramble::test::ScopedAllocationFailure failure (200000);
        h.engine.prepareLoopBuffer (false);
        h.engine.prepareLoopBuffer (true);
    }

    EXPECT_EQ (h.track (0).getCapacity(), 30000);
    EXPECT_EQ (h.track (0).length.load(), 500);
    EXPECT_EQ (h.engine.getMaxLoopSamples(), 600000);
    EXPECT_TRUE (DevLog::snapshot().contains ("Could not prepare the loop buffers: out of memory"));

    auto& t = h.track (1);
    t.state = State::Recording;
    t.writePosition = 29000;

    {
        const bramble::test::ScopedAllocationFailure failure (200000);
        t.growRequest = true;
        h.engine.growTrackBuffersIfRequested();
        t.growRequest = true;
        h.engine.growTrackBuffersIfRequested();
    }

    EXPECT_EQ (t.getCapacity(), 30000);
    EXPECT_TRUE (DevLog::snapshot().endsWith ("Could not grow the loop buffer of track 2: out of memory; the recording stops at 30000 samples"));
    EXPECT_EQ (DevLog::snapshot().indexOf ("Could not grow"), DevLog::snapshot().lastIndexOf ("Could not grow")); // once per take

    // The take closes at what the buffer holds and says why; the other loop is kept.
    h.input = [] (int, long long) { return 0.1f; };
    h.run (2000, { 16 });
    EXPECT_EQ (t.writePosition.load(), 30000);
    EXPECT_EQ (t.state.load(), State::Playing);
    EXPECT_EQ (t.length.load(), 30000);
    EXPECT_FLOAT_EQ (t.loopBuffer.getSample (0, 29999), 0.1f);
    EXPECT_EQ (t.pendingEvent.load(), (int) LoopStateMachine::Event::OutOfMemory);
    EXPECT_TRUE (LoopEventText::describe (t.pendingEvent.load(), 0, t.length.load(), 2000.0).startsWith ("out of memory: recording closed at 30000 samples"));
    EXPECT_EQ (h.track (0).length.load(), 500);
    EXPECT_FLOAT_EQ (h.track (0).loopBuffer.getSample (0, 499), 0.5f);

    // A later take grows again.
    {
        h.engine.runWithAudioHeldOff ([&] {
            h.engine.clearTrack (t);
            t.state = State::Recording;
            t.recordingTake.fetch_add (1);
            t.writePosition = 29000;
        });
    }

    t.growRequest = true;
    h.engine.growTrackBuffersIfRequested();
    EXPECT_EQ (t.getCapacity(), 60000);
}

// A track that holds no loop gets its buffers back down to the initial size at the next tick; one
// that records or holds a loop keeps them.
TEST (LoopEngineBuffers, ATrackWithoutALoopGivesItsGrownBuffersBack)
{
    struct Case
    {
        const char* name;
        State state;
        int length, writePosition;
        bool givesBack;
    };

    const Case cases[] = {
        { "cleared", State::Empty, 0, 0, true },
        { "armed after a clear", State::Armed, 0, 0, true },
        { "recording", State::Recording, 0, 4000, false },
        { "playing", State::Playing, 4000, 4000, false },
        { "stopped", State::Stopped, 4000, 4000, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EngineHarness h (100.0, 16, 1);
        auto& t = h.track (0);
        t.state = State::Recording;
        t.writePosition = 2900;
        t.growRequest = true;
        h.engine.growTrackBuffersIfRequested();
        ASSERT_EQ (t.getCapacity(), 6000);

        {
            h.engine.runWithAudioHeldOff ([&] {
                t.loopBuffer.setSample (0, 10, 0.5f);
                t.state = c.state;
                t.length = c.length;
                t.writePosition = c.writePosition;
            });
        }

        h.engine.growTrackBuffersIfRequested();

        EXPECT_EQ (t.getCapacity(), c.givesBack ? 3000 : 6000);
        EXPECT_EQ (t.getLayerCapacity(), t.getCapacity());
        EXPECT_EQ (t.loopBuffer.getSample (0, 10), c.givesBack ? 0.0f : 0.5f);
    }
}

// Below five leads of capacity a recording asks for growth its lead (4 s) before the buffer is
// full; the first buffer holds just the lead, so its first block asks.
TEST (LoopEngineBuffers, ARecordingAsksForGrowthAtLeastItsLeadBeforeTheEnd)
{
    EngineHarness h (48000.0, 256, 1);
    h.engine.syncRecord = false;
    h.input = [] (int, long long) { return 0.25f; };
    auto& t = h.track (0);
    t.pressRequest = true;

    ASSERT_EQ (t.getCapacity(), 192000);
    h.run (256, { 256 });
    ASSERT_EQ (t.state.load(), State::Recording);
    ASSERT_TRUE (t.growRequest.load());
    h.engine.growTrackBuffersIfRequested();
    ASSERT_EQ (t.getCapacity(), 384000);

    // 384000 - 192000 = 192000 samples in, not before.
    h.run (192000 - t.writePosition.load(), { 256 });
    EXPECT_EQ (t.writePosition.load(), 192000);
    EXPECT_FALSE (t.growRequest.load());

    h.run (256, { 256 });
    EXPECT_TRUE (t.growRequest.load());
}

// Fresh tracks record on a thread of their own, each block only once a second thread has served
// the grow requests standing: every page the blocks write was resident before.
TEST (LoopEngineBuffers, RecordingIntoFreshTracksTakesNoPageFaultOnTheAudioThread)
{
    if (BRAMBLE_SANITIZER_BUILD != 0)
        GTEST_SKIP() << "the sanitizers' shadow memory faults in on the audio thread";

    constexpr int kBlock = 256, kTracks = 4, kBlocks = 2000;
    LoopEngine engine;
    engine.prepare (48000.0, kBlock, 2);
    setTracks (engine, kTracks);
    engine.prepareLoopBuffer (false);
    engine.syncRecord = false;

    std::atomic<bool> done { false };
    std::atomic<int> passes { 0 };
    std::thread tick ([&] {
        while (! done)
        {
            engine.growTrackBuffersIfRequested();
            passes.fetch_add (1);
            std::this_thread::yield();
        }
    });

    long faults = -1;
    std::thread audio ([&] {
        std::vector<float> in ((size_t) kBlock, 0.2f), left ((size_t) kBlock), right ((size_t) kBlock);
        const float* inputs[] = { in.data(), in.data() };
        float* outputs[] = { left.data(), right.data() };

        const auto anyRequest = [&] {
            for (int i = 0; i < kTracks; ++i)
                if (engine.getTrack (i)->growRequest.load())
                    return true;

            return false;
        };

        for (int b = 0; b < 16; ++b)
            engine.processAudioBlock (inputs, 2, outputs, 2, kBlock);

        for (int i = 0; i < kTracks; ++i)
            engine.getTrack (i)->pressRequest = true;

        faults = 0;

        for (int b = 0; b < kBlocks; ++b)
        {
            if (anyRequest())
                for (const int seen = passes.load(); passes.load() < seen + 2;)
                    std::this_thread::yield();

            rusage before {}, after {};
            getrusage (RUSAGE_THREAD, &before);
            engine.processAudioBlock (inputs, 2, outputs, 2, kBlock);
            getrusage (RUSAGE_THREAD, &after);
            faults += after.ru_minflt - before.ru_minflt;
        }
    });

    audio.join();
    done = true;
    tick.join();

    for (int i = 0; i < kTracks; ++i)
    {
        ASSERT_EQ (engine.getTrack (i)->state.load(), State::Recording);
        ASSERT_EQ (engine.getTrack (i)->writePosition.load(), kBlocks * kBlock);
    }

    EXPECT_GE (engine.getTrack (0)->getCapacity(), 4 * engine.getInitialLoopSamples());
    EXPECT_EQ (faults, 0);
}

} // namespace
