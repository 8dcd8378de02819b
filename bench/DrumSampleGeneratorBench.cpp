#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>

#include <thread>

namespace
{

// The build's synthesis of every drum recording: one run of the generator into a scratch
// folder. Argument: threads (0 = one per core). The build of the recordings must stay within a
// minute on two cores.
void DrumSampleGenerator (benchmark::State& state)
{
    const auto threads = state.range (0) > 0 ? (int) state.range (0) : (int) std::max (1u, std::thread::hardware_concurrency());
    const auto scratch = juce::File::createTempFile ("drum-samples");
    bool ok = true;

    for (auto _ : state)
    {
        juce::ChildProcess generator;
        ok = generator.start (juce::StringArray { BRAMBLE_SAMPLE_GENERATOR, "--out", scratch.getFullPathName(), "--threads", juce::String (threads) },
                              juce::ChildProcess::wantStdOut)
             && generator.waitForProcessToFinish (600000) && generator.getExitCode() == 0;
    }

    scratch.deleteRecursively();

    if (! ok)
        state.SkipWithError ("the generator failed");

    state.counters["threads"] = threads;
}

BENCHMARK (DrumSampleGenerator)->ArgName ("threads")->Arg (1)->Arg (2)->Arg (0)->Iterations (1)->UseRealTime()->Unit (benchmark::kSecond);

} // namespace
