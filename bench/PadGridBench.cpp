#include "ui/BrambleLookAndFeel.h"
#include "ui/PadGridComponent.h"
#include "ui/PadGridPad.h"

#include <benchmark/benchmark.h>

// The software renderer into an Image stands in for the window's renderer.

namespace
{
constexpr int kGridWidth = 424;
constexpr int kGridHeight = 330;
constexpr int kFadingPad = 5;

struct Grid
{
    explicit Grid (juce::LookAndFeel& lnf)
    {
        grid.setLookAndFeel (&lnf);
        grid.setBounds (0, 0, kGridWidth, kGridHeight);
        grid.setKitSwitcherEnabled (true);
        grid.setKeysButtonVisible (true);
        grid.setKitName ("Dry 70s");
    }

    ~Grid() { grid.setLookAndFeel (nullptr); }

    PadGridComponent grid;
};

/** Paints the grid as a repaint of area would, into a device-pixel image at scale. */
void paintArea (PadGridComponent& grid, juce::Image& image, juce::Rectangle<int> area, float scale)
{
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    g.reduceClipRegion (area);
    grid.paintEntireComponent (g, true);
}

juce::Image imageFor (float scale)
{
    return { juce::Image::ARGB, (int) ((float) kGridWidth * scale), (int) ((float) kGridHeight * scale), true };
}

//==============================================================================
// Arguments: scale, and whether all 16 pads glow (at staggered strengths). Halo mask warm.
void PadGridFullPaint (benchmark::State& state)
{
    const auto scale = (float) state.range (0);
    BrambleLookAndFeel lnf;
    Grid g (lnf);

    if (state.range (1) != 0)
        for (int i = 0; i < g.grid.getNumPads(); ++i)
            g.grid.setPadDisplayState (i, 0.4f + 0.6f * (float) i / 15.0f, false);

    auto image = imageFor (scale);
    paintArea (g.grid, image, g.grid.getLocalBounds(), scale);

    for (auto _ : state)
    {
        paintArea (g.grid, image, g.grid.getLocalBounds(), scale);
        benchmark::DoNotOptimize (image.getPixelData());
    }
}

BENCHMARK (PadGridFullPaint)
    ->ArgNames ({ "scale", "glowing" })
    ->ArgsProduct ({ { 1, 2 }, { 0, 1 } })
    ->Unit (benchmark::kMillisecond);

//==============================================================================
// One tick of a fading pad: the area it repaints, its halo and its neighbours' edges included.
void PadGridFadingPadRepaint (benchmark::State& state)
{
    const auto scale = (float) state.range (0);
    BrambleLookAndFeel lnf;
    Grid g (lnf);
    g.grid.setPadDisplayState (kFadingPad, 0.6f, false);

    auto image = imageFor (scale);
    paintArea (g.grid, image, g.grid.getLocalBounds(), scale);
    const auto area = g.grid.getPad (kFadingPad)->getGlowArea();

    for (auto _ : state)
    {
        paintArea (g.grid, image, area, scale);
        benchmark::DoNotOptimize (image.getPixelData());
    }
}

BENCHMARK (PadGridFadingPadRepaint)->ArgName ("scale")->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
} // namespace
