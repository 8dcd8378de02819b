#include "AllocationCounter.h"
#include "EngineHarness.h"

#include "core/DevLog.h"
#include "engine/LoopEngine.h"
#include "engine/LoopEventText.h"

#include <gtest/gtest.h>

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

// An empty track's two buffers fit in LoopEngine::kEmptyTrackBytes, or hold 30 seconds where less.
TEST (LoopEngineBuffers, PrepareGivesEveryTrackItsInitialCapacityAndLogsIt)
{
    struct Case
    {
        double rate;
        int outputs, channels, initial, maximum;
    };

    const Case cases[] = {
        { 48000.0, 2, 2, 65024, 28800000 },
        { 44100.0, 2, 2, 65024, 26460000 },
        { 48000.0, 1, 1, 130048, 28800000 },
        { 48000.0, 0, 2, 65024, 28800000 },
        { 0.0, 2, 2, 65024, 28800000 }, // no device: sized for 48 kHz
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
            EXPECT_LE ((t.getCapacity() + t.getLayerCapacity()) * c.channels * (int) sizeof (float), LoopEngine::kEmptyTrackBytes);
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

    reprepare (50.0);

    const auto& t = h.track (0);
    EXPECT_EQ (t.state.load(), State::Playing);
    EXPECT_EQ (t.length.load(), 2000);
    EXPECT_EQ (t.playPosition.load(), 1000);
    EXPECT_EQ (t.getCapacity(), 2000);
    EXPECT_FLOAT_EQ (t.gain.load(), 0.5f);
    EXPECT_EQ (t.inputSource.load(), 3);
    EXPECT_FLOAT_EQ (t.loopBuffer.getSample (1, 1999), 1999.0f / 4000.0f + 0.5f);

    EXPECT_EQ (h.track (1).state.load(), State::Empty);
    EXPECT_EQ (h.track (1).inputSource.load(), 1);
    EXPECT_EQ (h.track (1).getCapacity(), 1500);
    EXPECT_TRUE (DevLog::snapshot().endsWith (", loops preserved"));
}

TEST_F (PreservedLoops, ALoopLongerThanTheNewMaximumIsCut)
{
    auto& t = h.track (0);

    {
        const juce::ScopedLock sl (h.engine.engineLock);
        t.loopBuffer.setSize (2, 60000);
        t.overdubLayer.setSize (2, 60000);
    }

    h.fillLoop (0, 60000, [] (int, long long k) { return k == 29999 ? 0.25f : 0.0f; });
    t.playPosition = 45000;
    t.queuedCloseLength = 50000;
    t.closeQueued = true;

    reprepare (50.0);

    EXPECT_EQ (t.getCapacity(), 30000);
    EXPECT_EQ (t.length.load(), 30000);
    EXPECT_EQ (t.writePosition.load(), 30000);
    EXPECT_EQ (t.playPosition.load(), 15000);
    EXPECT_EQ (t.queuedCloseLength.load(), 30000);
    EXPECT_FLOAT_EQ (t.loopBuffer.getSample (0, 29999), 0.25f);
}

TEST_F (PreservedLoops, TheUndoLayerSurvivesOnlyWhenItHoldsAnOverdub)
{
    h.fillLoop (0, 1000, [] (int, long long) { return 0.1f; });
    h.fillLoop (1, 1000, [] (int, long long) { return 0.1f; });

    for (int i : { 0, 1 })
    {
        h.track (i).overdubLayer.setSample (0, 10, 0.3f);
        h.track (i).undone = true;
    }

    h.track (0).layerDirty = true;

    reprepare (100.0, 1);

    EXPECT_TRUE (h.track (0).layerDirty.load());
    EXPECT_TRUE (h.track (0).undone.load());
    EXPECT_FLOAT_EQ (h.track (0).overdubLayer.getSample (0, 10), 0.3f);
    EXPECT_EQ (h.track (0).loopBuffer.getNumChannels(), 1);

    EXPECT_FALSE (h.track (1).layerDirty.load());
    EXPECT_FALSE (h.track (1).undone.load());
    EXPECT_EQ (h.track (1).overdubLayer.getSample (0, 10), 0.0f);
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
            const juce::ScopedLock sl (h.engine.engineLock);
            for (int k = 0; k < before; ++k)
                t.loopBuffer.setSample (1, k, (float) k / 65536.0f);

            t.state = State::Recording;
            t.writePosition = before;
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

    // Not grown again in time: the recording stops at the capacity and keeps asking.
    h.run (3600, { 100 });
    EXPECT_EQ (h.track (0).writePosition.load(), 6000);
    EXPECT_TRUE (h.track (0).growRequest.load());
    EXPECT_FLOAT_EQ (h.track (0).loopBuffer.getSample (0, 2398), 0.5f);
    EXPECT_FLOAT_EQ (h.track (0).loopBuffer.getSample (0, 5999), 0.25f);
}

// A block thread records while the message thread grows: nothing recorded is lost.
TEST (LoopEngineBuffers, SamplesRecordedDuringGrowthSurviveTheSwap)
{
    EngineHarness h (1000.0, 32, 1, 1, 2);
    h.engine.syncRecord = false;
    h.input = [] (int, long long n) { return EngineHarness::stepCode (0, n); };
    h.track (0).pressRequest = true;

    std::atomic<bool> done { false };
    const auto roomLeft = [&] {
        const juce::ScopedLock sl (h.engine.engineLock);
        return h.track (0).getCapacity() - h.track (0).writePosition.load();
    };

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
        const juce::ScopedLock sl (h.engine.engineLock);
        h.engine.clearTrack (t);
        t.state = State::Recording;
        t.recordingTake.fetch_add (1);

        for (int k = 0; k < 100; ++k)
            t.loopBuffer.setSample (0, k, 0.2f);

        t.writePosition = 100;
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
        const juce::ScopedLock sl (h.engine.engineLock);
        h.engine.clearTrack (t);
        t.state = State::Recording;
        t.recordingTake.fetch_add (1);
        t.writePosition = 29000;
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
            const juce::ScopedLock sl (h.engine.engineLock);
            t.loopBuffer.setSample (0, 10, 0.5f);
            t.state = c.state;
            t.length = c.length;
            t.writePosition = c.writePosition;
        }

        h.engine.growTrackBuffersIfRequested();

        EXPECT_EQ (t.getCapacity(), c.givesBack ? 3000 : 6000);
        EXPECT_EQ (t.getLayerCapacity(), t.getCapacity());
        EXPECT_EQ (t.loopBuffer.getSample (0, 10), c.givesBack ? 0.0f : 0.5f);
    }
}

// Below five leads of capacity a recording asks for growth its lead (4 s) before the buffer is
// full, and at its first block while the buffer holds less than that.
TEST (LoopEngineBuffers, ARecordingAsksForGrowthAtLeastItsLeadBeforeTheEnd)
{
    EngineHarness h (48000.0, 256, 1);
    h.engine.syncRecord = false;
    h.input = [] (int, long long) { return 0.25f; };
    auto& t = h.track (0);
    t.pressRequest = true;

    for (const int capacity : { 130048, 260096 })
    {
        h.run (256, { 256 });
        ASSERT_EQ (t.state.load(), State::Recording);
        ASSERT_TRUE (t.growRequest.load());
        h.engine.growTrackBuffersIfRequested();
        ASSERT_EQ (t.getCapacity(), capacity);
    }

    // 260096 - 192000 = 68096 samples in, not before.
    h.run (68096 - t.writePosition.load(), { 256 });
    EXPECT_EQ (t.writePosition.load(), 68096);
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

    EXPECT_GT (engine.getTrack (0)->getCapacity(), 4 * engine.getInitialLoopSamples());
    EXPECT_EQ (faults, 0);
}

} // namespace
