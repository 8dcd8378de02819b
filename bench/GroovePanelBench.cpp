/*
 * Times a refresh for which getState returns the same values as the refresh before it, and turns
 * any repaint into a benchmark error. One untimed refresh shows the state first, then the probe is
 * cleared, so the timed calls start from a panel that is already up to date.
 */
#include "panels/GroovePanel.h"
#include "ui/BrambleLookAndFeel.h"

#include "tests/ui/RepaintProbe.h"

#include <benchmark/benchmark.h>

namespace
{
//==============================================================================
// The panel's timer pulls the state twenty times a second; nearly every pull finds it unchanged.
void GroovePanelRefreshUnchanged (benchmark::State& state)
{
    BrambleLookAndFeel lnf;
    GroovePanel panel;
    panel.setLookAndFeel (&lnf);
    panel.setBounds (0, 0, 420, 300);
    auto& probe = bramble::test::RepaintProbe::install (panel);

    GroovePanel::State shown;
    shown.styleName = "Pop";
    shown.bpm = 116.0;
    shown.running = true;
    shown.mainSection = 2;
    shown.playingSection = 3;
    shown.beat = 2;
    shown.level = 1.1f;
    shown.effectsOn = true;
    panel.getState = [&shown] { return shown; };
    panel.refresh();
    // Drops whatever the first refresh repainted; otherwise the check after the loop would count
    // it.
    probe.clear();

    for (auto _ : state)
        panel.refresh();

    state.counters["repaints"] = (double) probe.areas.size();

    if (! probe.isEmpty())
        state.SkipWithError ("an unchanged state repainted");

    panel.setLookAndFeel (nullptr);
}

BENCHMARK (GroovePanelRefreshUnchanged)->Unit (benchmark::kMicrosecond);
} // namespace
