/*
 * Measures the host's device callback on a JACK dummy server while loops play or overdub. The
 * benchmark opens the host, fills the tracks and registers a TimedCallback, which passes each
 * block on to the host and notes its duration and the gap since the block before. An atomic flag
 * set by the benchmark's thread limits the recording to the timed span. The samples are read only
 * after the callback has been removed, then summed up as counters.
 */
#include "BenchChildProcess.h"
#include "BenchTrackBuffers.h"
#include "engine/LoopEngine.h"
#include "host/StandaloneAudioHost.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <vector>

namespace
{

//==============================================================================
/** Times the host's device callback from inside the device thread; allocation-free. */
class TimedCallback : public juce::AudioIODeviceCallback
{
public:
    // Both vectors get their full size here, so the device thread only writes to existing
    // elements.
    explicit TimedCallback (StandaloneAudioHost& h, size_t capacity) : host (h), durations (capacity), gaps (capacity) {}

    // JUCE calls this from addAudioCallback when a device is already open, and audioDeviceStopped
    // from removeAudioCallback, so the host is told of both.
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override { host.audioDeviceAboutToStart (device); }
    void audioDeviceStopped() override { host.audioDeviceStopped(); }

    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                                           int numSamples, const juce::AudioIODeviceCallbackContext& context) override
    {
        const auto begin = std::chrono::steady_clock::now();
        host.audioDeviceIOCallbackWithContext (inputs, numInputs, outputs, numOutputs, numSamples, context);
        const auto end = std::chrono::steady_clock::now();

        // Unrecorded blocks still update previousBegin, so the first recorded gap starts at a real
        // block and not at the clock's epoch.
        if (! recording.load (std::memory_order_relaxed))
        {
            previousBegin = begin;
            return;
        }

        // Relaxed is enough because only the device thread writes the count. The release store
        // below publishes the two elements written before it to the acquire load in the benchmark.
        // Once the vectors are full, further blocks are not recorded.
        const auto n = count.load (std::memory_order_relaxed);

        if (n < durations.size())
        {
            durations[n] = std::chrono::duration<double, std::micro> (end - begin).count();
            gaps[n] = std::chrono::duration<double, std::micro> (begin - previousBegin).count();
            count.store (n + 1, std::memory_order_release);
        }

        previousBegin = begin;
    }

    StandaloneAudioHost& host;
    std::vector<double> durations, gaps;
    std::atomic<size_t> count { 0 };
    std::atomic<bool> recording { false };
    std::chrono::steady_clock::time_point previousBegin {};
};

// Nearest rank on a sorted copy, so the caller's order stays: 10 values at p 0.99 give 8.91 + 0.5,
// index 9.
double percentile (std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;

    std::sort (values.begin(), values.end());
    const auto index = (size_t) std::min ((double) values.size() - 1.0, p * (double) (values.size() - 1) + 0.5);
    return values[index];
}

//==============================================================================
// The host's callback on the JACK dummy device (48 kHz, 256 frames) with stereo loops playing
// or overdubbing, for BRAMBLE_HOST_BENCH_SECONDS (default 60) seconds a case. Args: tracks,
// 1 to overdub on every track. Run it alone: bramble_bench --benchmark_filter=HostCallback
void BM_HostCallbackOnJackDummy (benchmark::State& state)
{
    const int numTracks = (int) state.range (0);
    const bool overdubbing = state.range (1) != 0;

    juce::ScopedJuceInitialiser_GUI juceInit;
    // Declared before the host, so the server outlives it on the early returns too.
    bramble::bench::JackDummyServer server { "bramble-bench" };

    if (server.problem.isNotEmpty())
    {
        state.SkipWithError (server.problem.toRawUTF8());
        return;
    }

    // Text that atof cannot read gives 0, which the lower bound turns into one second.
    const auto* secondsText = std::getenv ("BRAMBLE_HOST_BENCH_SECONDS");
    const double seconds = secondsText != nullptr ? std::max (1.0, std::atof (secondsText)) : 60.0;

    LoopEngine engine;
    LatencyCalibrator calibrator;
    StandaloneAudioHost host (engine, calibrator);

    if (host.openAudioDevice (2).isNotEmpty())
    {
        state.SkipWithError ("the JACK dummy device did not open");
        return;
    }

    for (int i = 0; i < numTracks; ++i)
    {
        engine.addTrack();
        auto& t = *engine.getTrack (i);

        if (! bramble::bench::growTrackAsRecording (engine, i, 192000))
        {
            state.SkipWithError ("a track's buffers did not grow");
            return;
        }

        for (int ch = 0; ch < 2; ++ch)
            for (int k = 0; k < 192000; ++k)
                t.loopBuffer.setSample (ch, k, 0.001f * (float) (k % 100));

        // Each loop is 1000 samples shorter than the one before, so the loops do not all wrap in
        // the same block.
        t.length = 192000 - i * 1000;
        t.state = overdubbing ? LoopStateMachine::State::Overdub : LoopStateMachine::State::Playing;
    }

    const double rate = host.getCurrentSampleRate();
    const int block = host.getCurrentBufferSize();
    // Room for a fifth more blocks than expected: 60 s at 48 kHz and 256 frames is 11250 blocks,
    // giving 13564 entries.
    TimedCallback timed (host, (size_t) (seconds * rate / block * 1.2) + 64);
    host.getDeviceManager().addAudioCallback (&timed);
    const int xrunsBefore = host.getDeviceManager().getXRunCount();

    for (auto _ : state)
    {
        // Lets blocks run unrecorded first, which also gives previousBegin its value.
        juce::Thread::sleep (500);
        timed.recording = true;
        // Dispatches messages instead of sleeping, so JUCE's message-thread work goes on during
        // the measurement.
        juce::MessageManager::getInstance()->runDispatchLoopUntil ((int) (seconds * 1000.0));
        timed.recording = false;
    }

    // Once this returns the device thread no longer calls the object, so its vectors can be read.
    host.getDeviceManager().removeAudioCallback (&timed);
    const int xruns = host.getDeviceManager().getXRunCount() - xrunsBefore;
    host.closeDevice();

    const auto n = timed.count.load (std::memory_order_acquire);
    std::vector<double> durations (timed.durations.begin(), timed.durations.begin() + (long) n);
    // Leaves out the first gap, which began before recording; the lower bound of 1 makes the range
    // empty when no block was recorded.
    std::vector<double> gaps (timed.gaps.begin() + 1, timed.gaps.begin() + (long) std::max<size_t> (n, 1));
    const double periodUs = 1.0e6 * block / rate;

    state.counters["blocks"] = (double) n;
    state.counters["median_us"] = percentile (durations, 0.5);
    state.counters["median_budget_percent"] = 100.0 * percentile (durations, 0.5) / periodUs;
    state.counters["p99_us"] = percentile (durations, 0.99);
    state.counters["max_us"] = n > 0 ? *std::max_element (durations.begin(), durations.end()) : 0.0;
    state.counters["over_period"] = (double) std::count_if (durations.begin(), durations.end(), [&] (double d) { return d > periodUs; });
    state.counters["late_gaps"] = (double) std::count_if (gaps.begin(), gaps.end(), [&] (double g) { return g > 1.5 * periodUs; });
    state.counters["max_gap_us"] = gaps.empty() ? 0.0 : *std::max_element (gaps.begin(), gaps.end());
    state.counters["xruns"] = xruns;
}

// One iteration a case, since the body itself runs for the whole measuring time.
BENCHMARK (BM_HostCallbackOnJackDummy)
    ->ArgsProduct ({ { 1, 8, 16, 32, 64 }, { 0 } })
    ->ArgsProduct ({ { 8, 16 }, { 1 } })
    ->Iterations (1)
    ->Unit (benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
