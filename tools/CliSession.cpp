#include "tools/CliSession.h"

#include "core/AppSettings.h"
#include "core/DevLog.h"
#include "host/BackendServices.h"
#include "tools/LoopEventText.h"

#include <cmath>

namespace
{

constexpr double kStimulusSeconds = 0.04;
constexpr double kCaptureSeconds = 0.6;

/** A Hann-windowed sweep from 1 kHz to 8 kHz. */
void fillChirp (juce::AudioBuffer<float>& buffer, double rate)
{
    const int length = std::max (1, (int) (kStimulusSeconds * rate));
    buffer.setSize (1, length);

    const double f0 = 1000.0, f1 = 8000.0, duration = (double) length / rate;
    double phase = 0.0;

    for (int i = 0; i < length; ++i)
    {
        const double t = (double) i / rate;
        const double window = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * (double) i / (double) (length - 1 > 0 ? length - 1 : 1));
        buffer.setSample (0, i, (float) (0.5 * window * std::sin (phase)));
        phase += juce::MathConstants<double>::twoPi * (f0 + (f1 - f0) * t / duration) / rate;
    }
}

} // namespace

//==============================================================================
CliSession::CliSession (int numTracks)
{
    host.onLog = [] (const juce::String& line) { bramble::writeBackendLogLine (line, nullptr, nullptr); };
    host.calibratedLatencySamples = [] (const juce::String& name, double rate) { return bramble::loadCalibratedLatencySamples (name, rate); };

    auto& settings = AppSettings::get();
    engine.syncRecord = settings.getBoolValue ("syncRecord", true);
    engine.inputMonitoring = settings.getBoolValue ("inputMonitoring", false);

    for (int i = 0; i < std::max (1, numTracks); ++i)
        engine.addTrack();
}

CliSession::~CliSession()
{
    stopTimer();
    host.unregisterCallback();
    host.teardownMidiInputs();
    host.closeDevice();
}

bool CliSession::start()
{
    host.setNumOutputChannels (2 * engine.clickOutputPair.load() + 2);
    const auto error = host.openAudioDevice (32);
    deviceOpen = error.isEmpty();

    if (deviceOpen)
    {
        host.logCurrentSetup();
        host.logAvailableDeviceTypes();
        host.setupMidiInputs();
    }
    else
    {
        DevLog::write ("Audio init failed: " + error);
    }

    host.registerCallback();
    startTimerHz (kTickHz);
    return deviceOpen;
}

//==============================================================================
LoopTrack* CliSession::trackFromArgument (const juce::String& argument)
{
    const int number = argument.getIntValue();
    auto* track = argument.containsOnly ("0123456789") && argument.isNotEmpty() ? engine.getTrack (number - 1) : nullptr;

    if (track == nullptr)
        DevLog::write ("No track " + argument + " (tracks 1 to " + juce::String (engine.getNumTracks()) + ")");

    return track;
}

bool CliSession::handleCommand (const juce::String& line)
{
    auto words = juce::StringArray::fromTokens (line.trim(), " \t", {});
    words.removeEmptyStrings();

    if (words.isEmpty())
        return true;

    const auto command = words[0].toLowerCase();
    const auto argument = words[1];

    if (command == "quit" || command == "exit")
        return false;

    if (command == "tap" || command == "stop" || command == "clear" || command == "undo")
    {
        if (auto* track = trackFromArgument (argument))
        {
            auto& flag = command == "tap"     ? track->pressRequest
                         : command == "stop"  ? track->stopRequest
                         : command == "clear" ? track->clearRequest
                                              : track->undoRequest;
            flag.exchange (true);
        }
    }
    else if (command == "play-all")
    {
        engine.requestPlayAll();
    }
    else if (command == "stop-all")
    {
        engine.requestStopAll();
    }
    else if (command == "tone" && (argument == "on" || argument == "off"))
    {
        host.setToneEnabled (argument == "on");
        DevLog::write (argument == "on" ? "Tone enabled" : "Tone disabled");
    }
    else if (command == "measure")
    {
        startLatencyMeasurement();
    }
    else
    {
        DevLog::write ("Unknown command: " + line.trim()
                       + " (tap N, stop N, clear N, undo N, play-all, stop-all, tone on|off, measure latency, quit)");
    }

    return true;
}

//==============================================================================
void CliSession::timerCallback()
{
    if (calibrator.measureState.load() == LatencyCalibrator::kCaptured)
        finishLatencyMeasurement();

    engine.growTrackBuffersIfRequested();
    engine.collectRetiredTrackMidi();
    engine.serviceHarmoniesNotes();
    engine.serviceDrumMachineMidi();
    publishLoopEvents();
}

void CliSession::publishLoopEvents()
{
    for (int i = 0; i < engine.getNumTracks(); ++i)
    {
        auto* track = engine.getTrack (i);
        const int event = track->pendingEvent.exchange (0);
        const auto text = LoopEventText::describe (event, track->queuedCloseLength.load(), track->length.load(), engine.getSampleRate());

        if (text.isEmpty())
            continue;

        DevLog::write ("Loop " + juce::String (i + 1) + ": " + text);

        if (event == 5 || event == 6 || event == 7)
            engine.autoTagTrackFromTempo (i);
    }
}

void CliSession::startLatencyMeasurement()
{
    const double rate = engine.getSampleRate();

    if (! deviceOpen || ! (rate > 0.0) || calibrator.measureState.load() != LatencyCalibrator::kIdle)
    {
        DevLog::write ("Latency measurement needs a running audio device");
        return;
    }

    engine.stopAllTracksImmediate();
    calibrator.sampleRate = rate;
    fillChirp (calibrator.stimulus, rate);
    calibrator.capture.setSize (1, (int) (kCaptureSeconds * rate));
    calibrator.capture.clear();
    calibrator.stimulusPos = 0;
    calibrator.capturePos = 0;
    calibrator.measureState.exchange (LatencyCalibrator::kMeasuring);
    DevLog::write ("Measuring latency...");
}

void CliSession::finishLatencyMeasurement()
{
    const auto* stimulus = calibrator.stimulus.getReadPointer (0);
    const auto* capture = calibrator.capture.getReadPointer (0);
    const int stimulusLength = calibrator.stimulus.getNumSamples();
    const int lags = calibrator.capture.getNumSamples() - stimulusLength;

    // The lag at which the capture matches the stimulus best.
    double best = 0.0, stimulusEnergy = 0.0;
    int bestLag = -1;

    for (int i = 0; i < stimulusLength; ++i)
        stimulusEnergy += (double) stimulus[i] * stimulus[i];

    for (int lag = 0; lag < lags; ++lag)
    {
        double sum = 0.0;

        for (int i = 0; i < stimulusLength; ++i)
            sum += (double) stimulus[i] * capture[lag + i];

        if (sum > best)
        {
            best = sum;
            bestLag = lag;
        }
    }

    calibrator.measureState.exchange (LatencyCalibrator::kIdle);

    if (bestLag < 0 || best < 0.1 * stimulusEnergy)
    {
        DevLog::write ("Latency measurement: no test signal came back (connect an output to an input)");
        return;
    }

    DevLog::write ("Latency measured: " + juce::String (bestLag) + " samples ("
                   + juce::String ((double) bestLag * 1000.0 / calibrator.sampleRate, 1) + " ms)");
}
