/*
 * Measures the delay from output to input by playing a chirp, recording it and finding the lag,
 * which then becomes the engine's record latency. The UI side and the audio thread meet in
 * measureState: idle leaves the buffers to this code, measuring hands them to the capture,
 * captured makes them ready for analysis. startLatencyCalibration opens that cycle, and
 * serviceLatencyCalibration has to be called on each UI tick to end it, either through
 * finishLatencyCalibration or by giving up on a stalled device.
 */
#include "app/MainComponent.h"

#include "core/AppSettings.h"
#include "host/BackendServices.h"
#include "host/LatencyMeasurement.h"

namespace
{
// Two seconds of the 30 Hz UI tick.
constexpr int kStalledCaptureTicks = 60;

constexpr const char* kFailedHint = "Calibration failed - the mic couldn't hear the chirp.";

using bramble::LatencyMeasurement;
} // namespace

//==============================================================================
juce::String MainComponent::calibrationKey (const juce::String& deviceName)
{
    return bramble::calibratedLatencyKey (deviceName);
}

juce::String MainComponent::currentAudioDeviceName() const
{
    return backend.getCurrentDeviceName();
}

//==============================================================================
void MainComponent::startLatencyCalibration()
{
    // A second start is ignored while a capture runs or waits for its analysis, because both still
    // need the buffers refilled below.
    if (calibrator.measureState.load() != LatencyCalibrator::kIdle)
        return;

    const auto rate = engine.getSampleRate();

    // Negated so that a NaN rate is refused along with zero and negative ones.
    if (! (rate > 0.0))
    {
        calibrationHintLabel.setText ("No audio device running.", juce::dontSendNotification);
        return;
    }

    // Tracks that kept sounding would reach the mic on top of the chirp.
    engine.requestStopAll();

    // The audio thread leaves the buffers alone while the state is idle.
    calibrator.sampleRate = rate;
    LatencyMeasurement::fillChirp (calibrator.stimulus, rate);
    calibrator.capture.setSize (1, LatencyMeasurement::lengthFor (LatencyCalibrator::kCaptureSeconds, rate));
    // setSize leaves the sample contents undefined, so the buffer is cleared before each run.
    calibrator.capture.clear();

    calibrator.stimulusPos = 0;
    calibrator.capturePos.store (0);
    calibrationStalledTicks = 0;
    calibrationLastCapturePos = 0;
    // Stored last: from here on the audio thread may use the buffers and positions, so they must
    // be complete by now.
    calibrator.measureState.store (LatencyCalibrator::kMeasuring);

    calibrateButton.setEnabled (false);
    calibrationHintLabel.setText ("Measuring... keep the mic near the speaker.", juce::dontSendNotification);
}

void MainComponent::serviceLatencyCalibration()
{
    const auto state = calibrator.measureState.load();

    if (state == LatencyCalibrator::kCaptured)
    {
        finishLatencyCalibration();
        return;
    }

    if (state != LatencyCalibrator::kMeasuring)
        return;

    // Progress of any size restarts the count, so it takes 60 ticks in a row without a new sample
    // to give up.
    if (const auto position = calibrator.capturePos.load(); position != calibrationLastCapturePos)
    {
        calibrationLastCapturePos = position;
        calibrationStalledTicks = 0;
        return;
    }

    if (++calibrationStalledTicks < kStalledCaptureTicks)
        return;

    // The device stopped under the measurement. Should its last block end the capture right
    // now, the exchange fails and the next tick analyses it instead.
    auto expected = LatencyCalibrator::kMeasuring;

    if (! calibrator.measureState.compare_exchange_strong (expected, LatencyCalibrator::kIdle))
        return;

    calibrateButton.setEnabled (true);
    calibrationHintLabel.setText ("Calibration stopped - the audio device stopped during the measurement.", juce::dontSendNotification);
    appendLog ("Latency calibration abandoned: no audio for 2 s");
}

void MainComponent::finishLatencyCalibration()
{
    // The rate kept at the start, not the engine's current one: the lag counts samples of that
    // capture.
    const auto rate = calibrator.sampleRate;
    const auto result = rate > 0.0 ? LatencyMeasurement::analyse (calibrator.stimulus, calibrator.capture) : LatencyMeasurement::Result();

    // Released after the analysis has read both buffers, since idle permits the next start to
    // overwrite them.
    calibrator.measureState.store (LatencyCalibrator::kIdle);
    calibrateButton.setEnabled (true);

    if (! result.accepted)
    {
        calibrationHintLabel.setText (kFailedHint, juce::dontSendNotification);
        appendLog ("Latency calibration failed (confidence " + juce::String (result.confidence, 2) + ")");
        return;
    }

    engine.setRecordLatencySamples (result.lag);

    // A lag of 480 samples at 48000 Hz gives 10.0 ms. Milliseconds are what gets stored, so the
    // saved value does not depend on the sample rate.
    const auto ms = result.lag * 1000.0 / rate;
    const auto msText = juce::String (ms, 1);

    calibrationHintLabel.setText ("Measured latency: " + msText + " ms (" + juce::String (result.lag) + " samples)", juce::dontSendNotification);
    appendLog ("Latency calibration: " + msText + " ms, confidence " + juce::String (result.confidence, 2));

    // A device that went away during the analysis has no name to keep the value under.
    if (const auto device = backend.getCurrentDeviceName(); device.isNotEmpty())
        AppSettings::get().setValue (calibrationKey (device), ms);
    else
        appendLog ("Latency calibration not stored: no audio device is open");
}
