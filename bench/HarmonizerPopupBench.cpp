#include "panels/HarmonizerPopupContent.h"
#include "ui/BrambleLookAndFeel.h"

#include <benchmark/benchmark.h>

// The popup opens on a tap, so building it and painting it once must fit in a frame or two; its
// status line is refreshed ten times a second while it is open. The software renderer into an
// Image stands in for the window's renderer.

namespace
{
const juce::StringArray kInputs { "Input 1", "Input 2", "Input 3", "Input 4" };
const juce::StringArray kMidiNames { "USB Keyboard", "Pad Controller" };
const juce::StringArray kMidiIds { "usb-keyboard-1", "pad-controller-2" };

void HarmonizerPopupConstructAndPaint (benchmark::State& state)
{
    BrambleLookAndFeel lnf;

    for (auto _ : state)
    {
        HarmonizerPopupContent content ({}, kInputs, {}, kMidiNames, kMidiIds, nullptr, [] { return juce::String ("Off"); });
        content.setLookAndFeel (&lnf);
        juce::Image image (juce::Image::ARGB, content.getWidth(), content.getHeight(), true);
        {
            juce::Graphics g (image);
            content.paintEntireComponent (g, true);
        }
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
        content.setLookAndFeel (nullptr);
    }
}

// One timer tick with a status function that costs nothing: range(0) 0 repeats the same text,
// 1 alternates between two texts so that the label takes each one.
void HarmonizerPopupStatusRefresh (benchmark::State& state)
{
    const juce::String texts[] = { "Voice: A4, keys held", "Voice: no pitch heard, no keys held" };
    const auto alternate = state.range (0) != 0;
    int tick = 0;
    HarmonizerPopupContent content ({}, kInputs, {}, kMidiNames, kMidiIds, nullptr,
                                    [&] { return texts[alternate ? (tick & 1) : 0]; });

    for (auto _ : state)
    {
        ++tick;
        content.timerCallback();
        benchmark::DoNotOptimize (content.statusLabel.getText().length());
    }
}
} // namespace

BENCHMARK (HarmonizerPopupConstructAndPaint)->Unit (benchmark::kMillisecond);
BENCHMARK (HarmonizerPopupStatusRefresh)->Arg (0)->Arg (1)->Unit (benchmark::kNanosecond);
