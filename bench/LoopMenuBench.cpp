#include "projects/ProjectSave.h"
#include "tests/app/FakeAudioBackend.h"
#include "tests/app/MainComponentTestAccess.h"

#include <benchmark/benchmark.h>

// The loop menu built over a library of 1,000 saved loops: the folder listing, the sort, the
// items and the scan of the tracks for "Share...".

namespace
{
void LoopMenuWithLibrary (benchmark::State& state)
{
    const auto library = bramble::ProjectPersistence::getProjectsRootDirectory();
    library.deleteRecursively();

    for (int i = 0; i < state.range (0); ++i)
        library.getChildFile ("2026" + juce::String (i).paddedLeft ('0', 4) + "-120000").getChildFile ("project.xml").create();

    LoopEngine engine;
    LatencyCalibrator calibrator;
    bramble::test::FakeAudioBackend backend;
    MainComponent main (engine, backend, calibrator, true);

    for (auto _ : state)
    {
        auto menu = MainComponentTestAccess::buildLoopMenu (main);
        benchmark::DoNotOptimize (menu.getNumItems());
    }

    library.deleteRecursively();
}
BENCHMARK (LoopMenuWithLibrary)->Arg (1000)->Unit (benchmark::kMillisecond);

} // namespace
