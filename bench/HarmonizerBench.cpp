#include "engine/Harmonizer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace
{

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

/** Four seconds of a glottal-like voice at hz with a 5.5 Hz vibrato of 30 cents. */
std::vector<float> sungVoice (double hz)
{
    std::vector<float> voice ((size_t) (4 * kRate));
    double phase = 0.0;

    for (size_t i = 0; i < voice.size(); ++i)
    {
        constexpr double opening = 0.4, closing = 0.16, pi = std::numbers::pi;

        if (phase < opening)
            voice[i] = (float) (0.05 * pi / (2.0 * opening) * std::sin (pi * phase / opening));
        else if (phase < opening + closing)
            voice[i] = (float) (-0.05 * pi / (2.0 * closing) * std::sin (pi * (phase - opening) / (2.0 * closing)));

        phase += hz * std::exp2 (0.025 * std::sin (2.0 * pi * 5.5 * (double) i / kRate)) / kRate;
        phase -= std::floor (phase);
    }

    return voice;
}

// One 256-frame block at 48 kHz; budget_percent is its share of the block's 5.33 ms.
// Arguments: the sung pitch in Hz and the chord: 0 none, 1 eight keys around the voice,
// 2 eight keys spread over six octaves (high voices re-space long grains: the costliest).
void HarmonizerBlock (benchmark::State& state)
{
    const std::vector<int> chords[] = {
        {},
        { 48, 52, 55, 57, 60, 64, 67, 69 },
        { 36, 48, 60, 72, 84, 96, 100, 108 },
    };

    Harmonizer harmonizer;
    harmonizer.prepare (kRate);

    for (const int key : chords[state.range (1)])
        harmonizer.noteOn (key);

    const auto input = sungVoice ((double) state.range (0));
    std::vector<float> output ((size_t) kBlock);
    size_t position = 0;

    for (auto _ : state)
    {
        harmonizer.process (input.data() + position, output.data(), kBlock);
        benchmark::DoNotOptimize (output.data());
        position = (position + kBlock + kBlock <= input.size()) ? position + kBlock : 0;
    }

    state.counters["budget_percent"] = benchmark::Counter (kBlock / kRate / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK (HarmonizerBlock)->ArgNames ({ "hz", "chord" })->Args ({ 220, 0 })->Args ({ 220, 1 })->Args ({ 110, 1 })->Args ({ 440, 1 })->Args ({ 220, 2 })->Args ({ 110, 2 });

} // namespace
