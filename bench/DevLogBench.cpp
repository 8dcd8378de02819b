#include "core/DevLog.h"

#include <benchmark/benchmark.h>

namespace
{

// The cost a caller pays per line: time format, string copies and two short critical sections.
void DevLogWrite (benchmark::State& state)
{
    const juce::String message ("Loop 2: playback started: 96000 samples, 2.00s");

    for (auto _ : state)
        DevLog::write (message);

    state.SetItemsProcessed (state.iterations());
}

BENCHMARK (DevLogWrite);

} // namespace
