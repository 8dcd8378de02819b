#include "panels/BarsPopupContent.h"
#include "panels/GridDensityPopupContent.h"
#include "ui/BrambleLookAndFeel.h"

#include <benchmark/benchmark.h>

// A popup opens on a tap: building its content and painting it once must fit in a frame or two.
// The software renderer into an Image stands in for the window's renderer.

namespace
{
template <typename Make>
void constructAndPaint (benchmark::State& state, Make make)
{
    BrambleLookAndFeel lnf;

    for (auto _ : state)
    {
        auto content = make();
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

void BarsPopupConstructAndPaint (benchmark::State& state)
{
    constructAndPaint (state, [] { return std::make_unique<BarsPopupContent> (2.5, 3, nullptr); });
}

void GridLayoutPopupConstructAndPaint (benchmark::State& state)
{
    constructAndPaint (state, [] {
        return std::make_unique<GridDensityPopupContent> (3, nullptr, nullptr, 300, 230, 600, 10, 4, 1, 12, true,
                                                          nullptr, nullptr);
    });
}
} // namespace

BENCHMARK (BarsPopupConstructAndPaint)->Unit (benchmark::kMillisecond);
BENCHMARK (GridLayoutPopupConstructAndPaint)->Unit (benchmark::kMillisecond);
