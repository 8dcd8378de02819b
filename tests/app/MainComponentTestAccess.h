/*
 * Lets tests reach the private members of the main component through static functions that take
 * the component, call a private method, hand out a member or write a flag. It keeps no state of
 * its own, so whatever a test changes stays changed in that component, and returned references and
 * pointers into it end with it. The language grants this access only to a friend, so the struct's
 * name has to match the one MainComponent declares. Functions about projects go through the
 * component's session, where saves run on a writer thread and loads advance in ticks; some helpers
 * therefore only start such work, while others also wait for it.
 */
#pragma once

#include "app/MainComponent.h"
#include "panels/BarsPopupContent.h"
#include "panels/GridDensityPopupContent.h"
#include "panels/HarmonizerPopupContent.h"
#include "panels/TempoPopupContent.h"
#include "panels/TrackEffectsPopupContent.h"
#include "settings/SettingsPanel.h"
#include "tests/projects/ProjectSessionTestAccess.h"

//=======================================================================
/** The main component's private parts, for its tests. */
struct MainComponentTestAccess
{
    using Lamps = MainComponent::TrackLamps;

    // Runs one timer callback at once on the calling thread, so a test does not have to wait for
    // the message loop. Together with stopTicking, the test alone can decide when a tick comes.
    static void tick (MainComponent& c) { c.timerCallback(); }
    static bool isTicking (MainComponent& c) { return c.isTimerRunning(); }
    static void stopTicking (MainComponent& c) { c.stopTimer(); }
    static MidiActionDispatcher& dispatcher (MainComponent& c) { return c.dispatcher; }
    // Hands out the component's own container, not a copy. Look an element up again after adding
    // or removing tracks rather than keeping a reference to it across the change.
    static auto& tiles (MainComponent& c) { return c.trackControls; }
    static juce::Label& statusLabel (MainComponent& c) { return c.statusLabel; }
    static juce::Label& latencyLabel (MainComponent& c) { return c.latencyLabel; }
    static juce::Label& projectLabel (MainComponent& c) { return c.projectLabel; }
    static juce::ComboBox& bufferBox (MainComponent& c) { return c.bufferBox; }
    static juce::TextButton& learnBanner (MainComponent& c) { return c.learnBanner; }
    static bool immersiveMode (MainComponent& c) { return c.immersiveMode; }
    static juce::ToggleButton& syncRecordToggle (MainComponent& c) { return c.syncRecordToggle; }
    static TracksGrid& grid (MainComponent& c) { return c.tracksGrid; }
    static juce::Viewport& viewport (MainComponent& c) { return c.tracksViewport; }
    static AddTrackPanel& addTrackTile (MainComponent& c) { return c.addTrackTile; }
    // Goes through the private setter with all its effects; setLearnActiveFlag further down writes
    // the flag and nothing else.
    static void setLearnModeActive (MainComponent& c, bool on) { c.setLearnModeActive (on); }
    static void armOrFire (MainComponent& c, const juce::String& id, std::function<void()> fire) { c.armOrFire (id, fire); }
    static void keyBound (MainComponent& c, const juce::String& id, KeyTrigger key) { c.handleKeyBound (id, key); }
    static void removeLastTrackControl (MainComponent& c) { c.removeLastTrackControl(); }
    // Returns the connection member, a different object from the device list provider that
    // midiDevices hands out.
    static bramble::MidiDeviceListWatcher& midiWatcher (MainComponent& c) { return c.midiDeviceListConnection; }

    // Returns the stored member and makes no request, so a test can inspect it or put its own in
    // place.
    static auto& microphoneRequest (MainComponent& c) { return c.requestMicrophonePermission; }

    // Builds the view from a track alone, without a component. The fifth argument is fixed at 4
    // and the last is the track's own capacity, so a test cannot vary these two through this
    // helper.
    static TrackViewState view (const LoopTrack& t, int index, double rate, const juce::String& countdown = {}, double samplesPerBeat = 0.0)
    {
        return MainComponent::buildTrackView (t, index, rate, countdown, 4, samplesPerBeat, t.getCapacity());
    }

    // The time is an argument, so a test can pick the exact moment to look at and gets the same
    // result on each run.
    static Lamps lamps (const LoopTrack& t, juce::uint32 now) { return MainComponent::lampsFor (t, now); }

    // Windows
    static void showSettingsWindow (MainComponent& c) { c.showSettingsWindow(); }
    static void showMidiMappingsWindow (MainComponent& c) { c.showMidiMappingsWindow(); }
    // The caller owns the panel. For a panel that already sits in an open window, use
    // findOpenSettingsPanel, which returns a plain pointer without ownership.
    static std::unique_ptr<SettingsPanel> buildSettingsPanel (MainComponent& c) { return c.buildSettingsPanel(); }
    // The member is a safe pointer, so this is null when no window was opened or the window has
    // since been deleted. The same holds for controlsWindow, messageBox and consentPrompt.
    static juce::DialogWindow* settingsWindow (MainComponent& c) { return c.settingsWindow.getComponent(); }
    static juce::DialogWindow* controlsWindow (MainComponent& c) { return c.controlsWindow.getComponent(); }
    static SettingsPanel* findOpenSettingsPanel (MainComponent& c) { return c.findOpenSettingsPanel(); }
    static int scrimCount (MainComponent& c) { return c.scrimCount; }
    static ModalScrim& modalScrim (MainComponent& c) { return c.modalScrim; }
    static juce::ComboBox& driverBox (MainComponent& c) { return c.driverBox; }
    static juce::TextButton& controlsButton (MainComponent& c) { return c.controlsButton; }
    static bramble::ProjectSession& session (MainComponent& c) { return c.projectSession; }
    // A writable reference into the session: assigning to it changes which file counts as current
    // without loading or saving anything.
    static juce::File& currentProjectFile (MainComponent& c) { return ProjectSessionTestAccess::currentProjectFile (c.projectSession); }
    // Also writable, so a test can set or reset the mark directly. markProjectDirty takes the
    // component's own path instead.
    static bool& projectDirty (MainComponent& c) { return ProjectSessionTestAccess::projectDirty (c.projectSession); }
    static juce::File scratchDirectory (MainComponent& c) { return c.projectSession.scratchDirectory(); }
    static juce::AlertWindow* messageBox (MainComponent& c) { return c.messageBox.getComponent(); }
    static PadGridComponent& padGrid (MainComponent& c) { return c.padGrid; }
    // Null while no calibration exists. The component keeps the ownership, so the pointer must not
    // be used after the component has dropped or replaced the object.
    static PadTouchCalibration* padTouchCalibration (MainComponent& c) { return c.padTouchCalibration.get(); }
    static void showPadTouchCalibration (MainComponent& c) { c.showPadTouchCalibration(); }
    static void openPadTouchCalibrationFromSettings (MainComponent& c) { c.openPadTouchCalibrationFromSettings(); }
    // Needs no component: the outcome depends on the label function handed in, which a test can
    // write as a small lambda.
    static int calibrationTestPad (const std::function<juce::String (int)>& labels) { return MainComponent::calibrationTestPad (labels); }
    static juce::PopupMenu buildLoopMenu (MainComponent& c) { return c.buildLoopMenu(); }
    static juce::PopupMenu buildSavedLoopList (MainComponent& c) { return c.buildSavedLoopList(); }
    // Reduces the listing to its names and keeps the order in which listSavedLoops returns them,
    // so a test can check the sorting as well as the content. A library without loops gives an
    // empty array.
    static juce::StringArray savedLoopNames (const juce::File& library)
    {
        juce::StringArray names;

        for (const auto& loop : MainComponent::listSavedLoops (library))
            names.add (loop.name);

        return names;
    }

    // Services
    static PromptWindow* consentPrompt (MainComponent& c) { return c.consentPrompt.getComponent(); }
    static juce::ToggleButton& analyticsToggle (MainComponent& c) { return c.analyticsToggle; }
    static bramble::Analytics& analytics (MainComponent& c) { return c.analytics; }
    static void fetchAnnouncements (MainComponent& c) { c.fetchAnnouncements(); }
    // Returned as the juce::Timer base, which is enough to ask whether it runs, read its interval
    // or stop it.
    static juce::Timer& newsTimer (MainComponent& c) { return c.newsTimer; }
    static IconButton& cogButton (MainComponent& c) { return c.cogButton; }
    static juce::String newsMenuItemText (MainComponent& c) { return c.getNewsMenuItemText(); }
    static void showNewsWindow (MainComponent& c) { c.showNewsWindow(); }
    static void markAnnouncementsSeen (MainComponent& c) { c.markAnnouncementsSeen(); }

    // The form is handed over twice: as the component the message belongs to, and inside the
    // callback that shows each new state on it. The callback holds it by reference, so the form
    // has to outlive every call of that callback.
    static void sendFeedback (MainComponent& c, FeedbackPanel& form, const juce::String& message, const juce::String& email, bool consent)
    {
        c.sendFeedback (message, email, consent, form, [&form] (FeedbackPanel::State state, const juce::String& text) { form.setState (state, text); });
    }

    // For tests that bring any component as the form and record the states themselves. It sends an
    // empty email address and no consent; use the overload above to choose these.
    static void sendFeedback (MainComponent& c, juce::Component& form, const juce::String& message, std::function<void (FeedbackPanel::State, const juce::String&)> setState)
    {
        c.sendFeedback (message, {}, false, form, std::move (setState));
    }
    // Learn
    static bool armLearnFor (MainComponent& c, const juce::String& id) { return c.armLearnFor (id); }
    static PopupLearn makePopupLearn (MainComponent* c, const juce::String& prefix) { return MainComponent::makePopupLearn (c, prefix); }
    static bool learnModeActive (MainComponent& c) { return c.learnModeActive; }
    // Writes the flag and shows or hides the overlay by hand, keeping the two in step without
    // running the private setter. Use setTrackEditMode when the effects of the real switch matter.
    static void setTrackEditModeFlag (MainComponent& c, bool on)
    {
        c.trackEditMode = on;
        c.trackEditOverlay.setVisible (on);
    }
    // Reads the same flag as trackEditMode further down.
    static bool isTrackEditMode (MainComponent& c) { return c.trackEditMode; }
    static IconButton& playAllButton (MainComponent& c) { return c.playAllButton; }
    static void flash (MainComponent& c, const juce::String& id) { c.flashControlForAction (id); }
    // The component's own list, so a test can fill it without fetching anything.
    static std::vector<bramble::Announcement>& announcements (MainComponent& c) { return c.announcements; }
    static MainComponent::CogMenu cogMenu (MainComponent& c) { return c.buildCogMenu(); }

    // Background
    static std::vector<ShaderBackground::Circle> shaderCircles (MainComponent& c) { return c.collectShaderCircles(); }
    static ShaderBackground& shaderBackground (MainComponent& c) { return c.shaderBackground; }
    // A reference, so assigning to it turns the flag over with no other code run. The same goes
    // for screenshotRun below.
    static bool& shaderBackgroundEnabled (MainComponent& c) { return c.shaderBackgroundEnabled; }
    static bool& screenshotRun (MainComponent& c) { return c.screenshotRun; }
    // Devices
    static juce::ComboBox& outputBox (MainComponent& c) { return c.outputBox; }
    static juce::ComboBox& inputBox (MainComponent& c) { return c.inputBox; }
    static juce::TextButton& rescanButton (MainComponent& c) { return c.rescanButton; }
    static juce::ToggleButton& lowLatencyToggle (MainComponent& c) { return c.lowLatencyToggle; }
    static juce::TextButton& calibrateButton (MainComponent& c) { return c.calibrateButton; }
    static juce::Label& calibrationHint (MainComponent& c) { return c.calibrationHintLabel; }
    // Returns the safe pointer itself rather than the window it points to, so a test can also
    // assign to it. settingsWindow gives the plain pointer.
    static auto& settingsWindowPointer (MainComponent& c) { return c.settingsWindow; }
    // A reference to a pointer: a test can make the component use a clock of its own. That clock
    // must stay alive for as long as the component may ask it for the time.
    static bramble::UiClock*& audioSwitchClock (MainComponent& c) { return c.audioSwitchClock; }
    static void populateAudioSettingsBoxes (MainComponent& c) { c.populateAudioSettingsBoxes(); }
    static void populateOutputDeviceBox (MainComponent& c) { c.populateOutputDeviceBox(); }
    static void populateInputDeviceBox (MainComponent& c) { c.populateInputDeviceBox(); }
    // Calls the handler directly, so a test can play a suspend and the resume that follows without
    // any event from the platform.
    static void suspend (MainComponent& c) { c.handleAppSuspended(); }
    static void resume (MainComponent& c) { c.handleAppResumed(); }
    static juce::String deviceListSnapshot (MainComponent& c) { return c.buildDeviceListSnapshot(); }
    static void checkDeviceList (MainComponent& c) { c.checkDeviceListChangedSinceLastRun(); }
    static void startCalibration (MainComponent& c) { c.startLatencyCalibration(); }
    // Calls the finishing step at the moment the test chooses; nothing here waits for a
    // calibration to end.
    static void finishCalibration (MainComponent& c) { c.finishLatencyCalibration(); }
    // Layout
    using PadSplit = MainComponent::PadSplit;
    using PadPanelMode = MainComponent::PadPanelMode;

    /** The children the layout places, by member name. */
    static std::vector<std::pair<juce::String, juce::Component*>> layoutChildren (MainComponent& c)
    {
        // The names are typed by hand and have to follow the members when one is renamed. A child
        // that is added to the layout but not to this list stays unseen by tests that walk it. The
        // pointers lead into the component and are valid only while it lives.
        return { { "logo", &c.logo },
                 { "cogButton", &c.cogButton },
                 { "fullscreenButton", &c.fullscreenButton },
                 { "layoutButton", &c.layoutButton },
                 { "editTracksButton", &c.editTracksButton },
                 { "learnBanner", &c.learnBanner },
                 { "audioWarningButton", &c.audioWarningButton },
                 { "toneButton", &c.toneButton },
                 { "devLogLabel", &c.devLogLabel },
                 { "devLogView", &c.devLogView },
                 { "inputStrip", &c.inputStrip },
                 { "loopMenuButton", &c.loopMenuButton },
                 { "projectLabel", &c.projectLabel },
                 { "stopAllButton", &c.stopAllButton },
                 { "playAllButton", &c.playAllButton },
                 { "padsButton", &c.padsButton },
                 { "tempoButton", &c.tempoButton },
                 { "harmonizerButton", &c.harmonizerButton },
                 { "padSplitter", &c.padSplitter },
                 { "padGrid", &c.padGrid },
                 { "harmonyKeys", &c.harmonyKeys },
                 { "groovePanel", &c.groovePanel },
                 { "tracksViewport", &c.tracksViewport } };
    }

    // Writes the flag alone, for a test that needs the state without the effects of
    // setLearnModeActive.
    static void setLearnActiveFlag (MainComponent& c, bool on) { c.learnModeActive = on; }
    // Changes only the flag; the warning button from warningBand is not touched here.
    // refreshAudioDeviceWarning runs the component's own check instead.
    static void setWarningShown (MainComponent& c, bool on) { c.audioWarningVisible = on; }
    static bool warningShown (MainComponent& c) { return c.audioWarningVisible; }
    static juce::TextButton& warningBand (MainComponent& c) { return c.audioWarningButton; }
    static void markProjectDirty (MainComponent& c) { c.markProjectDirty(); }
    static auto& warningPresenter (MainComponent& c) { return c.warningPresenter; }
    // Writes the four fields as given, with no limit, layout or save. A fraction of 2.0 stays 2.0
    // here, while the same number read from the settings at start is held at 0.85. The caller has
    // to trigger a layout before it looks at any bounds.
    static void setPadPanel (MainComponent& c, bool visible, PadSplit side, float fraction, PadPanelMode mode = PadPanelMode::Pads)
    {
        c.padGridVisible = visible;
        c.padSplit = side;
        c.padSplitFraction = fraction;
        c.padPanelMode = mode;
    }
    static void setImmersiveMode (MainComponent& c, bool on) { c.setImmersiveMode (on); }
    static void setTrackEditMode (MainComponent& c, bool on) { c.setTrackEditMode (on); }
    // Unlike setPadPanel, this and setPadPanelMode call the private setters, so their effects come
    // along.
    static void setPadGridVisible (MainComponent& c, bool on) { c.setPadGridVisible (on); }
    static void setPadPanelMode (MainComponent& c, PadPanelMode mode) { c.setPadPanelMode (mode); }
    static bool trackEditMode (MainComponent& c) { return c.trackEditMode; }
    static bool padGridVisible (MainComponent& c) { return c.padGridVisible; }
    static PadSplit padSplit (MainComponent& c) { return c.padSplit; }
    static float padSplitFraction (MainComponent& c) { return c.padSplitFraction; }
    static PadPanelMode padPanelMode (MainComponent& c) { return c.padPanelMode; }
    // Writable, so a test can set the area itself instead of getting it from a layout.
    static juce::Rectangle<int>& padPanelArea (MainComponent& c) { return c.padPanelArea; }
    // The raw stored count, before any limit. A setting of 1000000 can be read here unchanged
    // while tracksPerRow, which asks the component for the count in use, gives 12.
    static int& tracksPerRowCompact (MainComponent& c) { return c.tracksPerRowCompact; }
    static int tracksPerRow (MainComponent& c) { return c.getTracksPerRow(); }
    static int rowHeight (MainComponent& c) { return c.getRowHeight(); }
    static juce::Slider& tracksPerRowSlider (MainComponent& c) { return c.tracksPerRowSlider; }
    static juce::Slider& rowHeightSlider (MainComponent& c) { return c.rowHeightSlider; }
    static InputActivityStrip& inputStrip (MainComponent& c) { return c.inputStrip; }
    static SplitterBar& padSplitter (MainComponent& c) { return c.padSplitter; }
    static LogoComponent& logo (MainComponent& c) { return c.logo; }
    static IconButton& fullscreenButton (MainComponent& c) { return c.fullscreenButton; }
    static IconButton& padsButton (MainComponent& c) { return c.padsButton; }
    static IconButton& stopAllButton (MainComponent& c) { return c.stopAllButton; }
    static juce::TextButton& devLogButton (MainComponent& c) { return c.devLogButton; }
    static TrackEditOverlay& trackEditOverlay (MainComponent& c) { return c.trackEditOverlay; }
    static bool handleEscapeKey (MainComponent& c) { return c.handleEscapeKey(); }
    static juce::String padSplitName (PadSplit side) { return MainComponent::padSplitName (side); }
    static juce::ToggleButton& monitoringToggle (MainComponent& c) { return c.monitoringToggle; }
    static juce::ToggleButton& fpsToggle (MainComponent& c) { return c.fpsToggle; }
    static FpsOverlay& fpsOverlay (MainComponent& c) { return c.fpsOverlay; }
    static HarmonyKeysComponent& harmonyKeys (MainComponent& c) { return c.harmonyKeys; }
    static IconButton& harmonizerButton (MainComponent& c) { return c.harmonizerButton; }
    static void refreshAudioDeviceWarning (MainComponent& c) { c.refreshAudioDeviceWarning(); }

    /** The controls of the header, the transport bar and the settings page, by member name. */
    static juce::Component& control (MainComponent& c, const juce::String& name)
    {
        // Built anew on each call, since the entries point into the component passed in. Storing
        // them as juce::Component pointers lets labels, buttons, boxes and sliders share one list;
        // a test that needs more than the base class has to cast the result.
        const std::pair<const char*, juce::Component*> all[] = {
            { "statusLabel", &c.statusLabel },
            { "latencyLabel", &c.latencyLabel },
            { "calibrationHintLabel", &c.calibrationHintLabel },
            { "driverLabel", &c.driverLabel },
            { "bufferLabel", &c.bufferLabel },
            { "outputLabel", &c.outputLabel },
            { "inputLabel", &c.inputLabel },
            { "tracksPerRowLabel", &c.tracksPerRowLabel },
            { "rowHeightLabel", &c.rowHeightLabel },
            { "devLogLabel", &c.devLogLabel },
            { "projectLabel", &c.projectLabel },
            { "calibrateButton", &c.calibrateButton },
            { "rescanButton", &c.rescanButton },
            { "lowLatencyToggle", &c.lowLatencyToggle },
            { "monitoringToggle", &c.monitoringToggle },
            { "syncRecordToggle", &c.syncRecordToggle },
            { "analyticsToggle", &c.analyticsToggle },
            { "fpsToggle", &c.fpsToggle },
            { "controlsButton", &c.controlsButton },
            { "devLogButton", &c.devLogButton },
            { "toneButton", &c.toneButton },
            { "driverBox", &c.driverBox },
            { "bufferBox", &c.bufferBox },
            { "outputBox", &c.outputBox },
            { "inputBox", &c.inputBox },
            { "tracksPerRowSlider", &c.tracksPerRowSlider },
            { "rowHeightSlider", &c.rowHeightSlider },
            { "devLogView", &c.devLogView },
            { "loopMenuButton", &c.loopMenuButton },
            { "cogButton", &c.cogButton },
            { "padsButton", &c.padsButton },
            { "audioWarningButton", &c.audioWarningButton },
            { "fullscreenButton", &c.fullscreenButton },
            { "layoutButton", &c.layoutButton },
            { "editTracksButton", &c.editTracksButton },
            { "stopAllButton", &c.stopAllButton },
            { "playAllButton", &c.playAllButton },
            { "tempoButton", &c.tempoButton },
            { "harmonizerButton", &c.harmonizerButton },
        };

        // Names must match exactly, including upper and lower case.
        for (const auto& [controlName, component] : all)
            if (name == controlName)
                return *component;

        // An unknown name is a mistake in the test. A debug build stops here; otherwise the main
        // component itself is returned, because a reference must refer to something, so a typing
        // error shows up as odd results rather than as a failed lookup.
        jassertfalse;
        return c;
    }
    // Tracks
    using LoopsOnRemoval = MainComponent::LoopsOnRemoval;

    // Loops are kept unless the test asks for something else, here and in removeLastLoopTrack, so
    // a test about discarding them has to say so.
    static void setLoopTrackCount (MainComponent& c, int n, LoopsOnRemoval loops = LoopsOnRemoval::keep) { c.setLoopTrackCount (n, loops); }
    static void removeLastLoopTrack (MainComponent& c, LoopsOnRemoval loops = LoopsOnRemoval::keep) { c.removeLastLoopTrack (loops); }
    static void addLoopTrack (MainComponent& c) { c.addLoopTrack(); }
    static void syncTrackControlsToEngine (MainComponent& c) { c.syncTrackControlsToEngine(); }
    static void engineStateRestored (MainComponent& c) { c.engineStateRestored(); }
    static void reconcileHarmoniesTracks (MainComponent& c) { c.reconcileHarmoniesTracks(); }
    static void deleteEmptyTrack (MainComponent& c, int index) { c.deleteEmptyTrack (index); }
    static void moveLoopTrack (MainComponent& c, int from, int to) { c.moveLoopTrack (from, to); }
    static void keepHarmoniesTracksBesideLeaders (MainComponent& c) { c.keepHarmoniesTracksBesideLeaders(); }
    static bool sessionHasLoops (MainComponent& c) { return c.sessionHasLoops(); }
    // Writable, as is populatingSources: a test can set the flag and then call a method as if that
    // work were under way. Nothing here sets it back.
    static bool& reconcilingHarmonies (MainComponent& c) { return c.reconcilingHarmonies; }
    static bool& populatingSources (MainComponent& c) { return c.populatingSources; }
    // The same member as wantedSources below; a change made through one name is seen through the
    // other.
    static auto& wantedTrackSources (MainComponent& c) { return c.wantedTrackSources; }
    // The number behind the enum is also what the settings file keeps: a stored padPanelMode of 2
    // reads back as 2. Reordering the enum would therefore change the meaning of saved settings.
    static int padPanelModeIndex (MainComponent& c) { return (int) c.padPanelMode; }
    static int padSplitIndex (MainComponent& c) { return (int) c.padSplit; }
    static std::vector<float>& screenshotInputLevels (MainComponent& c) { return c.screenshotInputLevels; }
    static LoopEngine& engine (MainComponent& c) { return c.engine; }

    // Routing
    using WantedTrackSource = MainComponent::WantedTrackSource;
    static void populateSources (MainComponent& c, bool restore) { c.populateTrackSourceBoxes (restore); }
    static void populateMidi (MainComponent& c, bool restore) { c.populateTrackMidiBoxes (restore); }
    // Passes only the track's index, whereas the two MIDI functions below also take the device id
    // and the channel from the test.
    static void applySource (MainComponent& c, int index) { c.applyTrackSourceSelection (index); }
    static void applyMidiIn (MainComponent& c, int index, const juce::String& id, int channel) { c.applyTrackMidiInSelection (index, id, channel); }
    static void applyMidiOut (MainComponent& c, int index, const juce::String& id, int channel) { c.applyTrackMidiOutSelection (index, id, channel); }
    static juce::String sourceName (MainComponent& c, int value) { return c.sourceName (value); }
    // A juce::ComboBox uses the id 0 for "nothing selected", so a source value that may be 0
    // cannot serve as an item id as it stands. This function and the next translate between the
    // two and need no component.
    static int sourceValueToItemId (int value) { return MainComponent::sourceValueToItemId (value); }
    static int itemIdToSourceValue (int id) { return MainComponent::itemIdToSourceValue (id); }
    static auto& wantedSources (MainComponent& c) { return c.wantedTrackSources; }
    static bramble::MidiDeviceListProvider& midiDevices (MainComponent& c) { return c.midiDeviceList; }
    static void wirePortsTab (MainComponent& c, PortVisibilityPanel& panel) { c.wirePortsTab (panel); }

    // Save flows
    static juce::String legalProjectName (const juce::String& typed) { return bramble::ProjectSession::legalProjectName (typed); }
    // Like freeProjectName and claimProjectFolder, this calls a static function of the session, so
    // a test needs only some text or a library folder and no component.
    static juce::String describeProjectName (const juce::String& typed, const juce::String& fallback)
    {
        return bramble::ProjectSession::describeProjectName (typed, fallback);
    }
    static juce::String freeProjectName (const juce::File& library, const juce::String& name)
    {
        return bramble::ProjectSession::freeProjectName (library, name);
    }
    static juce::File claimProjectFolder (const juce::File& library, const juce::String& name)
    {
        return bramble::ProjectSession::claimProjectFolder (library, name);
    }
    static juce::File recoveryDirectory (MainComponent& c) { return c.projectSession.recoveryDirectory(); }
    static bool inScratchContext (MainComponent& c) { return c.projectSession.inScratchContext(); }
    /** Saves run on the writer thread: these wait for them, as a test reads what they wrote. */
    static void saveProjectToDirectory (MainComponent& c, const juce::File& folder, std::function<void()> then, bool silent)
    {
        startSaveToDirectory (c, folder, std::move (then), silent);
        // Without this wait the function could return while the writer thread is still at work,
        // and a test would read files that are missing or half written.
        c.projectSession.finishBackgroundSave();
    }
    // Returns while the save may still be running, for tests that look at the time in between.
    // Call finishBackgroundSave before reading the folder.
    static void startSaveToDirectory (MainComponent& c, const juce::File& folder, std::function<void()> then, bool silent)
    {
        c.projectSession.saveProjectToDirectory (folder, std::move (then), silent);
    }
    // Does not wait, unlike overwriteCurrentProject below; saveProjectAsNew does not either.
    // Follow them with finishBackgroundSave where the test depends on the written files.
    static void saveCurrentThen (MainComponent& c, std::function<void()> then) { c.projectSession.saveCurrentThen (std::move (then)); }
    static void overwriteCurrentProject (MainComponent& c, std::function<void()> then)
    {
        c.projectSession.overwriteCurrentProject (std::move (then));
        c.projectSession.finishBackgroundSave();
    }
    static void saveProjectAsNew (MainComponent& c, std::function<void()> then) { c.projectSession.saveProjectAsNew (std::move (then)); }
    static void renameCurrentProject (MainComponent& c) { c.projectSession.renameCurrentProject(); }
    static void renameProjectFolder (MainComponent& c, const juce::File& folder, const juce::String& oldName, const juce::String& name)
    {
        c.projectSession.renameProjectFolder (folder, oldName, name);
    }
    // Runs the autosave step without its timer, and without waiting for a save that it may start.
    static void periodicAutosaveTick (MainComponent& c) { c.projectSession.periodicAutosaveTick(); }
    static bool projectHasUnsavedChanges (MainComponent& c) { return c.projectSession.projectHasUnsavedChanges(); }
    /** The start-up load of the last project, run until it began or failed. */
    static void attemptAutoLoadLastProject (MainComponent& c)
    {
        c.projectSession.attemptAutoLoadLastProject();
        // Goes only as far as the beginning of the load, not to its end, so tracks may still lack
        // their audio when this returns.
        ProjectSessionTestAccess::untilLoadBegan (c.projectSession);
    }

    static void enterFreshScratch (MainComponent& c) { c.projectSession.enterFreshScratch(); }
    static void startNewProject (MainComponent& c) { c.projectSession.startNewProject(); }
    static void maybeOfferRecovery (MainComponent& c) { c.projectSession.maybeOfferRecovery(); }
    static void clearRecovery (MainComponent& c) { c.projectSession.clearRecovery(); }
    static juce::Timer& autosaveTimer (MainComponent& c) { return ProjectSessionTestAccess::autosaveTimer (c.projectSession); }
    static juce::String exportName (MainComponent& c) { return c.projectSession.exportName(); }
    static juce::File stageShareZip (MainComponent& c)
    {
        // Stays an empty file if the callback is never called, so a test can tell a failed staging
        // from a finished one.
        juce::File staged;
        c.projectSession.stageShareZip ([&staged] (const juce::File& zip) { staged = zip; });
        // Has to come before the return: the callback writes into the local variable above, which
        // must still exist when it is called and must be filled before it is handed back.
        c.projectSession.finishBackgroundSave();
        return staged;
    }
    static void finishShare (MainComponent& c, const juce::File& zip, const juce::File& chosen)
    {
        c.projectSession.finishShare (zip, chosen);
        c.projectSession.finishBackgroundSave();
    }
    static juce::File shareChooserStart (const juce::String& fileName) { return bramble::ProjectSession::shareChooserStart (fileName); }
    static int savesInFlight (MainComponent& c) { return ProjectSessionTestAccess::savesInFlight (c.projectSession); }
    static juce::String autosaveFailure (MainComponent& c) { return c.projectSession.getAutosaveFailure(); }
    // Only starts the import; importRunning tells whether it is still going on.
    static void importChosenZip (MainComponent& c, const juce::URL& chosen, bool load) { c.projectSession.importChosenZip (chosen, load); }
    static bool importRunning (const MainComponent& c) { return c.projectSession.isImporting(); }
    static void openCurrentLoopFolder (MainComponent& c) { c.projectSession.openCurrentLoopFolder(); }
    static void exportSnapshotNamed (MainComponent& c, const juce::String& typed)
    {
        c.projectSession.exportSnapshotNamed (typed);
        c.projectSession.finishBackgroundSave();
    }
    static void finishBackgroundSave (MainComponent& c) { c.projectSession.finishBackgroundSave(); }
    static bool backgroundSaveBusy (MainComponent& c) { return ProjectSessionTestAccess::backgroundSaveBusy (c.projectSession); }
    // A reference to the hook itself, so a test can install its own. Set it before a save starts,
    // because saves run on another thread and changing it in the middle would be a data race.
    static bramble::ProjectPersistence::SaveStepHook& backgroundSaveStep (MainComponent& c)
    {
        return ProjectSessionTestAccess::backgroundSaveStep (c.projectSession);
    }

    // Popups
    static std::unique_ptr<TempoPopupContent> buildTempoPopup (MainComponent& c) { return c.buildTempoPopup(); }
    // The build functions give the content to the caller, who can work its widgets directly and
    // destroys it in the end. The show functions further down return nothing and leave the popup
    // to the component.
    static std::unique_ptr<BarsPopupContent> buildBarsPopup (MainComponent& c, int index) { return c.buildBarsPopup (index); }
    static std::unique_ptr<TrackEffectsPopupContent> buildTrackEffectsPopup (MainComponent& c, int index) { return c.buildTrackEffectsPopup (index); }
    static std::unique_ptr<TrackEffectsPopupContent> buildGrooveEffectsPopup (MainComponent& c) { return c.buildGrooveEffectsPopup(); }
    static std::unique_ptr<HarmonizerPopupContent> buildHarmonizerPopup (MainComponent& c) { return c.buildHarmonizerPopup(); }
    static std::unique_ptr<GridDensityPopupContent> buildGridDensityPopup (MainComponent& c) { return c.buildGridDensityPopup(); }
    static void showTempoPopup (MainComponent& c) { c.showTempoPopup(); }
    static void showBarsPopupForTrack (MainComponent& c, int index) { c.showBarsPopupForTrack (index); }
    static void showTrackEffectsPopup (MainComponent& c, int index) { c.showTrackEffectsPopup (index); }
    static void showGrooveEffectsPopup (MainComponent& c) { c.showGrooveEffectsPopup(); }
    static void showHarmonizerPopup (MainComponent& c) { c.showHarmonizerPopup(); }
    static void showGridDensityPopup (MainComponent& c) { c.showGridDensityPopup(); }
    static juce::String harmonizerStatusText (MainComponent& c) { return c.harmonizerStatusText(); }
    static auto& popupLauncher (MainComponent& c) { return c.popupLauncher; }
    static IconButton& layoutButton (MainComponent& c) { return c.layoutButton; }
    static IconButton& tempoButton (MainComponent& c) { return c.tempoButton; }

    // Appliers
    using HarmonizerSettings = MainComponent::HarmonizerSettings;
    using TempoSettings = MainComponent::TempoSettings;
    static HarmonizerSettings currentHarmonizerSettings (MainComponent& c) { return c.currentHarmonizerSettings(); }
    // Takes the complete set of values. To change one of them, start from
    // currentHarmonizerSettings, alter that field and pass the whole back, so the others keep what
    // they had.
    static void applyHarmonizerSettings (MainComponent& c, const HarmonizerSettings& s) { c.applyHarmonizerSettings (s); }
    static void applyTempoSettings (MainComponent& c, const TempoSettings& t) { c.applyTempoSettings (t); }
    static void startGroove (MainComponent& c, bramble::GrooveSection section) { c.startGroove (section); }
    static void saveGrooveEffects (MainComponent& c) { c.saveGrooveEffects(); }
    static void applyGridSettings (MainComponent& c) { c.applyGridSettings(); }

    // Pad panel
    using PadPanelModeMenu = MainComponent::PadPanelModeMenu;
    static GroovePanel& groovePanel (MainComponent& c) { return c.groovePanel; }
    // Built on each call and returned by value, so it shows the state at that moment and does not
    // follow later changes.
    static PadPanelModeMenu padPanelModeMenu (MainComponent& c) { return c.buildPadPanelModeMenu(); }

    // Project
    static bramble::ProjectPersistence::ProjectSnapshot createProjectSnapshot (MainComponent& c) { return c.projectSession.createProjectSnapshot(); }
    /** Loads and installs the whole project before it returns. */
    static void loadProjectFromFile (MainComponent& c, const juce::File& projectXml, bool makeCurrent)
    {
        c.projectSession.loadProjectFromFile (projectXml, makeCurrent);
        // The call above only asks for the load. This one carries it through without waiting for
        // ticks, so a test can read the tracks on the next line.
        c.projectSession.completeProjectLoad();
    }

    /** Starts a load as the program does and runs the ticks until it began (its plan made, the
        engine emptied) or failed: its audio is installed by later ticks.
    */
    static juce::Result startProjectLoad (MainComponent& c, const juce::File& projectXml, bool makeCurrent = true)
    {
        // Empty until the session reports how the start went, which keeps "no answer" apart from
        // success and failure.
        std::optional<juce::Result> started;
        c.projectSession.loadProjectFromFile (projectXml, makeCurrent, true, [&started] (const auto& start) { started = start.result; });
        // The callback writes into the local above, so the ticks have to run here, before this
        // function returns.
        ProjectSessionTestAccess::untilLoadBegan (c.projectSession);
        // No report came for this request, which is turned into a failure so that a test does not
        // take it for a success.
        return started.value_or (juce::Result::fail ("the load was replaced"));
    }

    /** Runs a requested load's ticks until it began or failed. */
    static void untilProjectLoadBegan (MainComponent& c) { ProjectSessionTestAccess::untilLoadBegan (c.projectSession); }

    /** Asks for a load as a menu pick does, and nothing more: ticks plan and install it. */
    static void requestProjectLoad (MainComponent& c, const juce::File& projectXml, bool makeCurrent = true)
    {
        // No ticks are run here. A test goes on with untilProjectLoadBegan, or moves the load by
        // hand with continueProjectLoad.
        c.projectSession.loadProjectFromFile (projectXml, makeCurrent);
    }

    static bool projectLoadPending (MainComponent& c) { return c.projectSession.isLoading(); }
    // Calls the session's own step once, with its argument fixed at false, so a test can check the
    // state between two steps. projectLoadPending tells whether a load is still open.
    static bool continueProjectLoad (MainComponent& c) { return c.projectSession.continueProjectLoad (false); }
    static void rewriteMidiSidecars (MainComponent& c) { c.projectSession.rewriteMidiSidecarsForCurrentProject(); }
};
