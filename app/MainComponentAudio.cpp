#include "app/MainComponent.h"

#include "core/DevLog.h"

namespace
{
constexpr int kGrantedInputChannels = 32;

void logNotBuilt (const juce::String& name)
{
    DevLog::write (name + ": not built yet");
}
} // namespace

//==============================================================================
void MainComponent::initialiseAudio (std::function<void()> onDone)
{
    appendLog ("Requesting microphone permission");

    auto onResult = [safe = juce::Component::SafePointer<MainComponent> (this), onDone = std::move (onDone)] (bool granted) mutable {
        if (safe != nullptr)
            safe->continueAudioStart (granted, std::move (onDone));
    };

    if (requestMicrophonePermission != nullptr)
        requestMicrophonePermission (std::move (onResult));
    else
        juce::RuntimePermissions::request (juce::RuntimePermissions::recordAudio, std::move (onResult));
}

void MainComponent::continueAudioStart (bool granted, std::function<void()> onDone)
{
    appendLog (granted ? "Microphone permission granted" : "Microphone permission denied; opening output-only audio");

    const auto numInputs = granted ? kGrantedInputChannels : 0;
    appendLog ("Initialising audio device manager with " + juce::String (numInputs) + " input channel(s) and 2 output channel(s)");

    backend.setNumOutputChannels (2 * engine.clickOutputPair.load() + 2);

    const auto error = backend.openAudioDevice (numInputs);

    if (error.isNotEmpty())
    {
        statusLabel.setText ("Audio init failed: " + error, juce::dontSendNotification);
        appendLog ("Audio init failed: " + error);
    }
    else
    {
        appendLog ("Audio device manager initialised");
        backend.logCurrentSetup();
        backend.logAvailableDeviceTypes();
        populateAudioSettingsBoxes();
        populateOutputDeviceBox();
        populateInputDeviceBox();
        populateTrackSourceBoxes (true);
        backend.setupMidiInputs();
        populateTrackMidiBoxes (true);

        midiDeviceListConnection.install (
            [safe = juce::Component::SafePointer<MainComponent> (this)] {
                if (safe == nullptr)
                    return;

                safe->backend.setupMidiInputs();
                safe->engine.dropStaleMidiOutputs();
                safe->populateTrackMidiBoxes (false);
            });

        attemptAutoLoadLastProject();
    }

    backend.registerCallback();
    appendLog ("Audio callback registered");
    refreshAudioDeviceWarning();
    checkDeviceListChangedSinceLastRun();

    if (onDone != nullptr)
        onDone();
}

//==============================================================================
juce::String MainComponent::formatList (const juce::StringArray& names)
{
    return names.isEmpty() ? juce::String ("(none)") : names.joinIntoString (", ");
}

void MainComponent::populateAudioSettingsBoxes()
{
    populatingDriverAndBuffer = true;
    driverBox.clear (juce::dontSendNotification);
    bufferBox.clear (juce::dontSendNotification);

    const auto drivers = backend.getDriverNames();

    for (int i = 0; i < drivers.size(); ++i)
        driverBox.addItem (drivers[i], i + 1);

    if (const auto current = backend.getCurrentDriverName(); current.isNotEmpty())
        driverBox.setText (current, juce::dontSendNotification);

    for (int i = 0; i < (int) std::size (bufferSizeChoices); ++i)
        bufferBox.addItem (juce::String (bufferSizeChoices[i]), i + 1);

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
// Where the neighbouring flows will go.
void MainComponent::showBarsPopupForTrack (int)
{
    logNotBuilt ("showBarsPopupForTrack");
}

void MainComponent::showTrackEffectsPopup (int)
{
    logNotBuilt ("showTrackEffectsPopup");
}

void MainComponent::attemptAutoLoadLastProject()
{
    logNotBuilt ("attemptAutoLoadLastProject");
}
