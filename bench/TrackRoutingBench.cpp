#include "app/MainComponent.h"
#include "core/AppSettings.h"
#include "tests/app/FakeAudioBackend.h"
#include "tests/app/MainComponentTestAccess.h"

#include <benchmark/benchmark.h>

// The track boxes' refills on the message thread: 64 tracks over a device with 32 inputs and
// 20 MIDI devices each way, and the activity query that the MIDI In menu asks per row.

namespace
{

using Access = MainComponentTestAccess;

constexpr int kTracks = 64;
constexpr int kInputs = 32;
constexpr int kMidiDevices = 20;

juce::Array<juce::MidiDeviceInfo> midiDevices (const juce::String& prefix)
{
    juce::Array<juce::MidiDeviceInfo> list;

    for (int i = 0; i < kMidiDevices; ++i)
        list.add ({ prefix + " " + juce::String (i + 1), prefix + "-id-" + juce::String (i + 1) });

    return list;
}

struct RoutedMain
{
    RoutedMain()
    {
        for (int i = 0; i < kTracks; ++i)
            engine.addTrack();

        for (int i = 0; i < kInputs; ++i)
            backend.activeInputNames.add ("Input " + juce::String (i + 1));

        backend.inputDeviceName = "Bench device";
        main = std::make_unique<MainComponent> (engine, backend, calibrator, true);

        const auto inputs = midiDevices ("In"), outputs = midiDevices ("Out");
        Access::midiDevices (*main).setListers ([inputs] { return inputs; }, [outputs] { return outputs; });

        // Outputs open as nothing: the refill asks for each track's, and none is set here.
        engine.listMidiOutputDevices = [] { return juce::Array<juce::MidiDeviceInfo>(); };
        engine.openMidiOutputDevice = [] (const juce::String&) { return std::unique_ptr<MidiOutputSink>(); };
    }

    LoopEngine engine;
    LatencyCalibrator calibrator;
    bramble::test::FakeAudioBackend backend;
    std::unique_ptr<MainComponent> main;
};

void removeMidiInKeys()
{
    for (int i = 0; i < kTracks; ++i)
        AppSettings::get().removeValue ("trackMidiIn_" + juce::String (i));
}

// After loads, moves and device changes: both box kinds refilled, the routing kept.
void TrackRoutingRefill (benchmark::State& state)
{
    RoutedMain r;
    Access::populateSources (*r.main, true);
    Access::populateMidi (*r.main, true);

    for (auto _ : state)
    {
        Access::populateSources (*r.main, false);
        Access::populateMidi (*r.main, false);
    }
}
BENCHMARK (TrackRoutingRefill)->Unit (benchmark::kMillisecond);

// The same after the MIDI input list changed (an input turns busy and free again): every MIDI
// In box is rebuilt; boxes whose lists stayed the same are kept.
void TrackRoutingRefillChangedInputs (benchmark::State& state)
{
    RoutedMain r;
    Access::populateSources (*r.main, true);
    Access::populateMidi (*r.main, true);
    bool busy = false;

    for (auto _ : state)
    {
        busy = ! busy;
        r.backend.busyMidiInputs = busy ? juce::StringArray ("In-id-1") : juce::StringArray();
        Access::populateSources (*r.main, false);
        Access::populateMidi (*r.main, false);
    }
}
BENCHMARK (TrackRoutingRefillChangedInputs)->Unit (benchmark::kMillisecond);

// The first start: every track gets the first input, and its key is written at once.
void TrackRoutingFirstStartRefill (benchmark::State& state)
{
    RoutedMain r;
    int writes = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        removeMidiInKeys();
        const auto before = AppSettings::get().getAllProperties().size();
        state.ResumeTiming();

        Access::populateSources (*r.main, true);
        Access::populateMidi (*r.main, true);

        state.PauseTiming();
        // The store writes its file at every changed value.
        writes = AppSettings::get().getAllProperties().size() - before;
        state.ResumeTiming();
    }

    state.counters["settingsWrites"] = writes;
    removeMidiInKeys();
}
BENCHMARK (TrackRoutingFirstStartRefill)->Unit (benchmark::kMillisecond);

// One question of a MIDI In menu row, with every device slot of the activity table taken.
void TrackRoutingActivityQuery (benchmark::State& state)
{
    RoutedMain r;
    Access::populateMidi (*r.main, false);
    const auto query = Access::tiles (*r.main).front()->isMidiInputActive;

    for (int i = 0; i < LoopEngine::kNumMidiDeviceSlots; ++i)
        r.engine.consumeMidiInputMessage (juce::MidiMessage::noteOn (5, 60, (juce::uint8) 100), "In-id-" + juce::String (i + 1), "In");

    const juce::String lastDevice = "In-id-" + juce::String (LoopEngine::kNumMidiDeviceSlots);
    bool active = false;

    for (auto _ : state)
    {
        active = query (lastDevice, 5);
        benchmark::DoNotOptimize (active);
    }
}
BENCHMARK (TrackRoutingActivityQuery)->Unit (benchmark::kNanosecond);

} // namespace
