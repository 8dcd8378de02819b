/*
 * Times the MIDI paths of LoopEngine: playing recorded events out, handing them to a device, and
 * taking messages in. MidiEngine replaces the engine's device list and device opener with its own
 * hooks, so MIDI output ends in TimingSink objects whose atomic counters the benchmark thread
 * reads. The two output benchmarks build a MidiEngine, check grown, and then drive it one block at
 * a time through processBlock. The input benchmark sets up a bare engine instead and feeds it
 * messages directly.
 */
#include "BenchTrackBuffers.h"
#include "engine/LoopEngine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace
{

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
constexpr int kLoopSamples = 480000; // 10 s
constexpr int kEventsPerTrack = 30000;

/** An output that takes every block and notes when the last one arrived. */
struct TimingSink final : MidiOutputSink
{
    explicit TimingSink (juce::String idToUse) : id (std::move (idToUse)) {}

    void sendBlock (const juce::MidiBuffer& block, double startMs, double) override
    {
        // The latency is stored before blocks is raised: a reader that sees the new count then
        // also finds this block's latency, not the previous one's.
        latestLatencyMs.store (juce::Time::getMillisecondCounterHiRes() - startMs);
        messages.fetch_add (block.getNumEvents());
        blocks.fetch_add (1);
    }

    void stopBackgroundThread() override {}
    juce::String getIdentifier() const override { return id; }

    juce::String id;
    std::atomic<double> latestLatencyMs { 0.0 };
    std::atomic<long long> messages { 0 }, blocks { 0 };
};

/** An engine at 48 kHz with numTracks silent 10 s loops, each with 30000 recorded events,
    playing to one output per track when withOutputs.
*/
struct MidiEngine
{
    MidiEngine (int numTracks, bool withOutputs, int eventsPerTrack = kEventsPerTrack)
        : outputs (2, std::vector<float> ((size_t) kBlock))
    {
        engine.prepare (kRate, kBlock, 2);
        engine.prepareLoopBuffer (false);

        // Both hooks are set before the track loop, whose ensureMidiOutput calls ask for the ids
        // "out0", "out1" and so on listed here.
        engine.listMidiOutputDevices = [numTracks] {
            juce::Array<juce::MidiDeviceInfo> list;

            for (int i = 0; i < numTracks; ++i)
                list.add ({ "out", "out" + juce::String (i) });

            return list;
        };

        engine.openMidiOutputDevice = [this] (const juce::String& id) -> std::unique_ptr<MidiOutputSink> {
            auto sink = std::make_unique<TimingSink> (id);
            // Only a raw pointer is kept; the sink itself is handed over to the caller, so sinks
            // may be read only while the engine holds its outputs.
            sinks.push_back (sink.get());
            return sink;
        };

        for (int i = 0; i < numTracks; ++i)
        {
            engine.addTrack();
            auto& t = *engine.getTrack (i);
            // The call stands left of &&, so each track is still grown after an earlier failure,
            // and one failure keeps grown false.
            grown = bramble::bench::growTrackAsRecording (engine, i, kLoopSamples) && grown;
            t.loopBuffer.clear();
            // Lengths step down by 1000 samples, 480000 for track 0 and 465000 for track 15, so
            // the loops do not all wrap in the same block.
            t.length = std::min (kLoopSamples - i * 1000, t.getCapacity());
            t.state = LoopStateMachine::State::Playing;

            t.editMidiSequence ([&] (juce::MidiMessageSequence&) {
                for (int k = 0; k < eventsPerTrack; ++k)
                {
                    // The product needs 64 bits: 29999 * 480000 is about 14.4 billion.
                    // Whole-number division keeps events on sample positions, 16 apart for 30000
                    // events in 480000 samples.
                    const double at = (double) (((long long) k * t.length.load()) / eventsPerTrack);
                    const int note = 36 + k % 48;
                    // Each odd event ends the note the even one before it began: k = 46 starts
                    // note 82, and k = 47 has note 83 and so releases 82. As 48 is even, the wrap
                    // never splits a pair.
                    const auto m = k % 2 == 0 ? juce::MidiMessage::noteOn (1 + i % 16, note, (juce::uint8) 100)
                                              : juce::MidiMessage::noteOff (1 + i % 16, note - 1, (juce::uint8) 0);
                    t.midiSequence.addEvent (m.withTimeStamp (at));
                }

                if (withOutputs)
                {
                    const juce::String id ("out" + juce::String (i));
                    engine.ensureMidiOutput (id);
                    t.setMidiOutDeviceId (id);
                }
            });
        }

        for (int ch = 0; ch < 2; ++ch)
            outputPointers[ch] = outputs[(size_t) ch].data();
    }

    void processBlock()
    {
        for (auto& o : outputs)
            std::fill (o.begin(), o.end(), 0.0f);

        engine.processAudioBlock (nullptr, 0, outputPointers, 2, kBlock);
    }

    std::vector<TimingSink*> sinks;
    // Declared after sinks, so it is destroyed first, while the list its opener hook writes to
    // still exists.
    LoopEngine engine;
    bool grown = true;
    std::vector<std::vector<float>> outputs;
    float* outputPointers[2] {};
};

// One engine block of tracks playing 30000-event sequences. Args: tracks, 1 = to an output
// each (0 = no output: the audio alone, for comparison).
void MidiPlaybackBlock (benchmark::State& state)
{
    const int numTracks = (int) state.range (0);
    MidiEngine e (numTracks, state.range (1) != 0);

    if (! e.grown)
    {
        state.SkipWithError ("a track's buffers did not grow");
        return;
    }

    for (auto _ : state)
    {
        e.processBlock();
        benchmark::DoNotOptimize (e.outputs[0][0]);
    }

    long long messages = 0;

    // Without outputs there are no sinks and the figure is 0. With one track, 256 samples at 16
    // per event come to about 16 events a block.
    for (auto* sink : e.sinks)
        messages += sink->messages.load();

    state.counters["events_per_block"] = benchmark::Counter ((double) messages / (double) state.iterations());
}

BENCHMARK (MidiPlaybackBlock)->ArgsProduct ({ { 1, 16 }, { 0, 1 } })->Unit (benchmark::kMicrosecond);

// From the audio thread's push to the sender thread's hand-off to the device: one block with
// events every 5.3 ms (real time), as a device would run; median and 99th percentile.
void MidiPushToHandOffLatency (benchmark::State& state)
{
    MidiEngine e (1, true, 4000); // one every 120 samples: every block pushes

    if (! e.grown)
    {
        state.SkipWithError ("a track's buffers did not grow");
        return;
    }
    auto& sink = *e.sinks.front();
    std::vector<double> latencies;
    latencies.reserve (4096);

    for (auto _ : state)
    {
        // Read before the block is processed; a hand-off that finished sooner would otherwise go
        // unnoticed and the wait would run to its 200 ms deadline.
        const auto before = sink.blocks.load();
        e.processBlock();

        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (200);

        while (sink.blocks.load() == before && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();

        if (sink.blocks.load() != before)
            latencies.push_back (sink.latestLatencyMs.load() * 1000.0);

        // 256 samples at 48 kHz last 5333 microseconds. This sleep and the wait above count
        // towards the iteration time, so the latency is in the counters, not in the benchmark's
        // own time.
        std::this_thread::sleep_for (std::chrono::microseconds (5333));
    }

    if (latencies.empty())
        return;

    std::sort (latencies.begin(), latencies.end());
    state.counters["median_us"] = latencies[latencies.size() / 2];
    // With 2000 latencies this picks index 1980 of the sorted list, and with a single one index 0.
    state.counters["p99_us"] = latencies[std::min (latencies.size() - 1, latencies.size() * 99 / 100)];
    state.counters["max_us"] = latencies.back();
    // Fewer than the 2000 iterations means that some blocks were not handed off before the
    // deadline and are left out of the figures.
    state.counters["handoffs"] = (double) latencies.size();
}

BENCHMARK (MidiPushToHandOffLatency)->Iterations (2000)->Unit (benchmark::kMillisecond);

// One incoming message through the MIDI input path with 16 tracks on the device. Arg: 0 the
// tracks play (activity stamps only), 1 they record (every message lands in 16 sequences).
void MidiInputMessage16Tracks (benchmark::State& state)
{
    const bool recording = state.range (0) != 0;
    LoopEngine engine;
    engine.prepare (kRate, kBlock, 2);
    engine.prepareLoopBuffer (false);

    for (int i = 0; i < 16; ++i)
    {
        engine.addTrack();
        auto& t = *engine.getTrack (i);
        t.setMidiInDeviceId ("keys");
        t.midiInChannel = i % 2 == 0 ? 0 : 1;
        t.state = recording ? LoopStateMachine::State::Recording : LoopStateMachine::State::Playing;
    }

    const auto message = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100);
    const juce::String device ("keys"), name ("Keys");
    long long n = 0;

    for (auto _ : state)
    {
        engine.consumeMidiInputMessage (message, device, name);

        // Recording adds to the sequences with every message, so they are emptied after each 4096,
        // with the clock paused, to keep their size bounded over a long run.
        if (recording && (++n % 4096) == 0)
        {
            state.PauseTiming();

            for (int i = 0; i < 16; ++i)
            {
                auto& t = *engine.getTrack (i);
                t.editMidiSequence ([&] (juce::MidiMessageSequence&) {
                    t.midiSequence.clear();
                });
            }

            state.ResumeTiming();
        }
    }
}

BENCHMARK (MidiInputMessage16Tracks)->Arg (0)->Arg (1)->Unit (benchmark::kNanosecond);

} // namespace
