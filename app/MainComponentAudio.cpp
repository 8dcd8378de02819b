/*
 * Starts the audio device and keeps the device controls, the track boxes and the settings file in
 * step with it. Startup asks for the microphone, opens the device with or without inputs, then
 * sets up routing and MIDI; if opening fails, that last part waits until a later change brings up
 * a device. User changes pass through one switch helper, which shows the settings window as busy,
 * and end by refilling the boxes from what the backend reports. A tick watches for a device that
 * was lost and reopens it, and suspend and resume close and restart the device. The populating
 * flags keep refills from being taken for user choices.
 */
#include "app/MainComponent.h"

#include "core/AppSettings.h"
#include "core/DevLog.h"
#include "settings/SettingsPanel.h"

namespace
{
constexpr int kGrantedInputChannels = 32;
// Time between marking the settings window busy and running the change, in which the message loop
// can draw the busy state.
constexpr int kAudioSwitchDelayMs = 100;
} // namespace

//==============================================================================
void MainComponent::initialiseAudio (std::function<void()> onDone)
{
    appendLog ("Requesting microphone permission");

    // The answer can arrive after this component is gone, hence the SafePointer; in that case
    // onDone is not called either. The lambda is mutable because it moves onDone out, so it is
    // good for one answer only.
    auto onResult = [safe = juce::Component::SafePointer<MainComponent> (this), onDone = std::move (onDone)] (bool granted) mutable {
        if (safe != nullptr)
            safe->continueAudioStart (granted, std::move (onDone));
    };

    // When a permission function has been supplied it replaces the system request and has to
    // deliver the same yes or no.
    if (requestMicrophonePermission != nullptr)
        requestMicrophonePermission (std::move (onResult));
    else
        juce::RuntimePermissions::request (juce::RuntimePermissions::recordAudio, std::move (onResult));
}

// Both answers lead here. A denied microphone means zero inputs, not a failed start, so playback
// still works.
void MainComponent::continueAudioStart (bool granted, std::function<void()> onDone)
{
    appendLog (granted ? "Microphone permission granted" : "Microphone permission denied; opening output-only audio");

    const auto numInputs = granted ? kGrantedInputChannels : 0;
    appendLog ("Initialising audio device manager with " + juce::String (numInputs) + " input channel(s) and 2 output channel(s)");

    // Set before the device is opened, so the first opening already asks for enough channels for
    // the click: pair 1 needs 4.
    backend.setNumOutputChannels (2 * engine.clickOutputPair.load() + 2);

    const auto error = backend.openAudioDevice (numInputs);

    if (error.isNotEmpty())
    {
        statusLabel.setText ("Audio init failed: " + error, juce::dontSendNotification);
        appendLog ("Audio init failed: " + error);
        // Routing, MIDI and the project load are left out for now.
        // refillTrackBoxesAfterDeviceChange sees this flag once a device is open and makes up for
        // routing and MIDI.
        midiStartPending = true;
    }
    else
    {
        appendLog ("Audio device manager initialised");
        backend.logCurrentSetup();
        backend.logAvailableDeviceTypes();
        populateAudioSettingsBoxes();
        populateOutputDeviceBox();
        populateInputDeviceBox();
        startRoutingAndMidi();
        projectSession.attemptAutoLoadLastProject();
    }

    // Done after a failed opening as well, and so is onDone below: a caller learns that the start
    // has ended, not that it succeeded.
    backend.registerCallback();
    appendLog ("Audio callback registered");
    refreshAudioDeviceWarning();
    checkDeviceListChangedSinceLastRun();

    if (onDone != nullptr)
        onDone();
}

void MainComponent::startRoutingAndMidi()
{
    // Reached from a good start or from the first device change after a failed one; clearing the
    // flag keeps later changes on the plain refill.
    midiStartPending = false;
    populateTrackSourceBoxes (true);
    backend.setupMidiInputs();
    populateTrackMidiBoxes (true);

    // From here on a change in the MIDI device list sets up the inputs again, drops outputs that
    // no longer exist and only then refills the track boxes, so these are filled from the updated
    // state.
    midiDeviceListConnection.install (
        [safe = juce::Component::SafePointer<MainComponent> (this)] {
            if (safe == nullptr)
                return;

            safe->backend.setupMidiInputs();
            safe->engine.dropStaleMidiOutputs();
            safe->populateTrackMidiBoxes (false);
        });
}

//==============================================================================
juce::String MainComponent::formatList (const juce::StringArray& names)
{
    return names.isEmpty() ? juce::String ("(none)") : names.joinIntoString (", ");
}

void MainComponent::populateAudioSettingsBoxes()
{
    // Shared by the driver and buffer boxes: while it is true, the handlers made in
    // initDeviceControls ignore changes. It must be lowered again on the way out, or the user's
    // choices would be ignored too.
    populatingDriverAndBuffer = true;
    driverBox.clear (juce::dontSendNotification);
    bufferBox.clear (juce::dontSendNotification);

    const auto drivers = backend.getDriverNames();

    // Item ids start at 1 because a ComboBox uses 0 for nothing selected.
    for (int i = 0; i < drivers.size(); ++i)
        driverBox.addItem (drivers[i], i + 1);

    if (const auto current = backend.getCurrentDriverName(); current.isNotEmpty())
        driverBox.setText (current, juce::dontSendNotification);

    for (int i = 0; i < (int) std::size (bufferSizeChoices); ++i)
        bufferBox.addItem (juce::String (bufferSizeChoices[i]), i + 1);

    // Set as text, not by id, so a running size that is not among bufferSizeChoices is still
    // shown. Without a running size the box falls back to its placeholder.
    if (const auto size = backend.getCurrentBufferSize(); size > 0)
        bufferBox.setText (juce::String (size), juce::dontSendNotification);

    populatingDriverAndBuffer = false;
    appendLog ("Audio settings populated: drivers " + formatList (drivers));
}

void MainComponent::populateOutputDeviceBox()
{
    populatingOutputs = true;
    outputBox.clear (juce::dontSendNotification);

    const auto names = backend.getOutputDeviceNames();

    for (int i = 0; i < names.size(); ++i)
        outputBox.addItem (names[i], i + 1);

    // Shows what the backend really uses, which also puts the box back after a choice that failed.
    if (const auto current = backend.getCurrentOutputDeviceName(); current.isNotEmpty())
        outputBox.setText (current, juce::dontSendNotification);

    populatingOutputs = false;
    appendLog ("Output selector populated: " + formatList (names));
}

void MainComponent::populateInputDeviceBox()
{
    populatingInputs = true;
    inputBox.clear (juce::dontSendNotification);

    const auto names = backend.getInputDeviceNames();

    for (int i = 0; i < names.size(); ++i)
        inputBox.addItem (names[i], i + 1);

    if (const auto current = backend.getCurrentInputDeviceName(); current.isNotEmpty())
        inputBox.setText (current, juce::dontSendNotification);

    populatingInputs = false;
    appendLog ("Input selector populated: " + formatList (names));
}

//==============================================================================
void MainComponent::initDeviceControls()
{
    calibrateButton.setButtonText ("Calibrate Latency");
    calibrateButton.onClick = [this] { startLatencyCalibration(); };
    calibrationHintLabel.setText ("Calibrate latency by playing the output into the mic.", juce::dontSendNotification);

    rescanButton.setButtonText ("Rescan Devices");
    rescanButton.onClick = [this] { runAudioSwitch ([this] { rescanAudioDevices(); }); };

    lowLatencyToggle.setButtonText ("Low latency mode");
    lowLatencyToggle.onClick = [this] {
        const auto on = lowLatencyToggle.getToggleState();
        // Stored before the restart, so the new value is already in place when the device opens
        // again.
        AppSettings::get().setValue ("lowLatencyMode", on);
        appendLog (on ? "Low latency mode on" : "Low latency mode off");
        runAudioSwitch ([this] { restartAudioDevice(); });
    };

    // Gives the four boxes the same behaviour. The populating flag is captured by reference
    // because it must be read when the box changes, not when it is wired; it therefore has to be a
    // member that lives as long as the box.
    const auto wire = [this] (juce::ComboBox& box, const char* nothingSelected, const char* noChoices, const bool& populating, void (MainComponent::*apply)()) {
        box.setEditableText (false);
        box.setTextWhenNothingSelected (nothingSelected);

        if (noChoices != nullptr)
            box.setTextWhenNoChoicesAvailable (noChoices);

        box.onChange = [this, &populating, apply] {
            if (! populating)
                runAudioSwitch ([this, apply] { (this->*apply)(); });
        };
    };

    wire (driverBox, "Audio driver", "No drivers", populatingDriverAndBuffer, &MainComponent::applySelectedAudioDriver);
    wire (bufferBox, "Buffer", nullptr, populatingDriverAndBuffer, &MainComponent::applySelectedBufferSize);
    wire (outputBox, "Audio output", "No outputs", populatingOutputs, &MainComponent::applySelectedOutputDevice);
    wire (inputBox, "Audio input", "No inputs", populatingInputs, &MainComponent::applySelectedInputDevice);
}

void MainComponent::runAudioSwitch (std::function<void()> change)
{
    // With the settings window closed there is nothing to show as busy, so the change runs at
    // once, before this method returns. With it open the change runs later, and callers must not
    // rely on its result after the call.
    if (! isSettingsWindowOpen())
    {
        change();
        return;
    }

    setSettingsAudioBusy (true);

    audioSwitchClock->callAfterDelay (kAudioSwitchDelayMs,
                                      [safe = juce::Component::SafePointer<MainComponent> (this), change = std::move (change)] {
                                          // The changes passed in hold a plain this, so this check
                                          // has to come before change() is called.
                                          if (safe == nullptr)
                                              return;

                                          change();

                                          // Checked a second time, since the component or the
                                          // window may have gone while the change ran.
                                          if (safe != nullptr && safe->isSettingsWindowOpen())
                                              safe->setSettingsAudioBusy (false);
                                      });
}

//==============================================================================
void MainComponent::applySelectedAudioDriver()
{
    const auto name = driverBox.getText();

    // An empty box or the driver already in use ends here, so choosing the same entry again does
    // not interrupt the audio.
    if (name.isEmpty() || name == backend.getCurrentDriverName())
        return;

    appendLog ("Selecting audio driver: " + name);
    backend.setDriver (name);
    AppSettings::get().setValue ("audioDriver", name);
    // The loop buffers are prepared after the switch and before the boxes are refilled, as for a
    // new output device.
    engine.prepareLoopBuffer (true);
    backend.logCurrentSetup();
    refillAfterDeviceChange();
}

void MainComponent::applySelectedOutputDevice()
{
    const auto name = outputBox.getText();

    if (name.isEmpty() || name == backend.getCurrentOutputDeviceName())
        return;

    appendLog ("Selecting output device: " + name);

    if (const auto error = backend.setOutputDevice (name); error.isNotEmpty())
    {
        appendLog ("Output device change failed: " + error);
        // Nothing is saved on failure, and the box returns to the device the backend still
        // reports.
        populateOutputDeviceBox();
        refreshAudioDeviceWarning();
        return;
    }

    appendLog ("Output device changed");
    // Saves the name the backend reports after the change, not the text that was picked.
    AppSettings::get().setValue ("outputDevice", backend.getCurrentOutputDeviceName());
    engine.prepareLoopBuffer (true);
    backend.logCurrentSetup();
    refillAfterDeviceChange();
}

void MainComponent::applySelectedInputDevice()
{
    const auto name = inputBox.getText();

    if (name.isEmpty() || name == backend.getCurrentInputDeviceName())
        return;

    appendLog ("Selecting input device: " + name);

    if (const auto error = backend.setInputDevice (name); error.isNotEmpty())
    {
        appendLog ("Input device change failed: " + error);
        populateInputDeviceBox();
        refreshAudioDeviceWarning();
        return;
    }

    appendLog ("Input device changed");
    AppSettings::get().setValue ("inputDevice", backend.getCurrentInputDeviceName());
    backend.logCurrentSetup();

    // Neither the loop buffers nor the output box depend on the input.
    populateInputDeviceBox();
    refillTrackBoxesAfterDeviceChange();
    populateAudioSettingsBoxes();
    refreshAudioDeviceWarning();
}

void MainComponent::applySelectedBufferSize()
{
    // Text that does not start with a number reads as 0 and is turned away below.
    const auto size = bufferBox.getText().getIntValue();

    if (size <= 0 || size == backend.getCurrentBufferSize())
        return;

    appendLog ("Requesting buffer size: " + juce::String (size) + " samples");

    // Asks the backend at each call, so it describes the device after the attempt. It is empty
    // when no size or rate is reported, which the refusal note turns into "It is not running."
    const auto runsAt = [this] {
        const auto actual = backend.getCurrentBufferSize();
        const auto rate = backend.getCurrentSampleRate();
        return actual > 0 && rate > 0.0 ? juce::String (actual) + " samples at " + StandaloneAudioHost::formatRate (rate) + " Hz" : juce::String();
    };

    if (const auto error = backend.setBufferSize (size); error.isNotEmpty())
    {
        appendLog ("Buffer size change failed: " + error);
        const auto running = runsAt();
        setAudioSetupNote ("The device refused " + juce::String (size) + " samples (" + error + "). "
                           + (running.isNotEmpty() ? "It runs at " + running + "." : juce::String ("It is not running.")));
        populateAudioSettingsBoxes();
        return;
    }

    // The device may take another size than the one asked for: that one is kept.
    const auto actual = backend.getCurrentBufferSize();
    appendLog ("Buffer size accepted: " + juce::String (actual) + " samples, " + formatLatencyMs (backend.getCurrentSampleRate(), actual));

    // If 256 was asked for and the device took 512, the note names 512 with its rate, "not 256",
    // and 512 is what gets saved and shown. An exact match clears an earlier note.
    if (actual == size)
        setAudioSetupNote ({});
    else
        setAudioSetupNote ((backend.getCurrentDriverName() == "JACK" ? "The JACK server keeps its own buffer size: " : "The device chose its own buffer size: ")
                           + runsAt() + ", not " + juce::String (size) + ".");

    AppSettings::get().setValue ("bufferSize", actual);
    backend.logCurrentSetup();
    populateAudioSettingsBoxes();
}

void MainComponent::rescanAudioDevices()
{
    appendLog ("Rescanning audio + MIDI devices (user action)");
    backend.rescanDevices();
    refillAfterDeviceChange();
}

void MainComponent::restartAudioDevice()
{
    // A full close and start, so the device is opened anew. The device and track boxes are left as
    // they are; only driver, buffer and the warning are refreshed.
    backend.closeDevice();
    backend.restartDevice();
    populateAudioSettingsBoxes();
    refreshAudioDeviceWarning();
}

void MainComponent::setAudioSetupNote (const juce::String& text)
{
    // Kept in a member as well as sent to the panel, so the text is not lost when the settings
    // window is closed.
    audioSetupNote = text;

    if (auto* panel = findOpenSettingsPanel())
        panel->setAudioNote (text);
}

void MainComponent::refillAfterDeviceChange()
{
    // The note speaks of a buffer size asked of the earlier setup, so it goes first. The boxes
    // follow, and the warning is refreshed last, when everything else is up to date.
    setAudioSetupNote ({});
    populateAudioSettingsBoxes();
    populateOutputDeviceBox();
    populateInputDeviceBox();
    refillTrackBoxesAfterDeviceChange();
    refreshAudioDeviceWarning();
}

void MainComponent::refillTrackBoxesAfterDeviceChange()
{
    // The first change that opens a device after a failed start does what the start skipped
    // (but the project load, which waits for the user).
    if (midiStartPending && backend.getCurrentDeviceName().isNotEmpty())
    {
        // This fills the source and MIDI boxes itself, so the plain refill below is skipped.
        startRoutingAndMidi();
        return;
    }

    populateTrackSourceBoxes (false);
    populateTrackMidiBoxes (false);
}

//==============================================================================
void MainComponent::watchLostAudioDevice()
{
    // Tries a third of a second apart, so that a server that is back is found within a second.
    constexpr int kReopenIntervalTicks = 10;

    if (! backend.hasDeviceControls())
        return;

    // Read once per tick, so all the decisions below rest on the same answer.
    const auto lost = backend.hasLostDevice();

    if (lost && ! audioDeviceLost)
    {
        // The driver's last notices for the lost device run before any scan, on later ticks.
        audioDeviceLost = true;
        // The tick that notices the loss only reports it. The counter goes from 10 to 0 over the
        // next ten ticks, and the tenth makes the first attempt.
        ticksUntilDeviceReopen = kReopenIntervalTicks;
        appendLog ("Audio device lost: its driver stopped it; the loops wait in memory until it is back");
        refreshAudioDeviceWarning();
        updateLoopUi();
        return;
    }

    // The counter runs only while the device is lost. A device that is running again without help
    // passes at once and goes straight to the recovery below.
    if (! audioDeviceLost || (lost && --ticksUntilDeviceReopen > 0))
        return;

    // Reset before the attempt, so a failed one is followed by another full wait.
    ticksUntilDeviceReopen = kReopenIntervalTicks;

    if (lost && ! backend.reopenLostDevice())
        return;

    audioDeviceLost = false;
    // Cleared before the refill, which ends by refreshing the warning, so the refused request is
    // already forgotten by then.
    refusedWithoutDevice.clear();
    refillAfterDeviceChange();
}

std::function<void()> MainComponent::unlessDeviceLost (const juce::String& what, std::function<void()> fire)
{
    // A request the audio thread takes would wait for the device and run, unasked, when it is back.
    return [this, what, fire = std::move (fire)] {
        // Checked when the returned function is called, not when it is built, so one wrapper
        // serves for the whole life of a control. It holds a plain this and must not outlive the
        // component.
        if (! backend.hasLostDevice())
        {
            fire();
            return;
        }

        // Only the latest refused request is remembered; each new one replaces the one before.
        refusedWithoutDevice = what;
        appendLog ("No audio device is running: " + what + " not done");
        refreshAudioDeviceWarning();
    };
}

//==============================================================================
void MainComponent::handleAppSuspended()
{
    if (! backend.hasDeviceControls())
        return;

    // The tick's write ends before the device closes.
    projectSession.periodicAutosaveTick();
    projectSession.finishBackgroundSave();

    // Saving is done by now even if no device is open. Without one the flag stays unset, so
    // resuming does not open a device that was not running.
    if (backend.getCurrentDeviceName().isEmpty())
        return;

    appendLog ("App backgrounded: closing the audio device (releases the mic)");
    backend.closeDevice();
    audioClosedOnSuspend = true;
}

void MainComponent::handleAppResumed()
{
    // Only a device closed by the suspend handler is restarted. The flag is cleared first, so a
    // second resume without a suspend in between does nothing.
    if (! audioClosedOnSuspend)
        return;

    audioClosedOnSuspend = false;
    appendLog ("App resumed: restarting the audio device");
    backend.restartDevice();
    refreshAudioDeviceWarning();
}

//==============================================================================
bool MainComponent::isSettingsWindowOpen() const
{
    // The panel is looked up at each call instead of being held, so a closed window leaves no
    // stale pointer here.
    return findOpenSettingsPanel() != nullptr;
}

void MainComponent::setSettingsAudioBusy (bool busy)
{
    if (auto* panel = findOpenSettingsPanel())
        panel->setAudioBusy (busy);
}
