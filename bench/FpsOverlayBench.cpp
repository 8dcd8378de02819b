#include "ui/FpsOverlay.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
/** The framework's clock folded into half a second, so that no window ever closes: the cost
    of a tick without a publication, the clock reading included. */
class FoldedClock : public bramble::UiClock
{
public:
    double nowMs() const override { return 1.0 + std::fmod (juce::Time::getMillisecondCounterHiRes(), 500.0); }
};

//==============================================================================
void FpsOverlayRecordFrame (benchmark::State& state)
{
    FoldedClock clock;
    FpsOverlay overlay (clock);
    overlay.setSize (78, 24);

    for (auto _ : state)
        overlay.recordFrame();

    benchmark::DoNotOptimize (overlay.getShownFps());
}

BENCHMARK (FpsOverlayRecordFrame);
} // namespace
