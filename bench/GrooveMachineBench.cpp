#include "drums/GrooveMachine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

/** Stand-in recordings: every layer gets three takes of half a second of decaying noise, so
    that voices sound as long as real drum hits. */
DrumEngine::Pad syntheticPad (const char*, int numLayers, int numRoundRobins, int chokeGroup, double rate)
{
    DrumEngine::Pad pad;
    pad.chokeGroup = chokeGroup;
    juce::Random random (42);

    for (int i = 1; i <= numLayers; ++i)
    {
        DrumEngine::Layer layer;
        layer.maxVelocity = numLayers == 1 ? 1.0f : 0.3f + 0.7f * (float) (i - 1) / (float) (numLayers - 1);
        layer.brightnessRef = layer.maxVelocity;

        for (int r = 0; r < numRoundRobins; ++r)
        {
            juce::AudioBuffer<float> take (1, (int) (0.5 * rate));

            for (int k = 0; k < take.getNumSamples(); ++k)
                take.setSample (0, k, (random.nextFloat() * 2.0f - 1.0f) * std::exp (-8.0f * (float) k / (float) rate));

            layer.roundRobins.push_back (std::move (take));
        }

        pad.layers.push_back (std::move (layer));
    }

    return pad;
}

// The audio thread's drum-machine work per 256-frame block at 48 kHz (a budget of 5.33 ms):
// sequencer, sorting the hits and rendering the voices into two outputs, for the busiest bars
// of the built-in styles ("Big Room" B, 40 and 41 hits a bar at 128 bpm). Argument 0 loads
// the compiled-in recordings (silent pads while none are compiled in: then only the sequencing
// is measured), 1 the stand-in recordings of half a second each.
void GrooveMachineBlock (benchmark::State& state)
{
    const bool synthetic = state.range (0) == 1;
    GrooveMachine machine (synthetic ? GrooveMachine::PadLoader (&syntheticPad) : GrooveMachine::PadLoader());
    machine.setStyle (GrooveMachine::findStyle ("big-room"));
    machine.prepare (kRate, 2 * kBlock);
    machine.sequencer.start (bramble::GrooveSection::B);
    state.SetLabel (synthetic ? "stand-in recordings" : "compiled-in recordings");

    const auto samplesPerBeat = 60.0 * kRate / GrooveMachine::styleBpm (machine.getStyleIndex());
    std::vector<float> left (kBlock), right (kBlock);
    float* outputs[] = { left.data(), right.data() };
    long long position = 0, hits = 0;

    for (auto _ : state)
    {
        machine.render (outputs, 2, kBlock, true, position, samplesPerBeat);
        hits += machine.getNumPendingHits();
        position += kBlock;
        benchmark::ClobberMemory();
    }

    state.counters["hits/block"] = benchmark::Counter ((double) hits / (double) state.iterations());
    // Processing time over audio time: the fraction of the block budget that the work takes
    // (printed with SI prefixes: 9.5m is 0.95 %).
    state.counters["budgetFraction"] = benchmark::Counter ((double) state.iterations() * kBlock / kRate, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK (GrooveMachineBlock)->Arg (0)->Arg (1);

// Loading a style on the message thread: compiling it and building its pads from the
// compiled-in recordings (empty pads while none are compiled in), then the swap. Alternates
// between "Pop" and "Big Room" so that every iteration loads.
void GrooveMachineStyleLoad (benchmark::State& state)
{
    GrooveMachine machine;
    machine.prepare (kRate, kBlock);
    const int styles[] = { 0, GrooveMachine::findStyle ("big-room") };
    int next = 1;

    for (auto _ : state)
    {
        machine.setStyle (styles[next]);
        next ^= 1;
    }
}

BENCHMARK (GrooveMachineStyleLoad)->Unit (benchmark::kMicrosecond);

} // namespace
