/*
 * Times the opening of the settings in two ways, over a main component that runs on a fake audio
 * backend. One builds and lays out the panel alone; the other shows the real window and dispatches
 * messages until a probe laid over the panel has painted. Each keeps a single Hosted for its whole
 * run, so building the main component is in neither figure.
 */
#include "settings/SettingsPanel.h"
#include "tests/app/FakeAudioBackend.h"
#include "tests/app/MainComponentTestAccess.h"

#include <benchmark/benchmark.h>

// Opening the settings window: the box refills, the panel with its pages and the first layout
// (headless), and with an X server the whole open until the window has painted.

namespace
{
using Access = MainComponentTestAccess;

// Member order matters: main is constructed from the three members above it and, declared last, is
// destroyed first.
struct Hosted
{
    LoopEngine engine;
    LatencyCalibrator calibrator;
    bramble::test::FakeAudioBackend backend;
    MainComponent main { engine, backend, calibrator, true };
};

void SettingsPanelOpen (benchmark::State& state)
{
    Hosted h;

    for (auto _ : state)
    {
        auto panel = Access::buildSettingsPanel (h.main);
        panel->resized();
        benchmark::DoNotOptimize (panel.get());

        state.PauseTiming();
        // Destroyed while the clock is stopped; left to the end of the scope, the destruction
        // would be timed.
        panel = nullptr;
        state.ResumeTiming();
    }
}
BENCHMARK (SettingsPanelOpen)->Unit (benchmark::kMillisecond);

/** Covers the panel and records its first paint. */
struct PaintProbe : juce::Component
{
    PaintProbe() { setInterceptsMouseClicks (false, false); }
    void paint (juce::Graphics&) override { painted = true; }
    bool painted = false;
};

void SettingsWindowShownAndPainted (benchmark::State& state)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
    {
        state.SkipWithError ("needs an X server (DISPLAY)");
        return;
    }

    Hosted h;
    h.main.setSize (980, 760);

    for (auto _ : state)
    {
        Access::showSettingsWindow (h.main);
        PaintProbe probe;
        auto* panel = Access::findOpenSettingsPanel (h.main);
        panel->addAndMakeVisible (probe);
        probe.setBounds (panel->getLocalBounds());

        // Painting is delivered by the message loop on this thread, so the wait has to dispatch; a
        // plain sleep would never see the probe painted.
        while (! (probe.painted && Access::settingsWindow (h.main)->isShowing()))
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

        state.PauseTiming();
        panel->removeChildComponent (&probe);
        Access::settingsWindow (h.main)->setVisible (false);
        // Lets the messages that hiding the window queued run off the clock, before the next
        // iteration shows it again.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        state.ResumeTiming();
    }
}
BENCHMARK (SettingsWindowShownAndPainted)->Unit (benchmark::kMillisecond)->Iterations (10);

} // namespace
