#include "tests/app/FakeAudioBackend.h"
#include "tests/app/MainComponentTestAccess.h"
#include "ui/BrambleLookAndFeel.h"

#include <benchmark/benchmark.h>

// A popup opens on a click: the main window's launcher reading the engine and the settings,
// the content it builds and its first paint must fit in a frame or two. The software renderer
// into an Image stands in for the call-out box's window. The harmonizer popup asks for its
// status line ten times a second.

namespace
{
using Access = MainComponentTestAccess;

enum class Popup
{
    tempo,
    bars,
    trackEffects,
    drumEffects,
    harmonizer,
    layout
};

/** A main window over eight input channels, four MIDI inputs and a recorded loop. */
struct BenchMain
{
    BenchMain()
    {
        backend.requestedOutputs = 8;
        backend.inputDeviceName = "Card";

        for (int i = 1; i <= 8; ++i)
            backend.activeInputNames.add ("In " + juce::String (i));

        main = std::make_unique<MainComponent> (engine, backend, calibrator, true);
        main->setLookAndFeel (&lnf);
        Access::midiDevices (*main).setListers (
            [] {
                juce::Array<juce::MidiDeviceInfo> devices;

                for (int i = 1; i <= 4; ++i)
                    devices.add ({ "Keys " + juce::String (i), "keys-" + juce::String (i) });

                return devices;
            },
            {});

        engine.runWithAudioHeldOff ([&] {
            auto* track = engine.getTrack (0);
            track->loopBuffer.setSize (2, 4800);
            track->length.store (4800);
        });
    }

    ~BenchMain() { main->setLookAndFeel (nullptr); }

    std::unique_ptr<juce::Component> build (Popup popup)
    {
        switch (popup)
        {
            case Popup::tempo: return Access::buildTempoPopup (*main);
            case Popup::bars: return Access::buildBarsPopup (*main, 0);
            case Popup::trackEffects: return Access::buildTrackEffectsPopup (*main, 0);
            case Popup::drumEffects: return Access::buildGrooveEffectsPopup (*main);
            case Popup::harmonizer: return Access::buildHarmonizerPopup (*main);
            case Popup::layout: return Access::buildGridDensityPopup (*main);
        }

        return {};
    }

    BrambleLookAndFeel lnf;
    LoopEngine engine;
    LatencyCalibrator calibrator;
    bramble::test::FakeAudioBackend backend;
    std::unique_ptr<MainComponent> main;
};

void PopupOpenAndFirstPaint (benchmark::State& state)
{
    BenchMain bench;
    const auto popup = (Popup) state.range (0);

    for (auto _ : state)
    {
        auto content = bench.build (popup);
        content->setLookAndFeel (&bench.lnf);
        juce::Image image (juce::Image::ARGB, content->getWidth(), content->getHeight(), true);
        {
            juce::Graphics g (image);
            content->paintEntireComponent (g, true);
        }
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
        content->setLookAndFeel (nullptr);
    }
}

void HarmonizerStatusText (benchmark::State& state)
{
    BenchMain bench;
    bench.engine.setHarmonizerEnabled (true);
    bench.engine.harmonizer.detectedHz = 440.0f;
    bench.engine.harmonizer.noteOn (60);

    for (auto _ : state)
        benchmark::DoNotOptimize (Access::harmonizerStatusText (*bench.main));
}
} // namespace

// 0 tempo, 1 bars, 2 track effects, 3 drum machine effects, 4 harmonizer, 5 layout.
BENCHMARK (PopupOpenAndFirstPaint)->DenseRange (0, 5)->Unit (benchmark::kMillisecond);
BENCHMARK (HarmonizerStatusText)->Unit (benchmark::kMicrosecond);
