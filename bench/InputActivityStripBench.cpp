/*
 * Times setLevels with peaks the strip already holds, and reports how many repaints those calls
 * asked for. The counter is installed as the strip's cached image, where JUCE announces each
 * repaint, so no window is needed.
 */
#include "ui/InputActivityStrip.h"

#include <benchmark/benchmark.h>

#include <array>

namespace
{
/** Counts the repaints of the strip it is installed on. */
struct RepaintCounter : public juce::CachedComponentImage
{
    int repaints = 0;

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        ++repaints;
        return true;
    }
    bool invalidate (const juce::Rectangle<int>&) override
    {
        ++repaints;
        return true;
    }
    void releaseResources() override {}
};

//==============================================================================
// A UI tick's hand-over of 32 input peaks that leave every state as it was.
void InputStripSetLevelsUnchanged (benchmark::State& state)
{
    std::array<float, InputActivityStrip::kMaxInputs> peaks {};

    for (size_t i = 0; i < peaks.size(); ++i)
        peaks[i] = std::array<float, 4> { 0.0f, 0.01f, 0.5f, 1.0f }[i % 4];

    InputActivityStrip strip;
    strip.setSize (17 * 8, 56);
    // JUCE ignores repaints of an invisible component, so the counter would stay at zero without
    // this.
    strip.setVisible (true);
    strip.setLevels (peaks.data(), (int) peaks.size());

    auto* counter = new RepaintCounter();
    // The strip takes ownership of the counter, and installing it triggers a repaint, hence the
    // reset that follows.
    strip.setCachedComponentImage (counter);
    counter->repaints = 0;

    for (auto _ : state)
        benchmark::DoNotOptimize (strip.setLevels (peaks.data(), (int) peaks.size()));

    state.counters["repaints"] = counter->repaints;
}

} // namespace

BENCHMARK (InputStripSetLevelsUnchanged)->Unit (benchmark::kMicrosecond);
