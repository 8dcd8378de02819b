#include "drums/CompiledGroove.h"
#include "drums/GrooveSequencer.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace
{

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

const bramble::GrooveStyle& styleWithId (const char* id)
{
    for (const auto& style : bramble::grooveStyles())
        if (std::strcmp (style.id, id) == 0)
            return style;

    return bramble::grooveStyles().front();
}

struct CountingSink : bramble::GrooveHitSink
{
    void grooveHit (int, float, int) override { ++hits; }
    long long hits = 0;
};

// The audio thread's sequencer work per 256-frame block at 48 kHz (a budget of 5.33 ms), for
// the busiest bars of the built-in styles: "Big Room" B, 40 and 41 hits a bar at 128 bpm.
void GrooveSequencerBlock (benchmark::State& state)
{
    const auto& style = styleWithId ("big-room");
    bramble::GrooveSequencer sequencer;
    sequencer.setGroove (bramble::compileGroove (style));
    sequencer.start (bramble::GrooveSection::B);

    const auto samplesPerBeat = 60.0 * kRate / style.bpm;
    CountingSink sink;
    long long position = 0;

    for (auto _ : state)
    {
        sequencer.process (position, kBlock, samplesPerBeat, kRate, sink);
        position += kBlock;
    }

    state.counters["hits/block"] = benchmark::Counter ((double) sink.hits / (double) state.iterations());
    // Processing time over audio time: the fraction of the block budget that the work takes
    // (printed with SI prefixes: 9.5u is 0.00095 %).
    state.counters["budgetFraction"] = benchmark::Counter ((double) state.iterations() * kBlock / kRate, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    benchmark::DoNotOptimize (sink.hits);
}

BENCHMARK (GrooveSequencerBlock);

// A style's compilation on the message thread, part of every style load.
void CompileGrooveStyle (benchmark::State& state)
{
    const auto& style = bramble::grooveStyles()[(size_t) state.range (0)];
    state.SetLabel (style.name);

    for (auto _ : state)
        benchmark::DoNotOptimize (bramble::compileGroove (style));
}

BENCHMARK (CompileGrooveStyle)->Arg (1)->Arg (12)->Arg (16)->Unit (benchmark::kMicrosecond);

} // namespace
