// What the loop tracks hold in memory, and the audio thread's page faults while it records into
// fresh tracks whose buffers a second thread grows, as the window's tick does. 48 kHz stereo,
// blocks of 256.

#include "engine/LoopEngine.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace
{
using State = LoopStateMachine::State;

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
constexpr double kMiB = 1024.0 * 1024.0;

double residentMiB()
{
    long size = 0, resident = 0;
    std::ifstream ("/proc/self/statm") >> size >> resident;
    return (double) resident * (double) sysconf (_SC_PAGESIZE) / kMiB;
}

double bufferMiB (const LoopEngine& engine)
{
    double bytes = 0.0;

    for (int i = 0; i < engine.getNumTracks(); ++i)
    {
        const auto& t = *engine.getTrack (i);
        bytes += (double) sizeof (float)
                 * ((double) t.loopBuffer.getNumChannels() * t.getCapacity() + (double) t.overdubLayer.getNumChannels() * t.getLayerCapacity());
    }

    return bytes / kMiB;
}

std::unique_ptr<LoopEngine> makeEngine (int numTracks)
{
    auto engine = std::make_unique<LoopEngine>();
    engine->prepare (kRate, kBlock, 2);

    while (engine->getNumTracks() < numTracks)
        engine->addTrack();

    engine->prepareLoopBuffer (false);
    engine->syncRecord = false;
    return engine;
}

/** A block's input: a quiet tone on both channels. */
struct Input
{
    std::vector<float> left = std::vector<float> ((size_t) kBlock), right = std::vector<float> ((size_t) kBlock);
    std::vector<float> outLeft = left, outRight = right;
    const float* inputs[2] { left.data(), right.data() };
    float* outputs[2] { outLeft.data(), outRight.data() };

    Input()
    {
        for (int i = 0; i < kBlock; ++i)
            left[(size_t) i] = right[(size_t) i] = 0.1f * std::sin ((float) i * 0.05f);
    }

    void process (LoopEngine& engine) { engine.processAudioBlock (inputs, 2, outputs, 2, kBlock); }
};

//==============================================================================
// The rise of the process's resident memory when an engine with that many empty tracks is made.
void LoopTracksResidentEmpty (benchmark::State& state)
{
    const int numTracks = (int) state.range (0);
    double resident = 0.0, buffers = 0.0;

    for (auto _ : state)
    {
        malloc_trim (0);
        const double before = residentMiB();
        auto engine = makeEngine (numTracks);
        resident = residentMiB() - before;
        buffers = bufferMiB (*engine);

        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }

    state.counters["resident_MiB"] = resident;
    state.counters["buffers_MiB"] = buffers;
    state.counters["buffers_per_track_MiB"] = buffers / numTracks;
}

// The rise of resident memory when every track of an engine gets a silent loop of the longest
// length, as a load gives tracks whose audio is missing: no more than their empty buffers.
void LoopTracksResidentSilentLoops (benchmark::State& state)
{
    const int numTracks = (int) state.range (0);
    double resident = 0.0, buffers = 0.0;

    for (auto _ : state)
    {
        auto engine = makeEngine (numTracks);
        malloc_trim (0);
        const double before = residentMiB();

        for (int i = 0; i < numTracks; ++i)
            engine->installStoppedLoop (*engine->getTrack (i), nullptr, engine->getMaxLoopSamples(), -1);

        malloc_trim (0);
        resident = residentMiB() - before;
        buffers = bufferMiB (*engine);

        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }

    state.counters["resident_rise_MiB"] = resident;
    state.counters["buffers_MiB"] = buffers;
    state.counters["silent_loop_seconds"] = LoopEngine::kMaxLoopSeconds;
}

// Eight loops recorded together for a minute, the buffers grown every four blocks as the tick does.
void LoopTracksResidentEightMinuteLoops (benchmark::State& state)
{
    constexpr int kTracks = 8;
    const int blocks = (int) (60.0 * kRate) / kBlock;
    double resident = 0.0, buffers = 0.0, loopSeconds = 0.0;

    for (auto _ : state)
    {
        malloc_trim (0);
        const double before = residentMiB();
        auto engine = makeEngine (kTracks);
        Input input;

        for (int i = 0; i < kTracks; ++i)
            engine->getTrack (i)->pressRequest = true;

        for (int b = 0; b < blocks; ++b)
        {
            input.process (*engine);

            if (b % 4 == 3)
                engine->growTrackBuffersIfRequested();
        }

        for (int i = 0; i < kTracks; ++i)
            engine->getTrack (i)->pressRequest = true;

        for (int b = 0; b < blocks && engine->getTrack (kTracks - 1)->state.load() != State::Playing; ++b)
            input.process (*engine);

        resident = residentMiB() - before;
        buffers = bufferMiB (*engine);
        loopSeconds = engine->getTrack (0)->length.load() / kRate;

        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }

    state.counters["resident_MiB"] = resident;
    state.counters["buffers_MiB"] = buffers;
    state.counters["loop_s"] = loopSeconds;
}

//==============================================================================
// The audio thread's minor page faults over 10,000 blocks of recording into fresh tracks, paced at
// four times real time, while another thread serves the grow requests every 10 ms.
void AudioThreadMinorFaultsRecordingFreshTracks (benchmark::State& state)
{
    constexpr int kTracks = 8;
    constexpr int kBlocks = 10000;
    constexpr int kWarmUpBlocks = 64;
    const auto blockTime = std::chrono::duration<double> (kBlock / kRate / 4.0);

    long minor = 0, major = 0;
    int fullBlocks = 0;

    for (auto _ : state)
    {
        auto engine = makeEngine (kTracks);
        Input input;
        std::atomic<bool> done { false };

        std::thread tick ([&] {
            while (! done.load())
            {
                engine->growTrackBuffersIfRequested();
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
            }
        });

        // The thread's stack and the work buffers are touched before the count.
        for (int b = 0; b < kWarmUpBlocks; ++b)
            input.process (*engine);

        for (int i = 0; i < kTracks; ++i)
            engine->getTrack (i)->pressRequest = true;

        minor = major = 0;
        fullBlocks = 0;
        auto next = std::chrono::steady_clock::now();

        for (int b = 0; b < kBlocks; ++b)
        {
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration> (blockTime);
            std::this_thread::sleep_until (next);

            rusage before {}, after {};
            getrusage (RUSAGE_THREAD, &before);
            input.process (*engine);
            getrusage (RUSAGE_THREAD, &after);

            minor += after.ru_minflt - before.ru_minflt;
            major += after.ru_majflt - before.ru_majflt;

            const auto& t = *engine->getTrack (0);

            if (t.state.load() == State::Recording && t.writePosition.load() >= t.getCapacity())
                ++fullBlocks;
        }

        done = true;
        tick.join();

        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }

    state.counters["minor_faults"] = (double) minor;
    state.counters["major_faults"] = (double) major;
    state.counters["blocks_at_full_buffer"] = fullBlocks;
}
} // namespace

BENCHMARK (LoopTracksResidentEmpty)->Arg (2)->Arg (16)->Arg (64)->Iterations (2)->Unit (benchmark::kMillisecond);
BENCHMARK (LoopTracksResidentSilentLoops)->Arg (1)->Arg (16)->Arg (64)->Iterations (2)->Unit (benchmark::kMillisecond);
BENCHMARK (LoopTracksResidentEightMinuteLoops)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (AudioThreadMinorFaultsRecordingFreshTracks)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
