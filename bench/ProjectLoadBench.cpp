#include "BenchProjects.h"
#include "app/MainComponent.h"
#include "projects/ProjectSave.h"
#include "tests/app/FakeAudioBackend.h"
#include "tests/app/MainComponentTestAccess.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

// The main component's project load and snapshot of 16 tracks of 60 seconds of stereo at 48 kHz
// while an audio thread runs a block of 256 samples every 5.3 ms, as a device would. The load
// (warm: files cached, buffers already large enough) must take at most 0.6 s and hold the
// engine lock at most 5 ms at a time; the snapshot at most 0.2 s, holding it at most 1 ms. The
// longest step of a load on the message thread (between two of its ticks, while the audio is
// read on its own thread) must stay far below the second within which the window answers.

namespace
{
constexpr int kBlock = 256;

using Access = MainComponentTestAccess;
using Clock = std::chrono::steady_clock;

double milliseconds (Clock::duration d)
{
    return std::chrono::duration<double, std::milli> (d).count();
}

/** A main component over an engine prepared at 48 kHz, and the saved workload. */
struct LoadFixture
{
    LoadFixture()
    {
        engine.prepareForOfflineRender (48000.0, kBlock);
        main = std::make_unique<MainComponent> (engine, backend, calibrator, true);

        const auto folder = bramble::bench::scratchFolder ("bramble-bench-load");
        const auto result = bramble::ProjectPersistence::saveProject (bramble::bench::makeNoiseProject(), folder, folder);
        projectXml = result.projectFile;

        // Warm: the files are in the page cache and every track's buffers fit the loops.
        Access::loadProjectFromFile (*main, projectXml, false);
    }

    LoopEngine engine;
    LatencyCalibrator calibrator;
    bramble::test::FakeAudioBackend backend;
    std::unique_ptr<MainComponent> main;
    juce::File projectXml;
};

LoadFixture& fixture()
{
    static LoadFixture f;
    return f;
}

/** The device's blocks on a thread of their own, and a second thread that measures how long
    the engine lock keeps it waiting: the longest wait is the longest hold by anyone else.
*/
class AudioThreads
{
public:
    explicit AudioThreads (LoopEngine& e) : engine (e)
    {
        audio = std::thread ([this] {
            std::vector<float> left (kBlock), right (kBlock);
            float* outputs[] = { left.data(), right.data() };
            const auto period = std::chrono::nanoseconds ((long long) (1.0e9 * kBlock / 48000.0));
            auto due = Clock::now();

            while (! stop.load())
            {
                // The wait for the lock first, as the block's own: what anyone else's hold costs it.
                const auto start = Clock::now();
                engine.engineLock.enter();
                longestAudioWait = std::max (longestAudioWait.load(), Clock::now() - start);
                engine.processAudioBlock (nullptr, 0, outputs, 2, kBlock);
                engine.engineLock.exit();
                longestBlock = std::max (longestBlock.load(), Clock::now() - start);
                due += period;
                std::this_thread::sleep_until (due);
            }
        });

        probe = std::thread ([this] {
            while (! stop.load())
            {
                const auto start = Clock::now();
                {
                    const juce::ScopedLock sl (engine.engineLock);
                    longestWait = std::max (longestWait.load(), Clock::now() - start);
                }
                std::this_thread::sleep_for (std::chrono::microseconds (100));
            }
        });
    }

    ~AudioThreads()
    {
        stop = true;
        audio.join();
        probe.join();
    }

    void report (benchmark::State& state) const
    {
        state.counters["longestLockWaitMs"] = milliseconds (longestWait.load());
        state.counters["longestAudioBlockMs"] = milliseconds (longestBlock.load());
        state.counters["longestAudioWaitMs"] = milliseconds (longestAudioWait.load());
        state.counters["slicesUnderLock"] = (double) (engine.snapshotSlicesUnderLock.load() - slicesUnderLockAtStart);
    }

private:
    LoopEngine& engine;
    std::atomic<bool> stop { false };
    std::atomic<Clock::duration> longestWait { Clock::duration {} };
    std::atomic<Clock::duration> longestBlock { Clock::duration {} };
    std::atomic<Clock::duration> longestAudioWait { Clock::duration {} };
    const long long slicesUnderLockAtStart = engine.snapshotSlicesUnderLock.load();
    std::thread audio, probe;
};

void ProjectLoadSixteenMinuteTracksWhileAudioRuns (benchmark::State& state)
{
    auto& f = fixture();
    auto threads = std::make_unique<AudioThreads> (f.engine);

    for (auto _ : state)
        Access::loadProjectFromFile (*f.main, f.projectXml, false);

    threads->report (state);
}

void ProjectLoadLongestMessageThreadStep (benchmark::State& state)
{
    auto& f = fixture();
    const AudioThreads threads (f.engine);
    Clock::duration longestStep {};

    for (auto _ : state)
    {
        auto start = Clock::now();
        Access::startProjectLoad (*f.main, f.projectXml, false);
        longestStep = std::max (longestStep, Clock::now() - start);

        while (Access::projectLoadPending (*f.main))
        {
            start = Clock::now();
            Access::continueProjectLoad (*f.main);
            longestStep = std::max (longestStep, Clock::now() - start);
            std::this_thread::yield();
        }
    }

    threads.report (state);
    state.counters["longestStepMs"] = milliseconds (longestStep);
}

void ProjectSnapshotSixteenMinuteTracksWhileAudioRuns (benchmark::State& state)
{
    auto& f = fixture();

    // A slice's time from the end of the one before bounds the hold of bufferReadLock that read
    // it, which only the message thread's changes of the tracks wait for. A track's first slice
    // also spans the preparing of its buffer outside the lock, so it is left out.
    auto chunkStart = Clock::now();
    Clock::duration longestChunk {};
    f.engine.snapshotChunkCopied = [&] (int start, int) {
        if (start > 0)
            longestChunk = std::max (longestChunk, Clock::now() - chunkStart);

        chunkStart = Clock::now();
    };

    {
        const AudioThreads threads (f.engine);

        for (auto _ : state)
        {
            chunkStart = Clock::now();
            benchmark::DoNotOptimize (Access::createProjectSnapshot (*f.main));
        }

        threads.report (state);
    }

    f.engine.snapshotChunkCopied = nullptr;
    state.counters["longestSliceMs"] = milliseconds (longestChunk);
}
} // namespace

BENCHMARK (ProjectLoadSixteenMinuteTracksWhileAudioRuns)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (ProjectLoadLongestMessageThreadStep)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (ProjectSnapshotSixteenMinuteTracksWhileAudioRuns)->Unit (benchmark::kMillisecond)->Iterations (10);
