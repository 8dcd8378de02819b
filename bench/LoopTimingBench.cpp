#include "engine/LoopTiming.h"

#include <benchmark/benchmark.h>

namespace
{

// Called on the audio thread for every close of a recording.
void QuantizedClose (benchmark::State& state)
{
    int length = 1;

    for (auto _ : state)
    {
        benchmark::DoNotOptimize (LoopTiming::calculateQuantizedClose (length, 96000, 7200, 12000));
        length = (length + 7919) % 2'000'000;
    }
}

BENCHMARK (QuantizedClose);

} // namespace
