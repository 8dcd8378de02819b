#include "BenchTrackBuffers.h"
#include "RealtimeAudioThread.h"
#include "engine/LoopEngine.h"
#include "projects/EngineSession.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

// The engine's audio thread at real-time priority, as a device runs it, while the message
// thread changes what the engine holds; with and without a CPU hog on every core (the second
// argument). Each reports the audio thread's longest wait inside a block (the block's wall time
// less its thread CPU time), its longest block in thread CPU time and in wall time, against the
// block period, and whether the thread got SCHED_FIFO. Goals: a wait of at most 0.5 ms, and a block
// within 10 % of the period.

namespace
{
using bramble::bench::CpuHog;
using bramble::bench::RealtimeAudioThread;

constexpr double kRate = 48000.0;
constexpr int kBlock = 64;
constexpr int kMinuteSamples = 60 * 48000;

/** numTracks stereo loops of a minute, playing. */
void fillPlayingLoops (LoopEngine& engine, int numTracks)
{
    while (engine.getNumTracks() < numTracks)
        engine.addTrack();

    for (int i = 0; i < numTracks; ++i)
    {
        bramble::bench::growTrackAsRecording (engine, i, kMinuteSamples);
        auto& t = *engine.getTrack (i);

        for (int ch = 0; ch < t.loopBuffer.getNumChannels(); ++ch)
        {
            auto* samples = t.loopBuffer.getWritePointer (ch);

            for (int k = 0; k < kMinuteSamples; ++k)
                samples[k] = 0.001f * (float) ((k + i) % 100);
        }

        t.length = kMinuteSamples;
        t.writePosition = kMinuteSamples;
        t.state = LoopStateMachine::State::Playing;
    }
}

// A device change to 96 kHz and 128 frames while 8 one-minute loops play: the device restarts
// at the new rate, then the loops are kept for it. Arg 1: hog.
void RealtimeDeviceChangeEightMinuteLoops (benchmark::State& state)
{
    for (auto _ : state)
    {
        LoopEngine engine;
        engine.prepare (kRate, kBlock, 2);
        engine.prepareLoopBuffer (false);
        fillPlayingLoops (engine, 8);
        const CpuHog hog (state.range (0) != 0);

        // The new device's first blocks, then the loops are prepared for it while they play.
        engine.prepare (96000.0, 128, 2);
        RealtimeAudioThread audio (engine, 96000.0, 128);
        audio.start();
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
        audio.resetFigures();

        const auto start = std::chrono::steady_clock::now();
        const bool prepared = engine.prepareLoopBuffer (true);
        state.counters["prepare_ms"] = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
        audio.stop();

        int kept = 0;

        for (int i = 0; i < engine.getNumTracks(); ++i)
            kept += engine.getTrack (i)->length.load() == kMinuteSamples ? 1 : 0;

        if (! prepared || kept != 8)
            state.SkipWithError ("the loops were not kept");

        audio.report (state);
    }
}

// The load of a project of 16 one-minute loops into an engine that plays. Arg 1: hog.
void RealtimeLoadSixteenMinuteLoops (benchmark::State& state)
{
    juce::AudioBuffer<float> audioFile (2, kMinuteSamples);

    for (int ch = 0; ch < 2; ++ch)
        for (int k = 0; k < kMinuteSamples; ++k)
            audioFile.setSample (ch, k, 0.001f * (float) (k % 97));

    for (auto _ : state)
    {
        LoopEngine engine;
        engine.prepare (kRate, kBlock, 2);
        engine.prepareLoopBuffer (false);
        engine.setTrackCount (16);
        const CpuHog hog (state.range (0) != 0);

        RealtimeAudioThread audio (engine, kRate, kBlock);
        audio.start();
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
        audio.resetFigures();

        const auto start = std::chrono::steady_clock::now();
        engine.stopAllTracksImmediate();
        engine.clearAllTracksUnderLock();

        for (int i = 0; i < 16; ++i)
            bramble::EngineSession::installLoop (engine, *engine.getTrack (i), &audioFile, kMinuteSamples, -1);

        state.counters["load_ms"] = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
        audio.stop();
        audio.report (state);
    }
}

// A pad kit change, then a drum machine style change, while 8 one-minute loops and the pads
// play; each is decoded off the message thread and swapped in. Arg 1: hog.
void RealtimeKitAndStyleChange (benchmark::State& state)
{
    for (auto _ : state)
    {
        LoopEngine engine;
        engine.prepare (kRate, kBlock, 2);
        engine.prepareLoopBuffer (false);
        fillPlayingLoops (engine, 8);
        const CpuHog hog (state.range (0) != 0);

        RealtimeAudioThread audio (engine, kRate, kBlock);
        audio.start();
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
        audio.resetFigures();

        auto& sampler = engine.getDrumSampler();
        auto& groove = engine.grooveMachine;
        groove.sequencer.start (bramble::GrooveSection::A);

        const auto start = std::chrono::steady_clock::now();
        sampler.requestKit (2);
        groove.requestStyle (5);
        state.counters["request_ms"] = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();

        for (int hit = 0; sampler.isKitLoading() || groove.isStyleLoading(); ++hit)
        {
            sampler.trigger (hit % DrumSampler::kNumPads, 0.8f);
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }

        state.counters["swapped_in_ms"] = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
        audio.stop();

        if (sampler.getLoadedKit() != 2 || groove.getLoadedStyleIndex() != 5)
            state.SkipWithError ("the kit or the style was not swapped in");

        audio.report (state);
    }
}

BENCHMARK (RealtimeDeviceChangeEightMinuteLoops)->Arg (0)->Arg (1)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (RealtimeLoadSixteenMinuteLoops)->Arg (0)->Arg (1)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (RealtimeKitAndStyleChange)->Arg (0)->Arg (1)->Iterations (1)->Unit (benchmark::kMillisecond);

} // namespace
