#include "panels/TempoPopupContent.h"
#include "ui/BrambleLookAndFeel.h"

#include <benchmark/benchmark.h>

// The tempo popup opens on a tap: building its content and painting it once must fit in a frame
// or two. The software renderer into an Image stands in for the window's renderer.

namespace
{
void tempoPopupConstructAndPaint (benchmark::State& state, bool loopsRecorded, int outputPairs)
{
    BrambleLookAndFeel lnf;
    bramble::TempoSettings settings;
    settings.tempoOn = true;
    settings.clickOn = true;

    for (auto _ : state)
    {
        auto content = std::make_unique<TempoPopupContent> (settings, loopsRecorded, false, outputPairs, nullptr);
        content->setLookAndFeel (&lnf);
        juce::Image image (juce::Image::ARGB, content->getWidth(), content->getHeight(), true);
        {
            juce::Graphics g (image);
            content->paintEntireComponent (g, true);
        }
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
        content->setLookAndFeel (nullptr);
    }
}

void TempoPopupConstructAndPaint (benchmark::State& state)
{
    tempoPopupConstructAndPaint (state, false, 1);
}

// Every row, the note and the longest output list.
void TempoPopupWithLoopsAndAllOutputsConstructAndPaint (benchmark::State& state)
{
    tempoPopupConstructAndPaint (state, true, TempoPopupContent::kMaxOutputPairs);
}
} // namespace

BENCHMARK (TempoPopupConstructAndPaint)->Unit (benchmark::kMillisecond);
BENCHMARK (TempoPopupWithLoopsAndAllOutputsConstructAndPaint)->Unit (benchmark::kMillisecond);
