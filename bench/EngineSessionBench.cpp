#include "RealtimeAudioThread.h"
#include "engine/LoopEngine.h"
#include "projects/EngineSession.h"

#include <benchmark/benchmark.h>

#include <chrono>

// A snapshot of 16 playing tracks of 60 seconds of stereo at 48 kHz while an audio thread at
// real-time priority runs a block of 256 samples every 5.3 ms, as a device would, with (argument
// 1) or without a CPU hog on every core: the whole snapshot must take at most 0.2 s, and the
// audio thread must wait at most 0.5 ms and keep its longest block within its budget. The same
// with 16 tracks of ten minutes, the longest loops (7.4 GB with their layers, and 3.7 GB a copy).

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
        e->runWithAudioHeldOff ([&] {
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
        });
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

double milliseconds (Clock::duration d)
{
    return std::chrono::duration<double, std::milli> (d).count();
}

void snapshotWhileAudioRuns (benchmark::State& state, LoopEngine& engine)
{
    // A slice's time from the end of the one before bounds how long the copy keeps the buffers in
    // place; slices that blocks copied for it, where they left no gap, are counted apart.
    auto chunkStart = Clock::now();
    Clock::duration longestChunk {};
    engine.snapshotChunkCopied = [&] (int, int) {
        longestChunk = std::max (longestChunk, Clock::now() - chunkStart);
        chunkStart = Clock::now();
    };

    const auto publishedAtStart = engine.snapshotSlicesPublished.load();
    const bramble::bench::CpuHog hog (state.range (0) != 0);
    bramble::bench::RealtimeAudioThread blocks (engine, 48000.0, kBlock);
    blocks.start();

    for (auto _ : state)
    {
        chunkStart = Clock::now();
        benchmark::DoNotOptimize (bramble::EngineSession::capture (engine));
    }

    blocks.stop();
    engine.snapshotChunkCopied = nullptr;

    blocks.report (state);
    state.counters["longestSliceMs"] = milliseconds (longestChunk);
    state.counters["slicesPublished"] = (double) (engine.snapshotSlicesPublished.load() - publishedAtStart);
}

void SnapshotSixteenMinuteTracksWhileAudioRuns (benchmark::State& state)
{
    snapshotWhileAudioRuns (state, fullEngine());
}

void SnapshotSixteenTenMinuteTracksWhileAudioRuns (benchmark::State& state)
{
    snapshotWhileAudioRuns (state, tenMinuteEngine());
}

/** The machine's own floor for the figures above: the same audio thread over an engine without
    tracks, while another thread copies as much memory as a snapshot of ten-minute loops does, or
    copies one-minute loops into buffers it makes and frees each time, as a snapshot does.
    Whatever this shows (preemption by the host, memory traffic) is not the engine's.
*/
void RealtimeFloorWhileMemoryCopies (benchmark::State& state)
{
    static auto& engine = []() -> LoopEngine& {
        auto* e = new LoopEngine();
        e->prepareForOfflineRender (48000.0, kBlock);
        e->setTrackCount (0);
        return *e;
    }();

    // Argument 1: into fresh buffers each time, made and freed as a snapshot's are.
    const bool fresh = state.range (1) != 0;
    const auto samples = fresh ? kSamples : kTenMinuteSamples;
    std::vector<float> from ((size_t) samples, 0.25f), to ((size_t) samples);
    const bramble::bench::CpuHog hog (state.range (0) != 0);
    bramble::bench::RealtimeAudioThread blocks (engine, 48000.0, kBlock);
    blocks.start();

    for (auto _ : state)
    {
        // 16 tracks of two channels: as many bytes as one snapshot of such loops.
        if (fresh)
        {
            std::vector<std::vector<float>> copies;

            for (int copy = 0; copy < 2 * kTracks; ++copy)
                copies.emplace_back (from);

            benchmark::DoNotOptimize (copies.data());
            continue;
        }

        for (int copy = 0; copy < 2 * kTracks; ++copy)
            std::copy (from.begin(), from.end(), to.begin());

        benchmark::DoNotOptimize (to.data());
    }

    blocks.stop();
    blocks.report (state);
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
BENCHMARK (SnapshotSixteenMinuteTracksWhileAudioRuns)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->Iterations (10);
BENCHMARK (SnapshotSixteenTenMinuteTracksWhileAudioRuns)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (RealtimeFloorWhileMemoryCopies)->ArgsProduct ({ { 0, 1 }, { 0, 1 } })->Unit (benchmark::kMillisecond)->Iterations (10);
