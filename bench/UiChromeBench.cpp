#include "ui/BrambleLookAndFeel.h"
#include "ui/BramblePanel.h"
#include "ui/ShadowMask.h"

#include <benchmark/benchmark.h>

// The software renderer into an Image stands in for the window's renderer.

namespace
{
constexpr int kTileWidth = 300;
constexpr int kTileHeight = 330;

/** A track tile's chrome: tinted (glow, wash, sheen) with the ring's cut-out. */
class TilePanel : public BramblePanel
{
public:
    explicit TilePanel (juce::LookAndFeel& lnf)
    {
        setLookAndFeel (&lnf);
        setSize (kTileWidth, kTileHeight);
    }

    ~TilePanel() override { setLookAndFeel (nullptr); }

    juce::Rectangle<int> getChromeCutoutDisc() const override { return { 60, 50, 180, 180 }; }
    juce::Colour getPanelTintColour() const override { return juce::Colour (0xff4a8cff).withAlpha (0.3f); }
};

void recordBytes (benchmark::State& state, const BramblePanel& panel)
{
    state.counters["bytes"] = (double) panel.getCachedBytes();
}

//==============================================================================
// One mask the size of a tile's glow at scale 1 (320 x 330) and 2 (640 x 660).
void ShadowBlur (benchmark::State& state)
{
    const auto width = (int) state.range (0);
    const auto height = (int) state.range (1);
    const auto radius = 27.0f * (float) width / 320.0f;

    juce::Image mask (juce::Image::SingleChannel, width, height, true);
    {
        juce::Graphics g (mask);
        g.setColour (juce::Colours::white);
        g.fillRoundedRectangle (mask.getBounds().toFloat().reduced ((float) bramble::ShadowMask::extentOf (radius)),
                                18.0f);
    }

    for (auto _ : state)
    {
        bramble::ShadowMask::blur (mask, radius);
        benchmark::ClobberMemory();
    }
}

BENCHMARK (ShadowBlur)->Args ({ 320, 330 })->Args ({ 640, 660 })->Unit (benchmark::kMillisecond);

//==============================================================================
// A new tile each time: its masks are built too. Another panel of another size stays open, as
// in the program, so that only the masks are cold.
void ChromeRebuildColdMasks (benchmark::State& state)
{
    const auto scale = (float) state.range (0);
    BrambleLookAndFeel lnf;
    TilePanel resident (lnf);
    resident.setSize (kTileWidth + 40, kTileHeight);
    resident.rebuildChromeIfNeeded (scale);

    for (auto _ : state)
    {
        TilePanel panel (lnf);
        panel.rebuildChromeIfNeeded (scale);
        benchmark::DoNotOptimize (panel.getChromeImage().getPixelData());
    }

    TilePanel panel (lnf);
    panel.rebuildChromeIfNeeded (scale);
    recordBytes (state, panel);
}

BENCHMARK (ChromeRebuildColdMasks)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);

// The chrome invalidated (a new tint or cut-out) while the masks stay cached.
void ChromeRebuildWarmMasks (benchmark::State& state)
{
    const auto scale = (float) state.range (0);
    BrambleLookAndFeel lnf;
    TilePanel panel (lnf);
    panel.rebuildChromeIfNeeded (scale);

    for (auto _ : state)
    {
        panel.invalidatePanelChrome();
        panel.rebuildChromeIfNeeded (scale);
        benchmark::DoNotOptimize (panel.getChromeImage().getPixelData());
    }

    recordBytes (state, panel);
}

BENCHMARK (ChromeRebuildWarmMasks)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);

// A paint while the chrome is current: one image copy.
void PanelPaintCurrentChrome (benchmark::State& state)
{
    const auto scale = (float) state.range (0);
    BrambleLookAndFeel lnf;
    TilePanel panel (lnf);
    juce::Image target (juce::Image::ARGB, juce::roundToInt (kTileWidth * scale), juce::roundToInt (kTileHeight * scale),
                        true);

    for (auto _ : state)
    {
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale (scale));
        panel.paint (g);
        benchmark::ClobberMemory();
    }

    if (panel.getChromeBuildCount() != 1)
        state.SkipWithError ("the chrome was rebuilt during paints");

    recordBytes (state, panel);
}

BENCHMARK (PanelPaintCurrentChrome)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);

} // namespace
