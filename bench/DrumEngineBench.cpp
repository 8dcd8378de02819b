#include "drums/DrumEngine.h"
#include "drums/DrumSampler.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

/** Sixteen pads of two takes each: 32 distinct recordings of two seconds of noise. */
DrumEngine::PadSet noisePads (int channels)
{
    DrumEngine::PadSet pads;
    juce::Random random (1);

    for (auto& pad : pads)
    {
        DrumEngine::Layer layer;

        for (int r = 0; r < 2; ++r)
        {
            juce::AudioBuffer<float> take (channels, (int) (2 * kRate));

            for (int c = 0; c < channels; ++c)
                for (int j = 0; j < take.getNumSamples(); ++j)
                    take.setSample (c, j, random.nextFloat() * 0.5f - 0.25f);

            layer.roundRobins.push_back (std::move (take));
        }

        pad.layers.push_back (std::move (layer));
    }

    return pads;
}

void hitAllVoices (DrumEngine& engine, float velocity)
{
    for (int i = 0; i < DrumEngine::kNumVoices; ++i)
        engine.hit (i % DrumEngine::kNumPads, velocity);
}

// 32 voices sounding through one 256-frame block at 48 kHz; budget_percent is the share of
// the block's 5.33 ms. Arguments: channels of the recordings (1, 2) and whether the voices
// play through their low-pass (a soft hit) or unfiltered.
void DrumEngine32Voices (benchmark::State& state)
{
    auto engine = std::make_unique<DrumEngine>();
    engine->setSampleRate (kRate);
    engine->setPads (noisePads ((int) state.range (0)));

    const float velocity = state.range (1) != 0 ? 0.6f : 1.0f;
    hitAllVoices (*engine, velocity);

    juce::AudioBuffer<float> output (2, kBlock);

    for (auto _ : state)
    {
        output.clear();
        engine->render (output, 0, kBlock);
        benchmark::DoNotOptimize (output.getReadPointer (0));

        // The recordings ran out: start 32 new voices outside the timing.
        if (engine->getNumActiveVoices() < DrumEngine::kNumVoices)
        {
            state.PauseTiming();
            hitAllVoices (*engine, velocity);
            state.ResumeTiming();
        }
    }

    state.counters["budget_percent"] = benchmark::Counter (kBlock / kRate / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK (DrumEngine32Voices)->ArgNames ({ "channels", "filtered" })->Args ({ 1, 0 })->Args ({ 1, 1 })->Args ({ 2, 0 })->Args ({ 2, 1 });

// The pads' whole block as the engine runs it: eight taps per block through the note collector
// into 32 sounding voices, 256 frames at 48 kHz.
void DrumSamplerBlockWithTaps (benchmark::State& state)
{
    auto sampler = std::make_unique<DrumSampler>();
    sampler->prepare (kRate);
    sampler->swapInPads (noisePads (1));

    juce::AudioBuffer<float> output (2, 2 * kBlock);
    int pad = 0;

    for (auto _ : state)
    {
        for (int i = 0; i < 8; ++i)
            sampler->trigger (pad++ % DrumEngine::kNumPads, 0.8f);

        sampler->renderBlock (output, kBlock);
        benchmark::DoNotOptimize (output.getReadPointer (0));
    }

    state.counters["budget_percent"] = benchmark::Counter (kBlock / kRate / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK (DrumSamplerBlockWithTaps);

// Decoding and swapping in one built-in kit at a device rate: the time of a kit change or of a
// rate change, and the memory the kit's recordings take. Arguments: kit, rate in Hz.
// recordings = 0 means the build has no compiled-in recordings and measured empty kits.
void DrumKitRebuild (benchmark::State& state)
{
    const int kit = (int) state.range (0);
    const auto rate = (double) state.range (1);
    size_t bytes = 0, recordings = 0;

    for (auto _ : state)
    {
        auto sampler = std::make_unique<DrumSampler>();
        sampler->setKit (kit);
        sampler->prepare (rate);

        state.PauseTiming();
        bytes = recordings = 0;

        for (int p = 0; p < DrumEngine::kNumPads; ++p)
        {
            for (const auto& layer : sampler->getEngine().getPad (p).layers)
            {
                for (const auto& take : layer.roundRobins)
                {
                    bytes += (size_t) take.getNumChannels() * (size_t) take.getNumSamples() * sizeof (float);
                    ++recordings;
                }
            }
        }

        sampler.reset();
        state.ResumeTiming();
    }

    state.counters["recordings"] = (double) recordings;
    state.counters["kit_MiB"] = (double) bytes / (1024.0 * 1024.0);
}

BENCHMARK (DrumKitRebuild)
    ->ArgNames ({ "kit", "rate" })
    ->ArgsProduct ({ { 0, 1, 2, 3 }, { 44100, 48000, 96000 } })
    ->Unit (benchmark::kMillisecond);

} // namespace
