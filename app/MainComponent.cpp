#include "app/MainComponent.h"

#include "controls/DefaultKeyBindings.h"
#include "core/AppSettings.h"
#include "core/DevLog.h"
#include "host/BackendServices.h"

namespace
{
constexpr juce::uint32 kBannerArmedColour = 0xffb9822f;
constexpr juce::uint32 kBannerBoundColour = 0xff2f9e63;
constexpr juce::uint32 kBannerIdleColour = 0xff4a8cff;
constexpr int kNewsIntervalMs = 7200000;
constexpr int kFlashMs = 120;

struct EffectAction
{
    const char* name;
    bool TrackEffects::Settings::*onSwitch;
    float TrackEffects::Settings::*level;
};

const EffectAction kEffectActions[] = {
    { "drive", &TrackEffects::Settings::driveOn, &TrackEffects::Settings::drive },
    { "filter", &TrackEffects::Settings::filterOn, &TrackEffects::Settings::filter },
    { "delay", &TrackEffects::Settings::delayOn, &TrackEffects::Settings::delayMix },
    { "reverb", &TrackEffects::Settings::reverbOn, &TrackEffects::Settings::reverbMix },
};

juce::String quoted (const juce::String& text)
{
    return "\"" + text + "\"";
}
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
}

//==============================================================================
void MainComponent::commonInit (bool screenshotMode)
{
    auto& settings = AppSettings::get();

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
    tracksViewport.setViewedComponent (&tracksGrid, false);
    tracksViewport.setScrollBarsShown (true, false);
    addAndMakeVisible (tracksViewport);
    addAndMakeVisible (logo);

    // 11. The status lines (shown by the settings page).
    statusLabel.setText ("Initializing audio...", juce::dontSendNotification);
    latencyLabel.setText ("Latency: waiting for audio device", juce::dontSendNotification);

    // 16. The first track tiles.
    buildFirstTrackControls();

    // 21. Learn banner, shown by the layout while learn mode is on.
    learnBanner.setClickingTogglesState (false);
    learnBanner.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    learnBanner.onClick = [this] { setLearnModeActive (false); };
    addChildComponent (learnBanner);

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

    // 31. The add-track tile after the last track tile.
    addTrackTile.onClick = [this] { addTrackBelow(); };
    tracksGrid.addAndMakeVisible (addTrackTile);

    // 32-33.
    updateProjectLabel();
    setSize (980, 760);
    updateProjectLabel();
    appendLog ("Main component created");

    if (! screenshotMode)
        startTimerHz (30);
}

//==============================================================================
void MainComponent::startAudioInitialisation (std::function<void()> onDone)
{
    initialiseAudio (std::move (onDone));
}

void MainComponent::promptSaveBeforeQuit (std::function<void()> continuation)
{
    if (quitPromptShowing)
        return;

    if (continuation != nullptr)
        continuation();
}

void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

bool MainComponent::keyPressed (const juce::KeyPress& key)
{
    auto code = key.getKeyCode();

    if (code >= 'a' && code <= 'z')
        code = code - 'a' + 'A';

    const auto mods = key.getModifiers().getRawFlags()
                      & (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier);

    return dispatcher.handleKeyPress (code, mods);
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
void MainComponent::armOrFire (const juce::String& actionId, const std::function<void()>& fire)
{
    if (! learnModeActive)
    {
        if (fire != nullptr)
            fire();

        return;
    }

    dispatcher.armLearn (actionId);
    setLearnBanner (juce::Colour (kBannerArmedColour),
                    "Listening for " + quoted (actionId) + ": press a key or send MIDI. Tap here to cancel.");
    appendLog ("Learn: armed " + actionId + ", press a key or send a MIDI message");
}

void MainComponent::setLearnModeActive (bool on)
{
    if (on == learnModeActive)
        return;

    learnModeActive = on;

    if (on)
    {
        trackEditMode = false;
        trackEditOverlay.setVisible (false);
        setLearnBanner (juce::Colour (kBannerIdleColour), "Learn mode: tap a control, then press a key or send MIDI. Tap here to finish.");
        appendLog ("Learn: tap a control to arm it, then press a key or send a MIDI message");
    }
    else
    {
        dispatcher.armLearn ({});
        appendLog ("Learn off");
    }

    learnBanner.setVisible (learnModeActive);
    resized();
}

void MainComponent::setLearnBanner (juce::Colour colour, const juce::String& text)
{
    learnBanner.setColour (juce::TextButton::buttonColourId, colour);
    learnBanner.setButtonText (text);
}

void MainComponent::seedDefaultKeyboardMappings()
{
    bramble::DefaultKeyBindings::seedOnce (dispatcher, AppSettings::get(), juce::KeyPress::F11Key);
}

void MainComponent::handleMidiBound (const juce::String& actionId, const MidiTrigger& trigger)
{
    dispatcher.persistTo (AppSettings::get(), "midiMappings");
    appendLog ("MIDI bound: " + actionId + " -> " + trigger.describe());

    if (learnModeActive)
        setLearnBanner (juce::Colour (kBannerBoundColour),
                        "Bound " + quoted (actionId) + " to " + trigger.describe() + ". Tap another control, or tap here to finish.");
}

void MainComponent::handleKeyBound (const juce::String& actionId, const KeyTrigger& trigger)
{
    dispatcher.persistKeyboardTo (AppSettings::get(), "keyboardMappings");

    const auto description = trigger.keyCode == 0 ? juce::String ("(unbound)")
                                                  : juce::KeyPress (trigger.keyCode, juce::ModifierKeys (trigger.modifiers), 0).getTextDescription();
    appendLog ("Key bound: " + actionId + " -> " + description);

    if (learnModeActive)
        setLearnBanner (juce::Colour (kBannerBoundColour),
                        "Bound " + quoted (actionId) + " to key " + description + ". Tap another control, or tap here to finish.");
}

void MainComponent::registerGlobalActions()
{
    dispatcher.registerTrigger ("global.stopAll", [this] { engine.requestStopAll(); });
    dispatcher.registerTrigger ("global.playAll", [this] { engine.requestPlayAll(); });
    dispatcher.registerTrigger ("global.toggleFullscreen", [this] { setImmersiveMode (! immersiveMode); });
    dispatcher.registerTrigger ("global.toggleSyncRecord", [this] { toggleSyncRecord(); });
}

void MainComponent::toggleSyncRecord()
{
    const auto on = ! syncRecordToggle.getToggleState();
    syncRecordToggle.setToggleState (on, juce::dontSendNotification);
    engine.syncRecord.exchange (on);
    AppSettings::get().setValue ("syncRecord", on);
    appendLog (on ? "Sync record on" : "Sync record off");
}

void MainComponent::setImmersiveMode (bool on)
{
    immersiveMode = on;
}

void MainComponent::registerPadActions()
{
    for (int n = 1; n <= 16; ++n)
        dispatcher.registerVelocityTrigger ("pad." + juce::String (n) + ".hit",
                                            [this, n] (float velocity) {
                                                if (velocity > 0.0f)
                                                    engine.triggerPad (n - 1, velocity);
                                            });
}

void MainComponent::registerEffectActions (const juce::String& prefix, std::function<TrackEffects*()> getEffects, std::function<void()> onChanged)
{
    for (const auto& action : kEffectActions)
    {
        const juce::String name (action.name);
        const auto isFilter = name == "filter";

        dispatcher.registerTrigger (prefix + "fx." + name + "Toggle",
                                    [getEffects, onChanged, action] {
                                        auto* effects = getEffects();

                                        if (effects == nullptr)
                                            return;

                                        auto settings = effects->getSettings();
                                        settings.*action.onSwitch = ! (settings.*action.onSwitch);
                                        effects->setSettings (settings);

                                        if (onChanged != nullptr)
                                            onChanged();
                                    });

        dispatcher.registerContinuous (prefix + "fx." + name,
                                       [getEffects, onChanged, action, isFilter] (float value) {
                                           auto* effects = getEffects();

                                           if (effects == nullptr)
                                               return;

                                           auto settings = effects->getSettings();
                                           settings.*action.level = isFilter ? 2.0f * value - 1.0f : value;
                                           settings.*action.onSwitch = true;
                                           effects->setSettings (settings);

                                           if (onChanged != nullptr)
                                               onChanged();
                                       });
    }
}

void MainComponent::unregisterEffectActions (const juce::String& prefix)
{
    for (const auto& action : kEffectActions)
    {
        dispatcher.unregister (prefix + "fx." + action.name + "Toggle");
        dispatcher.unregister (prefix + "fx." + action.name);
    }
}

void MainComponent::flashControlForAction (const juce::String& actionId)
{
    juce::StringArray parts;
    parts.addTokens (actionId, ".", {});

    if (parts.size() == 3 && parts[0] == "pad")
    {
        padGrid.flashPad (parts[1].getIntValue() - 1, 0.9f);
        return;
    }

    if (parts.size() == 3 && parts[0] == "track")
    {
        const auto k = parts[1].getIntValue();

        if (k >= 1 && k <= (int) trackControls.size())
            trackControls[(size_t) k - 1]->flashButtonForAction (parts[2]);

        return;
    }

    const auto flashDown = [] (IconButton& button) {
        button.setState (juce::Button::buttonDown);
        juce::Component::SafePointer<IconButton> safe (&button);
        juce::Timer::callAfterDelay (kFlashMs,
                                     [safe] {
                                         if (safe != nullptr)
                                             safe->setState (juce::Button::buttonNormal);
                                     });
    };

    if (actionId == "global.playAll")
        flashDown (playAllButton);
    else if (actionId == "global.stopAll")
        flashDown (stopAllButton);
    else if (actionId == "global.toggleFullscreen")
        fullscreenButton.flashPressed();
}
