#include "app/MainComponent.h"
#include "host/LatencyMeasurement.h"
#include "tests/app/FakeAudioBackend.h"
#include "tests/app/MainComponentTestAccess.h"

#include <benchmark/benchmark.h>

// The analysis of one latency measurement on the message thread: a direct correlation of the
// 40 ms chirp with every lag of the 600 ms capture (about 52 million multiply-adds at 48 kHz,
// 206 million at 96 kHz), then the result shown and stored. Goals: 30 and 120 ms.

namespace
{

void FinishLatencyCalibration (benchmark::State& state)
{
    const auto rate = (double) state.range (0);

    LoopEngine engine;
    LatencyCalibrator calibrator;
    bramble::test::FakeDeviceBackend backend;
    backend.deviceName = "Bench Device";
    MainComponent main (engine, backend, calibrator, true);

    calibrator.sampleRate = rate;
    bramble::LatencyMeasurement::fillChirp (calibrator.stimulus, rate);
    calibrator.capture.setSize (1, bramble::LatencyMeasurement::lengthFor (LatencyCalibrator::kCaptureSeconds, rate));
    calibrator.capture.clear();

    // The chirp back after 10 ms under a little noise.
    juce::Random random (1);
    const auto lag = (int) (rate / 100.0);

    for (int i = 0; i < calibrator.capture.getNumSamples(); ++i)
    {
        const auto k = i - lag;
        const auto echo = k >= 0 && k < calibrator.stimulus.getNumSamples() ? calibrator.stimulus.getSample (0, k) : 0.0f;
        calibrator.capture.setSample (0, i, 0.6f * echo + 0.01f * (random.nextFloat() - 0.5f));
    }

    for (auto _ : state)
    {
        calibrator.measureState = LatencyCalibrator::kCaptured;
        MainComponentTestAccess::finishCalibration (main);
    }

    if (engine.getRecordLatencySamples() != lag)
        state.SkipWithError ("the echo was not found");
}
BENCHMARK (FinishLatencyCalibration)->Arg (48000)->Arg (96000)->Unit (benchmark::kMillisecond);

} // namespace
