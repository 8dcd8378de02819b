#include "app/MainComponent.h"
#include "tests/app/FakeAudioBackend.h"
#include "tests/app/MainComponentTestAccess.h"

#include <benchmark/benchmark.h>

// The main component's share of the program's start: building it behind the splash, and
// opening the audio device. The device is the saved or default one of this machine (a JACK
// dummy server when JACK_DEFAULT_SERVER names one that runs); without any the run times the
// failure branch.

namespace
{

void MainComponentConstruction (benchmark::State& state)
{
    for (auto _ : state)
    {
        MainComponent main (false);
        benchmark::DoNotOptimize (&main);
    }
}
BENCHMARK (MainComponentConstruction)->Unit (benchmark::kMillisecond);

void MainComponentAudioStart (benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        auto main = std::make_unique<MainComponent> (false);
        state.ResumeTiming();

        main->startAudioInitialisation ({});

        state.PauseTiming();
        main = nullptr;
        state.ResumeTiming();
    }
}
BENCHMARK (MainComponentAudioStart)->Unit (benchmark::kMillisecond)->Iterations (3);

// One UI tick over eight track tiles and a fake device: the tick runs 30 times a second.
void MainComponentTick (benchmark::State& state)
{
    LoopEngine engine;
    LatencyCalibrator calibrator;
    bramble::test::FakeAudioBackend backend;

    for (int i = 0; i < 8; ++i)
        engine.addTrack();

    MainComponent main (engine, backend, calibrator, true);

    for (auto _ : state)
        MainComponentTestAccess::tick (main);
}
BENCHMARK (MainComponentTick)->Unit (benchmark::kMicrosecond);

} // namespace
