/*
 * Sets up the settings and header controls with their texts, ranges and click handlers, and keeps
 * the warning band in the header current. The band has three sources: audio problems found by
 * refreshAudioDeviceWarning, a failed autosave reported by the project session, and settings left
 * out of the file, picked up by checkSettingsLeftOut. updateWarningBand shows the first of them
 * that applies, in that order, and the band's click handler tests them in the same order so that a
 * tap does what the text promises.
 */
#include "app/MainComponent.h"

#include "core/AppSettings.h"
#include "core/DevLog.h"
#include "settings/SettingsPanel.h"

namespace
{
constexpr juce::uint32 kHeaderIconTint = IconButton::kDefaultTint;
constexpr juce::uint32 kGlobalIconTint = 0xffa8c0d8;
constexpr juce::uint32 kLabelColour = 0xffc9d1d9;
constexpr juce::uint32 kWarningColour = 0xff8e6324;
constexpr juce::uint32 kLogBackground = 0xff101217;
constexpr juce::uint32 kLogText = 0xffd5dde8;
constexpr juce::uint32 kLogOutline = 0xff3d4656;
constexpr float kLogFontHeight = 13.0f;
constexpr float kProjectLabelFontHeight = 15.0f;
constexpr int kSliderTextWidth = 60;
constexpr int kSliderTextHeight = 26;

// A pencil, in the view box and fill of the compiled-in icons.
const char kEditIconSvg[] = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 -960 960 960\"><path fill=\"#1f1f1f\" "
                            "d=\"M200-200h57l391-391-57-57-391 391v57Zm-80 80v-170l528-527q12-11 26.5-17t30.5-6q16 0 31 6t26 "
                            "18l55 56q12 11 17.5 26t5.5 30q0 16-5.5 30.5T817-647L290-120H120Zm640-584-56-56 56 56Zm-141 85-28-29 "
                            "57 57-29-28Z\"/></svg>";

// A stack of three note heads on one stem.
const char kHarmonizerIconSvg[] = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 -960 960 960\"><path fill=\"#1f1f1f\" "
                                  "d=\"M600-880h80v560q0 58-41 99t-99 41q-58 0-99-41t-41-99q0-58 41-99t99-41q23 0 43 7t17 18v-445ZM"
                                  "280-560q50 0 85 35t35 85q0 50-35 85t-85 35q-50 0-85-35t-35-85q0-50 35-85t85-35Zm0-280q50 0 85 "
                                  "35t35 85q0 50-35 85t-85 35q-50 0-85-35t-35-85q0-50 35-85t85-35Z\"/></svg>";

// Takes the name of a compiled-in icon, while setUpDrawnIcon takes the SVG text itself. The tint
// is an ARGB value, so its top byte has to be ff for an opaque icon.
void setUpIcon (IconButton& button, const char* resource, juce::uint32 tint, const juce::String& tooltip)
{
    button.flat = true;
    button.setIconResource (resource, juce::Colour (tint));
    button.setTooltip (tooltip);
}

// The size is the length of the SVG text in bytes, without the terminating zero.
void setUpDrawnIcon (IconButton& button, const char* svg, int size, juce::uint32 tint, const juce::String& tooltip)
{
    button.flat = true;
    button.setIcon (svg, size, juce::Colour (tint));
    button.setTooltip (tooltip);
}

// With coloured set to false the label keeps the text colour it already has, as the status label
// does.
void setUpLabel (juce::Label& label, const juce::String& text, juce::Justification justification, bool coloured = true)
{
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (justification);

    if (coloured)
        label.setColour (juce::Label::textColourId, juce::Colour (kLabelColour));
}
} // namespace

//==============================================================================
void MainComponent::initSettingsControls()
{
    setUpLabel (statusLabel, "Initializing audio...", juce::Justification::centred, false);
    setUpLabel (latencyLabel, "Latency: waiting for audio device", juce::Justification::centred);
    setUpLabel (calibrationHintLabel, "Calibrate latency by playing the output into the mic.", juce::Justification::centred);

    // The list holds pointers because an initializer list copies its elements and a label cannot
    // be copied.
    for (auto [label, text] : { std::pair<juce::Label*, const char*> { &driverLabel, "Driver" },
                                std::pair<juce::Label*, const char*> { &bufferLabel, "Buffer" },
                                std::pair<juce::Label*, const char*> { &outputLabel, "Output" },
                                std::pair<juce::Label*, const char*> { &inputLabel, "Input" },
                                std::pair<juce::Label*, const char*> { &tracksPerRowLabel, "Tracks/Row" },
                                std::pair<juce::Label*, const char*> { &rowHeightLabel, "Row Height" } })
        setUpLabel (*label, text, juce::Justification::centredRight);

    setUpLabel (devLogLabel, "Dev Log", juce::Justification::centredLeft);

    // Their jobs come with the device switching and the calibration.
    calibrateButton.setButtonText ("Calibrate Latency");
    rescanButton.setButtonText ("Rescan Devices");
    lowLatencyToggle.setButtonText ("Low latency mode");

    monitoringToggle.setButtonText ("Hear input (monitoring)");
    // The click has already flipped the toggle when this runs, so getToggleState gives the new
    // value. It goes to the engine first and then into the settings. The old value that exchange
    // returns is not needed.
    monitoringToggle.onClick = [this] {
        const auto on = monitoringToggle.getToggleState();
        engine.inputMonitoring.exchange (on);
        AppSettings::get().setValue ("inputMonitoring", on);
        appendLog (on ? "Input monitoring on" : "Input monitoring off");
    };

    driverBox.setTextWhenNothingSelected ("Audio driver");
    driverBox.setTextWhenNoChoicesAvailable ("No drivers");
    bufferBox.setTextWhenNothingSelected ("Buffer");
    outputBox.setTextWhenNothingSelected ("Audio output");
    outputBox.setTextWhenNoChoicesAvailable ("No outputs");
    inputBox.setTextWhenNothingSelected ("Audio input");
    inputBox.setTextWhenNoChoicesAvailable ("No inputs");

    tracksPerRowSlider.setSliderStyle (juce::Slider::IncDecButtons);
    tracksPerRowSlider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, kSliderTextWidth, kSliderTextHeight);
    // Whole numbers from 1 to 12.
    tracksPerRowSlider.setRange (1.0, 12.0, 1.0);
    rowHeightSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    rowHeightSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, kSliderTextWidth, kSliderTextHeight);
    // Heights snap to steps of 10 counted from 230, so 236 becomes 240 and 233 becomes 230.
    rowHeightSlider.setRange (230.0, 600.0, 10.0);

    // Both sliders share one handler that is not told which of them moved.
    for (auto* slider : { &tracksPerRowSlider, &rowHeightSlider })
        slider->onValueChange = [this] { applyGridSettings(); };

    devLogView.setMultiLine (true, true);
    devLogView.setReadOnly (true);
    devLogView.setScrollbarsShown (true);
    devLogView.setCaretVisible (false);
    devLogView.setPopupMenuEnabled (true);
    devLogView.setFont (juce::Font (kLogFontHeight));
    devLogView.setColour (juce::TextEditor::backgroundColourId, juce::Colour (kLogBackground));
    devLogView.setColour (juce::TextEditor::textColourId, juce::Colour (kLogText));
    devLogView.setColour (juce::TextEditor::outlineColourId, juce::Colour (kLogOutline));
    // Starts the view with the log as it stands now; false keeps the editor from sending a change
    // message for it.
    devLogView.setText (DevLog::snapshot(), false);
    addAndMakeVisible (devLogLabel);
    addAndMakeVisible (devLogView);
    // Has to follow the two addAndMakeVisible calls, which have just made the label and the view
    // visible.
    setDevLogVisible (false);

    toneButton.setButtonText ("Tone");
    // A text button does not latch by itself; without this the handler below would read the same
    // state on each click.
    toneButton.setClickingTogglesState (true);
    toneButton.onClick = [this] {
        const auto on = toneButton.getToggleState();
        // The tone goes to the backend and is not written to the settings, unlike monitoring and
        // sync record.
        backend.setToneEnabled (on);
        appendLog (on ? "Tone enabled" : "Tone disabled");
    };
    addAndMakeVisible (toneButton);

    // Its window comes with the controls window.
    controlsButton.setButtonText ("Controls (keys + MIDI)...");

    syncRecordToggle.setButtonText ("Sync record (start on first sound)");
    syncRecordToggle.onClick = [this] {
        const auto on = syncRecordToggle.getToggleState();
        engine.syncRecord.exchange (on);
        AppSettings::get().setValue ("syncRecord", on);
        appendLog (on ? "Sync record on" : "Sync record off");
    };

    analyticsToggle.setButtonText ("Send anonymous usage stats");
    // Shows the current choice without a notification, so that setting up the button does not
    // count as the user changing it.
    analyticsToggle.setToggleState (analytics.isEnabled(), juce::dontSendNotification);
    analyticsToggle.onClick = [this] {
        const auto on = analyticsToggle.getToggleState();
        analytics.setEnabled (on);
        appendLog (on ? "Analytics on" : "Analytics off");
    };

    fpsToggle.setButtonText ("Show FPS counter");
    fpsToggle.onClick = [this] {
        const auto on = fpsToggle.getToggleState();
        auto& settings = AppSettings::get();
        settings.setValue ("showFpsOverlay", on);
        // Asks for the file to be written at once, where the monitoring and sync record handlers
        // stop at setValue.
        settings.saveIfNeeded();
        fpsOverlay.setVisible (on);
    };

    devLogButton.setButtonText ("Dev Log");
    devLogButton.setClickingTogglesState (true);
    // Visibility is switched first, then the text is brought up to date, and resized lays the
    // window out again for the view that came or went.
    devLogButton.onClick = [this] {
        setDevLogVisible (devLogButton.getToggleState());
        refreshLogView();
        resized();
    };
}

void MainComponent::initHeaderControls()
{
    projectLabel.setJustificationType (juce::Justification::centredLeft);
    projectLabel.setFont (juce::Font (kProjectLabelFontHeight));
    projectLabel.setColour (juce::Label::textColourId, juce::Colour (kLabelColour));
    // Lets clicks on the label, and on any children it has, fall through to whatever lies beneath.
    projectLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (projectLabel);

    // The loop menus come with the project flows.
    loopMenuButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);

    // The cog menu comes with learn mode.
    setUpIcon (cogButton, "settings_svg", kHeaderIconTint, "Controls and settings");
    cogButton.showChevron = true;
    addAndMakeVisible (cogButton);

    setUpIcon (padsButton, "pads_svg", kGlobalIconTint, "Show / hide the pad panel");
    padsButton.setButtonText ("Panel");
    padsButton.setClickingTogglesState (true);
    padsButton.onClick = [this] { setPadGridVisible (padsButton.getToggleState()); };
    addAndMakeVisible (padsButton);

    // The band says what is wrong; its click mends it: the settings at their Audio page for the
    // device, a save for an autosave that failed.
    audioWarningButton.onClick = [this] {
        // An audio problem outranks a failed autosave in the band's text, so the save runs only
        // when no audio problem is showing.
        if (audioProblems.isEmpty() && projectSession.getAutosaveFailure().isNotEmpty())
        {
            projectSession.saveFromWarningBand();
            return;
        }

        // The settings notice only tells: a tap puts it away.
        if (audioProblems.isEmpty() && settingsLeftOut.isNotEmpty())
        {
            // Clears the notice but leaves settingsLeftOutChanges alone, so checkSettingsLeftOut
            // brings it back only once the change count differs from the one last seen.
            settingsLeftOut.clear();
            updateWarningBand();
            return;
        }

        showSettingsWindow();

        // No open panel means there is nothing to switch. The tab is found by name, so the order
        // of the tabs does not matter, and a missing "Audio" gives -1 and leaves the current tab
        // in place.
        if (auto* panel = findOpenSettingsPanel())
            if (const auto audio = panel->tabs.getTabNames().indexOf ("Audio"); audio >= 0)
                panel->tabs.setCurrentTabIndex (audio);
    };
    audioWarningButton.setClickingTogglesState (false);
    audioWarningButton.setColour (juce::TextButton::buttonColourId, juce::Colour (kWarningColour));
    audioWarningButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    // Added without being made visible, because there may be nothing to warn about.
    // updateWarningBand does not show it directly either: it sets audioWarningVisible and calls
    // resized.
    addChildComponent (audioWarningButton);

    setUpIcon (fullscreenButton, "fullscreen_svg", kHeaderIconTint, "Fullscreen: hide the header and transport bars");
    fullscreenButton.onClick = [this] { setImmersiveMode (! immersiveMode); };
    addAndMakeVisible (fullscreenButton);

    setUpIcon (layoutButton, "grid_svg", kHeaderIconTint, "Layout: pad panel position, grid size, edit tracks");
    addAndMakeVisible (layoutButton);

    // sizeof counts the terminating zero, hence the minus one. This works because the icon is
    // declared as an array; with a pointer it would give the pointer's size.
    setUpDrawnIcon (editTracksButton, kEditIconSvg, (int) sizeof (kEditIconSvg) - 1, kHeaderIconTint,
                    "Edit tracks: delete empty tracks, drag to rearrange");
    editTracksButton.onClick = [this] { setTrackEditMode (! trackEditMode); };
    addAndMakeVisible (editTracksButton);

    setUpIcon (stopAllButton, "stop_svg", kGlobalIconTint, "Stop all tracks");
    stopAllButton.setButtonText ("Stop All");
    // The click does not call the engine directly. It hands armOrFire an id and an action, and
    // unlessDeviceLost wraps that action together with the name "Stop All". Play All below takes
    // the same route under its own id.
    stopAllButton.onClick = [this] { armOrFire ("global.stopAll", unlessDeviceLost ("Stop All", [this] { engine.requestStopAll(); })); };
    addAndMakeVisible (stopAllButton);

    setUpIcon (playAllButton, "play_svg", kGlobalIconTint, "Play all tracks");
    playAllButton.setButtonText ("Play All");
    playAllButton.onClick = [this] { armOrFire ("global.playAll", unlessDeviceLost ("Play All", [this] { engine.requestPlayAll(); })); };
    addAndMakeVisible (playAllButton);

    // Their clicks open the popups (initPopupControls).
    setUpIcon (tempoButton, "metronome_svg", kGlobalIconTint, "Tempo, loop length and metronome");
    setUpDrawnIcon (harmonizerButton, kHarmonizerIconSvg, (int) sizeof (kHarmonizerIconSvg) - 1, kGlobalIconTint,
                    "Harmonizer: sing, hold keys, hear the voice on those notes");

    // Without device controls both buttons stay set up but are not added to the window, and the
    // tempo text is not filled in.
    if (backend.hasDeviceControls())
    {
        addAndMakeVisible (tempoButton);
        addAndMakeVisible (harmonizerButton);
        updateTempoButton();
    }
}

void MainComponent::refreshAudioDeviceWarning()
{
    // Without device controls audioProblems stays as it is, and the band is not updated from here.
    if (! backend.hasDeviceControls())
        return;

    juce::StringArray problems;

    // A missing or lost device is reported alone, since having no output or input would merely
    // follow from it. With a device running, both other problems can apply and read "no output
    // selected, no input to record from".
    if (backend.getCurrentDeviceName().isEmpty() || backend.hasLostDevice())
    {
        problems.add ("no audio device is running");
    }
    else
    {
        if (backend.getCurrentOutputDeviceName().isEmpty())
            problems.add ("no output selected");

        if (backend.getActiveInputChannelNames().isEmpty())
            problems.add ("no input to record from");
    }

    const auto text = problems.joinIntoString (", ");

    if (text.isNotEmpty())
        appendLog ("Audio config warning: " + text);

    // An empty text is stored as well, which is what takes the warning away once the device is in
    // order again.
    audioProblems = text;
    updateWarningBand();
}

void MainComponent::checkSettingsLeftOut()
{
    const auto changes = AppSettings::getLeftOutChanges();

    // The change count makes repeated calls cheap: the names are fetched and the text rebuilt only
    // after the count has moved.
    if (changes == settingsLeftOutChanges)
        return;

    settingsLeftOutChanges = changes;
    const auto names = AppSettings::getValuesLeftOut();
    constexpr int kShownNames = 4;
    auto shown = names;
    // The second argument is a number of names, not an end index, and JUCE clips the range to the
    // array. Six names shrink to the first four, while three names stay as they are.
    shown.removeRange (kShownNames, names.size());

    // Builds the front half of a sentence that updateWarningBand completes with "left out of the
    // file". One name A gives "A was", six names A to F give "A, B, C, D and 2 more were", and an
    // empty list gives an empty text, which removes the notice.
    settingsLeftOut = names.isEmpty() ? juce::String()
                                      : shown.joinIntoString (", ")
                                            + (names.size() > kShownNames ? " and " + juce::String (names.size() - kShownNames) + " more" : juce::String())
                                            + (names.size() == 1 ? " was" : " were");
    updateWarningBand();
}

void MainComponent::updateWarningBand()
{
    // The order of the branches is the order of urgency, and the click handler relies on it. The
    // first branch also names the action that was refused, but only while an audio problem
    // persists. If no branch applies the old text stays on the button, which does no harm because
    // shown is then false.
    if (audioProblems.isNotEmpty() && refusedWithoutDevice.isNotEmpty())
        audioWarningButton.setButtonText ("No audio device is running: " + refusedWithoutDevice + " was not done. Tap here to open Settings.");
    else if (audioProblems.isNotEmpty())
        audioWarningButton.setButtonText ("Audio setup needed: " + audioProblems + ". Tap here to open Settings.");
    else if (projectSession.getAutosaveFailure().isNotEmpty())
        audioWarningButton.setButtonText ("Autosave failed: " + projectSession.getAutosaveFailure() + ". Your latest takes are not on disk yet. Tap here to save them.");
    else if (settingsLeftOut.isNotEmpty())
        audioWarningButton.setButtonText ("Settings: " + settingsLeftOut + " left out of the file to keep it readable, and will be lost when you quit. Tap here to hide this.");

    // Has to cover the same three sources as the branches above; a new kind of message needs a
    // term here and a case in the click handler.
    const auto shown = audioProblems.isNotEmpty() || projectSession.getAutosaveFailure().isNotEmpty() || settingsLeftOut.isNotEmpty();

    // The layout is redone only when the band appears or disappears. A change from one message to
    // another replaces the text and leaves the layout alone.
    if (shown != audioWarningVisible)
    {
        audioWarningVisible = shown;
        resized();
    }
}
