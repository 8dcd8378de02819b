/*
 * Hands MIDI messages straight to the engine's input handler and checks the three things they lead
 * to: activity times kept per device, channel and track, the start of armed tracks, and the call
 * to an attached dispatcher. Time is the fixture's own counter, so a stamp can be compared with an
 * exact number. A message stamps at once, but a track changes state only in the next processed
 * audio block, so the recording tests send first and process afterwards. The last test sends from
 * a second thread and then runs the message queue, because triggers fire on the message thread.
 */
#include "EngineHarness.h"
#include "tests/ui/MessageWaits.h"

#include "controls/MidiActionDispatcher.h"
#include "engine/LoopEngine.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace
{

using State = LoopStateMachine::State;
using bramble::test::EngineHarness;

class MidiInput : public ::testing::Test
{
protected:
    MidiInput()
    {
        h.engine.millisecondCounter = [this] { return now; };
    }

    void send (const juce::MidiMessage& m, const juce::String& device = "dev-a")
    {
        h.engine.consumeMidiInputMessage (m, device, device + " name");
    }

    // At 1000 samples a second one sample lasts one millisecond, which keeps the bar and block
    // sums below simple.
    EngineHarness h { 1000.0, 64, 3 };
    // Starts above zero because a stamp of 0 reads as "never active".
    juce::uint32 now = 1000;
};

TEST_F (MidiInput, StampsTheDeviceAndTheTracksThatListen)
{
    struct Track
    {
        const char* device;
        int channel;
        bool stampedByChannel5;
    };

    // Channel 0 listens to every channel, so a note on channel 5 reaches the first two tracks and
    // passes the third by.
    const Track setup[] = { { "dev-a", 5, true }, { "dev-a", 0, true }, { "dev-a", 6, false } };

    for (int i = 0; i < 3; ++i)
    {
        h.track (i).setMidiInDeviceId (setup[i].device);
        h.track (i).midiInChannel = setup[i].channel;
    }

    send (juce::MidiMessage::noteOn (5, 60, (juce::uint8) 100));

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (h.track (i).midiInActivityMs.load(), setup[i].stampedByChannel5 ? 1000u : 0u) << i;

    // Channel 0 in this query means "any channel": the one note stamps that entry and the entry of
    // its own channel.
    EXPECT_EQ (h.engine.getMidiDeviceActivityMs ("dev-a", 0), 1000u);
    EXPECT_EQ (h.engine.getMidiDeviceActivityMs ("dev-a", 5), 1000u);
    EXPECT_EQ (h.engine.getMidiDeviceActivityMs ("dev-a", 6), 0u);
    EXPECT_EQ (h.engine.getMidiDeviceActivityMs ("dev-b", 0), 0u);

    // A message without a channel stamps only "any channel", and every listening track.
    now = 2000;
    send (juce::MidiMessage::midiStart());
    EXPECT_EQ (h.engine.getMidiDeviceActivityMs ("dev-a", 0), 2000u);
    EXPECT_EQ (h.engine.getMidiDeviceActivityMs ("dev-a", 5), 1000u);
    EXPECT_EQ (h.track (2).midiInActivityMs.load(), 2000u);

    // Clock and active sensing stamp nothing.
    now = 3000;
    send (juce::MidiMessage::midiClock());
    send (juce::MidiMessage (0xfe));
    EXPECT_EQ (h.engine.getMidiDeviceActivityMs ("dev-a", 0), 2000u);
    EXPECT_EQ (h.track (0).midiInActivityMs.load(), 2000u);

    // Another device, or a track without one, is never stamped.
    h.track (1).setMidiInDeviceId ({});
    // Track 1 listens on every channel, so only its missing device keeps it at 2000 here.
    send (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), "dev-b");
    EXPECT_EQ (h.track (1).midiInActivityMs.load(), 2000u);
    EXPECT_EQ (h.engine.getMidiDeviceActivityMs ("dev-b", 1), 3000u);
    EXPECT_EQ (h.engine.getMidiDeviceActivityMs ("dev-b", 17), 0u); // read as channel 16
}

TEST_F (MidiInput, ThirtyTwoDevicesGetSlotsAndTheNextOneGoesWithout)
{
    // 33 identifiers with distinct keys.
    juce::StringArray devices;
    // A device is told apart by its key. Two names with the same key could pass for one device and
    // leave a slot free, so a name is taken only if its key is new.
    std::set<int> keys;

    for (int d = 0; devices.size() < 33; ++d)
        if (keys.insert (LoopEngine::midiDeviceKey ("device " + juce::String (d))).second)
            devices.add ("device " + juce::String (d));

    for (int d = 0; d < 32; ++d)
        send (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), devices[d]);

    // The track's own stamp does not depend on the device table: it still shows 1000 for the
    // device that found no slot, while the device query answers 0.
    h.track (0).setMidiInDeviceId (devices[32]);
    send (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), devices[32]);

    EXPECT_EQ (h.engine.getMidiDeviceActivityMs (devices[31], 0), 1000u);
    EXPECT_EQ (h.engine.getMidiDeviceActivityMs (devices[32], 0), 0u);
    EXPECT_EQ (h.track (0).midiInActivityMs.load(), 1000u);
}

TEST_F (MidiInput, ActivityLastsAHundredAndThirtyNineMilliseconds)
{
    // A stamp of 0 is never recent. In the last case the unsigned difference is 0x7b + 0x10 = 123
    // + 16 = 139, just inside the limit although the counter has wrapped.
    const std::tuple<juce::uint32, juce::uint32, bool> cases[] = {
        { 0, 100, false }, { 1000, 1000, true }, { 1000, 1139, true }, { 1000, 1140, false }, { 0xfffffff0u, 0x0000007bu, true }, // across the counter's wrap
    };

    for (const auto& [stamp, at, recent] : cases)
        EXPECT_EQ (LoopEngine::isRecentActivity (stamp, at), recent) << stamp << " at " << at;
}

TEST_F (MidiInput, ANoteOnStartsTheArmedTracksOfItsDeviceAndChannel)
{
    // With silence at the input, the note is the only thing that could start an armed track.
    h.input = [] (int, long long) { return 0.0f; };
    h.engine.syncRecord = true;

    for (int i = 0; i < 3; ++i)
    {
        h.track (i).pressRequest = true;
        h.track (i).setMidiInDeviceId ("dev-a");
    }

    h.track (1).midiInChannel = 2;
    h.track (2).setMidiInDeviceId ("dev-b");
    // The press is only a request; this block turns it into Armed.
    h.process (64);
    ASSERT_EQ (h.track (0).state.load(), State::Armed);

    send (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 0)); // velocity 0 is a note-off
    send (juce::MidiMessage::noteOff (1, 60));
    h.process (64);
    EXPECT_EQ (h.track (0).state.load(), State::Armed);

    send (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90));
    h.process (64);

    EXPECT_EQ (h.track (0).state.load(), State::Recording);
    EXPECT_EQ (h.track (1).state.load(), State::Armed);
    EXPECT_EQ (h.track (2).state.load(), State::Armed);

    // Channel 2 matches track 1, which is still armed, yet with sync recording off the note must
    // not start it.
    h.engine.syncRecord = false;
    send (juce::MidiMessage::noteOn (2, 60, (juce::uint8) 90));
    h.process (64);
    EXPECT_EQ (h.track (1).state.load(), State::Armed);
}

TEST_F (MidiInput, ANoteDuringACountInStartsNothingAndTheTrackRecordsFromTheBarLine)
{
    auto& t = h.track (0);
    h.engine.syncRecord = true;
    h.engine.setTempoBpm (120.0); // a 2000-sample bar
    h.engine.clickCountIn = true;
    t.setMidiInDeviceId ("dev-a");

    t.pressRequest = true;
    h.process (64);
    ASSERT_EQ (t.state.load(), State::Armed);
    // The tempo clock runs below zero during the count-in and reaches the bar line at 0.
    ASSERT_LT (h.engine.tempoClockPosition.load(), 0);

    send (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    EXPECT_FALSE (t.midiSyncTriggered.load());

    // A block that starts at -64 ends just before sample 0, so every block run in this loop must
    // leave the track armed.
    while (h.engine.tempoClockPosition.load() <= -64)
    {
        h.process (64);
        ASSERT_EQ (t.state.load(), State::Armed) << h.engine.tempoClockPosition.load();
    }

    // This block contains the bar line. If it starts at -16, for instance, the track records its
    // last 48 samples, and write position and clock both end at 48.
    h.process (64);
    EXPECT_EQ (t.state.load(), State::Recording);
    EXPECT_EQ (t.writePosition.load(), h.engine.tempoClockPosition.load());
    EXPECT_EQ (t.midiSequence.getNumEvents(), 0);
}

TEST_F (MidiInput, EveryMessageReachesTheDispatcherFirst)
{
    MidiActionDispatcher dispatcher;
    std::vector<juce::String> fired;
    dispatcher.registerTrigger ("global.playAll", [&] { fired.push_back ("global.playAll"); });
    // The first note is used up by learning: it makes the binding but does not fire it, hence the
    // single entry in fired at the end.
    dispatcher.armLearn ("global.playAll");
    h.engine.setActionDispatcher (&dispatcher);

    std::thread midi ([&] { send (juce::MidiMessage::noteOn (3, 64, (juce::uint8) 100)); });
    midi.join();
    EXPECT_TRUE (bramble::test::runPendingMessages());

    // The learnt binding fires on the message thread for the next matching note.
    std::thread again ([&] { send (juce::MidiMessage::noteOn (3, 64, (juce::uint8) 100)); });
    again.join();
    EXPECT_TRUE (bramble::test::runPendingMessages());

    EXPECT_EQ (fired, std::vector<juce::String> { "global.playAll" });
    EXPECT_EQ (h.engine.getMidiDeviceActivityMs ("dev-a", 3), 1000u);

    // The dispatcher is a local and dies before the fixture's engine, so the engine must let go of
    // it first. The registered lambda refers to fired, which dies even earlier.
    h.engine.setActionDispatcher (nullptr);
    dispatcher.clearRegistrations();
}

} // namespace
