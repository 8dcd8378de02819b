#include "BenchTrackBuffers.h"
#include "app/MainComponent.h"
#include "tests/app/FakeAudioBackend.h"
#include "tests/app/MainComponentTestAccess.h"

#include <benchmark/benchmark.h>

// The drum-machine state that the panel pulls twenty times a second, filled by the main
// component from the engine. The worst case: every track of the cap holds an untagged loop and
// the project has no tempo, so both the loop test and the tempo look at every track.

namespace
{
using Access = MainComponentTestAccess;

constexpr int kLoopSamples = 96000;

void GroovePanelGetStateFromTheEngine (benchmark::State& state)
{
    LoopEngine engine;
    LatencyCalibrator calibrator;
    bramble::test::FakeAudioBackend backend;
    engine.prepareForOfflineRender (48000.0, 256);
    MainComponent main (engine, backend, calibrator, true);

    engine.setTrackCount (LoopEngine::kMaxTracks);

    for (int i = 0; i < engine.getNumTracks(); ++i)
    {
        auto& track = *engine.getTrack (i);

        if (! bramble::bench::growTrackAsRecording (engine, i, kLoopSamples))
        {
            state.SkipWithError ("a track's buffers did not grow");
            return;
        }

        track.length.store (kLoopSamples);
        track.state.store (LoopStateMachine::State::Playing);
    }

    TrackEffects::Settings fx;
    fx.reverbOn = true;
    engine.drumMachineEffects.setSettings (fx);

    auto& panel = Access::groovePanel (main);
    int noTempo = 0;

    for (auto _ : state)
    {
        const auto shown = panel.getState();
        noTempo += shown.noTempo ? 1 : 0;
        benchmark::DoNotOptimize (shown.bpm);
    }

    if (noTempo != (int) state.iterations())
        state.SkipWithError ("the loops without a tempo were not seen");
}

BENCHMARK (GroovePanelGetStateFromTheEngine)->Unit (benchmark::kMicrosecond);
} // namespace
