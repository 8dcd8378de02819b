#include "settings/AboutPanel.h"
#include "settings/LicencesComponent.h"
#include "ui/BrambleLookAndFeel.h"

#include <benchmark/benchmark.h>

#include <memory>

// The settings window builds a new About page and notices view each time it opens and lays
// them out at its size: both must fit in its opening budget.

namespace
{
void AboutPanelConstructAndLayout (benchmark::State& state)
{
    BrambleLookAndFeel lnf;

    for (auto _ : state)
    {
        AboutPanel panel;
        panel.setLookAndFeel (&lnf);
        panel.setSize (520, 340);
        benchmark::DoNotOptimize (panel.licencesButton.getBounds());
        panel.setLookAndFeel (nullptr);
    }
}

// As the settings window opens: built and laid out hidden.
void LicencesComponentConstructAndLayout (benchmark::State& state)
{
    BrambleLookAndFeel lnf;

    for (auto _ : state)
    {
        LicencesComponent licences;
        licences.setLookAndFeel (&lnf);
        licences.setSize (600, 420);
        benchmark::DoNotOptimize (licences.noticesView.getTextHeight());
        licences.setLookAndFeel (nullptr);
    }
}

// "Open-source licences" clicked: the notices go into the view.
void LicencesComponentShow (benchmark::State& state)
{
    BrambleLookAndFeel lnf;

    for (auto _ : state)
    {
        state.PauseTiming();
        auto licences = std::make_unique<LicencesComponent>();
        licences->setLookAndFeel (&lnf);
        licences->setSize (600, 420);
        state.ResumeTiming();

        licences->setVisible (true);
        benchmark::DoNotOptimize (licences->noticesView.getTextHeight());

        state.PauseTiming();
        licences->setLookAndFeel (nullptr);
        licences.reset();
        state.ResumeTiming();
    }
}
} // namespace

BENCHMARK (AboutPanelConstructAndLayout)->Unit (benchmark::kMillisecond);
BENCHMARK (LicencesComponentConstructAndLayout)->Unit (benchmark::kMillisecond);
BENCHMARK (LicencesComponentShow)->Unit (benchmark::kMillisecond);
