/*
 * Times LoopEngine in two ways. The block benchmarks set up tracks by writing their fields
 * directly, call the engine from the benchmark's own thread and turn the elapsed time into a share
 * of the real-time budget. The others run blocks on a second thread while this one changes tracks
 * or buffers, so their main result is what the block thread reports, not the printed time, which
 * can also include building the engine. In both, the engine is prepared before its first block and
 * outlives the thread that uses it.
 */
#include "BenchTrackBuffers.h"
#include "RealtimeAudioThread.h"
#include "engine/LoopEngine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace
{

constexpr double kRate = 48000.0;

/** An engine prepared for 48 kHz with numTracks stereo loops of 4 s playing. */
struct PlayingEngine
{
    PlayingEngine (int numTracks, int blockSize)
        : inputs (2, std::vector<float> ((size_t) blockSize, 0.01f)), outputs (2, std::vector<float> ((size_t) blockSize))
    {
        engine.prepare (kRate, blockSize, 2);
        engine.prepareLoopBuffer (false);

        for (int i = 0; i < numTracks; ++i)
        {
            engine.addTrack();
            auto& t = *engine.getTrack (i);
            // The call stands before "&& grown" so that growth is still tried for later tracks
            // once one has failed.
            grown = bramble::bench::growTrackAsRecording (engine, i, 192000) && grown;

            // The bound by capacity keeps the writes inside the buffer when growth failed. The
            // samples are a ramp from 0 to 0.099 that repeats every 100 samples.
            for (int ch = 0; ch < 2; ++ch)
                for (int k = 0; k < std::min (192000, t.getCapacity()); ++k)
                    t.loopBuffer.setSample (ch, k, 0.001f * (float) (k % 100));

            // Each loop is 1000 samples shorter than the one before, so the loop ends do not all
            // fall in one block: track 0 has 192000 samples (4 s), track 63 has 129000 (about 2.7
            // s).
            t.length = 192000 - i * 1000;
            t.state = LoopStateMachine::State::Playing;
        }

        // The pointers stay valid because the vectors already have their final size and are only
        // refilled afterwards.
        for (int ch = 0; ch < 2; ++ch)
        {
            inputPointers[ch] = inputs[(size_t) ch].data();
            outputPointers[ch] = outputs[(size_t) ch].data();
        }
    }

    // numSamples must not exceed the blockSize given to the constructor, which sized the buffers.
    // Clearing the outputs is part of the time measured per block.
    void processBlock (int numSamples)
    {
        for (auto& o : outputs)
            std::fill (o.begin(), o.end(), 0.0f);

        engine.processAudioBlock (inputPointers, 2, outputPointers, 2, numSamples);
    }

    LoopEngine engine;
    bool grown = true;
    std::vector<std::vector<float>> inputs, outputs;
    const float* inputPointers[2] {};
    float* outputPointers[2] {};
};

/** Time per block as a percentage of the block's real-time budget, and per track. */
void reportBlockCost (benchmark::State& state, std::chrono::steady_clock::time_point start, int numTracks, int blockSize)
{
    // Call this straight after the benchmark loop, when the iteration count is final. For example,
    // 256 samples at 48 kHz last 5333 us, so a block that takes 533 us uses 10 percent, and with
    // 16 tracks costs about 33 us per track.
    const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    const double perBlock = seconds / (double) state.iterations();
    state.counters["budget_percent"] = 100.0 * perBlock / (blockSize / kRate);
    state.counters["us_per_track"] = 1.0e6 * perBlock / numTracks;
}

// One engine block of stereo tracks playing. Args: tracks, block size.
void EngineBlock (benchmark::State& state)
{
    const int numTracks = (int) state.range (0);
    const int blockSize = (int) state.range (1);
    PlayingEngine e (numTracks, blockSize);

    // Returning here also keeps reportBlockCost from dividing by zero iterations.
    if (! e.grown)
    {
        state.SkipWithError ("a track's buffers did not grow");
        return;
    }

    const auto start = std::chrono::steady_clock::now();

    for (auto _ : state)
    {
        e.processBlock (blockSize);
        benchmark::DoNotOptimize (e.outputs[0][0]);
    }

    reportBlockCost (state, start, numTracks, blockSize);
}

BENCHMARK (EngineBlock)->ArgsProduct ({ { 1, 8, 16, 32, 64 }, { 128, 256 } })->Unit (benchmark::kMicrosecond);

// Stereo tracks overdubbing, with live-input effects on. Args: tracks, 1 with every effect on
// or 0 without effects.
void EngineBlockOverdubbing (benchmark::State& state)
{
    constexpr int kBlock = 256;
    const int numTracks = (int) state.range (0);
    PlayingEngine e (numTracks, kBlock);
    e.engine.liveInputEffects = true;

    if (! e.grown)
    {
        state.SkipWithError ("a track's buffers did not grow");
        return;
    }

    TrackEffects::Settings all;
    all.driveOn = all.filterOn = all.delayOn = all.reverbOn = true;

    // The tracks were built as Playing with filled loops; only their state changes here, so the
    // overdub runs over existing audio.
    for (int i = 0; i < numTracks; ++i)
    {
        if (state.range (1) != 0)
            e.engine.getTrack (i)->effects.setSettings (all);

        e.engine.getTrack (i)->state = LoopStateMachine::State::Overdub;
    }

    const auto start = std::chrono::steady_clock::now();

    for (auto _ : state)
    {
        e.processBlock (kBlock);
        benchmark::DoNotOptimize (e.outputs[0][0]);
    }

    reportBlockCost (state, start, numTracks, kBlock);
}

BENCHMARK (EngineBlockOverdubbing)->ArgsProduct ({ { 8, 16 }, { 0, 1 } })->Unit (benchmark::kMicrosecond);

//==============================================================================
/** Runs work while the engine's blocks run at real-time priority, and reports the audio
    thread's longest wait and longest block meanwhile.
*/
template <typename Work>
void reportBlocksDuring (benchmark::State& state, LoopEngine& engine, Work&& work)
{
    // The block size matches the 256 the callers prepared the engine for. Only work() lies between
    // start and stop, so the callers' setup stays out of the block thread's figures.
    bramble::bench::RealtimeAudioThread blocks (engine, kRate, 256);
    blocks.start();
    work();
    blocks.stop();
    blocks.report (state);
}

void LockHoldPrepareEightTracks (benchmark::State& state)
{
    for (auto _ : state)
    {
        LoopEngine engine;
        engine.prepare (kRate, 256, 2);

        for (int i = 0; i < 8; ++i)
            engine.addTrack();

        // The tracks already exist, so preparing the buffers for all eight happens while blocks
        // run.
        reportBlocksDuring (state, engine, [&] { engine.prepareLoopBuffer (false); });
    }
}

void LockHoldGrowthSwap (benchmark::State& state)
{
    for (auto _ : state)
    {
        LoopEngine engine;
        engine.prepare (kRate, 256, 2);
        engine.prepareLoopBuffer (false);
        engine.addTrack();
        auto& t = *engine.getTrack (0);
        t.state = LoopStateMachine::State::Recording;

        reportBlocksDuring (state, engine, [&] {
            // Each doubling from the initial capacity to 600 s.
            while (t.getCapacity() < engine.getMaxLoopSamples())
            {
                // Puts the write position just short of the end and raises the request by hand, so
                // no real recording has to fill the buffer. The loop ends only once growth reaches
                // the maximum.
                t.writePosition = t.getCapacity() - 10;
                t.growRequest = true;
                engine.growTrackBuffersIfRequested();
            }
        });
    }
}

void LockHoldRemoveLastTrack (benchmark::State& state)
{
    for (auto _ : state)
    {
        LoopEngine engine;
        engine.prepare (kRate, 256, 2);
        engine.prepareLoopBuffer (false);
        engine.addTrack();
        engine.addTrack();

        reportBlocksDuring (state, engine, [&] { engine.removeLastTrack(); });
    }
}

void LockHoldLinkHarmoniesOnLongBuffers (benchmark::State& state)
{
    for (auto _ : state)
    {
        LoopEngine engine;
        engine.prepare (kRate, 256, 2);
        engine.prepareLoopBuffer (false);
        engine.addTrack();
        auto& leader = *engine.getTrack (0);
        leader.state = LoopStateMachine::State::Recording;

        // The leader grows to full length before the block thread starts, so only adding the
        // harmonies track is measured.
        while (leader.getCapacity() < engine.getMaxLoopSamples())
        {
            leader.writePosition = leader.getCapacity() - 10;
            leader.growRequest = true;
            engine.growTrackBuffersIfRequested();
        }

        reportBlocksDuring (state, engine, [&] { engine.addHarmoniesTrack (0); });
    }
}

/** Adds a track, moves it to the front and deletes it again, while 16 tracks play, with
    (argument 1) or without a CPU hog on every core.
*/
void TrackListChangesWhileSixteenPlay (benchmark::State& state)
{
    // Engine and block thread are shared by all iterations, so the report covers the whole run.
    PlayingEngine playing (16, 256);
    auto& engine = playing.engine;
    const bramble::bench::CpuHog hog (state.range (0) != 0);
    bramble::bench::RealtimeAudioThread blocks (engine, kRate, 256);
    blocks.start();

    for (auto _ : state)
    {
        engine.addTrack();
        // With 16 tracks playing, the new one has index 16, goes to 0, then to 8, and is removed
        // there, so each pass starts again from the same 16.
        engine.moveTrack (engine.getNumTracks() - 1, 0);
        engine.moveTrack (0, 8);
        engine.removeTrack (8);
    }

    blocks.stop();
    blocks.report (state);
    state.counters["tracks"] = engine.getNumTracks();
}

BENCHMARK (TrackListChangesWhileSixteenPlay)->Arg (0)->Arg (1)->Iterations (200)->Unit (benchmark::kMillisecond);
BENCHMARK (LockHoldPrepareEightTracks)->Iterations (3)->Unit (benchmark::kMillisecond);
BENCHMARK (LockHoldGrowthSwap)->Iterations (3)->Unit (benchmark::kMillisecond);
BENCHMARK (LockHoldRemoveLastTrack)->Iterations (3)->Unit (benchmark::kMillisecond);
BENCHMARK (LockHoldLinkHarmoniesOnLongBuffers)->Iterations (2)->Unit (benchmark::kMillisecond);

} // namespace
