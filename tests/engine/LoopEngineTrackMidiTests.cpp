/*
 * Checks how MIDI gets into a track's sequence, how a clear takes it out again, and how notes
 * still sounding when a take closes are ended. Live messages are recorded at the track's position
 * as they arrive, while notes given to pushCapturedMidi wait in a queue until
 * serviceDrumMachineMidi delivers them. A clear moves the events to retiredMidiSequence, which
 * collectRetiredTrackMidi empties later. The tests call these steps in the order they want to
 * examine, and one helper uses a second thread to hold the sequence lock. Most harnesses run at
 * 1000 Hz, so positions in samples are also milliseconds.
 */
#include "EngineHarness.h"
#include "TrackMidiEvents.h"

#include "engine/LoopEngine.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <tuple>

namespace
{

using State = LoopStateMachine::State;
using bramble::test::EngineHarness;
using bramble::test::eventsOf;

TEST (TrackMidiRecording, MessagesLandAtTheTracksPositionInLoopTime)
{
    EngineHarness h (1000.0, 50, 3);
    h.fillLoop (
        1, 300, [] (int, long long) { return 0.0f; }, State::Overdub);
    h.track (0).state = State::Recording;
    // A recording track stamps its messages with writePosition and an overdubbing one with
    // playPosition, so the two tracks should show 120 and 250 for the same message.
    h.track (0).writePosition = 120;
    h.track (1).playPosition = 250;

    for (int i = 0; i < 3; ++i)
        h.track (i).setMidiInDeviceId ("keys");

    h.track (1).midiInChannel = 3;
    h.track (2).state = State::Playing; // not capturing

    h.engine.consumeMidiInputMessage (juce::MidiMessage::noteOn (3, 60, (juce::uint8) 90), "keys", "Keys");
    h.engine.consumeMidiInputMessage (juce::MidiMessage::noteOn (4, 61, (juce::uint8) 90), "keys", "Keys");
    h.engine.consumeMidiInputMessage (juce::MidiMessage::midiClock(), "keys", "Keys");
    h.engine.consumeMidiInputMessage (juce::MidiMessage::noteOn (3, 62, (juce::uint8) 90), "other", "Other");

    // Track 0 has no channel set and takes both notes and the clock. The message from "other" is
    // left out because its device id doesn't match, which makes three.
    const auto recording = eventsOf (h.track (0));
    ASSERT_EQ (recording.size(), 3u);
    EXPECT_EQ (recording[0].first, 120.0);
    EXPECT_EQ (recording[0].second.getNoteNumber(), 60);
    EXPECT_TRUE (recording[2].second.isMidiClock());

    // Channel 3 only, and system messages: the channel-4 note is not recorded.
    const auto overdub = eventsOf (h.track (1));
    ASSERT_EQ (overdub.size(), 2u);
    EXPECT_EQ (overdub[0].first, 250.0);
    EXPECT_TRUE (overdub[1].second.isMidiClock());

    EXPECT_TRUE (eventsOf (h.track (2)).empty());
}

TEST (TrackMidiRecording, NothingIsRecordedBeforeADeviceStarted)
{
    // A bare engine without the harness has been given no sample rate or block size, so the
    // message must be dropped although the track is in Recording.
    LoopEngine engine;
    engine.addTrack();
    engine.getTrack (0)->state = State::Recording;
    engine.recordMidiIntoCapturingTracks (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), false, {}, 0);
    EXPECT_TRUE (eventsOf (*engine.getTrack (0)).empty());
}

TEST (TrackMidiRecording, AClearSetsTheMidiAsideUntilTheUiTick)
{
    EngineHarness h (1000.0, 50, 1);
    auto& t = h.track (0);
    t.state = State::Recording;
    h.engine.recordMidiIntoCapturingTracks (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), false, {}, 5);

    t.clearRequest = true;
    h.process (50);
    EXPECT_TRUE (eventsOf (t).empty());
    // The block that served the clear has moved the event here, so the track is empty while the
    // event itself still exists.
    EXPECT_EQ (t.retiredMidiSequence.getNumEvents(), 1);

    // A second clear before the tick frees the new events in place.
    t.state = State::Recording;
    h.engine.recordMidiIntoCapturingTracks (juce::MidiMessage::noteOn (1, 61, (juce::uint8) 90), false, {}, 0);
    t.clearRequest = true;
    h.process (50);
    EXPECT_TRUE (eventsOf (t).empty());
    EXPECT_EQ (t.retiredMidiSequence.getNumEvents(), 1);
    // Note 60 is still the one set aside: the second clear neither replaced it nor added note 61
    // to it.
    EXPECT_EQ (t.retiredMidiSequence.getEventPointer (0)->message.getNoteNumber(), 60);

    h.engine.collectRetiredTrackMidi();
    EXPECT_EQ (t.retiredMidiSequence.getNumEvents(), 0);
}

// Records a note into track 0, then clears it while another thread holds its sequence lock.
void clearWhileTheSequenceIsBusy (EngineHarness& h)
{
    auto& t = h.track (0);
    t.state = State::Recording;
    h.engine.recordMidiIntoCapturingTracks (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), false, {}, 0);

    // The two events fix the order: locked says that the writer is inside the edit, and release
    // keeps it there until the clear has been tried. Without them the clear might come first and
    // find the sequence free.
    juce::WaitableEvent locked, release;
    std::thread writer ([&] {
        t.editMidiSequence ([&] (juce::MidiMessageSequence&) {
            locked.signal();
            release.wait();
        });
    });

    locked.wait();
    // The writer is released only after this returns, so a clearTrack that waited for the lock
    // would hang the test. It has to leave midiRetirePending set and go on.
    h.engine.clearTrack (t);
    EXPECT_TRUE (t.midiRetirePending.load());
    release.signal();
    writer.join();
}

TEST (TrackMidiRecording, AClearThatFindsTheSequenceBusyLeavesItToTheNextHolder)
{
    EngineHarness h (1000.0, 50, 1);
    auto& t = h.track (0);
    clearWhileTheSequenceIsBusy (h);

    t.state = State::Recording;
    // This call is the next to hold the sequence. It must carry out the waiting clear before it
    // adds note 62, or note 60 of the old take would stay in the new one.
    h.engine.recordMidiIntoCapturingTracks (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 90), false, {}, 0);

    const auto events = eventsOf (t);
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].second.getNoteNumber(), 62);
    EXPECT_EQ (t.retiredMidiSequence.getNumEvents(), 1);
}

TEST (TrackMidiRecording, MidiInstalledWithALoadedLoopOutlivesAClearThatFoundTheSequenceBusy)
{
    EngineHarness h (1000.0, 50, 1);
    auto& t = h.track (0);
    clearWhileTheSequenceIsBusy (h);

    // A load then installs a loop and its MIDI; the waiting clear belongs to the take before.
    h.fillLoop (
        0, 500, [] (int, long long) { return 0.0f; }, State::Stopped);
    juce::MidiMessageSequence loaded;
    loaded.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90).withTimeStamp (10.0));
    loaded.addEvent (juce::MidiMessage::noteOff (1, 64).withTimeStamp (20.0));
    // Installing has to cancel the waiting clear; otherwise the next holder of the sequence would
    // take away the loaded notes.
    LoopEngine::installTrackMidi (t, loaded);

    // The two tick methods and a block all get their chance to carry out a leftover clear, and the
    // loaded notes must outlast them.
    h.engine.serviceDrumMachineMidi();
    h.engine.collectRetiredTrackMidi();
    h.process (50);

    const auto events = eventsOf (t);
    ASSERT_EQ (events.size(), 2u);
    EXPECT_TRUE (events[0].second.isNoteOn());
    EXPECT_EQ (events[0].second.getNoteNumber(), 64);
    EXPECT_TRUE (events[1].second.isNoteOff());
    EXPECT_EQ (t.retiredMidiSequence.getNumEvents(), 0);
}

TEST (TrackMidiRecording, NotesLeftSoundingAtTheCloseOfAFirstTakeEndInsideTheLoop)
{
    // A take closed at 600 samples (1000 Hz): pads last 70 samples.
    constexpr int kLength = 600;
    const auto key = [] (int note, bool on) { return on ? juce::MidiMessage::noteOn (1, note, (juce::uint8) 90) : juce::MidiMessage::noteOff (1, note); };
    const int pad = 49; // pad 0 of the first kit, the crash

    using Event = std::tuple<double, bool, int>; // time, note-on, note

    // play runs while the take is recording. afterFirstTick does nothing unless a case sets it,
    // and it runs between two service calls. The expected events are in time order, so a note-off
    // that wrapped round the loop comes first.
    struct Case
    {
        const char* name;
        std::function<void (EngineHarness&)> play;
        std::vector<Event> expected;
        std::function<void (EngineHarness&)> afterFirstTick = [] (EngineHarness&) {};
    };

    const auto at = [] (EngineHarness& h, int position) { h.track (0).writePosition = position; };
    const auto send = [] (EngineHarness& h, const juce::MidiMessage& m) { h.engine.consumeMidiInputMessage (m, "keys", "Keys"); };
    const auto pushDrumNote = [pad] (EngineHarness& h, int position) {
        auto& t = h.track (0);
        // The zero after the position is where a note made in a finished loop carries the loop's
        // length. This take has none yet, so the note's end must be wrapped by the 600 samples set
        // at the close: 580 + 70 - 600 = 50.
        h.engine.pushCapturedMidi ({ 0, 10, pad, 100, position, 0, 70, t.serial, t.clearCount.load() }); // made while recording
    };

    // A key still held gets its note-off on the last sample, 599, and one note-off is enough for a
    // key struck twice. A pad hit at 560 ends at 560 + 70 = 630, which wraps to 30. If the same
    // pad was also hit at 10, an end at 30 would cut that first note short of its 80, so the late
    // hit ends at 599 instead.
    const std::vector<Case> table {
        { "held key", [&] (EngineHarness& h) { at (h, 100); send (h, key (60, true)); }, { { 100.0, true, 60 }, { 599.0, false, 60 } } },
        { "released key", [&] (EngineHarness& h) { at (h, 100); send (h, key (60, true)); at (h, 300); send (h, key (60, false)); }, { { 100.0, true, 60 }, { 300.0, false, 60 } } },
        { "key struck twice", [&] (EngineHarness& h) { at (h, 100); send (h, key (60, true)); at (h, 200); send (h, key (60, true)); }, { { 100.0, true, 60 }, { 200.0, true, 60 }, { 599.0, false, 60 } } },
        { "pad past the end", [&] (EngineHarness& h) { at (h, 560); h.engine.triggerPad (0, 1.0f); }, { { 30.0, false, pad }, { 560.0, true, pad } } },
        { "pad past the end and hit before its wrap", [&] (EngineHarness& h) { at (h, 10); h.engine.triggerPad (0, 1.0f); at (h, 560); h.engine.triggerPad (0, 1.0f); }, { { 10.0, true, pad }, { 80.0, false, pad }, { 560.0, true, pad }, { 599.0, false, pad } } },
        { "drum machine note queued before the close", [&] (EngineHarness& h) { pushDrumNote (h, 580); }, { { 50.0, false, pad }, { 580.0, true, pad } } },
        { "drum machine note that arrives after the first tick",
          [] (EngineHarness&) {},
          { { 50.0, false, pad }, { 580.0, true, pad } },
          [&] (EngineHarness& h) { pushDrumNote (h, 580); } },
    };

    for (const auto& c : table)
    {
        SCOPED_TRACE (c.name);
        EngineHarness h (1000.0, 50, 1);
        auto& t = h.track (0);
        t.setMidiInDeviceId ("keys");
        t.state = State::Recording;
        c.play (h);

        // With the write position at 600, the press closes the take at that length. A block of one
        // sample is enough to serve the request.
        at (h, kLength);
        t.pressRequest = true;
        h.process (1);
        ASSERT_EQ (t.state.load(), State::Playing);
        ASSERT_EQ (t.length.load(), kLength);

        // Released after the close: not recorded.
        send (h, key (60, false));

        const auto recorded = [&] {
            std::vector<Event> got;

            for (const auto& [time, m] : eventsOf (t))
                got.emplace_back (time, m.isNoteOn(), m.getNoteNumber());

            return got;
        };

        // The late drum note is pushed between these two calls, after the first has already dealt
        // with the closed take, and must still come out like the one queued before the close.
        h.engine.serviceDrumMachineMidi();
        c.afterFirstTick (h);
        h.engine.serviceDrumMachineMidi();
        EXPECT_EQ (recorded(), c.expected);

        // A later tick changes nothing.
        h.engine.serviceDrumMachineMidi();
        EXPECT_EQ (recorded(), c.expected);
    }
}

//==============================================================================
TEST (CapturedMidi, NotesReachTheirTrackAndTakeOnly)
{
    EngineHarness h (1000.0, 50, 2);
    auto& a = h.track (0);
    auto& b = h.track (1);
    a.state = State::Recording;
    b.state = State::Overdub;
    b.length = 1000;

    using Note = LoopEngine::GrooveMidiNote;
    // The note brings its own loop length: it starts at 990 and lasts 70, so its end at 1060 wraps
    // by 1000 to 60.
    h.engine.pushCapturedMidi (Note { 0, 10, 36, 100, 990, 1000, 70, a.serial, a.clearCount.load() });
    // A velocity of 0 makes this a note-off, and it is placed at 400 as given.
    h.engine.pushCapturedMidi (Note { 1, 1, 60, 0, 400, 0, 0, b.serial, b.clearCount.load() });
    // The clear count is one behind the track's, so the note is dropped and does not end up in the
    // present take.
    h.engine.pushCapturedMidi (Note { 1, 1, 61, 100, 10, 0, 0, b.serial, b.clearCount.load() - 1 }); // an earlier take

    h.engine.moveTrack (0, 1); // the list changes before the tick
    // Notes are matched to tracks by serial, so the swap doesn't send them to the wrong one.
    h.engine.serviceDrumMachineMidi();

    const auto ofA = eventsOf (a);
    ASSERT_EQ (ofA.size(), 2u);
    EXPECT_EQ (ofA[0].first, 60.0); // the note-off wraps round the loop
    EXPECT_TRUE (ofA[0].second.isNoteOff());
    EXPECT_EQ (ofA[1].first, 990.0);
    EXPECT_EQ (ofA[1].second.getVelocity(), 100);

    const auto ofB = eventsOf (b);
    ASSERT_EQ (ofB.size(), 1u);
    EXPECT_TRUE (ofB[0].second.isNoteOff());
    EXPECT_EQ (ofB[0].first, 400.0);
}

TEST (CapturedMidi, AFullFifoDropsNotes)
{
    EngineHarness h (1000.0, 50, 1);
    auto& t = h.track (0);
    t.state = State::Recording;

    // Nothing empties the queue during these pushes, so it fills up and the remaining notes are
    // dropped without the push waiting for room.
    for (int i = 0; i < 2000; ++i)
        h.engine.pushCapturedMidi ({ 0, 1, 60, 0, i, 0, 0, t.serial, t.clearCount.load() });

    h.engine.serviceDrumMachineMidi();
    // The queue holds one note fewer than its capacity.
    EXPECT_EQ (eventsOf (t).size(), (size_t) LoopEngine::kCapturedMidiCapacity - 1);
}

} // namespace
