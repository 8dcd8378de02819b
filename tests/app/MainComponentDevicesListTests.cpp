/*
 * Checks how the main component notices at startup that the audio and MIDI devices differ from
 * those of the last run. It writes the device names into one text, compares that with the text
 * kept in the settings and stores the new one; on a difference it logs both and opens the settings
 * window from a later message. The tests fake the lists of devices, put the last run's text into
 * the settings by hand, and pump the message loop before they look for the window.
 */
#include "MainComponentFixture.h"
#include "tests/ui/MessageWaits.h"
#include "tests/ui/Snapshot.h"

#include "core/AppSettings.h"

#include <gtest/gtest.h>

namespace
{

using Access = MainComponentTestAccess;
using bramble::test::FakeDeviceBackend;
using bramble::test::LogMark;

constexpr const char* kKey = "lastSeenDeviceList";

struct Devices
{
    juce::StringArray outputs, inputs, midiIn, midiOut;
};

/** One start of the program with these devices: the snapshot is compared and stored. */
struct Start
{
    // The audio lists are filled before the component is built on the backend, while the MIDI
    // lists and the microphone request are replaced afterwards, as they are reached through the
    // component.
    explicit Start (const Devices& run)
    {
        backend.outputs = run.outputs;
        backend.inputs = run.inputs;
        main = std::make_unique<MainComponent> (engine, backend, calibrator, true);

        auto& watcher = Access::midiWatcher (*main);
        // Captures the names by value, so the list functions stay valid after the Devices passed
        // in is gone.
        watcher.listInputs = [names = run.midiIn] { return devices (names); };
        watcher.listOutputs = [names = run.midiOut] { return devices (names); };
        // Answers yes at once, so that the audio start does not wait for a permission prompt.
        Access::microphoneRequest (*main) = [] (std::function<void (bool)> answer) { answer (true); };
    }

    static juce::Array<juce::MidiDeviceInfo> devices (const juce::StringArray& names)
    {
        juce::Array<juce::MidiDeviceInfo> result;

        for (const auto& name : names)
            result.add ({ name, "id-" + name });

        return result;
    }

    LoopEngine engine;
    LatencyCalibrator calibrator;
    FakeDeviceBackend backend;
    std::unique_ptr<MainComponent> main;
};

const Devices kStudio { { "system", "USB Out" }, { "Mic", "USB In" }, { "Keys" }, { "Synth" } };

//==============================================================================
TEST (MainComponentDevicesList, TheSnapshotListsEachKindSortedIgnoringCaseByName)
{
    // The second case shows the order: b, C, a becomes a|b|C, where a sort that minds case would
    // put C first. A kind without devices keeps its label with nothing after it, so the text has
    // all four parts even with no device.
    const std::vector<std::pair<Devices, juce::String>> cases {
        { kStudio, "audioOut:system|USB Out;audioIn:Mic|USB In;midiIn:Keys;midiOut:Synth" },
        { { { "b", "C", "a" }, {}, { "pad", "Pad2", "organ" }, {} }, "audioOut:a|b|C;audioIn:;midiIn:organ|pad|Pad2;midiOut:" },
        { {}, "audioOut:;audioIn:;midiIn:;midiOut:" },
    };

    for (const auto& [run, expected] : cases)
    {
        Start start (run);
        EXPECT_EQ (Access::deviceListSnapshot (*start.main), expected);
    }
}

TEST (MainComponentDevicesListOnDisplay, ASecondStartWithOtherDevicesLogsBothListsAndOpensTheSettings)
{
    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "the settings window needs an X display";

    struct Case
    {
        const char* name;
        std::function<void()> before; // what the first run left in the settings
        Devices second;
        bool changed;
    };

    // The same text that the snapshot test expects for kStudio, so a start with those devices has
    // to count as unchanged.
    const auto afterStudio = [] { AppSettings::get().setValue (kKey, "audioOut:system|USB Out;audioIn:Mic|USB In;midiIn:Keys;midiOut:Synth"); };

    // The same devices in another order are equal since the names are sorted, but USB Out and usb
    // out are a change: case is ignored for the order, not for the comparison. With no stored text
    // there is nothing to compare, so the first run reports no change.
    const std::vector<Case> cases {
        { "first run", [] { AppSettings::get().removeValue (kKey); }, kStudio, false },
        { "same devices", afterStudio, kStudio, false },
        { "same devices, another order", afterStudio, { { "USB Out", "system" }, { "USB In", "Mic" }, { "Keys" }, { "Synth" } }, false },
        { "a name in another case", afterStudio, { { "system", "usb out" }, { "Mic", "USB In" }, { "Keys" }, { "Synth" } }, true },
        { "a MIDI controller plugged in", afterStudio, { kStudio.outputs, kStudio.inputs, { "Keys", "Pads" }, { "Synth" } }, true },
        { "no device at all", afterStudio, {}, true },
        { "garbage", [] { AppSettings::get().setValue (kKey, juce::String::repeatedString (juce::CharPointer_UTF8 ("\n\xc3\xa9 garbage;|"), 90000)); }, kStudio, true },
    };

    for (const auto& c : cases)
    {
        c.before();
        // Read before the start, because the check replaces the stored text and the log line has
        // to show the old one.
        const auto was = AppSettings::get().getValue (kKey);
        Start start (c.second);
        const auto now = Access::deviceListSnapshot (*start.main);
        const LogMark mark;

        start.main->startAudioInitialisation ({});
        EXPECT_TRUE (bramble::test::runPendingMessages());

        // Stored in every case, changed or not; a change is therefore reported once and not again
        // at the next start with the same devices.
        EXPECT_EQ (AppSettings::get().getValue (kKey), now) << c.name;

        if (c.changed)
        {
            // A damaged list of any size is logged by its first 1000 characters.
            const auto logged = was.length() > 1000 ? was.substring (0, 1000) + "..." : was;
            EXPECT_TRUE (mark.containsInOrder ({ "Audio callback registered", "Device list changed since last run", "  was: " + logged,
                                                 "  now: " + now }))
                << c.name << ":\n"
                << mark.lines().joinIntoString ("\n").substring (0, 2000);
            EXPECT_NE (Access::settingsWindow (*start.main), nullptr) << c.name;
        }
        else
        {
            EXPECT_FALSE (mark.contains ("Device list changed since last run")) << c.name;
            EXPECT_EQ (Access::settingsWindow (*start.main), nullptr) << c.name;
        }
    }
}

TEST (MainComponentDevicesListOnDisplay, TheSettingsOpenOnlyWhileTheComponentStillExists)
{
    const auto settingsWindows = [] {
        int count = 0;

        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            count += juce::Desktop::getInstance().getComponent (i)->getName() == "Settings" ? 1 : 0;

        return count;
    };

    // The window opens after the check returns: a component gone by then opens nothing. This
    // half needs no display.
    {
        AppSettings::get().setValue (kKey, "audioOut:gone;audioIn:;midiIn:;midiOut:");
        Start start (kStudio);
        const LogMark mark;

        Access::checkDeviceList (*start.main);
        // The component goes between the check and its message: the message loop still runs
        // afterwards, and must open nothing for a component that is gone.
        start.main = nullptr;
        EXPECT_TRUE (bramble::test::runPendingMessages());

        EXPECT_TRUE (mark.contains ("Device list changed since last run"));
        EXPECT_EQ (settingsWindows(), 0);
    }

    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "the settings window needs an X display";

    AppSettings::get().setValue (kKey, "audioOut:gone;audioIn:;midiIn:;midiOut:");
    Start start (kStudio);
    Access::checkDeviceList (*start.main);
    EXPECT_EQ (Access::settingsWindow (*start.main), nullptr) << "not opened within the check";

    bramble::test::pumpMessagesUntil ([&start] { return Access::settingsWindow (*start.main) != nullptr; }, 10000);

    ASSERT_NE (Access::settingsWindow (*start.main), nullptr);
    EXPECT_TRUE (Access::settingsWindow (*start.main)->isOnDesktop());
    EXPECT_EQ (settingsWindows(), 1);
}

} // namespace
