#include "panels/TrackEffectsPopupContent.h"
#include "ui/BrambleLookAndFeel.h"

#include <benchmark/benchmark.h>

// The effects popup opens on a tap: building its content and painting it once at scale 1 must
// fit in a frame or two. The software renderer into an Image stands in for the window's.

namespace
{
void effectsPopupConstructAndPaint (benchmark::State& state, bool forTrack)
{
    BrambleLookAndFeel lnf;
    TrackEffects::Settings settings;
    settings.driveOn = true;

    for (auto _ : state)
    {
        auto content = std::make_unique<TrackEffectsPopupContent> (
            forTrack ? "Track 03 effects" : "Drum machine effects", settings, nullptr, true,
            forTrack ? std::function<void (bool)> ([] (bool) {}) : nullptr, PopupLearn {});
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

void TrackEffectsPopupConstructAndPaint (benchmark::State& state)
{
    effectsPopupConstructAndPaint (state, true);
}

void DrumEffectsPopupConstructAndPaint (benchmark::State& state)
{
    effectsPopupConstructAndPaint (state, false);
}
} // namespace

BENCHMARK (TrackEffectsPopupConstructAndPaint)->Unit (benchmark::kMillisecond);
BENCHMARK (DrumEffectsPopupConstructAndPaint)->Unit (benchmark::kMillisecond);
