#include "app/MainComponent.h"
#include "tests/app/FakeAudioBackend.h"
#include "tests/app/MainComponentTestAccess.h"

#include <benchmark/benchmark.h>

// A key press through the main window's key handling with 1000 key bindings: a key that fires
// the last binding, one that matches none, and a piano key while the harmony keyboard shows.

namespace
{

constexpr int kBindings = 1000;
constexpr int kFirstCode = 0x10000;

struct KeyBench
{
    KeyBench()
    {
        auto& dispatcher = MainComponentTestAccess::dispatcher (main);

        for (int i = 0; i < kBindings; ++i)
        {
            const auto id = "bench." + juce::String (i);
            dispatcher.registerTrigger (id, [this] { ++fired; });
            dispatcher.keyboardMappings.set (id, KeyTrigger { kFirstCode + i, i % 8 == 0 ? 0 : juce::ModifierKeys::shiftModifier });
        }

        // Nothing is held, so each press of a piano key sounds again after the release step.
        MainComponentTestAccess::harmonyKeys (main).setKeyQuery ([] (int) { return false; });
    }

    LoopEngine engine;
    LatencyCalibrator calibrator;
    bramble::test::FakeAudioBackend backend;
    MainComponent main { engine, backend, calibrator, true };
    int fired = 0;
};

void KeyPressWith1000Bindings (benchmark::State& state)
{
    KeyBench bench;
    const auto kind = state.range (0);
    const auto harmony = kind == 2;
    MainComponentTestAccess::harmonyKeys (bench.main).setVisible (harmony);

    const juce::KeyPress key = kind == 0   ? juce::KeyPress (kFirstCode + 992, juce::ModifierKeys(), 0)
                               : kind == 1 ? juce::KeyPress ('m', juce::ModifierKeys::altModifier, 0)
                                           : juce::KeyPress ('a');

    for (auto _ : state)
    {
        benchmark::DoNotOptimize (bench.main.keyPressed (key));

        if (harmony)
            bench.main.keyStateChanged (false);
    }

    state.SetLabel (kind == 0 ? "fires the last binding" : kind == 1 ? "matches none"
                                                                     : "piano key and release");

    if (kind == 0 && bench.fired == 0)
        state.SkipWithError ("the key fired nothing");
}
BENCHMARK (KeyPressWith1000Bindings)->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);

} // namespace
