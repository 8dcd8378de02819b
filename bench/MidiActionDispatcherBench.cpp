#include "controls/MidiActionDispatcher.h"
#include "core/AppSettings.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{

constexpr int kBindings = 1000;

/** A dispatcher with 1000 MIDI bindings on eight devices, none of them from "other". */
void fillBindings (MidiActionDispatcher& dispatcher)
{
    MidiMappings map;

    for (int i = 0; i < kBindings; ++i)
        map.set ("track." + juce::String (i) + ".tap",
                 { "dev-" + juce::String (i % 8), "Device " + juce::String (i % 8), (i / 128) % 16 + 1, i % 2, i % 128 });

    dispatcher.setMappingsFromVar (map.toVar());
}

/** Times every call on the MIDI thread, so that a stall shows in the worst case, not only the mean. */
template <typename Fn>
void timeEachCall (benchmark::State& state, Fn&& call)
{
    double worstMicroseconds = 0.0;

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        call();
        const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
        worstMicroseconds = std::max (worstMicroseconds, took.count());
    }

    state.counters["worst_us"] = worstMicroseconds;
    state.SetItemsProcessed (state.iterations());
}

// A note-on that matches none of 1000 bindings: the lock and the full scan.
void DispatcherNoteOn1000Bindings (benchmark::State& state)
{
    MidiActionDispatcher dispatcher;
    fillBindings (dispatcher);
    const auto message = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100);

    timeEachCall (state, [&] { dispatcher.handleIncomingMidiMessage (message, "other", "Other"); });
}

// MIDI clock, 24 a beat: can neither bind nor match, so it leaves before the lock.
void DispatcherClock1000Bindings (benchmark::State& state)
{
    MidiActionDispatcher dispatcher;
    fillBindings (dispatcher);
    const auto message = juce::MidiMessage::midiClock();

    timeEachCall (state, [&] { dispatcher.handleIncomingMidiMessage (message, "other", "Other"); });
}

// The same note-on while another thread, standing in for the message thread, saves the
// 1000-binding map to a settings file over and over.
void DispatcherNoteOnWhileSaving (benchmark::State& state)
{
    MidiActionDispatcher dispatcher;
    fillBindings (dispatcher);
    const auto message = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100);

    const juce::TemporaryFile temp (".settings");
    juce::PropertiesFile settings (temp.getFile(), AppSettings::getOptions());
    std::atomic<bool> stop { false };
    std::atomic<int> saves { 0 };

    std::thread saver ([&] {
        while (! stop)
        {
            dispatcher.persistTo (settings, "midiMappings");
            ++saves;
        }
    });

    timeEachCall (state, [&] { dispatcher.handleIncomingMidiMessage (message, "other", "Other"); });

    stop = true;
    saver.join();
    state.counters["saves"] = saves.load();
}

// What one save of the 1000-binding map costs the message thread; the lock is held only for
// the copy of the map at its start.
void DispatcherPersist1000Bindings (benchmark::State& state)
{
    MidiActionDispatcher dispatcher;
    fillBindings (dispatcher);
    const juce::TemporaryFile temp (".settings");
    juce::PropertiesFile settings (temp.getFile(), AppSettings::getOptions());

    for (auto _ : state)
        dispatcher.persistTo (settings, "midiMappings");
}

BENCHMARK (DispatcherNoteOn1000Bindings);
BENCHMARK (DispatcherClock1000Bindings);
BENCHMARK (DispatcherNoteOnWhileSaving)->UseRealTime();
BENCHMARK (DispatcherPersist1000Bindings)->Unit (benchmark::kMillisecond);

} // namespace
