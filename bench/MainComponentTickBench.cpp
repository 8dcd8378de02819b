#include "BenchChildProcess.h"
#include "BenchTrackBuffers.h"
#include "app/MainComponent.h"
#include "tests/app/FakeAudioBackend.h"
#include "tests/app/MainComponentTestAccess.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <thread>

// The main component's UI tick over sixteen playing loops, in process and without painting, and
// the cost of adding the last track the cap allows (tile, refills and layout); then the same tick
// in a real window on an X display with the JACK dummy device.

// The framework's blocking dispatch step (runDispatchLoopUntil polls with 1 ms sleeps, whose
// wake-ups would be counted as the message thread's work).
namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
using Access = MainComponentTestAccess;

constexpr int kPlayingTracks = 16;
constexpr int kLoopSamples = 96000;
constexpr int kBlockSamples = 256;

struct HostedComponent
{
    HostedComponent()
    {
        engine.prepareForOfflineRender (48000.0, kBlockSamples);
        main = std::make_unique<MainComponent> (engine, backend, calibrator, true);
    }

    LoopEngine engine;
    LatencyCalibrator calibrator;
    bramble::test::FakeAudioBackend backend;
    std::unique_ptr<MainComponent> main;
};

void MainComponentTickSixteenPlaying (benchmark::State& state)
{
    HostedComponent h;
    Access::setLoopTrackCount (*h.main, kPlayingTracks);

    for (int i = 0; i < kPlayingTracks; ++i)
    {
        auto& track = *h.engine.getTrack (i);

        if (! bramble::bench::growTrackAsRecording (h.engine, i, kLoopSamples))
        {
            state.SkipWithError ("a track's buffers did not grow");
            return;
        }

        track.length.exchange (kLoopSamples);
        track.state.exchange (LoopStateMachine::State::Playing);
    }

    int position = 0;

    for (auto _ : state)
    {
        // What the audio thread publishes between two ticks: positions and meters move.
        position = (position + 1600) % kLoopSamples;

        for (int i = 0; i < kPlayingTracks; ++i)
        {
            auto& track = *h.engine.getTrack (i);
            track.playPosition.exchange ((position + i * kBlockSamples) % kLoopSamples);
            track.outputPeak.exchange ((float) ((position / kBlockSamples + i) % 10) / 10.0f);
        }

        Access::tick (*h.main);
    }
}
BENCHMARK (MainComponentTickSixteenPlaying)->Unit (benchmark::kMicrosecond);

void MainComponentAddSixtyFourthTrack (benchmark::State& state)
{
    HostedComponent h;
    h.main->setSize (980, 760);
    Access::setLoopTrackCount (*h.main, LoopEngine::kMaxTracks - 1);

    for (auto _ : state)
    {
        Access::addTrackTile (*h.main).onClick();

        state.PauseTiming();
        Access::setLoopTrackCount (*h.main, LoopEngine::kMaxTracks - 1);
        state.ResumeTiming();
    }
}
BENCHMARK (MainComponentAddSixtyFourthTrack)->Unit (benchmark::kMillisecond)->Iterations (20);

//==============================================================================
double threadCpuSeconds() noexcept
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
}

/** The CPU seconds of this process's threads named name, or starting with it when prefix is set
    (utime + stime from /proc). */
double namedThreadsCpuSeconds (const juce::String& name, bool prefix = false)
{
    const auto ticksPerSecond = (double) sysconf (_SC_CLK_TCK);
    double total = 0.0;

    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
    {
        const auto comm = task.getChildFile ("comm").loadFileAsString().trim();

        if (prefix ? ! comm.startsWith (name) : comm != name)
            continue;

        // The fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
        const auto stat = task.getChildFile ("stat").loadFileAsString().fromLastOccurrenceOf (")", false, false);
        const auto fields = juce::StringArray::fromTokens (stat, " ", {});

        if (fields.size() > 12)
            total += (fields[11].getDoubleValue() + fields[12].getDoubleValue()) / ticksPerSecond;
    }

    return total;
}

void pumpFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** Dispatches messages as the program's own loop does, sleeping until the next one comes. */
void dispatchFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    while (juce::Time::getMillisecondCounter() < end)
        juce::dispatchNextMessageOnSystemQueue (false);
}

/** A see-through child over the whole main component: every repaint of the window paints it,
    clipped to the repainted area. The one at the bottom of the children marks where a paint of
    the window begins, the one on top where it ends and how many pixels it covered; between the
    two lies the paint work of the whole tree: on the message thread (the window system's
    repaints without the background, the widget layer's with it), or on another thread that
    holds the message thread's lock, which is counted apart. */
struct PaintMeter : juce::Component
{
    explicit PaintMeter (PaintMeter* bottomToUse = nullptr) : bottom (bottomToUse)
    {
        setInterceptsMouseClicks (false, false);
        setAlwaysOnTop (bottom != nullptr);
    }

    void paint (juce::Graphics& g) override
    {
        const auto start = threadCpuSeconds();
        const auto onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();

        if (bottom == nullptr)
        {
            // The paint of the tree begins (the main component paints nothing under it).
            begunCpu = start;
            begunOnMessageThread = onMessageThread;
            return;
        }

        const auto clip = g.getClipBounds();
        int cells = 0;

        for (int y = clip.getY(); y < clip.getBottom(); y += kCell)
            for (int x = clip.getX(); x < clip.getRight(); x += kCell)
                cells += g.clipRegionIntersects ({ x, y, kCell, kCell }) ? 1 : 0;

        ++paints;
        pixels = pixels + (double) cells * kCell * kCell;
        const auto end = threadCpuSeconds();

        if (bottom->begunOnMessageThread == onMessageThread && bottom->begunCpu > 0.0)
        {
            const auto painted = start - bottom->begunCpu;
            paintCpu = paintCpu + painted;

            if (! onMessageThread)
                heldPaintCpu = heldPaintCpu + painted;
        }

        bottom->begunCpu = 0.0;

        if (onMessageThread)
            ownMessageThreadCpu = ownMessageThreadCpu + end - start;
    }

    void reset()
    {
        paints = 0;
        pixels = 0.0;
        paintCpu = 0.0;
        heldPaintCpu = 0.0;
        ownMessageThreadCpu = 0.0;
    }

    static constexpr int kCell = 16;
    PaintMeter* const bottom;
    double begunCpu = 0.0; // the bottom meter's: written and read by the painting thread
    bool begunOnMessageThread = true;
    std::atomic<int> paints { 0 };
    std::atomic<double> pixels { 0.0 }; // in whole cells touched by the clip
    std::atomic<double> paintCpu { 0.0 }; // the tree's paint, on whichever thread painted it
    std::atomic<double> heldPaintCpu { 0.0 }; // of which on the OpenGL thread, under the lock
    std::atomic<double> ownMessageThreadCpu { 0.0 };
};

/** Calls the main component's tick at its own rate in its stead, timing each call. */
struct TimedTicks : juce::Timer
{
    explicit TimedTicks (MainComponent& mainToTick) : main (mainToTick)
    {
        Access::stopTicking (main);
        startTimerHz (30);
    }

    void timerCallback() override
    {
        const auto start = threadCpuSeconds();
        Access::tick (main);
        tickCpu += threadCpuSeconds() - start;
        ++ticks;
    }

    MainComponent& main;
    double tickCpu = 0.0;
    int ticks = 0;
};

/** The CPU seconds of this whole process so far (utime + stime). */
double processCpuSeconds()
{
    const auto stat = juce::File ("/proc/self/stat").loadFileAsString().fromLastOccurrenceOf (")", false, false);
    const auto fields = juce::StringArray::fromTokens (stat, " ", {});
    const auto ticksPerSecond = (double) sysconf (_SC_CLK_TCK);
    return fields.size() > 12 ? (fields[11].getDoubleValue() + fields[12].getDoubleValue()) / ticksPerSecond : 0.0;
}

/** Posts a message to the message thread every 20 ms from a thread of its own and records how
    late each one is delivered: what a key press waits while the message thread is busy or held
    by the OpenGL thread's lock. */
struct MessageDelayProbe
{
    MessageDelayProbe()
        : poster ([this] {
              while (! stopping)
              {
                  const auto posted = juce::Time::getMillisecondCounterHiRes();
                  juce::MessageManager::callAsync ([state = shared, posted] {
                      const auto delay = juce::Time::getMillisecondCounterHiRes() - posted;
                      state->total = state->total + delay;
                      state->count = state->count + 1;
                      state->worst = juce::jmax (state->worst.load(), delay);
                  });
                  juce::Thread::sleep (20);
              }
          })
    {
    }

    ~MessageDelayProbe()
    {
        stopping = true;
        poster.join();
    }

    struct Delays
    {
        std::atomic<double> total { 0.0 }, worst { 0.0 };
        std::atomic<int> count { 0 };
    };

    std::shared_ptr<Delays> shared = std::make_shared<Delays>();
    std::atomic<bool> stopping { false };
    std::thread poster;
};

// The UI tick of the desktop program in its window: sixteen tracks recorded for a second through
// their request flags and playing (arg 1; arg 2 with the OpenGL background attached, as the
// program starts it) or left Empty (arg 0; arg 3 attached), the message loop dispatched for
// 10 s as the program's loop dispatches it. Reports, per tick:
// - msgCostPerTick_us: what the tick costs the message thread, with the paint it causes: the
//   thread's own CPU (the tick, the window system's events and the paint) and any paint another
//   thread does while it holds the message thread's lock;
// - tickCpu_us: the tick's own call; paintCpuPerTick_us: the tree's paint on whichever thread;
//   heldPaintPerTick_us: the part under the lock; paintsPerTick and paintedKpxPerTick;
// and the share of one core that the OpenGL thread, the rasteriser threads and the whole
// process take, the frames and plasmas drawn, and how late messages reach the message thread.
// Needs an X display (Xvfb) and jackd.
void MainComponentTickOnDisplay (benchmark::State& state)
{
    if (std::getenv ("DISPLAY") == nullptr)
    {
        state.SkipWithError ("needs an X display");
        return;
    }

    // Ended with SIGTERM: a killed jackd leaves its entry in the server registry, which holds
    // eight.
    bramble::bench::JackDummyServer server ("bramble-tick-bench");

    if (server.problem.isNotEmpty())
    {
        state.SkipWithError (server.problem.toRawUTF8());
        return;
    }

    for (auto _ : state)
    {
        auto main = std::make_unique<MainComponent> (false);
        const auto attached = state.range (0) >= 2;
        const auto playingArg = state.range (0) == 1 || state.range (0) == 2;

        if (! attached)
            Access::shaderBackground (*main).detach();

        main->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        main->setVisible (true);

        bool opened = false;
        main->startAudioInitialisation ([&opened] { opened = true; });

        while (! opened)
            pumpFor (20);

        if (Access::engine (*main).getSampleRate() <= 0.0)
        {
            state.SkipWithError ("the JACK dummy device did not open");
            main->removeFromDesktop();
            return;
        }

        Access::setLoopTrackCount (*main, kPlayingTracks);
        main->resized();

        auto& engine = Access::engine (*main);
        engine.syncRecord.exchange (false);

        // Args 0 and 3 leave the tracks Empty: the tiles then repaint nothing from tick to tick.
        if (playingArg)
        {
            for (int i = 0; i < kPlayingTracks; ++i)
                engine.getTrack (i)->pressRequest.exchange (true);

            pumpFor (1000);

            for (int i = 0; i < kPlayingTracks; ++i)
                engine.getTrack (i)->pressRequest.exchange (true);
        }

        pumpFor (500);

        int playing = 0;

        for (int i = 0; i < kPlayingTracks; ++i)
            playing += engine.getTrack (i)->state.load() == LoopStateMachine::State::Playing ? 1 : 0;

        PaintMeter bottomMeter;
        PaintMeter meter (&bottomMeter);
        main->addChildComponent (bottomMeter, 0);
        bottomMeter.setBounds (main->getLocalBounds());
        bottomMeter.setVisible (true);
        main->addAndMakeVisible (meter);
        meter.setBounds (main->getLocalBounds());
        TimedTicks ticker (*main);
        pumpFor (200);
        meter.reset();
        ticker.tickCpu = 0.0;
        ticker.ticks = 0;

        auto delays = std::make_unique<MessageDelayProbe>();
        const auto cpuBefore = threadCpuSeconds();
        const auto processBefore = processCpuSeconds();
        const auto glBefore = namedThreadsCpuSeconds ("OpenGL Renderer");
        const auto rasterBefore = namedThreadsCpuSeconds ("llvmpipe", true);
        const auto framesBefore = Access::shaderBackground (*main).getFramesDrawn();
        const auto plasmasBefore = Access::shaderBackground (*main).getPlasmasDrawn();

        dispatchFor (10000);

        const auto ticks = ticker.ticks;
        const auto cpu = threadCpuSeconds() - cpuBefore - meter.ownMessageThreadCpu;
        const auto process = processCpuSeconds() - processBefore;
        const auto gl = namedThreadsCpuSeconds ("OpenGL Renderer") - glBefore;
        const auto raster = namedThreadsCpuSeconds ("llvmpipe", true) - rasterBefore;
        const auto frames = Access::shaderBackground (*main).getFramesDrawn() - framesBefore;
        const auto plasmas = Access::shaderBackground (*main).getPlasmasDrawn() - plasmasBefore;
        const auto perTick = [ticks] (double value) { return ticks > 0 ? value / ticks : value; };
        const auto cost = perTick (cpu + meter.heldPaintCpu);

        state.SetIterationTime (cost);
        state.counters["ticks"] = ticks;
        state.counters["playing"] = playing;
        state.counters["msgCostPerTick_us"] = cost * 1.0e6;
        state.counters["msgCpuPerTick_us"] = perTick (cpu) * 1.0e6;
        state.counters["tickCpu_us"] = perTick (ticker.tickCpu) * 1.0e6;
        state.counters["paintCpuPerTick_us"] = perTick (meter.paintCpu) * 1.0e6;
        state.counters["heldPaintPerTick_us"] = perTick (meter.heldPaintCpu) * 1.0e6;
        const auto delayed = delays->shared;
        delays = nullptr;
        state.counters["msgDelayMean_ms"] = delayed->count > 0 ? delayed->total / delayed->count : 0.0;
        state.counters["msgDelayWorst_ms"] = delayed->worst.load();
        state.counters["processCoreShare"] = process / 10.0;
        state.counters["glCoreShare"] = gl / 10.0;
        state.counters["glFrames"] = frames;
        state.counters["glPlasmas"] = plasmas;
        state.counters["rasterCoreShare"] = raster / 10.0;
        state.counters["glThreadPerFrame_us"] = frames > 0 ? gl / frames * 1.0e6 : 0.0;
        state.counters["rasterPerFrame_us"] = frames > 0 ? raster / frames * 1.0e6 : 0.0;
        state.counters["paintsPerTick"] = ticks > 0 ? meter.paints.load() / (double) ticks : 0.0;
        state.counters["paintedKpxPerTick"] = ticks > 0 ? meter.pixels.load() / ticks / 1000.0 : 0.0;

        ticker.stopTimer();
        main->removeChildComponent (&meter);
        main->removeChildComponent (&bottomMeter);

        main->removeFromDesktop();
        main = nullptr;
    }
}
BENCHMARK (MainComponentTickOnDisplay)->Unit (benchmark::kMicrosecond)->UseManualTime()->Iterations (1)->Arg (1)->Arg (0)->Arg (2)->Arg (3);

// The floor under the figures above: a bare window of the same size and a 30 Hz timer that does
// nothing, with the same message delay probe, dispatched the same way for 10 s. What it costs the
// message thread per tick is the framework's own loop (its timer thread's hand-over, the window
// system's vertical-blank timer, polls and reads) and the probe, which no tick can go below.
void BareWindowTickFloorOnDisplay (benchmark::State& state)
{
    if (std::getenv ("DISPLAY") == nullptr)
    {
        state.SkipWithError ("needs an X display");
        return;
    }

    struct IdleTimer : juce::Timer
    {
        IdleTimer() { startTimerHz (30); }
        void timerCallback() override { ++ticks; }
        int ticks = 0;
    };

    for (auto _ : state)
    {
        juce::Component window;
        window.setOpaque (true);
        window.setSize (980, 760);
        window.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        window.setVisible (true);
        pumpFor (500);

        IdleTimer timer;
        auto delays = std::make_unique<MessageDelayProbe>();
        const auto cpuBefore = threadCpuSeconds();
        dispatchFor (10000);
        const auto cpu = threadCpuSeconds() - cpuBefore;
        const auto ticks = timer.ticks;
        delays = nullptr;

        state.SetIterationTime (ticks > 0 ? cpu / ticks : cpu);
        state.counters["ticks"] = ticks;
        state.counters["msgCpuPerTick_us"] = (ticks > 0 ? cpu / ticks : cpu) * 1.0e6;
        timer.stopTimer();
        window.removeFromDesktop();
    }
}
BENCHMARK (BareWindowTickFloorOnDisplay)->Unit (benchmark::kMicrosecond)->UseManualTime()->Iterations (1);

} // namespace
