/*
 * Measures what the per-track effects cost for one audio block, for a single chain with or without
 * live input and for sixteen chains in a row. The chains are prepared and configured once before
 * timing and keep running from block to block, while the same noise is fed in each time. Besides
 * the time, each run reports that cost as a share of the block's real-time budget.
 */
#include "engine/TrackEffects.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
// One beat at 120 BPM is half a second, 24000 samples at kRate, so this has to change along with
// kRate.
constexpr double kSamplesPerBeat = 24000.0; // 120 BPM

TrackEffects::Settings everyEffectOn()
{
    TrackEffects::Settings s;
    s.driveOn = s.filterOn = s.delayOn = s.reverbOn = true;
    s.filter = -0.4f;
    s.delayFeedback = 0.6f;
    return s;
}

/** Time spent per block as a fraction of the block's real-time budget (256 frames at 48 kHz,
    5.33 ms); printed with SI prefixes, so "2.9m" reads 0.29 %.
*/
void reportBudget (benchmark::State& state, int chainsPerBlock)
{
    // The value is the seconds of audio processed; kIsRate divides it by the measured time and
    // kInvert flips that to time per second of audio. For example, 1000 blocks are 5.33 s of
    // audio, and 15.5 ms spent on them gives about 0.0029.
    state.counters["budget"] = benchmark::Counter ((double) state.iterations() * kBlock / kRate,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["chains"] = chainsPerBlock;
}

struct Signal
{
    Signal()
    {
        // The fixed seed gives every run the same noise, between -0.3 and 0.3.
        juce::Random random (1);

        for (auto* channel : { &left, &right, &liveLeft, &liveRight })
            for (auto& x : *channel)
                x = 0.3f * (2.0f * random.nextFloat() - 1.0f);
    }

    std::vector<float> left = std::vector<float> (kBlock), right = std::vector<float> (kBlock);
    std::vector<float> liveLeft = std::vector<float> (kBlock), liveRight = std::vector<float> (kBlock);
};

//==============================================================================
// One stereo track's chain on the audio thread, all four effects on.
void FullChainStereoBlock (benchmark::State& state)
{
    TrackEffects fx;
    fx.prepare (kRate);
    fx.setSettings (everyEffectOn());
    const Signal signal;
    std::vector<float> left (kBlock), right (kBlock);
    const bool withLive = state.range (0) != 0;

    for (auto _ : state)
    {
        // The buffers are passed writable, so the input is copied in afresh; otherwise one block's
        // output could become the next one's input. The copy is part of the timed work.
        left = signal.left;
        right = signal.right;
        fx.process (left.data(), right.data(), kBlock, kSamplesPerBeat,
                    withLive ? signal.liveLeft.data() : nullptr, withLive ? signal.liveRight.data() : nullptr, true);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }

    reportBudget (state, 1);
}

BENCHMARK (FullChainStereoBlock)->ArgName ("live")->Arg (0)->Arg (1);

// Sixteen stereo tracks with every effect on, one block.
void SixteenChainsStereoBlock (benchmark::State& state)
{
    constexpr int numChains = 16;
    std::vector<std::unique_ptr<TrackEffects>> chains;

    for (int i = 0; i < numChains; ++i)
    {
        chains.push_back (std::make_unique<TrackEffects>());
        chains.back()->prepare (kRate);
        chains.back()->setSettings (everyEffectOn());
    }

    const Signal signal;
    std::vector<float> left (kBlock), right (kBlock);

    for (auto _ : state)
    {
        for (auto& fx : chains)
        {
            left = signal.left;
            right = signal.right;
            fx->process (left.data(), right.data(), kBlock, kSamplesPerBeat, signal.liveLeft.data(), signal.liveRight.data(), true);
            benchmark::DoNotOptimize (left.data());
        }
    }

    // One iteration runs all sixteen chains, so the budget figure is their total, not a share per
    // chain.
    reportBudget (state, numChains);
}

BENCHMARK (SixteenChainsStereoBlock);

} // namespace
