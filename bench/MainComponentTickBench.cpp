#include "app/MainComponent.h"
#include "tests/app/FakeAudioBackend.h"
#include "tests/app/MainComponentTestAccess.h"

#include <benchmark/benchmark.h>

// The main component's UI tick over sixteen playing loops, in process and without painting, and
// the cost of adding the last track the cap allows (tile, refills and layout).

namespace
{
using Access = MainComponentTestAccess;

constexpr int kPlayingTracks = 16;
constexpr int kLoopSamples = 96000;
constexpr int kBlockSamples = 256;

struct HostedComponent
{
    HostedComponent()
    {
        engine.prepareForOfflineRender (48000.0, kBlockSamples);
        main = std::make_unique<MainComponent> (engine, backend, calibrator, true);
    }

    LoopEngine engine;
    LatencyCalibrator calibrator;
    bramble::test::FakeAudioBackend backend;
    std::unique_ptr<MainComponent> main;
};

void MainComponentTickSixteenPlaying (benchmark::State& state)
{
    HostedComponent h;
    Access::setLoopTrackCount (*h.main, kPlayingTracks);

    for (int i = 0; i < kPlayingTracks; ++i)
    {
        auto& track = *h.engine.getTrack (i);
        track.length.exchange (kLoopSamples);
        track.state.exchange (LoopStateMachine::State::Playing);
    }

    int position = 0;

    for (auto _ : state)
    {
        // What the audio thread publishes between two ticks: positions and meters move.
        position = (position + 1600) % kLoopSamples;

        for (int i = 0; i < kPlayingTracks; ++i)
        {
            auto& track = *h.engine.getTrack (i);
            track.playPosition.exchange ((position + i * kBlockSamples) % kLoopSamples);
            track.outputPeak.exchange ((float) ((position / kBlockSamples + i) % 10) / 10.0f);
        }

        Access::tick (*h.main);
    }
}
BENCHMARK (MainComponentTickSixteenPlaying)->Unit (benchmark::kMicrosecond);

void MainComponentAddSixtyFourthTrack (benchmark::State& state)
{
    HostedComponent h;
    h.main->setSize (980, 760);
    Access::setLoopTrackCount (*h.main, LoopEngine::kMaxTracks - 1);

    for (auto _ : state)
    {
        Access::addTrackTile (*h.main).onClick();

        state.PauseTiming();
        Access::setLoopTrackCount (*h.main, LoopEngine::kMaxTracks - 1);
        state.ResumeTiming();
    }
}
BENCHMARK (MainComponentAddSixtyFourthTrack)->Unit (benchmark::kMillisecond)->Iterations (20);

} // namespace
