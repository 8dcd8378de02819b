/*
 * Exercises a main component's audio and MIDI device controls over a fake backend and checks the
 * traces each action leaves: recorded backend calls, log lines, stored settings and the text on
 * screen. Most tests build a Devices, set the backend's fields, run start(), take a LogMark and
 * then act, so that what they compare comes from the action alone. AppSettings is shared between
 * tests, so the fixture removes its keys each time it is built. The last test uses HostedMain
 * instead and moves the component on by ticks.
 */
#include "MainComponentFixture.h"
#include "tests/ui/MessageWaits.h"
#include "tests/ui/Snapshot.h"

#include "core/AppSettings.h"
#include "ui/ManualUiClock.h"

#include <gtest/gtest.h>

namespace
{

using Access = MainComponentTestAccess;
using bramble::test::FakeDeviceBackend;
using bramble::test::LogMark;

//==============================================================================
/** A main component over a fake backend whose device choices take effect, and a clock that
    the delayed switch waits on.
*/
struct Devices
{
    // Stored choices go before the component is built, so that none left by an earlier case can
    // reach it. The clock and the microphone answer are put in place before start() can need them;
    // the answer is given at once, so nothing waits for a permission prompt.
    Devices()
    {
        for (const auto* key : { "audioDriver", "outputDevice", "inputDevice", "bufferSize", "lowLatencyMode" })
            AppSettings::get().removeValue (key);

        main = std::make_unique<MainComponent> (engine, backend, calibrator, true);
        Access::audioSwitchClock (*main) = &clock;
        Access::microphoneRequest (*main) = [] (std::function<void (bool)> answer) { answer (true); };
    }

    // Fields that shape the opening of the device, such as its name, sample rate or open error,
    // have to be set before this call. The calls that initialisation records are dropped, which
    // lets the tests compare the whole list afterwards.
    void start()
    {
        main->startAudioInitialisation ({});
        backend.calls.clear();
    }

    /** Picks text in the box as a user would. */
    static void pick (juce::ComboBox& box, const juce::String& text) { box.setText (text, juce::sendNotificationSync); }

    // Members are destroyed in reverse order, so main, declared last, goes while the engine,
    // calibrator, backend and clock it was given still exist. Keep it below them.
    LoopEngine engine;
    LatencyCalibrator calibrator;
    FakeDeviceBackend backend;
    bramble::test::ManualUiClock clock;
    std::unique_ptr<MainComponent> main;
};

// Lets a case table name a selector before any component exists; boxOf() finds the real box in the
// component of the case.
enum class Box
{
    driver,
    output,
    input,
    buffer
};

juce::ComboBox& boxOf (MainComponent& main, Box box)
{
    switch (box)
    {
        case Box::driver:
            return Access::driverBox (main);
        case Box::output:
            return Access::outputBox (main);
        case Box::input:
            return Access::inputBox (main);
        // Leaves the switch for the return below it, so that the function has a value on every
        // path.
        case Box::buffer:
            break;
    }

    return Access::bufferBox (main);
}

// LogMark compares whole lines, so these must match the log exactly, order of names included. The
// output and input lines appear only where a test gives the backend those same two names.
const juce::String kAudioSettingsLine = "Audio settings populated: drivers ALSA, JACK";
const juce::String kOutputsLine = "Output selector populated: system, USB";
const juce::String kInputsLine = "Input selector populated: Mic, USB In";

//==============================================================================
TEST (MainComponentDevices, PickingWhatIsAlreadyInUseDoesNothing)
{
    // Each value is the one the backend already has: the input is set to Mic in the loop, the
    // other three are what a new fake starts with.
    const std::vector<std::pair<Box, juce::String>> cases {
        { Box::driver, "JACK" }, { Box::output, "system" }, { Box::input, "Mic" }, { Box::buffer, "1000" }
    };

    for (const auto& [box, current] : cases)
    {
        Devices d;
        d.backend.input = "Mic";
        const LogMark mark;

        Devices::pick (boxOf (*d.main, box), current);

        EXPECT_TRUE (d.backend.calls.isEmpty()) << current << ": " << d.backend.calls.joinIntoString (", ");
        EXPECT_TRUE (mark.lines().isEmpty()) << current << ": " << mark.lines().joinIntoString ("\n");

        // The fixture removed these keys, so finding one here means that the pick stored it.
        for (const auto* key : { "audioDriver", "outputDevice", "inputDevice", "bufferSize" })
            EXPECT_FALSE (AppSettings::get().containsKey (key)) << current << ": " << key;
    }
}

// Runs each kind of change against a started component of its own. The backend calls must match
// the whole list, so an extra or repeated call fails, while the log lines need only appear in the
// given order with others between them; lines that must not appear are therefore listed apart.
TEST (MainComponentDevices, EachChangeLogsStoresAndRefillsInItsOrder)
{
    struct Case
    {
        const char* name;
        std::function<void (MainComponent&)> act;
        juce::StringArray calls;
        juce::StringArray lines;
        // Null for the rescan, for which no stored setting is checked.
        const char* key;
        juce::String stored;
        juce::StringArray absent;
    };

    const std::vector<Case> cases {
        { "driver",
          [] (MainComponent& m) { Devices::pick (Access::driverBox (m), "ALSA"); },
          { "setDriver ALSA", "logCurrentSetup" },
          { "Selecting audio driver: ALSA", "Audio settings populated: drivers ALSA, JACK", kOutputsLine, kInputsLine },
          "audioDriver",
          "ALSA",
          {} },
        { "output",
          [] (MainComponent& m) { Devices::pick (Access::outputBox (m), "USB"); },
          { "setOutputDevice USB", "logCurrentSetup" },
          { "Selecting output device: USB", "Output device changed", kAudioSettingsLine, kOutputsLine, kInputsLine },
          "outputDevice",
          "USB",
          {} },
        // The input refills its own box first and leaves the output box alone.
        { "input",
          [] (MainComponent& m) { Devices::pick (Access::inputBox (m), "USB In"); },
          { "setInputDevice USB In", "logCurrentSetup" },
          { "Selecting input device: USB In", "Input device changed", kInputsLine, kAudioSettingsLine },
          "inputDevice",
          "USB In",
          { kOutputsLine } },
        // The size the device took, not the one asked for, is logged, stored and shown.
        { "buffer",
          [] (MainComponent& m) { Devices::pick (Access::bufferBox (m), "480"); },
          { "setBufferSize 480", "logCurrentSetup" },
          { "Requesting buffer size: 480 samples", "Buffer size accepted: 512 samples, 10.67 ms", kAudioSettingsLine },
          "bufferSize",
          "512",
          { kOutputsLine, kInputsLine } },
        { "rescan",
          [] (MainComponent& m) { Access::rescanButton (m).onClick(); },
          { "rescanDevices" },
          { "Rescanning audio + MIDI devices (user action)", kAudioSettingsLine, kOutputsLine, kInputsLine },
          nullptr,
          {},
          {} },
    };

    for (const auto& c : cases)
    {
        Devices d;
        d.backend.outputs = { "system", "USB" };
        d.backend.inputs = { "Mic", "USB In" };
        d.backend.input = "Mic";
        // The fake settles on 512 when 480 is asked for, which tells the two sizes apart in the
        // log and the settings. The logged duration follows from the size taken: 512 / 48000 Hz =
        // 10.67 ms.
        d.backend.bufferTaken = 512;
        d.start();
        const LogMark mark;

        c.act (*d.main);
        // Runs whatever the action left on the message queue, so that work done after the pick
        // itself is recorded before the comparisons.
        EXPECT_TRUE (bramble::test::runPendingMessages());

        EXPECT_EQ (d.backend.calls, c.calls) << c.name;
        EXPECT_TRUE (mark.containsInOrder (c.lines)) << c.name << ":\n"
                                                     << mark.lines().joinIntoString ("\n");

        for (const auto& line : c.absent)
            EXPECT_FALSE (mark.contains (line)) << c.name << ": " << line;

        if (c.key != nullptr)
        {
            EXPECT_EQ (AppSettings::get().getValue (c.key), c.stored) << c.name;
        }
    }

    // The table checks the log and the stored value; this checks the box, which must turn from the
    // picked 480 to the 512 in use.
    Devices d;
    d.backend.bufferTaken = 512;
    d.start();
    Devices::pick (Access::bufferBox (*d.main), "480");
    EXPECT_EQ (Access::bufferBox (*d.main).getText(), "512");
}

// A refused change has to leave three things as they were: no setting is stored, the box goes back
// from the picked text to the value the device still has, and the steps that follow a success are
// not taken.
TEST (MainComponentDevices, AFailedChangeKeepsTheSettingAndRefillsItsBoxFromTheDevice)
{
    struct Case
    {
        Box box;
        juce::String pick;
        juce::StringArray lines;
        const char* key;
        juce::String shown;
    };

    const std::vector<Case> cases {
        { Box::output, "USB", { "Selecting output device: USB", "Output device change failed: busy", kOutputsLine }, "outputDevice", "system" },
        { Box::input, "USB In", { "Selecting input device: USB In", "Input device change failed: busy", kInputsLine }, "inputDevice", "Mic" },
        { Box::buffer, "64", { "Requesting buffer size: 64 samples", "Buffer size change failed: busy", kAudioSettingsLine }, "bufferSize", "1000" },
    };

    for (const auto& c : cases)
    {
        Devices d;
        d.backend.outputs = { "system", "USB" };
        d.backend.inputs = { "Mic", "USB In" };
        d.backend.input = "Mic";
        // All three errors are set for every case, but only the one belonging to the picked box
        // comes into play.
        d.backend.outputError = d.backend.inputError = d.backend.bufferError = "busy";
        d.start();
        const LogMark mark;

        Devices::pick (boxOf (*d.main, c.box), c.pick);

        EXPECT_TRUE (mark.containsInOrder (c.lines)) << c.pick << ":\n"
                                                     << mark.lines().joinIntoString ("\n");
        EXPECT_FALSE (mark.contains ("Output device changed") || mark.contains ("Input device changed")) << c.pick;
        EXPECT_FALSE (AppSettings::get().containsKey (c.key)) << c.pick;
        EXPECT_EQ (boxOf (*d.main, c.box).getText(), c.shown) << c.pick;
        // The successful changes above end with this call, so its absence shows that the failure
        // left that path early.
        EXPECT_FALSE (d.backend.calls.contains ("logCurrentSetup")) << c.pick;
    }
}

// Follows the note on the audio page through its life: empty after the start, filled when a picked
// size is not the one in use, and empty again after a rescan.
TEST (MainComponentDevices, TheAudioPageSaysWhatTheDeviceRunsAtWhenItKeepsAnotherSize)
{
    struct Case
    {
        const char* name;
        juce::String driver;
        // Zero lets the fake take the size asked for; any other value is the size it settles on
        // instead.
        int taken;
        juce::String error, note;
    };

    // The wording depends on the driver and on the kind of failure. With ALSA, asking for 512 and
    // getting 480 names the device as the one that chose; with JACK the server is named. A refusal
    // quotes the error and gives the size still running, 1000, not the one asked for.
    const Case cases[] = {
        { "taken as asked", "JACK", 0, {}, {} },
        { "the server keeps its own", "JACK", 256, {}, "The JACK server keeps its own buffer size: 256 samples at 48000 Hz, not 512." },
        { "another driver's device chooses", "ALSA", 480, {}, "The device chose its own buffer size: 480 samples at 44100 Hz, not 512." },
        { "refused", "JACK", 0, "busy", "The device refused 512 samples (busy). It runs at 1000 samples at 48000 Hz." },
    };

    for (const auto& c : cases)
    {
        Devices d;
        d.backend.driver = c.driver;
        d.backend.bufferTaken = c.taken;
        d.backend.bufferError = c.error;
        // Two different rates make sure that the note takes its rate from the device and not from
        // a fixed value.
        d.backend.sampleRate = c.driver == "ALSA" ? 44100.0 : 48000.0;
        d.start();
        // Each check builds a new panel that is gone at the end of the statement, so the note has
        // to outlive the panel that shows it.
        EXPECT_EQ (Access::buildSettingsPanel (*d.main)->audioNoteLabel.getText(), "") << c.name;

        Devices::pick (Access::bufferBox (*d.main), "512");
        EXPECT_TRUE (bramble::test::runPendingMessages());
        EXPECT_EQ (Access::buildSettingsPanel (*d.main)->audioNoteLabel.getText(), c.note) << c.name;

        // Another device says nothing of the old one's size.
        Access::rescanButton (*d.main).onClick();
        EXPECT_TRUE (bramble::test::runPendingMessages());
        EXPECT_EQ (Access::buildSettingsPanel (*d.main)->audioNoteLabel.getText(), "") << c.name;
    }
}

// Filling a box by code must not be taken for a user's pick. The backend is moved to another
// driver, output and input behind the component's back; the refills must show them without a
// backend call or a "Selecting" line.
TEST (MainComponentDevices, RefillsStartNoSwitchAndShowAnUnlistedBufferSizeAsText)
{
    Devices d;
    d.start();

    // The device moved on by itself: refilling shows where it is without switching to it.
    d.backend.driver = "ALSA";
    d.backend.outputs = { "system", "USB" };
    d.backend.output = "USB";
    d.backend.inputs = { "Mic" };
    d.backend.input = "Mic";
    const LogMark mark;

    Access::populateAudioSettingsBoxes (*d.main);
    Access::populateOutputDeviceBox (*d.main);
    Access::populateInputDeviceBox (*d.main);

    EXPECT_TRUE (d.backend.calls.isEmpty()) << d.backend.calls.joinIntoString (", ");
    EXPECT_FALSE (mark.lines().joinIntoString ("\n").contains ("Selecting"));
    EXPECT_EQ (Access::driverBox (*d.main).getText(), "ALSA");
    EXPECT_EQ (Access::outputBox (*d.main).getText(), "USB");
    EXPECT_EQ (Access::inputBox (*d.main).getText(), "Mic");

    auto& buffer = Access::bufferBox (*d.main);
    // The size in use, 1000, is not among the six listed ones. It is shown as plain text and not
    // added to the list, so no item is selected, which a ComboBox reports as id 0.
    EXPECT_EQ (buffer.getNumItems(), 6);
    EXPECT_EQ (buffer.getText(), "1000");
    EXPECT_EQ (buffer.getSelectedId(), 0);
}

//==============================================================================
TEST (MainComponentDevicesOnDisplay, WithTheSettingsWindowOpenAChangeWaitsUnderTheOverlay)
{
    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "the settings window needs an X display";

    // Finds the overlay by its text among the panel's direct children. A panel without such a
    // label counts as not showing it.
    const auto overlayShown = [] (SettingsPanel& panel) {
        for (auto* child : panel.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getText() == "Switching audio...")
                return label->isVisible();

        return false;
    };

    // Both outcomes are run because the overlay must come down after a failed change as well.
    for (const auto failing : { false, true })
    {
        Devices d;
        d.backend.outputs = { "system", "USB" };
        d.backend.outputError = failing ? "busy" : "";
        d.start();

        juce::DialogWindow window ("Settings", juce::Colours::black, true, false);
        // The window takes ownership of the released panel and deletes it, so the reference taken
        // below is valid only while the window lives.
        window.setContentOwned (Access::buildSettingsPanel (*d.main).release(), false);
        auto& panel = *dynamic_cast<SettingsPanel*> (window.getContentComponent());
        Access::settingsWindowPointer (*d.main) = &window;
        const LogMark mark;

        Devices::pick (Access::outputBox (*d.main), "USB");

        EXPECT_TRUE (overlayShown (panel));
        EXPECT_TRUE (d.backend.calls.isEmpty());

        // The switch is due at 100 on the clock: at 99 nothing may have run, and the next step of
        // 1 sets it off.
        d.clock.advance (99);
        EXPECT_TRUE (d.backend.calls.isEmpty());

        d.clock.advance (1);
        // Indexing a StringArray past its end gives an empty string, so a missing call fails the
        // comparison instead of reading out of bounds.
        EXPECT_EQ (d.backend.calls[0], "setOutputDevice USB");
        EXPECT_TRUE (mark.containsInOrder ({ "Selecting output device: USB", failing ? "Output device change failed: busy" : "Output device changed" }))
            << mark.lines().joinIntoString ("\n");
        EXPECT_FALSE (overlayShown (panel));
        // This window lives on the stack, while the component deletes the settings window it still
        // points to as it goes. The pointer is emptied so that the two don't both destroy it.
        Access::settingsWindowPointer (*d.main) = nullptr;
    }

    // Without the window the change runs at once; a component gone before the delay runs none.
    Devices d;
    d.backend.outputs = { "system", "USB" };
    d.start();
    Devices::pick (Access::outputBox (*d.main), "USB");
    EXPECT_EQ (d.backend.calls[0], "setOutputDevice USB");
    // Nothing was left on the clock, so the change ran directly and not through a delayed call.
    EXPECT_EQ (d.clock.pendingCalls(), 0);

    // The component deletes its open settings window as it goes.
    Access::settingsWindowPointer (*d.main) = new juce::DialogWindow ("Settings", juce::Colours::black, true, false);
    d.backend.calls.clear();
    // The output is USB by now, so "system" is a real change; picking the current device would do
    // nothing and leave no switch waiting.
    Devices::pick (Access::outputBox (*d.main), "system");
    d.main = nullptr;
    // Drops anything recorded up to and including the destruction. The clock belongs to Devices
    // and outlives the component, so it can still be moved to the moment the waiting switch was
    // due.
    d.backend.calls.clear();
    d.clock.advance (100);
    EXPECT_TRUE (d.backend.calls.isEmpty());
}

TEST (MainComponentDevices, LowLatencyModeStoresItsStateAndRestartsTheDevice)
{
    for (const auto on : { true, false })
    {
        Devices d;
        d.start();
        auto& toggle = Access::lowLatencyToggle (*d.main);
        // Starts from the opposite state, without telling the component, so that the click is a
        // real change in both rounds.
        toggle.setToggleState (! on, juce::dontSendNotification);
        const LogMark mark;

        toggle.triggerClick();
        // triggerClick() only posts the click, so nothing has happened until the messages have
        // run.
        EXPECT_TRUE (bramble::test::runPendingMessages());

        // The default passed is the wrong answer, so a setting that was not stored fails the check
        // too: with on true, a missing key would read as false.
        EXPECT_EQ (AppSettings::get().getBoolValue ("lowLatencyMode", ! on), on);
        EXPECT_TRUE (mark.containsInOrder ({ on ? "Low latency mode on" : "Low latency mode off", "Audio settings populated: drivers ALSA, JACK" }));
        EXPECT_EQ (d.backend.calls, juce::StringArray ({ "closeDevice", "restartDevice" }));
    }
}

// Runs the same suspend and resume with and without an open device. The autosave must happen in
// both rounds, but closing, restarting and their log lines belong to the open device only.
TEST (MainComponentDevices, SuspendClosesAnOpenDeviceAndResumeRestartsOnlyThatOne)
{
    for (const auto open : { true, false })
    {
        Devices d;
        // An empty name stands for no open device.
        d.backend.deviceName = open ? "system" : "";
        d.start();
        const LogMark mark;

        // A changed scratch project with a loop: the autosave tick writes it before the device closes.
        d.engine.prepare (48000.0, 256, 2);
        {
            // The loop's buffer and length are shared with audio processing, so they are changed
            // while audio is held off. 480 samples at 48000 Hz make a loop of 10 ms.
            d.engine.runWithAudioHeldOff ([&] {
                d.engine.getTrack (0)->loopBuffer.setSize (2, 480);
                d.engine.getTrack (0)->length.store (480);
            });
        }
        Access::projectDirty (*d.main) = true;
        const auto scratchXml = Access::scratchDirectory (*d.main).getChildFile ("project.xml");

        Access::suspend (*d.main);
        EXPECT_EQ (d.backend.calls, open ? juce::StringArray ("closeDevice") : juce::StringArray());
        EXPECT_EQ (mark.lines().contains ("App backgrounded: closing the audio device (releases the mic)"), open);
        EXPECT_TRUE (scratchXml.existsAsFile()) << "the autosave tick runs on suspend";
        // Removes what the autosave wrote, so that a file from this round cannot satisfy the
        // existence check of the next.
        scratchXml.getParentDirectory().deleteRecursively();

        d.backend.calls.clear();
        // Resumed twice on purpose: the first resume uses up what the suspend left to restart, so
        // the two together give a single restartDevice.
        Access::resume (*d.main);
        Access::resume (*d.main);
        EXPECT_EQ (d.backend.calls, open ? juce::StringArray ("restartDevice") : juce::StringArray());
        EXPECT_EQ (mark.lines().contains ("App resumed: restarting the audio device"), open);
    }
}

TEST (MainComponentDevices, AMidiListChangeSetsUpTheInputsAndRefillsNoDeviceBox)
{
    Devices d;
    juce::Array<juce::MidiDeviceInfo> inputs;
    auto& watcher = Access::midiWatcher (*d.main);
    // The lists are replaced before start() so that the MIDI ports of the machine running the test
    // play no part. The lambda refers to the local array, so adding an entry to it is what the
    // next poll sees as a device plugged in.
    watcher.listInputs = [&inputs] { return inputs; };
    watcher.listOutputs = [] { return juce::Array<juce::MidiDeviceInfo>(); };
    d.start();
    const LogMark mark;

    inputs.add ({ "Keys", "keys-1" });
    watcher.poll();

    // Only the tiles' MIDI boxes are filled again.
    EXPECT_EQ (d.backend.calls, juce::StringArray ("setupMidiInputs"));
    const auto log = mark.lines().joinIntoString ("\n");
    EXPECT_TRUE (log.contains ("MIDI selectors populated")) << log;

    // These are only the beginnings of log lines, so they are looked for in the joined text and
    // not compared with whole lines.
    for (const auto* other : { "Audio settings populated", "Output selector populated", "Input selector populated", "Track source selectors populated" })
        EXPECT_FALSE (log.contains (other)) << other;
}

//==============================================================================
// After a start whose device did not open, the first change that opens one sets up what the
// start skipped: the MIDI inputs and the watcher (the project load stays for the user).
TEST (MainComponentDevices, TheFirstChangeToOpenADeviceAfterAFailedStartSetsUpMidi)
{
    struct Case
    {
        const char* name;
        std::function<void (MainComponent&)> act;
        // The device name the backend reports once a change has gone through; empty means that
        // there is still none.
        juce::String deviceAfterChange;
        juce::String outputError;
        bool setsUp;
    };

    // MIDI set-up needs both a change that succeeded and a device open after it. The failed output
    // has a device name but no success, the two "still no device" cases have the reverse, and a
    // buffer size does not count as opening a device.
    const std::vector<Case> cases {
        { "driver", [] (MainComponent& m) { Devices::pick (Access::driverBox (m), "ALSA"); }, "system", {}, true },
        { "output", [] (MainComponent& m) { Devices::pick (Access::outputBox (m), "USB"); }, "system", {}, true },
        { "input", [] (MainComponent& m) { Devices::pick (Access::inputBox (m), "Mic"); }, "system", {}, true },
        { "rescan", [] (MainComponent& m) { Access::rescanButton (m).onClick(); }, "system", {}, true },
        { "driver, still no device", [] (MainComponent& m) { Devices::pick (Access::driverBox (m), "ALSA"); }, {}, {}, false },
        { "rescan, still no device", [] (MainComponent& m) { Access::rescanButton (m).onClick(); }, {}, {}, false },
        { "failed output", [] (MainComponent& m) { Devices::pick (Access::outputBox (m), "USB"); }, "system", "busy", false },
        { "buffer", [] (MainComponent& m) { Devices::pick (Access::bufferBox (m), "256"); }, "system", {}, false },
    };

    for (const auto& c : cases)
    {
        Devices d;
        // Makes the device fail to open during start(), which leaves MIDI for a later change to
        // set up.
        d.backend.openError = "no audio device";
        d.backend.outputs = { "system", "USB" };
        d.backend.inputs = { "Mic" };
        d.backend.deviceAfterChange = c.deviceAfterChange;
        d.backend.outputError = c.outputError;
        d.start();
        // Were the watcher installed already, the check after the change would prove nothing.
        ASSERT_FALSE (Access::midiWatcher (*d.main).isInstalled());
        const LogMark mark;

        c.act (*d.main);

        EXPECT_EQ (d.backend.calls.contains ("setupMidiInputs"), c.setsUp) << c.name << ": " << d.backend.calls.joinIntoString (", ");
        EXPECT_EQ (Access::midiWatcher (*d.main).isInstalled(), c.setsUp) << c.name;
        EXPECT_FALSE (mark.contains ("New scratch loop")) << c.name;

        // The other cases stop here: for them the rescan below could itself be the first change to
        // open a device, and would then rightly set MIDI up.
        if (! c.setsUp)
            continue;

        // Once only.
        d.backend.calls.clear();
        Access::rescanButton (*d.main).onClick();
        EXPECT_FALSE (d.backend.calls.contains ("setupMidiInputs")) << c.name;
    }

    // After a start that opened the device, changes never set MIDI up again.
    Devices d;
    // Both names are set so that a device is open after the start and still there after the
    // rescan.
    d.backend.deviceName = d.backend.deviceAfterChange = "system";
    d.start();
    Access::rescanButton (*d.main).onClick();
    EXPECT_FALSE (d.backend.calls.contains ("setupMidiInputs"));
}

// The pair is counted from zero, so 2 is the third pair and needs (2 + 1) * 2 = 6 outputs. It is
// set before initialisation, which is run directly because start() would clear the calls checked
// here.
TEST (MainComponentDevices, TheClickOnTheThirdOutputPairAsksForSixOutputs)
{
    Devices d;
    d.engine.clickOutputPair = 2;
    const LogMark mark;

    d.main->startAudioInitialisation ({});

    // The request for six comes before any other backend call, while the initialisation line still
    // speaks of 2 output channels.
    EXPECT_EQ (d.backend.calls[0], "setNumOutputChannels 6");
    EXPECT_TRUE (mark.contains ("Initialising audio device manager with 32 input channel(s) and 2 output channel(s)"));
}

} // namespace

//==============================================================================
TEST (MainComponentDevices, ADeviceItsDriverStoppedShowsAtOnceTurnsCommandsAwayOnScreenAndIsReopenedOnceItIsBack)
{
    using State = LoopStateMachine::State;

    // Takes a playing loop through the loss and return of its device. Throughout, the tile shows
    // what can be heard while the engine's track keeps its own state, which is how the loop can go
    // on afterwards.
    bramble::test::HostedMain h;
    h.backend.deviceName = "system";
    h.backend.activeInputNames = { "in 1" };
    h.engine.prepare (48000.0, 256, 2);

    h.engine.runWithAudioHeldOff ([&] {
        auto& track = *h.engine.getTrack (0);
        track.loopBuffer.setSize (2, 480);
        track.length.store (480);
        track.state.store (State::Playing);
    });

    // A tick with the device still running gives the starting point: no warning, and a tile that
    // agrees with the track.
    Access::tick (*h);
    ASSERT_FALSE (Access::warningShown (*h));
    ASSERT_EQ (Access::tiles (*h)[0]->getState(), State::Playing);

    // The server goes: the band and the stopped tile at the next tick; the loop waits as it was.
    h.backend.lostDevice = true;
    // The loss is made known on both sides, as a flag in the backend and as a stop to the engine,
    // before the tick that has to show it.
    h.engine.deviceStopped();
    Access::tick (*h);

    EXPECT_TRUE (Access::warningShown (*h));
    EXPECT_TRUE (Access::warningBand (*h).getButtonText().contains ("no audio device is running")) << Access::warningBand (*h).getButtonText();
    EXPECT_EQ (Access::tiles (*h)[0]->getState(), State::Stopped);
    EXPECT_EQ (h.engine.getTrack (0)->state.load(), State::Playing);

    // A command says on screen that it was not done, and is never run later.
    const LogMark mark;
    Access::stopAllButton (*h).triggerClick();
    // The Stop All click is posted and must be refused before the tap is fired. The band then
    // names the tap, the later of the two, and the refusal of Stop All is looked for in the log.
    bramble::test::runPendingMessages();
    Access::dispatcher (*h).fireActionNow ("track.1.tap", 1.0f);

    EXPECT_TRUE (Access::warningBand (*h).getButtonText().startsWith ("No audio device is running: Loop 1 tap was not done"))
        << Access::warningBand (*h).getButtonText();
    EXPECT_TRUE (mark.contains ("No audio device is running: Stop All not done"));
    // A request left set here would be a tap waiting to be carried out when audio returns.
    EXPECT_FALSE (h.engine.getTrack (0)->pressRequest.load());

    // Tries to reopen while the server is away change nothing; once it is back, the device runs.
    for (int i = 0; i < 30; ++i)
        Access::tick (*h);

    EXPECT_TRUE (h.backend.calls.contains ("reopenLostDevice"));
    EXPECT_TRUE (Access::warningShown (*h));

    h.backend.serverBack = true;
    // The engine is prepared again by the test itself, ahead of the ticks that find the device
    // back.
    h.engine.prepare (48000.0, 256, 2);

    // Ends as soon as the warning goes; the limit of 30 turns a device that never comes back into
    // a failed check instead of an endless loop.
    for (int i = 0; i < 30 && Access::warningShown (*h); ++i)
        Access::tick (*h);

    EXPECT_FALSE (Access::warningShown (*h));
    EXPECT_EQ (Access::tiles (*h)[0]->getState(), State::Playing);

    // The first blocks play the loop on: neither the refused Stop All nor the tap waited for them.
    juce::AudioBuffer<float> out (2, 256);
    // Processes one block of 256 frames with no input channels. A command held back during the
    // outage would take effect here and change the state or the length.
    h.engine.processAudioBlock (nullptr, 0, out.getArrayOfWritePointers(), 2, 256);
    EXPECT_EQ (h.engine.getTrack (0)->state.load(), State::Playing);
    EXPECT_EQ (h.engine.getTrack (0)->length.load(), 480);
}
