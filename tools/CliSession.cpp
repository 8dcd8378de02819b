/*
 * Drives the loop engine from text commands. A command becomes a request flag on a track or the
 * engine, a host setting or a latency measurement, and requests are served by later audio blocks.
 * The timer does the remaining work on each tick: it notices a lost device, reopens it, finishes a
 * captured measurement, publishes loop events and checks whether the session may end. The block
 * counter connects the two sides, since its count shows that requests had time to be served and
 * its stopped flag reveals a loss.
 */
#include "tools/CliSession.h"

#include "core/AppSettings.h"
#include "core/DevLog.h"
#include "engine/LoopEventText.h"
#include "host/BackendServices.h"
#include "tools/CliOptions.h"

#include <cmath>
#include <iostream>
#include <utility>

namespace
{

constexpr double kStimulusSeconds = 0.04;
constexpr double kCaptureSeconds = 0.6;

/** A Hann-windowed sweep from 1 kHz to 8 kHz. */
void fillChirp (juce::AudioBuffer<float>& buffer, double rate)
{
    // 1920 samples at 48000 Hz. The minimum of one keeps the duration above zero, which the sweep
    // divides by.
    const int length = std::max (1, (int) (kStimulusSeconds * rate));
    buffer.setSize (1, length);

    const double f0 = 1000.0, f1 = 8000.0, duration = (double) length / rate;
    double phase = 0.0;

    for (int i = 0; i < length; ++i)
    {
        const double t = (double) i / rate;
        // The window is zero at both ends, so the sweep starts and stops without a click. The
        // divisor falls back to 1 for a buffer of one sample.
        const double window = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * (double) i / (double) (length - 1 > 0 ? length - 1 : 1));
        buffer.setSample (0, i, (float) (0.5 * window * std::sin (phase)));
        // The phase is summed step by step so that it stays continuous while the frequency rises;
        // halfway through, the step is that of 4500 Hz.
        phase += juce::MathConstants<double>::twoPi * (f0 + (f1 - f0) * t / duration) / rate;
    }
}

} // namespace

//==============================================================================
void CliSession::BlockCounter::audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs,
                                                                 int numSamples, const juce::AudioIODeviceCallbackContext&)
{
    // The device manager adds this output to the host's.
    for (int channel = 0; channel < numOutputs; ++channel)
        if (outputs != nullptr && outputs[channel] != nullptr)
            juce::FloatVectorOperations::clear (outputs[channel], numSamples);

    blocks.fetch_add (1);
}

//==============================================================================
CliSession::CliSession (int numTracks)
{
    // Both hooks are set before start() opens the device, so they are in place from the first
    // opening.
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
    // The timer stops first so that no tick can reopen the device or use the engine during the
    // teardown.
    stopTimer();
    host.getDeviceManager().removeAudioCallback (&blockCounter);
    host.unregisterCallback();
    host.teardownMidiInputs();
    host.closeDevice();
}

// handleCommand matches the command words separately, so a new command has to be added in both
// places.
juce::String CliSession::describeCommands()
{
    return "  tap N            track N: arm and record, close the loop, start or end an overdub\n"
           "  stop N           track N: stop\n"
           "  clear N          track N: clear\n"
           "  undo N           track N: undo the last overdub, or redo it\n"
           "  play-all         start every stopped loop\n"
           "  stop-all         stop every loop\n"
           "  tone on|off      replace the output with a test tone while on\n"
           "  measure latency  measure the round trip from the outputs to the inputs\n"
           "  help             print these commands\n"
           "  quit             end once the commands before it were served\n";
}

bool CliSession::start()
{
    deviceOpen = openDevice();

    if (deviceOpen)
    {
        host.logCurrentSetup();
        host.logAvailableDeviceTypes();
        host.setupMidiInputs();
    }

    // The thread and the timer start even when the opening failed; the caller decides from the
    // result whether to go on.
    engine.startGrowthThread();
    startTimerHz (kTickHz);
    return deviceOpen;
}

//==============================================================================
bool CliSession::openDevice()
{
    // Asks for enough channels to reach the click pair, counted from 0: pair 0 needs 2 channels,
    // pair 2 needs 6.
    host.setNumOutputChannels (2 * engine.clickOutputPair.load() + 2);
    const auto error = host.openAudioDevice (32);

    host.registerCallback();
    host.getDeviceManager().addAudioCallback (&blockCounter);

    if (error.isNotEmpty())
        DevLog::write ("Audio init failed: " + error);

    return error.isEmpty();
}

// Undoes openDevice in reverse order. The MIDI inputs stay set up, unlike in the destructor.
void CliSession::closeDevice()
{
    host.getDeviceManager().removeAudioCallback (&blockCounter);
    host.unregisterCallback();
    host.closeDevice();
}

void CliSession::noticeDeviceLoss()
{
    if (lossToReport)
    {
        reportDeviceLoss();
        return;
    }

    // The flag counts only while the device is held to be open, so one loss is noticed once.
    if (! deviceOpen || ! blockCounter.stopped.load())
        return;

    // The driver may have queued a notification for the lost device behind this tick, which
    // still touches the server's client: it must run before a scan, which frees that client.
    // Messages run in order, so the loss is looked into on the next tick.
    deviceOpen = false;
    // This stays set until a reopening succeeds and drives the retries, whereas lossToReport is
    // cleared on the next tick and holds ensureDevice back until then.
    deviceLost = true;
    lossToReport = true;
    ticksUntilReopen = kReopenIntervalTicks;
}

void CliSession::reportDeviceLoss()
{
    lossToReport = false;

    auto& manager = host.getDeviceManager();
    const auto name = host.getCurrentDeviceName();
    const auto driver = manager.getCurrentAudioDeviceType();
    auto* type = manager.getAvailableDeviceTypes().isEmpty() ? nullptr : manager.getCurrentDeviceTypeObject();
    // Stands when there is no type to scan, or when the scan still lists the device as an input or
    // an output.
    juce::String reason = "the " + driver + " driver stopped it";

    if (type != nullptr)
    {
        type->scanForDevices();

        if (! type->getDeviceNames (false).contains (name) && ! type->getDeviceNames (true).contains (name))
            reason = driver == "JACK" ? juce::String ("the JACK server is not running") : "the " + driver + " driver no longer lists it";
    }

    DevLog::write ("Audio device lost: " + name + " (" + reason + ")");

    // No more blocks arrive to fill the capture, and a state left busy would make every later
    // measurement be refused.
    if (calibrator.measureState.load() != LatencyCalibrator::kIdle)
    {
        calibrator.measureState.exchange (LatencyCalibrator::kIdle);
        DevLog::write ("Latency measurement abandoned: the audio device stopped");
    }
}

bool CliSession::ensureDevice()
{
    // Only a loss that was already reported leads to a new attempt. If start() never got a device,
    // deviceLost is false and this returns false.
    if (deviceOpen || ! deviceLost || lossToReport)
        return deviceOpen;

    // While the driver lists no device (the JACK server is still away) an opening would only fail.
    auto& manager = host.getDeviceManager();
    auto* type = manager.getAvailableDeviceTypes().isEmpty() ? nullptr : manager.getCurrentDeviceTypeObject();

    if (type != nullptr)
    {
        type->scanForDevices();

        if (type->getDeviceNames (false).isEmpty() && type->getDeviceNames (true).isEmpty())
            return false;
    }

    // openDevice registers the callbacks even when it fails, so they are taken off before each new
    // attempt.
    closeDevice();

    // deviceLost stays set after a failure, so the timer tries again later.
    if (! openDevice())
        return false;

    deviceOpen = true;
    deviceLost = false;
    DevLog::write ("Audio device reopened: " + host.getCurrentDeviceName());
    host.logCurrentSetup();
    return true;
}

//==============================================================================
LoopTrack* CliSession::trackFromArgument (const juce::String& command, const juce::String& argument)
{
    const auto range = "(tracks 1 to " + juce::String (engine.getNumTracks()) + ")";

    if (argument.isEmpty())
    {
        DevLog::write (command + " needs a track number " + range);
        return nullptr;
    }

    const auto number = CliOptions::parseInteger (argument);
    // Tracks are typed from 1 and indexed from 0, so "2" gives getTrack (1). The range check comes
    // before the cast, so a huge number cannot wrap onto a valid track.
    auto* track = number.has_value() && *number >= 1 && *number <= engine.getNumTracks() ? engine.getTrack ((int) *number - 1) : nullptr;

    if (track == nullptr)
        DevLog::write ("No track " + argument + " " + range);

    return track;
}

// Returns false only when the session should end or is already ending. Unknown commands, bad track
// numbers and a missing device are logged and return true, so the session goes on.
bool CliSession::handleCommand (const juce::String& line)
{
    if (ending)
        return false;

    auto words = juce::StringArray::fromTokens (line.trim(), " \t", {});
    words.removeEmptyStrings();

    if (words.isEmpty())
        return true;

    const auto command = words[0].toLowerCase();
    // StringArray gives an empty string past its end, so a lone "tap" arrives here with an empty
    // argument. Words after the second are ignored.
    const auto argument = words[1];
    const bool isTrackCommand = command == "tap" || command == "stop" || command == "clear" || command == "undo";
    // "tone" or "measure" without a known argument leaves this false and is reported as unknown.
    // The last branch below can therefore only be "measure latency".
    const bool needsDevice = isTrackCommand || command == "play-all" || command == "stop-all"
                             || (command == "tone" && (argument == "on" || argument == "off"))
                             || (command == "measure" && argument == "latency");

    if (command == "quit" || command == "exit")
        return false;

    if (command == "help")
    {
        std::cout << "Commands:\n"
                  << describeCommands() << std::flush;
        return true;
    }

    if (! needsDevice)
    {
        DevLog::write ("Unknown command: " + line.trim() + " (help lists the commands)");
        return true;
    }

    // May reopen a lost device at once, without waiting for the timer's next attempt.
    if (! ensureDevice())
    {
        DevLog::write ("No audio device is running");
        return true;
    }

    if (isTrackCommand)
    {
        if (auto* track = trackFromArgument (command, argument))
        {
            auto& flag = command == "tap"     ? track->pressRequest
                         : command == "stop"  ? track->stopRequest
                         : command == "clear" ? track->clearRequest
                                              : track->undoRequest;
            // Raising a flag that is still up changes nothing, so two taps before it is served
            // count as one.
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
    else if (command == "tone")
    {
        host.setToneEnabled (argument == "on");
        DevLog::write (argument == "on" ? "Tone enabled" : "Tone disabled");
    }
    else
    {
        startLatencyMeasurement();
    }

    return true;
}

//==============================================================================
void CliSession::endWhenServed (std::function<void()> onEnded)
{
    // The first call wins: a later one changes neither the callback nor the deadline.
    if (ending)
        return;

    // From here on handleCommand refuses lines and the timer stops reopening the device. With 100
    // blocks counted, the target below is 102: the block in progress makes 101 and the next one
    // 102.
    ending = true;
    onSessionEnded = std::move (onEnded);

    // A block that was running when the last command came may have missed it; the next one serves it.
    endAfterBlock = blockCounter.blocks.load() + 2;
    endDeadlineMs = juce::Time::getMillisecondCounter() + (juce::uint32) kEndTimeoutMs;
    // Tried at once, so a session without an open device ends within this call.
    serveEnding();
}

void CliSession::serveEnding()
{
    if (onSessionEnded == nullptr)
        return;

    // Without an open device no block will come, so there is nothing to wait for. A measurement
    // must be back to idle, not merely captured, so that its result is logged before the end.
    const bool served = ! deviceOpen
                        || (blockCounter.blocks.load() >= endAfterBlock && calibrator.measureState.load() == LatencyCalibrator::kIdle);
    // The signed difference survives the wrap of the 32-bit counter: with a deadline of 5 and a
    // clock of 4294967290 it is -11, which is not late.
    const bool late = (juce::int32) (juce::Time::getMillisecondCounter() - endDeadlineMs) >= 0;

    if (! served && ! late)
        return;

    if (! served)
        DevLog::write ("Ending before the audio device served every command");

    publishLoopEvents();
    stopTimer();
    // The member is emptied before the call, so the callback runs once even if it leads back here.
    std::exchange (onSessionEnded, nullptr)();
}

//==============================================================================
void CliSession::timerCallback()
{
    noticeDeviceLoss();

    if (deviceLost && ! ending && --ticksUntilReopen <= 0)
    {
        // Reset before the attempt, so a failed one is followed by a full interval.
        ticksUntilReopen = kReopenIntervalTicks;
        ensureDevice();
    }

    // Comes before serveEnding, which can then see the idle state on the same tick.
    if (calibrator.measureState.load() == LatencyCalibrator::kCaptured)
        finishLatencyMeasurement();

    engine.growTrackBuffersIfRequested();
    engine.collectRetiredTrackMidi();
    engine.serviceHarmoniesNotes();
    engine.serviceDrumMachineMidi();
    publishLoopEvents();
    serveEnding();
}

void CliSession::publishLoopEvents()
{
    for (int i = 0; i < engine.getNumTracks(); ++i)
    {
        auto* track = engine.getTrack (i);
        // The exchange takes the event and clears it in one step, so each is reported once.
        const int event = track->pendingEvent.exchange (0);
        const auto text = LoopEventText::describe (event, track->queuedCloseLength.load(), track->length.load(), engine.getSampleRate());

        if (text.isEmpty())
            continue;

        DevLog::write ("Loop " + juce::String (i + 1) + ": " + text);

        if (event == 5 || event == 6 || event == 7 || event == 12 || event == 13)
            engine.autoTagTrackFromTempo (i);
    }
}

void CliSession::startLatencyMeasurement()
{
    const double rate = engine.getSampleRate();

    if (calibrator.measureState.load() != LatencyCalibrator::kIdle)
    {
        DevLog::write ("Latency measurement already running");
        return;
    }

    // Written as a negation so that a rate that is not a number is refused as well.
    if (! deviceOpen || ! (rate > 0.0))
    {
        DevLog::write ("No audio device is running");
        return;
    }

    // Loops that kept sounding could get into the capture and disturb the match.
    engine.stopAllTracksImmediate();
    calibrator.sampleRate = rate;
    fillChirp (calibrator.stimulus, rate);
    calibrator.capture.setSize (1, (int) (kCaptureSeconds * rate));
    calibrator.capture.clear();
    calibrator.stimulusPos = 0;
    calibrator.capturePos = 0;
    // Switched last, because the buffers and positions must be ready before the audio side sees
    // the measuring state. They are resized only after the idle check above.
    calibrator.measureState.exchange (LatencyCalibrator::kMeasuring);
    DevLog::write ("Measuring latency...");
}

void CliSession::finishLatencyMeasurement()
{
    const auto* stimulus = calibrator.stimulus.getReadPointer (0);
    const auto* capture = calibrator.capture.getReadPointer (0);
    const int stimulusLength = calibrator.stimulus.getNumSamples();
    // Each lag leaves room for the whole stimulus, which keeps capture[lag + i] in range. At 48000
    // Hz that is 28800 - 1920 = 26880 lags, so the longest delay it can find is just under 560 ms.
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

        // Only a positive sum counts, so a silent capture leaves bestLag at -1. Of equal peaks the
        // earliest is kept.
        if (sum > best)
        {
            best = sum;
            bestLag = lag;
        }
    }

    // Set before the result is judged, so a measurement without a signal does not block the next
    // one or hold up the end.
    calibrator.measureState.exchange (LatencyCalibrator::kIdle);

    // A clean return at gain g gives a sum of g times the stimulus energy, so the limit
    // corresponds to a gain of 0.1.
    if (bestLag < 0 || best < 0.1 * stimulusEnergy)
    {
        DevLog::write ("Latency measurement: no test signal came back (connect an output to an input)");
        return;
    }

    // Uses the rate stored when the measurement began: 480 samples at 48000 Hz print as 10.0 ms.
    DevLog::write ("Latency measured: " + juce::String (bestLag) + " samples ("
                   + juce::String ((double) bestLag * 1000.0 / calibrator.sampleRate, 1) + " ms)");
}
