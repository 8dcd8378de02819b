#include "ui/ShaderBackground.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>

namespace
{
using Circle = ShaderBackground::Circle;

/** n ring halos: up to 32 laid out as the track grid lays out its tiles (8 to a row of a 980 px
    window), more as small discs side by side over the whole window, 40 to a row. */
std::vector<Circle> halos (int n)
{
    std::vector<Circle> circles;
    const auto tiles = n <= 32;

    for (int i = 0; i < n; ++i)
    {
        const auto column = (float) (i % (tiles ? 8 : 40)), row = (float) (i / (tiles ? 8 : 40));
        circles.push_back (tiles ? Circle { 70.0f + 120.0f * column, 140.0f + 150.0f * row, 55.0f, {} }
                                 : Circle { 12.0f + 24.5f * column, 15.0f + 30.0f * row, 10.0f, {} });
        circles.back().tint = juce::Colour (0xff8de6b1);
    }

    return circles;
}

//==============================================================================
// The UI loop's hand-over of 16 halos (and of 1000): the list copied in, checked, moved in under the lock and
// the previous list freed.
void ShaderBackgroundSetCircles (benchmark::State& state)
{
    ShaderBackground background;
    const auto circles = halos ((int) state.range (0));

    for (auto _ : state)
        background.setCircles (circles);
}

//==============================================================================
// One requested frame of a 980 x 760 window with 0, 8 (a full row of tiles) or 1000 halos: from
// the request until the plasma and the halos are drawn and finished on the OpenGL device
// (llvmpipe under Xvfb). Needs an X server.
void ShaderBackgroundFrame (benchmark::State& state)
{
    if (std::getenv ("DISPLAY") == nullptr)
    {
        state.SkipWithError ("needs an X server: run under xvfb-run");
        return;
    }

    juce::Component target;
    target.setSize (980, 760);
    target.addToDesktop (0);
    target.setVisible (true);

    // Declared first, so that the render thread has stopped before they go.
    juce::WaitableEvent drawn;
    std::atomic<juce::int64> drawnAt { 0 };
    std::atomic<int> frames { 0 };
    ShaderBackground background;

    background.onFrameDrawn = [&] {
        juce::gl::glFinish();
        drawnAt = juce::Time::getHighResolutionTicks();
        ++frames;
        drawn.signal();
    };

    background.setCircles (halos ((int) state.range (0)));
    background.setClipArea ({ 0, 60, 980, 640 });
    background.attachTo (target);

    // The first frames come once the window is mapped and the context attached.
    for (int i = 0; i < 1000 && frames.load() < 2; ++i)
    {
        background.triggerRepaint();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    if (frames.load() < 2)
    {
        state.SkipWithError ("no frame was drawn");
        return;
    }

    // The message loop runs while a frame is awaited (the target's widgets are painted there);
    // it wakes every millisecond, which may add up to 1 ms to a figure.
    auto* messages = juce::MessageManager::getInstance();

    for (auto _ : state)
    {
        // The frame before has ended, and the widgets painted since with it.
        messages->runDispatchLoopUntil (3);
        drawn.reset();

        const auto start = juce::Time::getHighResolutionTicks();
        background.triggerRepaint();

        for (int i = 0; ! drawn.wait (0); ++i)
        {
            if (i > 5000)
            {
                state.SkipWithError ("a requested frame was not drawn");
                return;
            }

            messages->runDispatchLoopUntil (1);
        }

        state.SetIterationTime (juce::Time::highResolutionTicksToSeconds (drawnAt.load() - start));
    }
}

} // namespace

BENCHMARK (ShaderBackgroundSetCircles)->Arg (16)->Arg (1000)->Unit (benchmark::kMicrosecond);
BENCHMARK (ShaderBackgroundFrame)->Arg (0)->Arg (8)->Arg (1000)->UseManualTime()->Unit (benchmark::kMillisecond);
