/*
 * Runs a main component on device lists and MIDI outputs supplied by the tests, and follows the
 * MIDI routing between the settings, the tracks and their boxes. populateMidi with true restores
 * the tracks from the stored keys, with false it refills the boxes from what the tracks already
 * hold. applyMidiIn and applyMidiOut go the other way, from a choice to the track, its keys and
 * the log. The settings are one shared store, so each test writes or removes its keys, and sets
 * its device lists, before it populates.
 */
#include "../app/MainComponentFixture.h"
#include "../engine/FakeMidiOutputs.h"

#include "core/AppSettings.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{

using Access = MainComponentTestAccess;
using bramble::test::HostedMain;
using bramble::test::LogMark;

// Each identifier is "id-" plus the name; the expectations below depend on this to get from a
// stored "id-A" to the "A" that a box shows.
juce::Array<juce::MidiDeviceInfo> devices (std::initializer_list<const char*> names)
{
    juce::Array<juce::MidiDeviceInfo> list;

    for (auto* name : names)
        list.add ({ name, juce::String ("id-") + name });

    return list;
}

/** The ports a MIDI box lists, by name, in order. */
juce::StringArray portsOf (juce::ComboBox& box)
{
    juce::StringArray ports;

    // Takes just the entry that stands for all channels, so a port counts once although it has
    // further entries for single channels. "A / any" gives "A". Cutting at the last separator
    // keeps a port name that contains " / " whole.
    for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu()); it.next();)
        if (const auto& text = it.getItem().text; text.endsWith (" / any") || text.endsWith (" / as recorded"))
            ports.add (text.upToLastOccurrenceOf (" / ", false, false));

    return ports;
}

// No value means that the key is absent, which the tests tell apart from a key holding empty text.
void setOrRemove (const juce::String& key, const std::optional<juce::String>& value)
{
    if (value)
        AppSettings::get().setValue (key, *value);
    else
        AppSettings::get().removeValue (key);
}

/** A main component whose MIDI device lists are the test's. */
struct MidiRouted : HostedMain
{
    MidiRouted()
    {
        // The lambdas read the members at each call, so a test can fill or change the lists after
        // construction. They hold this, so the object has to stay where it was built.
        Access::midiDevices (*main).setListers ([this] { return inputs; }, [this] { return outputs; });
        outputsFake.installInto (engine);
    }

    TrackControlComponent& tile (int i) { return *Access::tiles (*main)[(size_t) i]; }
    LoopTrack& track (int i) { return *engine.getTrack (i); }

    juce::Array<juce::MidiDeviceInfo> inputs, outputs;
    bramble::test::FakeMidiOutputs outputsFake;
};

//==============================================================================
TEST (MainComponentRoutingMidi, FirstStartGivesEveryTrackTheFirstVisibleInputAndStoresItAtOnce)
{
    struct Case
    {
        const char* name;
        juce::Array<juce::MidiDeviceInfo> inputs;
        std::optional<juce::String> hidden;
        bool hostMidi;
        // Without a value the key must not be written at all; empty text means that it is written
        // and names no device.
        std::optional<juce::String> stored;
    };

    // With every input hidden, or none connected, the choice "none" is stored as empty text. With
    // MIDI from the host no key appears, even though an input is listed.
    const Case cases[] = {
        { "three inputs", devices ({ "A", "B", "C" }), {}, false, "id-A" },
        { "first hidden", devices ({ "A", "B", "C" }), "[\"id-A\"]", false, "id-B" },
        { "all hidden", devices ({ "A", "B" }), "[\"id-A\", \"id-B\"]", false, "" },
        { "none connected", {}, {}, false, "" },
        { "host MIDI", devices ({ "A" }), {}, true, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setOrRemove ("hiddenMidiInputs", c.hidden);

        // The round before may have stored these keys, and a first start is recognised by their
        // absence.
        for (int i = 0; i < 2; ++i)
            AppSettings::get().removeValue ("trackMidiIn_" + juce::String (i));

        MidiRouted r;
        r.inputs = c.inputs;
        r.outputs = devices ({ "Synth" });
        r.backend.hostMidi = c.hostMidi;

        Access::populateMidi (*r, true);

        for (int i = 0; i < 2; ++i)
        {
            const auto key = "trackMidiIn_" + juce::String (i);
            // getValue gives empty text for a missing key too, so only containsKey can tell "none
            // was stored" from "nothing was stored".
            EXPECT_EQ (AppSettings::get().containsKey (key), c.stored.has_value());
            EXPECT_EQ (AppSettings::get().getValue (key), c.stored.value_or (""));
            EXPECT_EQ (r.track (i).getMidiInDeviceId(), c.stored.value_or (""));
            // An output is connected, but a first start does not choose it: the track stays
            // without one and, as checked below, no output key is written.
            EXPECT_EQ (r.track (i).getMidiOutDeviceId(), "");
            EXPECT_EQ (r.track (i).midiInChannel.load(), 0);
            EXPECT_EQ (r.track (i).midiOutChannel.load(), 0);
            // The optional is dereferenced only after the test for empty text, which also covers
            // the case without a value. "id-B" is expected as "B / any".
            EXPECT_EQ (r.tile (i).getMidiInBox().getText(), c.stored.value_or ("").isEmpty() ? "(none)" : c.stored->fromFirstOccurrenceOf ("id-", false, false) + " / any");
            EXPECT_FALSE (AppSettings::get().containsKey ("trackMidiOut_" + juce::String (i)));
        }
    }
}

TEST (MainComponentRoutingMidi, StoredChannelsOutsideOneToSixteenRestoreAsZero)
{
    // The text has to be a whole number from 1 to 16, with spaces around it ignored. "3.7" gives 0
    // and not 3, and a number too large for 32 bits gives 0 as well.
    const struct
    {
        std::optional<juce::String> stored;
        int channel;
    } cases[] = {
        { {}, 0 },
        { "0", 0 },
        { "1", 1 },
        { "16", 16 },
        { "17", 0 },
        { "99", 0 },
        { "-5", 0 },
        { "1099511627776", 0 },
        { "text", 0 },
        { "3.7", 0 },
        { " 7 ", 7 },
        { "-2147483648", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored.value_or ("(absent)"));
        setOrRemove ("trackMidiInChannel_0", c.stored);
        setOrRemove ("trackMidiOutChannel_0", c.stored);
        // Both devices are stored and connected, so the input box shows a port whose suffix
        // reveals the restored channel.
        AppSettings::get().setValue ("trackMidiIn_0", "id-A");
        AppSettings::get().setValue ("trackMidiOut_0", "id-Synth");
        MidiRouted r;
        r.inputs = devices ({ "A" });
        r.outputs = devices ({ "Synth" });

        Access::populateMidi (*r, true);

        EXPECT_EQ (r.track (0).midiInChannel.load(), c.channel);
        EXPECT_EQ (r.track (0).midiOutChannel.load(), c.channel);
        const auto suffix = c.channel == 0 ? juce::String ("any") : juce::String (c.channel);
        EXPECT_EQ (r.tile (0).getMidiInBox().getText(), "A / " + suffix);
        // Restoring does not correct the settings: a stored "99" is still "99" afterwards,
        // although the track uses 0.
        EXPECT_EQ (AppSettings::get().getValue ("trackMidiOutChannel_0"), c.stored.value_or (""));
    }
}

TEST (MainComponentRoutingMidi, HiddenDevicesStayOnlyInTheListsOfTracksThatUseThem)
{
    // The key is listed twice on purpose; a duplicate must not change which devices are left out.
    AppSettings::get().setValue ("hiddenMidiInputs", "[\"id-B\", \"id-B\"]");
    AppSettings::get().setValue ("hiddenMidiOutputs", "[\"id-Synth\"]");
    AppSettings::get().setValue ("trackMidiIn_0", "id-B");
    AppSettings::get().setValue ("trackMidiIn_1", "id-A");
    AppSettings::get().setValue ("trackMidiOut_1", "id-Synth");
    MidiRouted r;
    r.inputs = devices ({ "A", "B", "C" });
    r.outputs = devices ({ "Synth", "Drums" });
    const LogMark mark;

    Access::populateMidi (*r, true);

    // Track 0 uses the hidden B and so keeps it in its list, in its usual place, while track 1
    // does not see it.
    EXPECT_EQ (portsOf (r.tile (0).getMidiInBox()), juce::StringArray ({ "A", "B", "C" }));
    EXPECT_EQ (portsOf (r.tile (1).getMidiInBox()), juce::StringArray ({ "A", "C" }));
    // Track 0 has no output stored, so the hidden Synth is missing from its list only.
    EXPECT_EQ (portsOf (r.tile (0).getMidiOutBox()), juce::StringArray ({ "Drums" }));
    EXPECT_EQ (portsOf (r.tile (1).getMidiOutBox()), juce::StringArray ({ "Synth", "Drums" }));
    EXPECT_EQ (r.tile (0).getMidiInBox().getText(), "B / any");
    EXPECT_EQ (r.tile (1).getMidiOutBox().getText(), "Synth / as recorded");
    // The log counts the connected devices, hidden ones included.
    EXPECT_TRUE (mark.contains ("MIDI selectors populated: in=3, out=2"));

    // A refill that keeps the routing sees the tracks' own identifiers, not the keys.
    r.track (0).setMidiInDeviceId ("id-A");
    Access::populateMidi (*r, false);
    // B was listed only because the track used it, so it disappears once the track has moved to A.
    EXPECT_EQ (portsOf (r.tile (0).getMidiInBox()), juce::StringArray ({ "A", "C" }));
    // The refill read the track and wrote nothing back, so the key still names the earlier device.
    EXPECT_EQ (AppSettings::get().getValue ("trackMidiIn_0"), "id-B");
}

TEST (MainComponentRoutingMidi, AbsentOrHugeIdentifiersStayOnTheTrackAndTheBoxShowsNone)
{
    // 102400 characters, to show that a very long identifier is kept whole and not cut.
    const auto huge = juce::String::repeatedString ("x", 100 * 1024);

    for (const auto& identifier : { juce::String ("id-Gone"), huge })
    {
        AppSettings::get().setValue ("trackMidiIn_0", identifier);
        AppSettings::get().setValue ("trackMidiOut_0", identifier);
        MidiRouted r;
        r.inputs = devices ({ "A" });

        Access::populateMidi (*r, true);

        // A device that is not connected is not cleared from the track or from its key; only the
        // box falls back to "(none)".
        EXPECT_EQ (r.track (0).getMidiInDeviceId(), identifier);
        EXPECT_EQ (r.track (0).getMidiOutDeviceId(), identifier);
        EXPECT_EQ (r.tile (0).getMidiInBox().getText(), "(none)");
        EXPECT_EQ (r.tile (0).getMidiOutBox().getText(), "(none)");
        EXPECT_EQ (AppSettings::get().getValue ("trackMidiIn_0"), identifier);
    }
}

TEST (MainComponentRoutingMidi, ABusyInputIsMarkedUntilARetryOpensIt)
{
    MidiRouted r;
    r.inputs = devices ({ "A", "B" });
    // Must be set before the boxes are filled, because the mark is part of the text of the
    // entries.
    r.backend.busyMidiInputs = { "id-B" };

    Access::populateMidi (*r, false);
    EXPECT_EQ (portsOf (r.tile (0).getMidiInBox()), juce::StringArray ({ "A", "B (in use by another app)" }));

    r.backend.busyMidiInputs.clear();
    r.backend.retryOpensAnInput = true;

    // The retry is driven by the component's tick, and 90 ticks contain exactly one. The test does
    // not populate again, so the list without the mark comes from the retry itself.
    for (int i = 0; i < 90; ++i)
        Access::tick (*r);

    EXPECT_EQ (r.backend.retries, 1);
    EXPECT_EQ (portsOf (r.tile (0).getMidiInBox()), juce::StringArray ({ "A", "B" }));
}

TEST (MainComponentRoutingMidi, ChoicesSetTheTrackStoreTheKeysAndLog)
{
    struct Case
    {
        bool output;
        juce::String identifier;
        int channel;
        const char* logLine;
    };

    // The rows run in order on the same component, so each starts from the state left by the one
    // before. The track index is 1, which the log counts from one as "Loop 2".
    const Case cases[] = {
        { false, "id-A", 0, "Loop 2 MIDI in: id-A ch any" },
        { false, "id-A", 3, "Loop 2 MIDI in: id-A ch 3" },
        { false, "", 0, "Loop 2 MIDI in: (none)" },
        { true, "id-Synth", 0, "Loop 2 MIDI out: id-Synth ch any" },
        { true, "id-Synth", 16, "Loop 2 MIDI out: id-Synth ch 16" },
        { true, "", 0, "Loop 2 MIDI out: (none)" },
    };

    MidiRouted r;
    r.outputsFake.plug ("id-Synth");
    juce::String keyWhenOpened = "(not opened)";
    const auto open = r.engine.openMidiOutputDevice;
    // Wraps the opener to catch what the settings hold at the moment of opening. The earlier
    // function is captured by value, otherwise the wrapper would end up calling itself.
    r.engine.openMidiOutputDevice = [&keyWhenOpened, open] (const juce::String& identifier) {
        keyWhenOpened = AppSettings::get().getValue ("trackMidiOut_1", "(absent)");
        return open (identifier);
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.logLine);
        const LogMark mark;
        const auto prefix = juce::String (c.output ? "trackMidiOut" : "trackMidiIn");

        if (c.output)
            Access::applyMidiOut (*r, 1, c.identifier, c.channel);
        else
            Access::applyMidiIn (*r, 1, c.identifier, c.channel);

        EXPECT_EQ (c.output ? r.track (1).getMidiOutDeviceId() : r.track (1).getMidiInDeviceId(), c.identifier);
        EXPECT_EQ ((c.output ? r.track (1).midiOutChannel : r.track (1).midiInChannel).load(), c.channel);
        // The defaults "(absent)" and -1 cannot be mistaken for a stored empty identifier or a
        // stored channel 0, so these lines prove that the keys were written.
        EXPECT_EQ (AppSettings::get().getValue (prefix + "_1", "(absent)"), c.identifier);
        EXPECT_EQ (AppSettings::get().getIntValue (prefix + "Channel_1", -1), c.channel);
        EXPECT_TRUE (mark.contains (c.logLine)) << mark.lines().joinIntoString ("\n");
    }

    // The output was opened once, on its first choice, before its key was written.
    EXPECT_EQ (r.outputsFake.opens ("id-Synth"), 1);
    EXPECT_EQ (keyWhenOpened, "(absent)");

    // The indexes 2 and -1 name no track, and a choice for them must pass without a log line.
    const LogMark mark;
    Access::applyMidiIn (*r, 2, "id-A", 0);
    Access::applyMidiOut (*r, -1, "id-A", 0);
    EXPECT_TRUE (mark.lines().isEmpty());
}

TEST (MainComponentRoutingMidi, ARefillOpensEachTracksStoredOutput)
{
    AppSettings::get().setValue ("trackMidiOut_0", "id-Synth");
    AppSettings::get().setValue ("trackMidiOut_1", "id-Synth");
    MidiRouted r;
    // The device is made available for opening but is not in the list of outputs, so opening goes
    // by the stored identifier. Both tracks name the same one and share a single opening.
    r.outputsFake.plug ("id-Synth");

    Access::populateMidi (*r, true);

    EXPECT_EQ (r.outputsFake.opens ("id-Synth"), 1);
}

TEST (MainComponentRoutingMidi, ActivityQueryLightsForUnder140MsAlsoAcrossTheCounterWrap)
{
    struct Case
    {
        juce::uint32 messageAt, askedAt;
        int askedChannel;
        bool active;
    };

    // 64 below the point where the 32-bit counter wraps, so kLate + 139 is 75. An unsigned
    // subtraction still gives 139, while comparing the two times directly would go wrong.
    constexpr juce::uint32 kLate = 0xffffffc0;

    // The message is on channel 5. Asking for channel 0 or a negative one accepts any channel; 6
    // and 99 do not match. The limit is exclusive: 139 ms is still active, 140 ms is not.
    const Case cases[] = {
        { 1000, 1000, 5, true },
        { 1000, 1139, 5, true },
        { 1000, 1140, 5, false },
        { 1000, 1139, 0, true },
        { 1000, 1140, 0, false },
        { 1000, 1100, 6, false },
        { 1000, 1100, -3, true },
        { 1000, 1100, 99, false },
        { kLate, kLate + 139, 5, true },
        { kLate, kLate + 140, 5, false },
        { kLate, kLate + 139, 0, true },
        { kLate, kLate + 140, 0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.messageAt) + " -> " + juce::String (c.askedAt) + ", channel " + juce::String (c.askedChannel));
        MidiRouted r;
        r.inputs = devices ({ "A" });
        juce::uint32 now = c.messageAt;
        // The clock reads the local variable by reference, so moving "now" between the message and
        // the query makes time pass without waiting.
        r.engine.millisecondCounter = [&now] { return now; };
        Access::populateMidi (*r, false);
        const auto query = r.tile (0).isMidiInputActive;
        ASSERT_NE (query, nullptr);

        r.engine.consumeMidiInputMessage (juce::MidiMessage::noteOn (5, 60, (juce::uint8) 100), "id-A", "A");
        now = c.askedAt;

        EXPECT_EQ (query ("id-A", c.askedChannel), c.active);
        // Activity belongs to the device that sent the message, so another identifier stays dark
        // even when any channel is asked for.
        EXPECT_FALSE (query ("id-B", 0));
    }
}

} // namespace
