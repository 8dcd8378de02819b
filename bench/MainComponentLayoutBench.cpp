#include "app/MainComponent.h"
#include "tests/app/FakeAudioBackend.h"

#include <benchmark/benchmark.h>

// One layout of the whole main window over 16 or 64 track tiles: every resize, mode switch and
// added track runs it.

namespace
{

void MainComponentResized (benchmark::State& state)
{
    LoopEngine engine;
    LatencyCalibrator calibrator;
    bramble::test::FakeAudioBackend backend;

    for (int i = 0; i < (int) state.range (0); ++i)
        engine.addTrack();

    MainComponent main (engine, backend, calibrator, true);
    main.setSize (1280, 900);

    // Alternate two widths so that every run gives every tile a new size.
    int run = 0;

    for (auto _ : state)
    {
        main.setSize ((run++ & 1) != 0 ? 1180 : 1280, 900);
        benchmark::ClobberMemory();
    }
}
BENCHMARK (MainComponentResized)->Arg (16)->Arg (64)->Unit (benchmark::kMicrosecond);

} // namespace
