#include "engine/LoopEngine.h"
#include "projects/EngineSession.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <time.h>

// A snapshot of 16 playing tracks of 60 seconds of stereo at 48 kHz while an audio thread runs a
// block of 256 samples every 5.3 ms, as a device would: the whole snapshot must take at most
// 0.2 s, and no hold of the engine lock (one chunk) more than 1 ms. The same with 16 tracks of
// ten minutes, the longest loops (7.4 GB with their layers, and 3.7 GB a copy).

namespace
{
constexpr int kTracks = 16;
constexpr int kSamples = 60 * 48000;
constexpr int kTenMinuteSamples = 600 * 48000;
constexpr int kBlock = 256;

using Clock = std::chrono::steady_clock;

/** An engine whose 16 tracks play loops of noise of the given length; never freed. */
LoopEngine& makeFullEngine (int samples)
{
    auto* e = new LoopEngine();
    e->prepareForOfflineRender (48000.0, kBlock);
    e->setTrackCount (kTracks);
    juce::Random random (7);

    for (int i = 0; i < kTracks; ++i)
    {
        auto& t = *e->getTrack (i);
        const juce::ScopedLock sl (e->engineLock);
        t.loopBuffer.setSize (2, samples);
        t.overdubLayer.setSize (2, samples);
        t.overdubLayer.clear();

        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < samples; ++n)
                t.loopBuffer.setSample (c, n, random.nextFloat() - 0.5f);

        t.ledger.reset (samples);
        t.length = samples;
        t.writePosition = samples;
        t.state = LoopStateMachine::State::Playing;
    }

    return *e;
}

LoopEngine& fullEngine()
{
    static auto& engine = makeFullEngine (kSamples);
    return engine;
}

LoopEngine& tenMinuteEngine()
{
    static auto& engine = makeFullEngine (kTenMinuteSamples);
    return engine;
}

/** The calling thread's CPU time: what a block costs, without the time the thread was preempted. */
long long threadCpuNs()
{
    timespec t {};
    ::clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (long long) t.tv_sec * 1000000000LL + t.tv_nsec;
}

double milliseconds (Clock::duration d)
{
    return std::chrono::duration<double, std::milli> (d).count();
}

void snapshotWhileAudioRuns (benchmark::State& state, LoopEngine& engine)
{
    // A slice's time from the end of the one before bounds the hold of bufferReadLock that read
    // it; the engine lock is held only by slices read when blocks leave no gap (slicesUnderLock).
    auto chunkStart = Clock::now();
    Clock::duration longestChunk {};
    engine.snapshotChunkCopied = [&] (int, int) {
        longestChunk = std::max (longestChunk, Clock::now() - chunkStart);
        chunkStart = Clock::now();
    };

    std::atomic<bool> stop { false };
    std::atomic<long long> longestBlockNs { 0 }, longestBlockCpuNs { 0 };

    std::thread audio ([&] {
        std::vector<float> left (kBlock), right (kBlock);
        float* outputs[] = { left.data(), right.data() };

        const auto period = std::chrono::nanoseconds ((long long) (1.0e9 * kBlock / 48000.0));
        auto due = Clock::now();

        while (! stop.load())
        {
            const auto start = Clock::now();
            const auto cpuStart = threadCpuNs();
            engine.processAudioBlock (nullptr, 0, outputs, 2, kBlock);
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds> (Clock::now() - start).count();
            longestBlockNs = std::max (longestBlockNs.load(), (long long) ns);
            longestBlockCpuNs = std::max (longestBlockCpuNs.load(), threadCpuNs() - cpuStart);
            due += period;
            std::this_thread::sleep_until (due);
        }
    });

    for (auto _ : state)
    {
        chunkStart = Clock::now();
        benchmark::DoNotOptimize (bramble::EngineSession::capture (engine));
    }

    stop = true;
    audio.join();
    engine.snapshotChunkCopied = nullptr;

    state.counters["longestSliceMs"] = milliseconds (longestChunk);
    state.counters["slicesUnderLock"] = (double) engine.snapshotSlicesUnderLock.load();
    state.counters["longestAudioBlockMs"] = (double) longestBlockNs.load() / 1.0e6;
    state.counters["longestAudioBlockCpuMs"] = (double) longestBlockCpuNs.load() / 1.0e6;
}

void SnapshotSixteenMinuteTracksWhileAudioRuns (benchmark::State& state)
{
    snapshotWhileAudioRuns (state, fullEngine());
}

void SnapshotSixteenTenMinuteTracksWhileAudioRuns (benchmark::State& state)
{
    snapshotWhileAudioRuns (state, tenMinuteEngine());
}

/** The floor on this machine: the same audio copied into fresh buffers without any lock. */
void PlainCopyOfSixteenMinuteTracks (benchmark::State& state)
{
    auto& engine = fullEngine();

    for (auto _ : state)
    {
        std::vector<juce::AudioBuffer<float>> copies (kTracks);

        for (int i = 0; i < kTracks; ++i)
        {
            const auto& loop = engine.getTrack (i)->loopBuffer;
            copies[(size_t) i].setSize (2, kSamples, false, false, true);

            for (int c = 0; c < 2; ++c)
                copies[(size_t) i].copyFrom (c, 0, loop, c, 0, kSamples);
        }

        benchmark::DoNotOptimize (copies);
    }
}
} // namespace

BENCHMARK (PlainCopyOfSixteenMinuteTracks)->Unit (benchmark::kMillisecond)->Iterations (10);
BENCHMARK (SnapshotSixteenMinuteTracksWhileAudioRuns)->Unit (benchmark::kMillisecond)->Iterations (10);
BENCHMARK (SnapshotSixteenTenMinuteTracksWhileAudioRuns)->Unit (benchmark::kMillisecond)->Iterations (3);
