/*
 * Checks the main component's controls against tables of expected values: labels, icon buttons,
 * sliders, selectors, the log view and the warning about the audio setup. The tests find a control
 * by its name through the test access class, read its properties or click it, then look for the
 * effect where it lands: in the engine, the fake backend, the settings or the log. The settings
 * are reached through one global object, so the tests that check stored values clear it first. In
 * most tables a null entry means that the column is not checked for that row.
 */
#include "MainComponentFixture.h"

#include "core/AppSettings.h"
#include "resources/BrambleResources.h"

#include <gtest/gtest.h>

namespace
{

using Access = MainComponentTestAccess;
using bramble::test::HostedMain;
using bramble::test::LogMark;

template <typename Type>
Type& control (MainComponent& main, const juce::String& name)
{
    auto* typed = dynamic_cast<Type*> (&Access::control (main, name));
    EXPECT_NE (typed, nullptr) << name;
    return *typed;
}

/** What a click does: a toggling button flips first, then its callback runs. */
void click (juce::Button& button)
{
    // The state is flipped without a notification because setToggleState would otherwise send a
    // click of its own, and onClick would run once for that and again below.
    if (button.getClickingTogglesState())
        button.setToggleState (! button.getToggleState(), juce::dontSendNotification);

    ASSERT_NE (button.onClick, nullptr) << button.getButtonText();
    button.onClick();
}

//==============================================================================
TEST (MainComponentControls, LabelsTextsJustificationAndColours)
{
    // labelColour tells whether the label sets its own text colour; statusLabel is the one row
    // without it, so its colour value is not compared.
    struct Case
    {
        const char* name;
        const char* text;
        juce::Justification justification;
        bool labelColour;
    };

    const auto centredRight = juce::Justification::centredRight;
    const Case cases[] = {
        { "statusLabel", "Initializing audio...", juce::Justification::centred, false },
        { "latencyLabel", "Latency: waiting for audio device", juce::Justification::centred, true },
        { "calibrationHintLabel", "Calibrate latency by playing the output into the mic.", juce::Justification::centred, true },
        { "driverLabel", "Driver", centredRight, true },
        { "bufferLabel", "Buffer", centredRight, true },
        { "outputLabel", "Output", centredRight, true },
        { "inputLabel", "Input", centredRight, true },
        { "tracksPerRowLabel", "Tracks/Row", centredRight, true },
        { "rowHeightLabel", "Row Height", centredRight, true },
        { "devLogLabel", "Dev Log", juce::Justification::centredLeft, true },
        { "projectLabel", "Unsaved loop", juce::Justification::centredLeft, true },
    };

    HostedMain h;

    for (const auto& c : cases)
    {
        auto& label = control<juce::Label> (*h, c.name);
        EXPECT_EQ (label.getText(), c.text) << c.name;
        EXPECT_EQ (label.getJustificationType(), c.justification) << c.name;
        // Tells a colour set on the label itself from one that it would take from its
        // look-and-feel, which findColour alone cannot show.
        EXPECT_EQ (label.isColourSpecified (juce::Label::textColourId), c.labelColour) << c.name;

        if (c.labelColour)
        {
            EXPECT_EQ (label.findColour (juce::Label::textColourId), juce::Colour (0xffc9d1d9)) << c.name;
        }
    }

    auto& project = control<juce::Label> (*h, "projectLabel");
    EXPECT_FLOAT_EQ (project.getFont().getHeight(), 15.0f);
    // Both start as true, so only a real false from the label can pass the check.
    bool clicks = true, childClicks = true;
    project.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
}

TEST (MainComponentControls, IconButtonsIconsTintsAndTooltips)
{
    // A null resource means an icon drawn in the program rather than one looked up by name; a null
    // text leaves the button's text unchecked, as for tempoButton.
    struct Case
    {
        const char* name;
        const char* resource;
        juce::uint32 tint;
        const char* tooltip;
        const char* text;
        bool toggles;
    };

    constexpr juce::uint32 header = 0xffd7d8e2, global = 0xffa8c0d8;
    const Case cases[] = {
        { "cogButton", "settings_svg", header, "Controls and settings", "", false },
        { "padsButton", "pads_svg", global, "Show / hide the pad panel", "Panel", true },
        { "fullscreenButton", "fullscreen_svg", header, "Fullscreen: hide the header and transport bars", "", false },
        { "layoutButton", "grid_svg", header, "Layout: pad panel position, grid size, edit tracks", "", false },
        { "editTracksButton", nullptr, header, "Edit tracks: delete empty tracks, drag to rearrange", "", false },
        { "stopAllButton", "stop_svg", global, "Stop all tracks", "Stop All", false },
        { "playAllButton", "play_svg", global, "Play all tracks", "Play All", false },
        { "tempoButton", "metronome_svg", global, "Tempo, loop length and metronome", nullptr, false },
        { "harmonizerButton", nullptr, global, "Harmonizer: sing, hold keys, hear the voice on those notes", "", false },
    };

    HostedMain h;

    for (const auto& c : cases)
    {
        auto& button = control<IconButton> (*h, c.name);
        int size = 0;

        if (c.resource != nullptr)
        {
            // Compares addresses, not picture bytes: the button has to point at the compiled-in
            // resource itself.
            EXPECT_EQ (button.svgData, bramble::resources::getNamedResource (c.resource, size)) << c.name;
        }

        // The drawn icons share the compiled-in ones' view box and fill.
        if (c.resource == nullptr)
        {
            const juce::String svg (static_cast<const char*> (button.svgData), (size_t) button.svgSize);
            EXPECT_TRUE (svg.contains ("viewBox=\"0 -960 960 960\"") && svg.contains ("fill=\"#1f1f1f\"")) << c.name;
        }

        EXPECT_NE (button.icon, nullptr) << c.name;
        EXPECT_EQ (button.tint, juce::Colour (c.tint)) << c.name;
        EXPECT_TRUE (button.flat) << c.name;
        EXPECT_EQ (button.showChevron, juce::String (c.name) == "cogButton") << c.name;
        EXPECT_EQ (button.getTooltip(), c.tooltip) << c.name;
        EXPECT_EQ (button.getClickingTogglesState(), c.toggles) << c.name;

        if (c.text != nullptr)
        {
            EXPECT_EQ (button.getButtonText(), c.text) << c.name;
        }
    }

    auto& warning = control<juce::TextButton> (*h, "audioWarningButton");
    EXPECT_EQ (warning.findColour (juce::TextButton::buttonColourId), juce::Colour (0xff8e6324));
    EXPECT_EQ (warning.findColour (juce::TextButton::textColourOffId), juce::Colours::white);
    EXPECT_FALSE (warning.getClickingTogglesState());
    EXPECT_FALSE (warning.isVisible());
    EXPECT_EQ (control<juce::Component> (*h, "loopMenuButton").getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
}

TEST (MainComponentControls, EverySwitchLogsStoresAndSetsItsFlag)
{
    // A null onLine means the log is not compared, a null key that no setting is looked up. flag
    // reads the state behind the button, such as the engine's atomic or the view's visibility, so
    // a button that only changes its own look fails.
    struct Case
    {
        const char* name;
        const char* onLine;
        const char* offLine;
        const char* key;
        std::function<bool (HostedMain&)> flag;
    };

    const Case cases[] = {
        { "monitoringToggle", "Input monitoring on", "Input monitoring off", "inputMonitoring", [] (HostedMain& h) { return h.engine.inputMonitoring.load(); } },
        { "syncRecordToggle", "Sync record on", "Sync record off", "syncRecord", [] (HostedMain& h) { return h.engine.syncRecord.load(); } },
        { "analyticsToggle", "Analytics on", "Analytics off", "analyticsEnabled", [] (HostedMain& h) { return Access::analytics (*h).isEnabled(); } },
        { "fpsToggle", nullptr, nullptr, "showFpsOverlay", [] (HostedMain& h) { return Access::fpsOverlay (*h).isVisible(); } },
        { "toneButton", "Tone enabled", "Tone disabled", nullptr, [] (HostedMain& h) { return h.backend.isToneEnabled(); } },
        { "devLogButton", nullptr, nullptr, nullptr, [] (HostedMain& h) { return control<juce::Component> (*h, "devLogView").isVisible(); } },
    };

    for (const auto& c : cases)
    {
        // Cleared before the component is built, so what an earlier row stored cannot decide where
        // this switch starts.
        AppSettings::get().clear();
        HostedMain h;
        auto& button = control<juce::Button> (*h, c.name);
        const auto start = button.getToggleState();

        // Clicks away from the starting state and back, so both directions are covered whatever
        // the default is: a switch with a key and log lines that starts on must store "0" and log
        // its offLine first, then "1" and its onLine.
        for (const bool on : { ! start, start })
        {
            const LogMark mark;
            click (button);

            EXPECT_EQ (button.getToggleState(), on) << c.name;
            EXPECT_EQ (c.flag (h), on) << c.name;

            if (c.key != nullptr)
            {
                EXPECT_EQ (AppSettings::get().getValue (c.key), on ? "1" : "0") << c.name;
            }

            if (c.onLine != nullptr)
            {
                EXPECT_EQ (mark.lines(), juce::StringArray (on ? c.onLine : c.offLine)) << c.name;
            }
        }

        // Either way the user has made the consent choice.
        if (juce::String (c.name) == "analyticsToggle")
        {
            EXPECT_TRUE (AppSettings::get().getBoolValue ("analyticsConsentChosen"));
        }
    }
}

TEST (MainComponentControls, ToneIsOnlyReachableWhileTheLogShows)
{
    HostedMain h;
    auto& log = control<juce::Button> (*h, "devLogButton");
    auto& tone = control<juce::Component> (*h, "toneButton");
    EXPECT_FALSE (tone.isVisible());
    EXPECT_FALSE (control<juce::Component> (*h, "devLogView").isVisible());

    click (log);
    EXPECT_TRUE (tone.isVisible());
    EXPECT_EQ (control<juce::TextEditor> (*h, "devLogView").getText(), DevLog::snapshot());

    click (log);
    EXPECT_FALSE (tone.isVisible());
}

TEST (MainComponentControls, SlidersRangesStepsAndTextBoxes)
{
    struct Case
    {
        const char* name;
        juce::Slider::SliderStyle style;
        juce::Slider::TextEntryBoxPosition box;
        double low, high, step;
    };

    HostedMain h;

    for (const auto& c : { Case { "tracksPerRowSlider", juce::Slider::IncDecButtons, juce::Slider::TextBoxLeft, 1, 12, 1 },
                           Case { "rowHeightSlider", juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight, 230, 600, 10 } })
    {
        auto& slider = control<juce::Slider> (*h, c.name);
        EXPECT_EQ (slider.getSliderStyle(), c.style) << c.name;
        EXPECT_EQ (slider.getTextBoxPosition(), c.box) << c.name;
        EXPECT_TRUE (slider.isTextBoxEditable()) << c.name;
        EXPECT_EQ (slider.getTextBoxWidth(), 60) << c.name;
        EXPECT_EQ (slider.getTextBoxHeight(), 26) << c.name;
        EXPECT_EQ (slider.getMinimum(), c.low) << c.name;
        EXPECT_EQ (slider.getMaximum(), c.high) << c.name;
        EXPECT_EQ (slider.getInterval(), c.step) << c.name;
    }

    // A move stores the grid and lays the tiles out again.
    AppSettings::get().clear();
    const LogMark mark;
    auto& perRow = control<juce::Slider> (*h, "tracksPerRowSlider");
    // The synchronous notification runs the slider's callback before setValue returns, so the
    // stored values and the new layout can be read at once.
    perRow.setValue (2, juce::sendNotificationSync);
    EXPECT_EQ (AppSettings::get().getIntValue ("tracksPerRow"), 2);
    // Only the other slider was moved and the settings were just cleared, so this 400 shows that a
    // move stores both values of the grid, not just its own.
    EXPECT_EQ (AppSettings::get().getIntValue ("rowHeight"), 400);
    EXPECT_TRUE (mark.contains ("Grid: 2 per row, 400 px tall"));
    // Three cells in two rows: taller than the viewport, so the scroll bar takes its width.
    EXPECT_EQ (Access::tiles (*h)[0]->getWidth(), (956 - Access::viewport (*h).getScrollBarThickness() - 8) / 2);
}

TEST (MainComponentControls, TheLogViewAndTheSelectors)
{
    HostedMain h;
    auto& view = control<juce::TextEditor> (*h, "devLogView");
    EXPECT_TRUE (view.isMultiLine());
    EXPECT_TRUE (view.isReadOnly());
    EXPECT_FALSE (view.isCaretVisible());
    EXPECT_TRUE (view.isPopupMenuEnabled());
    EXPECT_FLOAT_EQ (view.getFont().getHeight(), 13.0f);
    EXPECT_EQ (view.findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xff101217));
    EXPECT_EQ (view.findColour (juce::TextEditor::textColourId), juce::Colour (0xffd5dde8));
    EXPECT_EQ (view.findColour (juce::TextEditor::outlineColourId), juce::Colour (0xff3d4656));
    EXPECT_EQ (view.getParentComponent(), h.main.get());

    struct Box
    {
        const char* name;
        const char* nothingSelected;
        const char* noChoices;
    };

    for (const auto& b : { Box { "driverBox", "Audio driver", "No drivers" }, Box { "bufferBox", "Buffer", nullptr },
                           Box { "outputBox", "Audio output", "No outputs" }, Box { "inputBox", "Audio input", "No inputs" } })
    {
        auto& box = control<juce::ComboBox> (*h, b.name);
        EXPECT_EQ (box.getTextWhenNothingSelected(), b.nothingSelected) << b.name;

        if (b.noChoices != nullptr)
        {
            EXPECT_EQ (box.getTextWhenNoChoicesAvailable(), b.noChoices) << b.name;
        }
    }

    // Only the first entry names std::pair: it fixes the element type of the list, and the bare
    // braces after it convert to that type.
    for (const auto& [name, text] : { std::pair { "calibrateButton", "Calibrate Latency" }, { "rescanButton", "Rescan Devices" }, { "lowLatencyToggle", "Low latency mode" }, { "monitoringToggle", "Hear input (monitoring)" }, { "syncRecordToggle", "Sync record (start on first sound)" }, { "analyticsToggle", "Send anonymous usage stats" }, { "fpsToggle", "Show FPS counter" }, { "controlsButton", "Controls (keys + MIDI)..." }, { "devLogButton", "Dev Log" }, { "toneButton", "Tone" } })
        EXPECT_EQ (control<juce::Button> (*h, name).getButtonText(), text);
}

TEST (MainComponentControls, HeaderAndTransportClicks)
{
    HostedMain h;
    h.main->setSize (980, 760);

    click (control<juce::Button> (*h, "fullscreenButton"));
    EXPECT_TRUE (Access::immersiveMode (*h));
    click (control<juce::Button> (*h, "fullscreenButton"));
    EXPECT_FALSE (Access::immersiveMode (*h));

    click (control<juce::Button> (*h, "padsButton"));
    EXPECT_TRUE (Access::padGridVisible (*h));

    click (control<juce::Button> (*h, "editTracksButton"));
    EXPECT_TRUE (Access::trackEditMode (*h));

    // A playing loop on track 1, and the engine's next block.
    h.engine.prepare (1000.0, 64, 2);
    // The loop holds 2000 samples and the four blocks below use 4 * 64 = 256 of them, so its end
    // plays no part in the state changes checked here.
    auto& track = *h.engine.getTrack (0);
    track.length.store (2000);
    track.state.store (LoopStateMachine::State::Playing);
    // Runs one block of 64 frames with no input and two zeroed outputs. The track's state is read
    // only after such a block, so a request that the engine acts on while processing has had its
    // chance to show.
    const auto nextBlock = [&h] {
        float left[64] {}, right[64] {};
        float* outputs[] = { left, right };
        h.engine.processAudioBlock (nullptr, 0, outputs, 2, 64);
    };

    // In learn mode the transport buttons arm their actions instead of acting.
    for (const auto& [name, id] : { std::pair { "stopAllButton", "global.stopAll" }, { "playAllButton", "global.playAll" } })
    {
        Access::setLearnModeActive (*h, true);
        click (control<juce::Button> (*h, name));
        EXPECT_TRUE (Access::learnBanner (*h).getButtonText().contains ("\"" + juce::String (id) + "\"")) << name;
        Access::setLearnModeActive (*h, false);
        // The block runs with learn mode already off, so a stop that the click had merely queued
        // would show in the state here.
        nextBlock();
        EXPECT_EQ (track.state.load(), LoopStateMachine::State::Playing) << name;
    }

    // Outside it Stop All stops the loop and Play All plays it again.
    for (const auto& [name, state] : { std::pair { "stopAllButton", LoopStateMachine::State::Stopped }, { "playAllButton", LoopStateMachine::State::Playing } })
    {
        // The order of the pairs matters: Play All has something to start only because Stop All
        // left the loop stopped one step earlier.
        click (control<juce::Button> (*h, name));
        nextBlock();
        EXPECT_EQ (track.state.load(), state) << name;
    }
}

//==============================================================================
TEST (MainComponentAudioWarning, NamesEachProblemAndRelaysOutOnlyOnAChange)
{
    // problems is null where the device state is good and no warning may show; otherwise it is the
    // exact list of problems put into the log line and the button's text.
    struct Case
    {
        const char* device;
        const char* output;
        juce::StringArray inputs;
        const char* problems;
    };

    // A missing device hides the rest: the third row also lacks an output and inputs, yet only the
    // device is named. With a device running, the other two problems add up, joined by a comma in
    // the sixth row.
    const Case cases[] = {
        { "system", "system", { "in_1" }, nullptr },
        { "", "system", { "in_1" }, "no audio device is running" },
        { "", "", {}, "no audio device is running" },
        { "system", "", { "in_1" }, "no output selected" },
        { "system", "system", {}, "no input to record from" },
        { "system", "", {}, "no output selected, no input to record from" },
        { "system", "system", { "in_1", "in_2" }, nullptr },
    };

    HostedMain h;
    h.main->setSize (980, 760);
    auto& warning = control<juce::TextButton> (*h, "audioWarningButton");
    auto& viewport = Access::viewport (*h);
    // shown carries the result of the call before, also from row to row. The second and third rows
    // both have a problem, so of their four calls only the first may lay out again; the move to
    // the third row changes the device state but not whether the warning shows.
    auto shown = false;
    // Starts empty since the button has no text until the first problem, and is kept when a
    // problem goes: a hidden button still holds its last text.
    juce::String lastText;

    for (const auto& c : cases)
    {
        h.backend.deviceName = c.device;
        h.backend.outputName = c.output;
        h.backend.activeInputNames = c.inputs;

        // Twice: the second call finds the same state.
        for (int call = 0; call < 2; ++call)
        {
            const LogMark mark;
            // Emptied as a probe: a layout gives the viewport its size back, so bounds that are
            // not empty after the call prove that a layout ran.
            viewport.setBounds ({});
            Access::refreshAudioDeviceWarning (*h);

            const auto problem = c.problems != nullptr;
            const auto relaidOut = ! viewport.getBounds().isEmpty();
            EXPECT_EQ (relaidOut, problem != shown) << c.problems << " call " << call;
            shown = problem;

            EXPECT_EQ (warning.isVisible(), problem) << c.problems;
            // The line is expected on both calls with a problem, so unlike the layout the logging
            // does not wait for a change.
            EXPECT_EQ (mark.lines(), problem ? juce::StringArray ("Audio config warning: " + juce::String (c.problems)) : juce::StringArray()) << c.problems;

            if (problem)
                lastText = "Audio setup needed: " + juce::String (c.problems) + ". Tap here to open Settings.";

            EXPECT_EQ (warning.getButtonText(), lastText) << c.problems;
        }
    }
}

TEST (MainComponentAudioWarning, AHostThatOwnsTheDeviceGetsNoWarning)
{
    // Answers no to hasDeviceControls and keeps the rest of the fake backend, so that this one
    // answer decides the outcome.
    struct Hostless : bramble::test::FakeAudioBackend
    {
        bool hasDeviceControls() const override { return false; }
    };

    // Built by hand because HostedMain brings its own backend. main comes last, so it is destroyed
    // before the engine, backend and calibrator it was given.
    LoopEngine engine;
    LatencyCalibrator calibrator;
    Hostless backend;
    MainComponent main (engine, backend, calibrator, true);
    const LogMark mark;
    Access::refreshAudioDeviceWarning (main);

    EXPECT_FALSE (control<juce::Component> (main, "audioWarningButton").isVisible());
    EXPECT_TRUE (mark.lines().isEmpty());
}

} // namespace
