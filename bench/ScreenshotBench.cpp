#include "app/MainComponent.h"
#include "screenshot/OffscreenRenderer.h"
#include "screenshot/ScreenshotPresets.h"
#include "screenshot/ScreenshotRun.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

namespace
{
using bramble::screenshot::SceneConfig;
using bramble::screenshot::ScreenshotRun;
using Clock = std::chrono::steady_clock;

double millisecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

std::unique_ptr<juce::Component> stagedMain (const SceneConfig& scene)
{
    auto main = std::make_unique<MainComponent> (true);
    main->buildScreenshotScene (scene);
    return main;
}

std::vector<ShaderBackground::Circle> circlesOf (juce::Component& c)
{
    return static_cast<MainComponent&> (c).collectShaderCircles();
}

//==============================================================================
// One preset as the run captures it, OpenGL context included: the main component built and
// staged, its UI painted at the scale, the background pass (llvmpipe under Xvfb), the composite
// and the PNG encoded into memory. The counters split the time: build, paint, gl (with the
// context's creation), png (composite and encoding). Needs an X server.
void ScreenshotPreset (benchmark::State& state)
{
    if (std::getenv ("DISPLAY") == nullptr)
    {
        state.SkipWithError ("needs an X server: run under xvfb-run");
        return;
    }

    const auto scene = bramble::screenshot::defaultPresets()[(size_t) state.range (0)];
    state.SetLabel (scene.name.toStdString());
    double build = 0, paint = 0, gl = 0, png = 0;

    for (auto _ : state)
    {
        auto start = Clock::now();
        auto main = stagedMain (scene);
        build += millisecondsSince (start);

        start = Clock::now();
        const auto ui = ScreenshotRun::paintComponent (*main, scene.width, scene.height, scene.scale);
        paint += millisecondsSince (start);

        start = Clock::now();
        juce::Image background;
        {
            bramble::screenshot::OffscreenRenderer renderer;
            background = renderer.renderBackground (scene.width, scene.height, scene.scale, scene.time, circlesOf (*main));
        }
        gl += millisecondsSince (start);

        if (! background.isValid())
        {
            state.SkipWithError ("the OpenGL pass failed");
            return;
        }

        start = Clock::now();
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (ScreenshotRun::composite (background, ui), out);
        png += millisecondsSince (start);
        benchmark::DoNotOptimize (out.getDataSize());
    }

    const auto n = (double) state.iterations();
    state.counters["build_ms"] = build / n;
    state.counters["paint_ms"] = paint / n;
    state.counters["gl_ms"] = gl / n;
    state.counters["png_ms"] = png / n;
}

// desktop-4k and desktop-1080.
BENCHMARK (ScreenshotPreset)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (3);

//==============================================================================
// The whole run of the eight presets into a folder, as "--screenshot" does it. Needs an X server.
void ScreenshotRunAll (benchmark::State& state)
{
    if (std::getenv ("DISPLAY") == nullptr)
    {
        state.SkipWithError ("needs an X server: run under xvfb-run");
        return;
    }

    const juce::TemporaryFile folder;
    ScreenshotRun screenshots (stagedMain, circlesOf);

    for (auto _ : state)
        if (screenshots.run ({ "--out-dir", folder.getFile().getFullPathName() }) != 0)
            state.SkipWithError ("a preset failed");

    folder.getFile().deleteRecursively();
}

BENCHMARK (ScreenshotRunAll)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (1);

} // namespace
