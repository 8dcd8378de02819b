#include "app/MainComponent.h"

#include "controls/DefaultKeyBindings.h"
#include "core/AppSettings.h"
#include "core/DevLog.h"
#include "host/BackendServices.h"

namespace
{
constexpr int kNewsIntervalMs = 7200000;
} // namespace

//==============================================================================
MainComponent::MainComponent (bool screenshotMode)
    : ownedEngine (std::make_unique<LoopEngine>()),
      ownedCalibrator (std::make_unique<LatencyCalibrator>()),
      ownedHost (std::make_unique<StandaloneAudioHost> (*ownedEngine, *ownedCalibrator)),
      engine (*ownedEngine),
      calibrator (*ownedCalibrator),
      backend (*ownedHost)
{
    shaderBackgroundEnabled = true;
    commonInit (screenshotMode);
}

MainComponent::MainComponent (LoopEngine& engineToUse, AudioBackend& backendToUse, LatencyCalibrator& calibratorToUse, bool screenshotMode)
    : engine (engineToUse),
      calibrator (calibratorToUse),
      backend (backendToUse)
{
    commonInit (screenshotMode);
}

MainComponent::~MainComponent()
{
    projectSession.close();

    for (auto* window : { &settingsWindow, &controlsWindow })
    {
        if (auto* open = window->getComponent())
        {
            open->removeComponentListener (this);
            *window = nullptr;
            delete open;
        }
    }

    appendLog ("Shutting down audio device");
    backend.unregisterCallback();
    midiDeviceListConnection.reset();
    backend.teardownMidiInputs();
    backend.closeDevice();
    engine.setActionDispatcher (nullptr);
    dispatcher.clearRegistrations();

    // Nothing the members hold may call back into the component while they go.
    backend.onLog = nullptr;
    backend.calibratedLatencySamples = nullptr;
    stopTimer();

    if (messageBox != nullptr)
        delete messageBox.getComponent();

    if (consentPrompt != nullptr)
        delete consentPrompt.getComponent();
}

//==============================================================================
void MainComponent::commonInit (bool screenshotMode)
{
    auto& settings = AppSettings::get();
    screenshotRun = screenshotMode;

    // 1. Backend callbacks.
    backend.onLog = [safe = juce::Component::SafePointer<MainComponent> (this)] (const juce::String& line) {
        bramble::writeBackendLogLine (
            line,
            [safe] { return safe != nullptr; },
            [safe] {
                if (safe != nullptr)
                    safe->refreshLogView();
            });
    };
    backend.calibratedLatencySamples = [this] (const juce::String& deviceName, double sampleRate) { return loadCalibratedLatencySamples (deviceName, sampleRate); };

    // 2-5. The dispatcher, its stored bindings and the first-run keys.
    engine.setActionDispatcher (&dispatcher);

    dispatcher.restoreFrom (settings, "midiMappings");
    dispatcher.setOnBind ([this] (juce::String actionId, MidiTrigger trigger) { handleMidiBound (actionId, trigger); });

    dispatcher.restoreKeyboardFrom (settings, "keyboardMappings");
    dispatcher.setOnKeyBind ([this] (juce::String actionId, KeyTrigger trigger) { handleKeyBound (actionId, trigger); });

    // A screenshot run is nobody's first start: it writes no setting.
    if (! screenshotMode)
        seedDefaultKeyboardMappings();

    // 6-9. Focus, global and pad actions, the flash of fired actions.
    setWantsKeyboardFocus (true);
    registerGlobalActions();
    registerPadActions();
    dispatcher.setOnActionFired ([this] (const juce::String& actionId) { flashControlForAction (actionId); });

    // 10. Containers.
    loopMenuButton.setName ("Loop menu");
    addAndMakeVisible (loopMenuButton);
    addChildComponent (inputStrip);
    addChildComponent (modalScrim);
    initWindowControls();
    tracksViewport.setViewedComponent (&tracksGrid, false);
    tracksViewport.setScrollBarsShown (true, false);
    addAndMakeVisible (tracksViewport);
    addAndMakeVisible (logo);

    // 11, 13-15, 20, 24, 26. The controls of the settings page and the on-screen log.
    initSettingsControls();

    // 12, 17, 21-22, 27, 29-30. The header and transport controls.
    initHeaderControls();
    initPopupControls();

    // 11, 13. The device controls' jobs.
    initDeviceControls();

    // 16. The first track tiles.
    buildFirstTrackControls();

    // 18. The pad panel's side and splitter.
    initLayoutControls();

    // 18-19. The pads, the harmony keyboard, the drum machine and their actions.
    initPadPanelControls();

    // 21. Learn banner, shown by the layout while learn mode is on, and the cog menu.
    initLearnControls();

    // 23. The track edit overlay.
    initTrackEditOverlay();

    // 24 (row 35). Sync record.
    syncRecordToggle.setToggleState (settings.getBoolValue ("syncRecord", true), juce::dontSendNotification);
    engine.syncRecord.exchange (syncRecordToggle.getToggleState());

    // 25. Online services: nothing is sent or fetched for a screenshot run.
    if (! screenshotMode)
    {
        analytics.logEvent ("app_open");
        fetchAnnouncements();
        newsTimer.callback = [this] { fetchAnnouncements(); };
        newsTimer.startTimer (kNewsIntervalMs);
    }

    // 26. The frame counter, shown once the settings page can switch it on.
    addChildComponent (fpsOverlay);

    // 28. The user's saved choices.
    applyStartupSettings();

    // 31. The add-track tile after the last track tile.
    addTrackTile.onClick = [this] { addTrackBelow(); };
    tracksGrid.addAndMakeVisible (addTrackTile);

    // 32-33.
    updateProjectLabel();
    setSize (980, 760);
    updateProjectLabel();
    appendLog ("Main component created");

    if (! screenshotMode)
    {
        engine.startGrowthThread();
        startTimerHz (30);

        if (shaderBackgroundEnabled)
            shaderBackground.attachTo (*this);
    }
}

//==============================================================================
void MainComponent::startAudioInitialisation (std::function<void()> onDone)
{
    initialiseAudio (std::move (onDone));
}

void MainComponent::paint (juce::Graphics& g)
{
    // The animated background shows through: on screen once it is attached, and in a screenshot,
    // whose composite draws it under this paint.
    if (shaderBackgroundEnabled && (screenshotRun || shaderBackground.isAttached()))
        return;

    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

//==============================================================================
void MainComponent::appendLog (const juce::String& line)
{
    DevLog::write (line);
    refreshLogView();
}

void MainComponent::refreshLogView()
{
    if (! devLogView.isVisible())
        return;

    devLogView.setText (DevLog::snapshot(), false);
    devLogView.moveCaretToEnd();
}

int MainComponent::loadCalibratedLatencySamples (const juce::String& deviceName, double sampleRate) const
{
    return bramble::loadCalibratedLatencySamples (deviceName, sampleRate);
}

//==============================================================================
void MainComponent::seedDefaultKeyboardMappings()
{
    bramble::DefaultKeyBindings::seedOnce (dispatcher, AppSettings::get(), juce::KeyPress::F11Key);
}

void MainComponent::toggleSyncRecord()
{
    const auto on = ! syncRecordToggle.getToggleState();
    syncRecordToggle.setToggleState (on, juce::dontSendNotification);
    engine.syncRecord.exchange (on);
    AppSettings::get().setValue ("syncRecord", on);
    appendLog (on ? "Sync record on" : "Sync record off");
}
