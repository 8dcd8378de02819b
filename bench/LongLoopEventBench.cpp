#include "engine/LoopEngine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace
{

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
constexpr int kBlocksAfterEvent = 512;

enum class LoopEvent
{
    overdubStart,
    undo,
    redo,
    clear
};

/** One stereo track holding a loop of the given length, with an overdub layer, playing. */
struct LongLoop
{
    explicit LongLoop (int seconds)
        : inputs (2, std::vector<float> ((size_t) kBlock, 0.01f)), outputs (2, std::vector<float> ((size_t) kBlock))
    {
        engine.prepare (kRate, kBlock, 2);
        engine.prepareLoopBuffer (false);
        engine.addTrack();

        const int length = (int) (seconds * kRate);
        auto& t = *engine.getTrack (0);
        t.state = LoopStateMachine::State::Recording;

        // Grown the way a recording grows it, on the UI tick.
        while (t.getCapacity() < length)
        {
            t.writePosition = t.getCapacity() - 10;
            t.growRequest = true;
            engine.growTrackBuffersIfRequested();
        }

        {
            engine.runWithAudioHeldOff ([&] {
                for (int ch = 0; ch < 2; ++ch)
                {
                    auto* loop = t.loopBuffer.getWritePointer (ch);
                    auto* layer = t.overdubLayer.getWritePointer (ch);

                    for (int k = 0; k < length; ++k)
                    {
                        loop[k] = 0.001f * (float) (k % 100);
                        layer[k] = 0.0005f * (float) (k % 37);
                    }
                }

                t.length = length;
                t.writePosition = length;
                t.playPosition = length / 3;
                t.recordStartOffset = 0;
                t.growRequest = false;
                t.layerDirty = true;
                t.state = LoopStateMachine::State::Playing;
            });
        }

        for (int ch = 0; ch < 2; ++ch)
        {
            inputPointers[ch] = inputs[(size_t) ch].data();
            outputPointers[ch] = outputs[(size_t) ch].data();
        }
    }

    double processBlockSeconds()
    {
        for (auto& o : outputs)
            std::fill (o.begin(), o.end(), 0.0f);

        const auto start = std::chrono::steady_clock::now();
        engine.processAudioBlock (inputPointers, 2, outputPointers, 2, kBlock);
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize (outputs[0][0]);
        return std::chrono::duration<double> (end - start).count();
    }

    /** The time of each block from the one that serves the event on. */
    std::vector<double> blockSecondsAfterEvent()
    {
        std::vector<double> seconds ((size_t) kBlocksAfterEvent);

        for (auto& s : seconds)
            s = processBlockSeconds();

        return seconds;
    }

    LoopEngine engine;
    std::vector<std::vector<float>> inputs, outputs;
    const float* inputPointers[2] {};
    float* outputPointers[2] {};
};

/** The times of the blocks after one event on a fresh loop. */
std::vector<double> timeEvent (LoopEvent event, int seconds)
{
    auto loop = std::make_unique<LongLoop> (seconds);
    auto& t = *loop->engine.getTrack (0);

    for (int i = 0; i < 8; ++i)
        loop->processBlockSeconds();

    switch (event)
    {
        case LoopEvent::overdubStart: t.pressRequest = true; break;
        case LoopEvent::undo: t.undoRequest = true; break;
        case LoopEvent::redo:
            t.undoRequest = true;
            loop->blockSecondsAfterEvent();
            t.undoRequest = true;
            break;
        case LoopEvent::clear: t.clearRequest = true; break;
    }

    return loop->blockSecondsAfterEvent();
}

// The worst single block at a loop event on a long stereo loop, 48 kHz, 256 frames. Each
// block's time is the shortest of several runs, so that a preempted block does not count.
// Args: event (0 overdub start, 1 undo, 2 redo, 3 clear), loop seconds.
void LongLoopEventWorstBlock (benchmark::State& state)
{
    constexpr int kRuns = 5;
    const auto event = (LoopEvent) state.range (0);
    const int seconds = (int) state.range (1);

    for (auto _ : state)
    {
        std::vector<double> shortest ((size_t) kBlocksAfterEvent, 1.0e9);

        for (int run = 0; run < kRuns; ++run)
        {
            const auto times = timeEvent (event, seconds);

            for (size_t i = 0; i < times.size(); ++i)
                shortest[i] = std::min (shortest[i], times[i]);
        }

        const double worst = *std::max_element (shortest.begin(), shortest.end());
        state.SetIterationTime (worst);
        state.counters["worst_block_ms"] = worst * 1000.0;
        state.counters["budget_percent"] = 100.0 * worst / (kBlock / kRate);
    }
}

BENCHMARK (LongLoopEventWorstBlock)
    ->ArgsProduct ({ { 0, 1, 2, 3 }, { 30, 120, 600 } })
    ->Iterations (1)
    ->UseManualTime()
    ->Unit (benchmark::kMillisecond);

} // namespace
