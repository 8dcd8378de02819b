#pragma once

#include "app/KeyboardFocusReturn.h"
#include "app/MidiDeviceListWatcher.h"
#include "app/WindowCentring.h"
#include "app/WindowVisibilityWatcher.h"
#include "controls/MidiActionDispatcher.h"
#include "core/CallbackTimer.h"
#include "engine/LoopEngine.h"
#include "host/AudioBackend.h"
#include "host/LatencyCalibrator.h"
#include "host/StandaloneAudioHost.h"
#include "panels/GroovePanel.h"
#include "panels/HarmonizerSettings.h"
#include "panels/HarmonyKeysComponent.h"
#include "panels/PadTouchCalibration.h"
#include "panels/PopupLearn.h"
#include "panels/TempoSettings.h"
#include "projects/ProjectSession.h"
#include "screenshot/ScreenshotScene.h"
#include "services/Analytics.h"
#include "services/Announcement.h"
#include "services/AnnouncementsClient.h"
#include "services/FeedbackClient.h"
#include "services/FeedbackPanel.h"
#include "settings/MidiDeviceListProvider.h"
#include "ui/AddTrackPanel.h"
#include "ui/FpsOverlay.h"
#include "ui/IconButton.h"
#include "ui/InputActivityStrip.h"
#include "ui/LogoComponent.h"
#include "ui/ModalScrim.h"
#include "ui/PadGridComponent.h"
#include "ui/PanelPositionMenuItem.h"
#include "ui/ProjectPanel.h"
#include "ui/PromptWindow.h"
#include "ui/ShaderBackground.h"
#include "ui/SplitterBar.h"
#include "ui/TrackControlComponent.h"
#include "ui/TrackEditOverlay.h"
#include "ui/TracksGrid.h"
#include "ui/UiClock.h"

class PortVisibilityPanel;
class SettingsPanel;
class BarsPopupContent;
class GridDensityPopupContent;
class HarmonizerPopupContent;
class TempoPopupContent;
class TrackEffectsPopupContent;

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <vector>

class PortVisibilityPanel;
struct MainComponentTestAccess;

//==============================================================================
/**
    The main window's content and the hub of the running program: owns (or borrows) the loop
    engine, the latency record and the audio backend, builds every widget in a fixed order,
    runs the 30 Hz UI tick and starts the audio device when its owner asks.

    Message thread only, but for the backend's log sink, which may be called on any thread.
*/
class MainComponent : public juce::Component,
                      private juce::Timer,
                      private juce::ComponentListener,
                      private bramble::ProjectSession::Host
{
public:
    //==============================================================================
    using CallbackTimer = bramble::CallbackTimer;

    using TempoSettings = bramble::TempoSettings;
    using HarmonizerSettings = bramble::HarmonizerSettings;

    struct WantedTrackSource
    {
        int wanted = 0;
        int applied = 0;
    };

    enum class PadSplit
    {
        Bottom = 0,
        Right = 1,
        Top = 2,
        Left = 3
    };

    enum class PadPanelMode
    {
        Pads = 0,
        HarmonyKeys = 1,
        DrumMachine = 2
    };

    //==============================================================================
    /** The program's constructor: owns a new engine, latency record and audio host. The device
        stays closed until startAudioInitialisation. screenshotMode: nothing ticks.
    */
    explicit MainComponent (bool screenshotMode);

    /** The same over borrowed objects, which must outlive the component. */
    MainComponent (LoopEngine& engine, AudioBackend& backend, LatencyCalibrator& calibrator, bool screenshotMode);

    ~MainComponent() override;

    //==============================================================================
    /** Opens the audio device; onDone runs once on the message thread when that has finished,
        whether the device opened or not, unless the component is gone by then.
    */
    void startAudioInitialisation (std::function<void()> onDone);

    /** Before the program quits: saves a scratch project with a loop silently, asks before
        unsaved changes of a named project are lost, and runs continuation only when the quit
        may go on. A request while its question is up does nothing.
    */
    void promptSaveBeforeQuit (std::function<void()> continuation);

    /** Asks, once, whether usage events may be sent, unless the user has chosen already; only
        "Sure, send stats" turns them on. Message thread, after the component is on screen.
    */
    void maybeAskAnalyticsConsent();

    bool isQuitPromptShowing() const noexcept { return quitPromptShowing; }

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    bool keyStateChanged (bool isKeyDown) override;

    //==============================================================================
    /** The names joined with ", ", or "(none)". */
    static juce::String formatList (const juce::StringArray& names);

    /** The buffer sizes the buffer box offers. */
    static constexpr int bufferSizeChoices[] = { 64, 128, 256, 480, 512, 1024 };

    /** Block length in milliseconds with two decimals and " ms", or "unknown". */
    static juce::String formatLatencyMs (double sampleRate, int samples);

    /** The stored calibrated latency of a device in samples at a rate; any thread. */
    int loadCalibratedLatencySamples (const juce::String& deviceName, double sampleRate) const;

    //==============================================================================
    // Screenshot scene (MainComponentScreenshotScene.cpp)

    /** Stages a still scene on a component built in screenshot mode, before it is painted: the
        engine without a device, the scene's tracks, layout, title, meters and size. Writes no
        setting and starts nothing. Message thread.
    */
    void buildScreenshotScene (const bramble::screenshot::SceneConfig& scene);

    /** The ring halos of the track tiles: centre and radius in component pixels and the
        state's colour. Message thread.
    */
    std::vector<ShaderBackground::Circle> collectShaderCircles() const;

private:
    friend struct MainComponentTestAccess;

    //==============================================================================
    void commonInit (bool screenshotMode);
    void timerCallback() override;
    void componentVisibilityChanged (juce::Component&) override;

    void appendLog (const juce::String& line);
    void refreshLogView();
    void armOrFire (const juce::String& actionId, const std::function<void()>& fire);
    void setLearnModeActive (bool on);
    void setLearnBanner (juce::Colour colour, const juce::String& text);
    // Says on the banner that the key that went down gave no key press, when none came.
    void reportUnboundKey();
    void seedDefaultKeyboardMappings();
    void handleMidiBound (const juce::String& actionId, const MidiTrigger& trigger);
    void handleKeyBound (const juce::String& actionId, const KeyTrigger& trigger);
    void registerGlobalActions();
    void registerPadActions();
    void registerEffectActions (const juce::String& prefix, std::function<TrackEffects*()> getEffects, std::function<void()> onChanged);
    void unregisterEffectActions (const juce::String& prefix);
    void flashControlForAction (const juce::String& actionId);
    void toggleSyncRecord();

    // Track tiles.
    void buildFirstTrackControls();
    void addTrackBelow();
    void buildTrackControlForIndex (int index);
    void removeLastTrackControl();
    void markProjectDirty();
    void updateProjectLabel();
    void updateWarningBand();
    void layoutTracksArea (juce::Rectangle<int> area);

    // The UI tick.
    struct TrackLamps
    {
        bool effects = false, midiIn = false, midiOut = false;
    };

    // samplesPerBeat: the project's beat, for the beats a tagged loop holds (its tag when 0);
    // capacity: the buffer a recording fills, read through the engine.
    static TrackViewState buildTrackView (const LoopTrack& track, int index, double sampleRate, const juce::String& countdown, int beatsPerBar,
                                          double samplesPerBeat, int capacity);
    static TrackLamps lampsFor (const LoopTrack& track, juce::uint32 nowMs);
    void updateLoopUi();
    void publishShaderCircles();
    void publishPendingLoopEvent();
    void updateTempoButton();
    void updateStatusTexts();
    static juce::String formatSeconds (int samples, double sampleRate);

    // Audio start.
    void initialiseAudio (std::function<void()> onDone);
    void continueAudioStart (bool granted, std::function<void()> onDone);
    void populateAudioSettingsBoxes();
    void populateOutputDeviceBox();
    void populateInputDeviceBox();
    void populateTrackSourceBoxes (bool restoreSaved);
    void populateTrackMidiBoxes (bool restoreSaved);
    void applyTrackSourceSelection (int trackIndex);
    void applyTrackMidiInSelection (int trackIndex, const juce::String& identifier, int channel);
    void applyTrackMidiOutSelection (int trackIndex, const juce::String& identifier, int channel);
    void checkDeviceListChangedSinceLastRun();

    //==============================================================================
    std::unique_ptr<LoopEngine> ownedEngine;
    std::unique_ptr<LatencyCalibrator> ownedCalibrator;
    std::unique_ptr<StandaloneAudioHost> ownedHost;
    LoopEngine& engine;
    LatencyCalibrator& calibrator;
    AudioBackend& backend;
    bramble::MidiDeviceListWatcher midiDeviceListConnection;
    MidiActionDispatcher dispatcher;
    ProjectPanel loopMenuButton;
    ModalScrim modalScrim;
    int scrimCount = 0;
    bool quitPromptShowing = false;
    juce::Viewport tracksViewport;
    TracksGrid tracksGrid;
    LogoComponent logo;
    InputActivityStrip inputStrip;
    std::vector<float> screenshotInputLevels;
    juce::Label statusLabel, latencyLabel;
    juce::TextButton calibrateButton;
    juce::Label calibrationHintLabel;
    juce::TextButton rescanButton;
    juce::ToggleButton lowLatencyToggle, monitoringToggle;
    juce::Label projectLabel;
    juce::Label driverLabel;
    juce::ComboBox driverBox;
    juce::Label bufferLabel;
    juce::ComboBox bufferBox;
    juce::Label outputLabel;
    juce::ComboBox outputBox;
    juce::Label inputLabel;
    juce::ComboBox inputBox;
    juce::Label tracksPerRowLabel;
    juce::Slider tracksPerRowSlider;
    juce::Label rowHeightLabel;
    juce::Slider rowHeightSlider;
    juce::Label devLogLabel;
    juce::TextEditor devLogView;
    juce::TextButton toneButton;
    std::vector<std::unique_ptr<TrackControlComponent>> trackControls;
    IconButton stopAllButton, playAllButton;
    AddTrackPanel addTrackTile;
    IconButton tempoButton, harmonizerButton, cogButton;
    bool learnModeActive = false;
    // A key went down while learn mode listened and no key press has followed yet.
    bool keyDownUnpressed = false;
    juce::TextButton learnBanner;
    bool audioWarningVisible = false;
    juce::String audioProblems;

    // The device its driver stopped (a sound server gone), as the tick last saw it; the ticks
    // until the next try to reopen it; the last command that could not run without it.
    bool audioDeviceLost = false;
    int ticksUntilDeviceReopen = 0;
    juce::String refusedWithoutDevice;
    juce::TextButton audioWarningButton;
    bool audioClosedOnSuspend = false;
    IconButton fullscreenButton;
    bool immersiveMode = false;
    IconButton layoutButton, editTracksButton;
    bool trackEditMode = false;
    TrackEditOverlay trackEditOverlay;
    std::unique_ptr<PadTouchCalibration> padTouchCalibration;
    bool focusGrabbed = false;
    juce::ToggleButton syncRecordToggle, analyticsToggle, fpsToggle;
    IconButton padsButton;
    PadGridComponent padGrid;
    bool padGridVisible = false;
    HarmonyKeysComponent harmonyKeys;
    GroovePanel groovePanel;
    PadPanelMode padPanelMode = PadPanelMode::Pads;
    PadSplit padSplit = PadSplit::Bottom;
    int tracksPerRowCompact = 1;
    float padSplitFraction = 0.4f;
    SplitterBar padSplitter;
    juce::Rectangle<int> padPanelArea;
    juce::TextButton controlsButton;
    juce::Component::SafePointer<juce::DialogWindow> controlsWindow;
    ShaderBackground shaderBackground;
    WindowVisibilityWatcher windowVisibility;
    int shaderRepaintCounter = 0, midiRetryCounter = 0;
    bool shaderBackgroundEnabled = false;
    FpsOverlay fpsOverlay;
    juce::TextButton devLogButton;
    std::unique_ptr<juce::FileChooser> fileChooser;
    juce::Component::SafePointer<juce::AlertWindow> messageBox;
    juce::Component::SafePointer<juce::DialogWindow> settingsWindow;
    bramble::FeedbackClient feedbackClient;
    bramble::AnnouncementsClient announcementsClient;
    std::vector<bramble::Announcement> announcements;
    // When the running fetch started, and what the News page says of the last one that failed.
    juce::Time newsFetchStarted;
    juce::String newsFetchNote;
    CallbackTimer newsTimer;
    bramble::Analytics analytics;
    bool populatingDriverAndBuffer = false, populatingOutputs = false, populatingInputs = false, populatingSources = false;
    std::map<int, WantedTrackSource> wantedTrackSources;
    bool reconcilingHarmonies = false;

    // Ticks since the MIDI device lists were last compared (once a second).
    int midiListPollCounter = 0;

    /** Asks for the record-audio permission; the framework grants it at once on this platform. */
    std::function<void (std::function<void (bool)>)> requestMicrophonePermission;

    // Takes the keyboard focus back when another of the program's windows closes with it.
    KeyboardFocusReturn focusReturn { *this };

    // Centres the alerts and dialog windows on this component.
    WindowCentring windowCentring { *this };

    // Windows (MainComponentWindows.cpp)
    void initWindowControls();
    void showSettingsWindow();
    std::unique_ptr<SettingsPanel> buildSettingsPanel();
    void showMidiMappingsWindow();
    SettingsPanel* findOpenSettingsPanel() const;
    // What the Audio page says about the last buffer size asked for; shown while the settings are open.
    void setAudioSetupNote (const juce::String& text);
    juce::String audioSetupNote;
    void pushModalScrim();
    void popModalScrim();
    void dismissModalDialog (juce::Component::SafePointer<juce::DialogWindow>& window);
    void askAfterFailedQuitSave (const juce::String& error, std::function<void()> continuation);
    static int calibrationTestPad (const std::function<juce::String (int)>& labelForPad);
    void openPadTouchCalibrationFromSettings();
    void showPadTouchCalibration();
    void wirePortsTab (PortVisibilityPanel& panel);

    // Loop menu (MainComponentLoopMenu.cpp)
    struct SavedLoop
    {
        juce::String name;
        juce::File projectXml;
    };

    static std::vector<SavedLoop> listSavedLoops (const juce::File& library);
    juce::PopupMenu buildSavedLoopList();
    juce::PopupMenu buildLoopMenu();
    void showStandaloneLoopMenu();
    void showLoopTileMenu (juce::PopupMenu menu);

    // Services (MainComponentServices.cpp)
    void applyAnalyticsConsent (bool yes);
    void fetchAnnouncements();
    int countUnseenAnnouncements() const;
    juce::String getNewsMenuItemText() const;
    void refreshAnnouncementsBadge();
    void markAnnouncementsSeen();
    void showNewsWindow();
    void wireFeedbackSender (SettingsPanel& panel);
    void sendFeedback (const juce::String& message,
                       const juce::String& email,
                       bool consent,
                       juce::Component& form,
                       std::function<void (FeedbackPanel::State, const juce::String&)> setState);

    juce::Component::SafePointer<PromptWindow> consentPrompt;
    // Devices (MainComponentAudio.cpp)
    void initDeviceControls();
    void startRoutingAndMidi();
    void runAudioSwitch (std::function<void()> change);
    void applySelectedAudioDriver();
    void applySelectedOutputDevice();
    void applySelectedInputDevice();
    void applySelectedBufferSize();
    void rescanAudioDevices();
    void restartAudioDevice();
    void refillAfterDeviceChange();
    void refillTrackBoxesAfterDeviceChange();
    void handleAppSuspended();
    void handleAppResumed();
    void setSettingsAudioBusy (bool busy);
    bool isSettingsWindowOpen() const;

    // True after a start whose device did not open, until a device change opens one: that
    // change then sets up what the start skipped (routing, MIDI inputs, the MIDI watcher).
    bool midiStartPending = false;

    // The delayed device switch under the settings window's overlay waits on this clock.
    bramble::UiClock* audioSwitchClock = &bramble::UiClock::framework();

    // Device list (MainComponentDeviceList.cpp)
    juce::String buildDeviceListSnapshot();

    // Calibration (MainComponentCalibration.cpp)
    void startLatencyCalibration();
    void finishLatencyCalibration();
    void serviceLatencyCalibration();
    static juce::String calibrationKey (const juce::String& deviceName);
    juce::String currentAudioDeviceName() const;

    // Ticks for which a running measurement's capture has not moved, and where it stood.
    int calibrationStalledTicks = 0;
    int calibrationLastCapturePos = 0;
    // Layout (MainComponentLayout.cpp)
    static constexpr float kMinPadSplitFraction = 0.15f;
    static constexpr float kMaxPadSplitFraction = 0.85f;

    int getTracksPerRow() const;
    int getRowHeight() const;
    bool isCompactLayout() const;
    static juce::String padSplitName (PadSplit split);
    void layoutChrome (juce::Rectangle<int>& area, bool compact);
    void layoutTransportBar (juce::Rectangle<int>& area, bool compact);
    void layoutPadPanel (juce::Rectangle<int>& area);
    void hideChrome();
    void storeLayoutSetting (const juce::String& key, const juce::var& value);
    void setImmersiveMode (bool on);
    void showImmersiveState();
    void setTrackEditMode (bool on);
    void setPadGridVisible (bool visible);
    void setPadPanelMode (PadPanelMode mode);
    void setDevLogVisible (bool visible);
    void finishPadSideChange();
    void dragPadSplitter (juce::Point<int> position);
    float rawPadTouch (const juce::MouseEvent& event) const;
    bool handleEscapeKey();
    void initLayoutControls();

    bool splitterSideBySide = false;
    bool screenshotRun = false;

    // Start-up settings (MainComponentStartupSettings.cpp)
    void applyStartupSettings();

    // Controls (MainComponentControls.cpp)
    void initSettingsControls();
    void initHeaderControls();
    void refreshAudioDeviceWarning();
    void watchLostAudioDevice();
    std::function<void()> unlessDeviceLost (const juce::String& what, std::function<void()> fire);
    // Learn (MainComponentLearn.cpp)
    bool armLearnFor (const juce::String& actionId);
    static PopupLearn makePopupLearn (MainComponent* main, const juce::String& prefix);
    void initLearnControls();

    // Cog menu (MainComponentCogMenu.cpp)
    struct CogMenu
    {
        juce::PopupMenu menu;
        std::function<void (int result)> handleResult;
    };

    CogMenu buildCogMenu();
    void showCogMenu();
    // Tracks (MainComponentTracks.cpp)
    // Whether lowering the track count may drop tracks that are not Empty: only a project load
    // and a fresh project may.
    enum class LoopsOnRemoval
    {
        keep,
        discard
    };

    void initTrackEditOverlay();
    bool refuseTrackBeyondCap();
    void removeLastLoopTrack (LoopsOnRemoval loops = LoopsOnRemoval::keep);
    void addLoopTrack();
    void setLoopTrackCount (int count, LoopsOnRemoval loops = LoopsOnRemoval::keep);
    void syncTrackControlsToEngine();
    void engineStateRestored();
    void refreshAfterTrackChange();
    void reconcileHarmoniesTracks();
    void deleteEmptyTrack (int index);
    void moveLoopTrack (int from, int to);
    void keepHarmoniesTracksBesideLeaders();
    void saveTrackRoutingByPosition();
    bool sessionHasLoops() const;

    // Routing (MainComponentRouting.cpp)
    juce::String sourceName (int sourceValue) const;
    static int sourceValueToItemId (int sourceValue) noexcept;
    static int itemIdToSourceValue (int itemId) noexcept;
    static juce::String getTrackSourceKey (int index);
    static juce::String getTrackMidiInKey (int index);
    static juce::String getTrackMidiOutKey (int index);
    static juce::String getTrackMidiInChannelKey (int index);
    static juce::String getTrackMidiOutChannelKey (int index);
    static juce::String formatMidiChannel (int channel);
    static juce::String formatMidiRouting (const juce::String& identifier, int channel);
    static juce::StringArray hiddenPorts (const char* settingsKey);
    juce::String audioInputPortKey (const juce::String& label) const;
    juce::StringArray getCurrentInputChannelNames() const;
    std::function<bool (const juce::String&, int)> makeMidiActivityQuery() const;
    void applyHiddenPortsChange (const juce::String& settingsKey, const juce::StringArray& sectionPortKeys,
                                 const juce::StringArray& hiddenKeys);

    bramble::MidiDeviceListProvider midiDeviceList;

    // Save flows (MainComponentSaveFlows.cpp): the prompts, and what the project session asks of the window.
    // onName gets the usable name (defaultName when the typed one has no legal character).
    void promptForName (const juce::String& title, const juce::String& message, const juce::String& defaultName,
                        std::function<void (const juce::String&)> onName);
    void showWarning (const juce::String& title, const juce::String& message, bool attached) override;

    // When set, shows each warning in place of a prompt window (tests without a display).
    std::function<void (const juce::String& title, const juce::String& message)> warningPresenter;

    void logLine (const juce::String& line) override;
    void askQuestion (const juce::String& title, const juce::String& message, std::vector<Choice> choices, int safeResult,
                      std::function<void (int result)> onAnswer) override;
    void askForName (const juce::String& title, const juce::String& message, const juce::String& defaultName,
                     std::function<void (const juce::String& name)> onName) override;
    void chooseFileToWrite (const juce::String& title, const juce::File& start, const juce::String& patterns,
                            std::function<void (const juce::File& chosen)> onChosen) override;
    void chooseFileToRead (const juce::String& title, const juce::File& start, const juce::String& patterns,
                           std::function<void (const juce::URL& chosen)> onChosen) override;
    void projectLabelChanged() override;
    void showProjectProgress (const juce::String& text) override;
    void autosaveFailureChanged() override;
    void setTrackCount (int count) override;
    void tracksReplaced (bool routingFromSettings) override;
    void tempoChanged() override;
    void relayout() override;
    juce::String trackSourceName (int sourceValue) const override;
    bool hostOwnsPersistence() const override;
    bool hasDeviceControls() const override;
    bool isScreenshotRun() const override;

    // What the settings file had to leave out, shown in the warning band until tapped away;
    // settingsLeftOutChanges is the store's count when it was last looked at.
    juce::String settingsLeftOut;
    int settingsLeftOutChanges = 0;
    void checkSettingsLeftOut();

    // The current project, its saves, autosave, loads, shares and imports.
    bramble::ProjectSession projectSession { engine, *this };

    // Popups (MainComponentPopups.cpp)
    void initPopupControls();
    void launchPopup (std::unique_ptr<juce::Component> content, juce::Component& anchor);
    bool isPopupTrackIndex (int trackIndex) const;
    static double lastSetTempo();
    std::unique_ptr<TempoPopupContent> buildTempoPopup();
    void showTempoPopup();
    std::unique_ptr<BarsPopupContent> buildBarsPopup (int trackIndex);
    void showBarsPopupForTrack (int trackIndex);
    void tagTrackBars (int trackIndex, double bars, int beatsPerBar);
    std::unique_ptr<TrackEffectsPopupContent> buildTrackEffectsPopup (int trackIndex);
    void showTrackEffectsPopup (int trackIndex);
    std::unique_ptr<TrackEffectsPopupContent> buildGrooveEffectsPopup();
    void showGrooveEffectsPopup();
    std::unique_ptr<HarmonizerPopupContent> buildHarmonizerPopup();
    void showHarmonizerPopup();
    juce::String harmonizerStatusText() const;
    std::unique_ptr<GridDensityPopupContent> buildGridDensityPopup();
    void showGridDensityPopup();
    void pickPadSide (int side);

    // Where launchPopup hands a content and its anchor instead of a call-out box, when set.
    std::function<void (std::unique_ptr<juce::Component>, juce::Component&)> popupLauncher;

    TempoSettings currentTempoSettings (bool* tempoFromBars = nullptr) const;
    void closeProjectPopups();

    // Counts project replacements and track removals: the popups opened before one close, and
    // what they report afterwards is dropped.
    int popupGeneration = 0;
    std::vector<juce::Component::SafePointer<juce::Component>> openPopups;

    // Appliers (MainComponentAppliers.cpp)
    HarmonizerSettings currentHarmonizerSettings() const;
    void applyHarmonizerSettings (const HarmonizerSettings& settings);
    void applyTempoSettings (const TempoSettings& settings);
    void startGroove (bramble::GrooveSection section);
    void saveGrooveEffects();
    void applyGridSettings();

    // Pad panel (MainComponentPadPanel.cpp)
    /** The pad panel mode menu and its two callbacks, apart so that tests need no window. */
    struct PadPanelModeMenu
    {
        juce::PopupMenu menu;
        std::function<void (int result)> handleResult;
        std::function<void (PanelPositionMenuItem::Side)> handlePick;
    };

    void initPadPanelControls();
    void stepDrumKit (int delta);
    GroovePanel::State makeGrooveState() const;
    void chooseGrooveStyle (int style);
    void grooveStartStop();
    void grooveSection (bramble::GrooveSection section);
    void setGrooveLevel (float level);
    PadPanelModeMenu buildPadPanelModeMenu();
    void showPadPanelModeMenu (juce::Component& anchor);

    // Tick (MainComponentTick.cpp)
    /** What the status labels were last set from, so that an unchanged device formats nothing. */
    struct ShownStatus
    {
        double sampleRate = -1.0;
        int blockSize = -1, latency = -1;
        juce::String status, latencyText;
    };

    ShownStatus shownStatus;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MainComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
