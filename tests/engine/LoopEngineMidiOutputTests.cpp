/*
 * Plays recorded MIDI from looping tracks through the engine into fake outputs and compares the
 * bytes, sample offsets and times that arrive. Each processed block collects a track's due events
 * and pushes them as one record to the output's queue, from which a sender thread hands them to
 * the device. A test therefore either waits for the sender or destroys the engine, which drains
 * the queues, before it reads a log. The later tests cover how outputs are opened, dropped and
 * reopened, and check that the audio thread neither allocates nor frees while other threads change
 * them.
 */
#include "AllocationCounter.h"
#include "EngineHarness.h"
#include "FakeMidiOutputs.h"
#include "TestEnvironment.h"

#include "core/DevLog.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

namespace
{

using State = LoopStateMachine::State;
using Bytes = std::vector<juce::uint8>;
using Block = bramble::test::RecordingMidiSink::Block;
using bramble::test::EngineHarness;
using bramble::test::FakeMidiOutputs;

constexpr double kRate = 48000.0;

// Counts matching lines over the whole log snapshot, not just those of the running test, so a test
// searches for a text of its own or compares with a count taken earlier.
int logLinesContaining (const juce::String& text)
{
    int n = 0;

    for (const auto& line : juce::StringArray::fromLines (DevLog::snapshot()))
        n += line.contains (text) ? 1 : 0;

    return n;
}

// Leaves out the timestamp, so that messages compare equal by content alone.
Bytes bytesOf (const juce::MidiMessage& m)
{
    return Bytes (m.getRawData(), m.getRawData() + m.getRawDataSize());
}

// The length includes the start and end bytes, so sysex (6) holds four data bytes; numBytes must
// be at least 2.
Bytes sysex (int numBytes)
{
    Bytes b ((size_t) numBytes, 0x22);
    b.front() = 0xf0;
    b.back() = 0xf7;
    return b;
}

juce::MidiMessage sysexMessage (int numBytes)
{
    const auto b = sysex (numBytes);
    return juce::MidiMessage (b.data(), (int) b.size());
}

//==============================================================================
/** An engine at 48 kHz whose tracks play recorded MIDI to the fake output "out". */
class TrackMidiOutput : public ::testing::Test
{
public:
    TrackMidiOutput() { start (2); }

    /** A fresh engine with numTracks tracks and the open outputs ids. */
    void start (int numTracks, const juce::StringArray& ids = { "out" })
    {
        // The old engine has to go before the logs are replaced, because its destruction still
        // sends to them.
        harness.reset();
        outputs = {};
        harness.emplace (kRate, 256, numTracks);

        for (const auto& id : ids)
            outputs.plug (id);

        // The fakes must be plugged and installed before the first ensureMidiOutput: an output
        // that fails to open leaves an empty entry, which blocks later attempts until the devices
        // change.
        outputs.installInto (engine());

        for (const auto& id : ids)
            engine().ensureMidiOutput (id);
    }

    LoopEngine& engine() { return harness->engine; }
    LoopTrack& track (int i) { return harness->track (i); }

    /** Track i plays a silent loop of length samples to the output, with these events. */
    void playLoop (int i, int length, const std::vector<std::pair<double, juce::MidiMessage>>& events, const juce::String& output = "out")
    {
        // The track plays from here on; a test that needs it stopped sets the state afterwards.
        harness->fillLoop (i, length, [] (int, long long) { return 0.0f; });
        track (i).setMidiOutDeviceId (output);
        // The sequence is written inside the edit call, which keeps the audio thread out
        // meanwhile. addEvent inserts by time, so callers may list events in any order, and events
        // at equal times keep the order given.
        track (i).editMidiSequence ([&] (juce::MidiMessageSequence&) {
            for (const auto& [time, message] : events)
                track (i).midiSequence.addEvent (message.withTimeStamp (time));
        });
    }

    /** Destroys the engine, which drains every output one last time, and returns what "out" got. */
    std::vector<Block> finish (const juce::String& output = "out")
    {
        // Afterwards there is no engine until start is called again: engine() and track() must not
        // be used, and anything a test needs from the harness has to be copied out beforehand. The
        // logs belong to the fakes and stay readable.
        harness.reset();
        return outputs.log (output).blocksCopy();
    }

    // Declared before the harness so that it is destroyed after it; the engine's last drain needs
    // the outputs alive.
    FakeMidiOutputs outputs;
    std::optional<EngineHarness> harness;
};

//==============================================================================
TEST_F (TrackMidiOutput, ABlockAcrossTheLoopEndSendsBothPartsAtTheirOffsets)
{
    const auto note = [] (int n) { return juce::MidiMessage::noteOn (1, n, (juce::uint8) 100); };
    // From position 900 the block plays 900..999 at offsets 0..99 and then 0..155 at offsets
    // 100..255. So note 2 lands at 0, note 6 at 100 and note 7 at 255, while note 1 has already
    // passed.
    playLoop (0, 1000, { { 899.0, note (1) }, { 900.0, note (2) }, { 950.0, note (3) }, { 999.0, note (4) }, { 1000.0, note (5) }, { 0.0, note (6) }, { 155.0, note (7) }, { 156.0, note (8) } });
    track (0).playPosition = 900;

    harness->process (256);
    harness->process (256);
    const auto blocks = finish();

    ASSERT_EQ (blocks.size(), 2u);
    std::vector<std::pair<int, int>> got; // offset, note

    for (const auto& e : blocks[0].events)
        got.emplace_back (e.first, e.second[1]);

    EXPECT_EQ (got, (std::vector<std::pair<int, int>> { { 0, 2 }, { 50, 3 }, { 99, 4 }, { 100, 6 }, { 255, 7 } }));

    // The event at the loop length is never sent; the next block starts with 156.
    ASSERT_EQ (blocks[1].events.size(), 1u);
    EXPECT_EQ (blocks[1].events[0], std::make_pair (0, bytesOf (note (8))));
}

TEST_F (TrackMidiOutput, EveryEventGoesOutOncePerPassAtItsSampleTime)
{
    struct Case
    {
        int length;
        std::vector<int> blockSizes;
    };

    // The positions sit on likely trouble spots: the first sample, both sides of a 256-sample
    // block edge, and the last sample of the 700-sample loop.
    const std::vector<int> positions { 0, 1, 37, 255, 256, 511, 640, 699 };

    for (const auto& c : { Case { 700, { 256 } }, Case { 700, { 100, 31, 512, 7 } }, Case { 256, { 256 } }, Case { 1000, { 1, 2, 3 } } })
    {
        SCOPED_TRACE (c.length);
        start (1);

        std::vector<std::pair<double, juce::MidiMessage>> events;

        // A short loop takes only the events that fit, so 256 samples keep 0, 1, 37 and 255. Each
        // event has its own channel, controller and value, so a swapped or repeated one shows up
        // in the comparison.
        for (size_t k = 0; k < positions.size(); ++k)
            if (positions[k] < c.length)
                events.emplace_back ((double) positions[k], juce::MidiMessage::controllerEvent (1 + (int) k, 20 + (int) k, (int) k));

        playLoop (0, c.length, events);

        // What each block must send: every sample s of the run whose loop position is an event's.
        std::vector<std::vector<std::pair<int, Bytes>>> expected;
        std::vector<std::pair<double, double>> pushWindows;
        long long s = 0;

        // Runs for at least three passes and five samples more, cycling through the block sizes,
        // so the loop end falls at different places within a block.
        for (size_t b = 0; s < 3 * c.length + 5; ++b)
        {
            const int n = c.blockSizes[b % c.blockSizes.size()];
            std::vector<std::pair<int, Bytes>> block;

            // Works out the expected events sample by sample, independently of how the engine cuts
            // a block at the loop end. With length 700 and blocks of 256, the third block starts
            // at 512, so the event at 0 is due at offset 188.
            for (int k = 0; k < n; ++k)
                for (const auto& [time, message] : events)
                    if ((s + k) % c.length == (long long) time)
                        block.emplace_back (k, bytesOf (message));

            const double before = juce::Time::getMillisecondCounterHiRes();
            harness->process (n);
            const double after = juce::Time::getMillisecondCounterHiRes();

            // A block without events pushes no record, so it must not appear among the expected
            // ones either.
            if (! block.empty())
            {
                std::sort (block.begin(), block.end(), [] (const auto& x, const auto& y) { return x.first < y.first; });
                expected.push_back (block);
                pushWindows.emplace_back (before, after);
            }

            s += n;
        }

        const auto blocks = finish();
        ASSERT_EQ (blocks.size(), expected.size());

        for (size_t b = 0; b < blocks.size(); ++b)
        {
            EXPECT_EQ (blocks[b].events, expected[b]) << "block " << b;
            EXPECT_EQ (blocks[b].sampleRate, kRate);
            // The record's start time must fall within the process call that pushed it; a time
            // taken later by the sender thread could lie outside.
            EXPECT_GE (blocks[b].startMs, pushWindows[b].first);
            EXPECT_LE (blocks[b].startMs, pushWindows[b].second);
        }
    }
}

TEST_F (TrackMidiOutput, AQueuedStartSendsFromTheMastersBoundaryInsideTheBlock)
{
    const auto note = [] (int n) { return juce::MidiMessage::noteOn (1, n, (juce::uint8) 100); };
    harness->fillLoop (0, 1000, [] (int, long long) { return 0.0f; }); // the master, no output
    track (0).playPosition = 900;
    playLoop (1, 1000, { { 0.0, note (1) }, { 50.0, note (2) }, { 200.0, note (3) } });
    // playLoop left the track playing. Stopped with a press pending, it waits for the master to
    // wrap.
    track (1).state = State::Stopped;
    track (1).pressRequest = true;

    harness->process (256); // the master wraps 100 samples in
    harness->process (256);
    // The track starts 100 samples into the first block and so plays 156 samples of it, then all
    // 256 of the second.
    EXPECT_EQ (track (1).playPosition.load(), 156 + 256);
    const auto blocks = finish();

    std::vector<std::pair<int, int>> got; // block * 1000 + offset, note

    // Block and offset are packed into one number: the event at 200 is 44 samples into the second
    // block, whose track position starts at 156, and reads as 1044.
    for (size_t b = 0; b < blocks.size(); ++b)
        for (const auto& e : blocks[b].events)
            got.emplace_back ((int) b * 1000 + e.first, e.second[1]);

    EXPECT_EQ (got, (std::vector<std::pair<int, int>> { { 100, 1 }, { 150, 2 }, { 1044, 3 } }));
}

TEST_F (TrackMidiOutput, TheOutChannelRewritesChannelMessagesOnly)
{
    // The expected bytes are written for channel 1, so the wanted channel can be added to the
    // status byte later. The pitch wheel's 8192 is 64 * 128, hence the data bytes 0 and 64.
    const std::vector<std::pair<juce::MidiMessage, Bytes>> table {
        { juce::MidiMessage::noteOn (7, 60, (juce::uint8) 100), { 0x90, 60, 100 } },
        { juce::MidiMessage::noteOff (7, 60, (juce::uint8) 0), { 0x80, 60, 0 } },
        { juce::MidiMessage::controllerEvent (16, 1, 5), { 0xb0, 1, 5 } },
        { juce::MidiMessage::programChange (4, 9), { 0xc0, 9 } },
        { juce::MidiMessage::channelPressureChange (5, 3), { 0xd0, 3 } },
        { juce::MidiMessage::pitchWheel (9, 8192), { 0xe0, 0, 64 } },
    };

    const std::vector<juce::MidiMessage> unchanged { sysexMessage (6), juce::MidiMessage::midiClock(), juce::MidiMessage::midiStart() };

    // Everything lies within the first 256 samples, at rising times, so each output gets one
    // record in the order of the two tables.
    std::vector<std::pair<double, juce::MidiMessage>> events;

    for (size_t k = 0; k < table.size(); ++k)
        events.emplace_back ((double) k, table[k].first);

    for (size_t k = 0; k < unchanged.size(); ++k)
        events.emplace_back ((double) (100 + k), unchanged[k]);

    // Only 1..16 name a channel; any other stored value keeps the recorded one. One engine for
    // all the values (building its kits is the slow part): track i plays to an output of its own.
    const std::vector<int> outChannels { 0, 2, 16, 17, 32, -1, -16, 1000 };
    juce::StringArray ids;

    for (size_t i = 0; i < outChannels.size(); ++i)
        ids.add ("out-" + juce::String ((int) i));

    start ((int) outChannels.size(), ids);

    for (size_t i = 0; i < outChannels.size(); ++i)
    {
        playLoop ((int) i, 1000, events, ids[(int) i]);
        track ((int) i).midiOutChannel = outChannels[i];
    }

    harness->process (256);
    // Destroyed directly rather than through finish, because there is one log per channel value to
    // read afterwards.
    harness.reset();

    for (size_t i = 0; i < outChannels.size(); ++i)
    {
        const int outChannel = outChannels[i];
        SCOPED_TRACE (outChannel);
        const bool rewrites = outChannel >= 1 && outChannel <= 16;
        const auto blocks = outputs.log (ids[(int) i]).blocksCopy();

        ASSERT_EQ (blocks.size(), 1u);
        ASSERT_EQ (blocks[0].events.size(), table.size() + unchanged.size());

        for (size_t k = 0; k < table.size(); ++k)
        {
            // For channel 16 a note-on becomes 0x90 | 15 = 0x9f; for 17 it keeps its recorded
            // channel 7 and stays 0x96.
            auto want = rewrites ? table[k].second : bytesOf (table[k].first);

            if (rewrites)
                want[0] = (juce::uint8) (want[0] | (outChannel - 1));

            EXPECT_EQ (blocks[0].events[k].second, want) << k;
        }

        for (size_t k = 0; k < unchanged.size(); ++k)
            EXPECT_EQ (blocks[0].events[table.size() + k].second, bytesOf (unchanged[k])) << k;
    }
}

TEST_F (TrackMidiOutput, ASystemExclusiveMessageLongerThan256BytesIsNeverSent)
{
    // The limit counts the whole message with its start and end bytes, so exactly 256 still
    // passes. The longer one comes first to show that skipping it does not hold up the events
    // behind it.
    playLoop (0, 1000, { { 10.0, sysexMessage (300) }, { 20.0, sysexMessage (256) } });
    harness->process (256);
    const auto blocks = finish();

    ASSERT_EQ (blocks.size(), 1u);
    ASSERT_EQ (blocks[0].events.size(), 1u);
    EXPECT_EQ (blocks[0].events[0], std::make_pair (20, sysex (256)));
}

TEST_F (TrackMidiOutput, SilentTracksSendNothing)
{
    struct Case
    {
        const char* name;
        std::function<void (LoopTrack&)> setUp;
        // Whether the track still shows output activity although nothing arrives. Only the track
        // whose named output is not open does: it plays on, but there is nothing to send to.
        bool stamped;
    };

    const std::vector<Case> table {
        { "muted", [] (LoopTrack& t) { t.muted = true; }, false },
        { "no output", [] (LoopTrack& t) { t.setMidiOutDeviceId ({}); }, false },
        { "output not open", [] (LoopTrack& t) { t.setMidiOutDeviceId ("elsewhere"); }, true },
        { "stopped", [] (LoopTrack& t) { t.state = State::Stopped; }, false },
    };

    for (const auto& c : table)
    {
        SCOPED_TRACE (c.name);
        start (1);

        // The clock message has no channel and must stay silent too. Four blocks are 1024 samples,
        // enough to pass both events four times in a 300-sample loop.
        playLoop (0, 300, { { 5.0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90) }, { 6.0, juce::MidiMessage::midiClock() } });
        // Set up before the first block, so no note is sounding and no note-off is owed.
        c.setUp (track (0));

        for (int i = 0; i < 4; ++i)
            harness->process (256);

        // Must be read before finish, which destroys the track.
        EXPECT_EQ (track (0).midiOutActivityMs.load() != 0, c.stamped);
        EXPECT_TRUE (finish().empty());
    }
}

TEST_F (TrackMidiOutput, StopMuteAndClearEndTheNotesLeftOnAndNothingElse)
{
    struct Case
    {
        const char* name;
        std::function<void (TrackMidiOutput&, int)> silence;
    };

    const std::vector<Case> table {
        { "stop", [] (TrackMidiOutput& f, int t) { f.track (t).stopRequest = true; } },
        { "stop all", [] (TrackMidiOutput& f, int) { f.engine().requestStopAll(); } },
        { "mute", [] (TrackMidiOutput& f, int t) { f.track (t).muted = true; } },
        { "clear", [] (TrackMidiOutput& f, int t) { f.track (t).clearRequest = true; } },
        { "clear under lock", [] (TrackMidiOutput& f, int) { f.engine().clearAllTracksUnderLock(); } },
    };

    // One engine per out channel (building its kits is the slow part): case i plays track i
    // to an output of its own, after the tracks of the cases before it fell silent.
    for (const int outChannel : { 0, 3 })
    {
        juce::StringArray ids;

        for (size_t i = 0; i < table.size(); ++i)
            ids.add ("out-" + juce::String ((int) i));

        start ((int) table.size(), ids);

        for (size_t i = 0; i < table.size(); ++i)
        {
            const int t = (int) i;
            // Leaves two notes on: 64 on channel 1 and 70 on channel 2. Note 60 gets its note-off.
            // The loop is filled only when its case comes up, so no other track is playing when
            // the requests that reach all tracks are made.
            playLoop (t, 1000, { { 10.0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90) }, { 20.0, juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90) }, { 30.0, juce::MidiMessage::noteOff (1, 60, (juce::uint8) 0) }, { 40.0, juce::MidiMessage::noteOn (2, 70, (juce::uint8) 90) }, { 50.0, juce::MidiMessage::noteOn (2, 71, (juce::uint8) 0) }, { 60.0, juce::MidiMessage::controllerEvent (1, 64, 127) } }, ids[t]);
            track (t).midiOutChannel = outChannel;
            track (t).playPosition = 0;

            harness->process (256);
            table[i].silence (*this, t);

            // Four more blocks take the position past the loop end, so a track that had not fallen
            // silent would send its events again and give a third record.
            for (int b = 0; b < 4; ++b)
                harness->process (256);
        }

        harness.reset();

        for (size_t i = 0; i < table.size(); ++i)
        {
            SCOPED_TRACE (juce::String (table[i].name) + ", out channel " + juce::String (outChannel));
            const auto blocks = outputs.log (ids[(int) i]).blocksCopy();
            ASSERT_EQ (blocks.size(), 2u);
            EXPECT_EQ (blocks[0].events.size(), 6u);

            // A note-on of velocity 0 ended its note; the controller needs no ending.
            const auto status = (juce::uint8) (0x80 | (outChannel > 0 ? outChannel - 1 : 0));
            // A note-off goes to the channel its note was sent on: 0x80 and 0x81 as recorded, or
            // 0x82 for both when the output channel is 3.
            const auto status2 = (juce::uint8) (0x80 | (outChannel > 0 ? outChannel - 1 : 1));
            std::vector<std::pair<int, Bytes>> offs { { 0, { status, 64, 0 } }, { 0, { status2, 70, 0 } } };

            if (outChannel > 0)
                offs = { { 0, { status, 64, 0 } }, { 0, { status, 70, 0 } } };

            EXPECT_EQ (blocks[1].events, offs);
        }
    }
}

TEST_F (TrackMidiOutput, NotesLeftOnEndAtTheirOutputWhenTheTrackGoesOrItsOutputChanges)
{
    struct Case
    {
        const char* name;
        std::function<void (TrackMidiOutput&)> change;
        // True where the track keeps playing, so that its next pass is expected at the new output.
        bool playsOnToOther;
    };

    const std::vector<Case> table {
        { "output changes", [] (TrackMidiOutput& f) { f.track (1).setMidiOutDeviceId ("other"); }, true },
        { "output removed", [] (TrackMidiOutput& f) { f.track (1).setMidiOutDeviceId ({}); }, false },
        { "last track removed", [] (TrackMidiOutput& f) { f.engine().removeLastTrack(); }, false },
        { "cleared, then removed before a block",
          [] (TrackMidiOutput& f) {
              // No block runs between the clear and the removal, so the track still owes its
              // note-offs when it goes; they must reach the output all the same.
              f.engine().clearAllTracksUnderLock();
              ASSERT_TRUE (f.engine().removeTrack (1));
          },
          false },
    };

    const auto on = [] (int n) { return juce::MidiMessage::noteOn (1, n, (juce::uint8) 90); };

    for (const auto& c : table)
    {
        SCOPED_TRACE (c.name);
        // With two tracks, track 1 is the last one, so both ways of removal take away the track
        // that is playing.
        start (2, { "out", "other" });
        playLoop (1, 1000, { { 10.0, on (60) }, { 20.0, on (64) } });
        track (1).midiOutChannel = 3;

        harness->process (256);
        // Notes 60 and 64 are sounding on channel 3 at this point; none of the changes may lose
        // them.
        c.change (*this);

        for (int i = 0; i < 4; ++i)
            harness->process (256);

        const auto blocks = finish();
        ASSERT_EQ (blocks.size(), 2u);
        EXPECT_EQ (blocks[0].events.size(), 2u);
        EXPECT_EQ (blocks[1].events, (std::vector<std::pair<int, Bytes>> { { 0, { 0x82, 60, 0 } }, { 0, { 0x82, 64, 0 } } }));

        // The next pass goes to the new output, which gets no note-off of the old one's notes.
        const auto other = outputs.log ("other").blocksCopy();
        ASSERT_EQ (other.size(), c.playsOnToOther ? 1u : 0u);

        if (c.playsOnToOther)
        {
            // The new pass starts at sample 1000 of the run and the block at 768, so the events at
            // 10 and 20 fall at offsets 242 and 252.
            EXPECT_EQ (other[0].events, (std::vector<std::pair<int, Bytes>> { { 242, { 0x92, 60, 90 } }, { 252, { 0x92, 64, 90 } } }));
        }
    }
}

TEST_F (TrackMidiOutput, MidiABusySequenceKeptBackIsSentWithTheNextBlockOfTheSamePlayOnly)
{
    playLoop (0, 1000, { { 10.0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90) }, { 300.0, juce::MidiMessage::noteOn (1, 61, (juce::uint8) 90) }, { 600.0, juce::MidiMessage::controllerEvent (1, 7, 1) } });

    // Another thread writes to the sequence for the whole of one block.
    const auto blockWithSequenceBusy = [this] {
        // The first event makes sure the writer holds the sequence before the block starts; the
        // second keeps it held until the block is over. The block must not wait for the sequence,
        // or neither thread would ever go on.
        juce::WaitableEvent locked, release;
        std::thread writer ([&] {
            track (0).editMidiSequence ([&] (juce::MidiMessageSequence&) {
                locked.signal();
                release.wait();
            });
        });

        locked.wait();
        harness->process (256);
        release.signal();
        writer.join();
    };

    blockWithSequenceBusy(); // 0..255
    // The event at 10 is late and goes out at offset 0; the one at 300 keeps its proper place, 300
    // - 256 = 44.
    harness->process (256); // 256..511, with 0..255 late at its start

    blockWithSequenceBusy(); // 512..767 kept back, then the track stops
    // The controller at 600 was kept back and must be dropped with the stop: this block sends only
    // the note-offs of 60 and 61.
    track (0).stopRequest = true;
    harness->process (256);

    // Starts a new play at 0. Its record must hold the event at 10 alone, without the controller
    // left from the earlier play.
    track (0).playPosition = 0;
    track (0).state = State::Playing;
    harness->process (256);

    const auto blocks = finish();
    ASSERT_EQ (blocks.size(), 3u);
    EXPECT_EQ (blocks[0].events, (std::vector<std::pair<int, Bytes>> { { 0, { 0x90, 60, 90 } }, { 44, { 0x90, 61, 90 } } }));
    EXPECT_EQ (blocks[1].events, (std::vector<std::pair<int, Bytes>> { { 0, { 0x80, 60, 0 } }, { 0, { 0x80, 61, 0 } } }));
    EXPECT_EQ (blocks[2].events, (std::vector<std::pair<int, Bytes>> { { 10, { 0x90, 60, 90 } } }));
}

TEST_F (TrackMidiOutput, TwoTracksOnOneOutputPushTwoRecordsEachTimedFromItsOwnPush)
{
    playLoop (0, 1000, { { 5.0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90) } });
    playLoop (1, 800, { { 5.0, juce::MidiMessage::noteOn (2, 61, (juce::uint8) 90) } });

    const double before = juce::Time::getMillisecondCounterHiRes();
    harness->process (256);
    const double after = juce::Time::getMillisecondCounterHiRes();

    // The running sender thread hands them over, woken by the pushes.
    ASSERT_TRUE (outputs.log ("out").waitForBlocks (2));
    // The engine is still alive here, so the log is complete only because the wait above has seen
    // both records.
    const auto blocks = outputs.log ("out").blocksCopy();
    ASSERT_EQ (blocks.size(), 2u);
    EXPECT_EQ (blocks[0].events[0].second, (Bytes { 0x90, 60, 90 }));
    EXPECT_EQ (blocks[1].events[0].second, (Bytes { 0x91, 61, 90 }));
    // The records come in track order, and each start time is taken at its own push, so the second
    // may be later than the first but never earlier.
    EXPECT_GE (blocks[0].startMs, before);
    EXPECT_LE (blocks[0].startMs, blocks[1].startMs);
    EXPECT_LE (blocks[1].startMs, after);
}

TEST_F (TrackMidiOutput, RefusedBlocksAreLoggedOncePerDrain)
{
    // Every block of this loop pushes a record of 3000 controllers: 27020 bytes.
    std::vector<std::pair<double, juce::MidiMessage>> events;

    for (int k = 0; k < 3000; ++k)
        events.emplace_back ((double) (k % 256), juce::MidiMessage::controllerEvent (1, 7, k % 128));

    // The loop is exactly one block long and the event times repeat every 256 samples, so each
    // block sends all 3000 events.
    playLoop (0, 256, events);
    auto& log = outputs.log ("out");

    // The sender takes the first record and is held in the device; two more fit, three do not.
    log.hold();
    // Waiting until the sender is inside the device makes the counts certain: the first record has
    // left the queue before the next five are pushed.
    harness->process (256);
    ASSERT_TRUE (log.waitUntilEntered());

    for (int i = 0; i < 5; ++i)
        harness->process (256);

    // Taken while the sender is still held, so the line about these refusals cannot be counted
    // yet.
    const int before = logLinesContaining ("MIDI out: dropped");
    log.release();
    ASSERT_TRUE (log.waitForBlocks (3));
    // The sender writes the line in its own time, so the test has to wait for it. It must be one
    // line naming three blocks, not three lines.
    ASSERT_TRUE (bramble::test::waitUntil ([&] { return logLinesContaining ("MIDI out: dropped") > before; }));
    EXPECT_EQ (logLinesContaining ("MIDI out: dropped 3 block(s) (sender FIFO full)"), 1);

    // Later drains that refuse nothing log nothing.
    harness->process (256);
    ASSERT_TRUE (log.waitForBlocks (4));
    // Ends the sender as well, so a line from a later drain would be in the log by the time of the
    // last count.
    finish();
    EXPECT_EQ (logLinesContaining ("MIDI out: dropped"), before + 1);
}

TEST_F (TrackMidiOutput, DestroyingTheEngineDrainsThenClosesTheOutputs)
{
    playLoop (0, 1000, { { 5.0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90) } });
    harness->process (256);
    // Nothing waits for the sender before this, so the record must arrive even if it was still
    // queued when the engine went.
    const auto blocks = finish();

    EXPECT_EQ (blocks.size(), 1u);
    EXPECT_TRUE (outputs.log ("out").stopped());
    // The log outlives the device and so can still tell the order: everything sent, then stopped,
    // then destroyed.
    EXPECT_FALSE (outputs.log ("out").sentAfterStop());
    EXPECT_TRUE (outputs.log ("out").destroyed());
}

//==============================================================================
TEST (MidiOutputTable, AnOutputThatDoesNotOpenIsLoggedOnceUntilTheDevicesChange)
{
    // Declared before the engine so that the fakes are still there when it closes its outputs.
    FakeMidiOutputs outputs;
    LoopEngine engine;
    outputs.installInto (engine);
    // Two ways to fail: this output is connected but refuses to open, while "absent" is not
    // connected at all. Both must behave alike.
    outputs.plug ("refuses", true);

    const auto failures = [] (const juce::String& id) { return logLinesContaining ("Could not open MIDI output: " + id); };

    for (const juce::String id : { "absent", "refuses" })
    {
        engine.ensureMidiOutput (id);
        engine.ensureMidiOutput (id);
        EXPECT_EQ (failures (id), 1) << id;
    }

    // An empty identifier means no output, so it is not a failure: the count stays at one line for
    // each of the two names.
    engine.ensureMidiOutput ({});
    EXPECT_EQ (logLinesContaining ("Could not open MIDI output"), 2);

    // Connected now, but the empty entry holds until the next device change.
    outputs.plug ("absent");
    engine.ensureMidiOutput ("absent");
    // Zero opens shows that the engine did not try again, although the output would open now.
    EXPECT_EQ (outputs.opens ("absent"), 0);

    // Removes the empty entries as well as outputs that have gone, so the next call tries to open
    // again.
    engine.dropStaleMidiOutputs();
    engine.ensureMidiOutput ("absent");
    EXPECT_EQ (outputs.opens ("absent"), 1);
    EXPECT_EQ (failures ("absent"), 1);
}

TEST (MidiOutputTable, AnUnpluggedOutputIsDroppedAndOpenedAgainLater)
{
    FakeMidiOutputs outputs;
    LoopEngine engine;
    outputs.installInto (engine);

    for (const juce::String id : { "a", "b", "c" })
        outputs.plug (id);

    // Opens under the name "renamed" but reports "other id", which is not among the connected
    // outputs when the stale ones are looked for.
    outputs.plug ("renamed", false, "other id");

    for (const juce::String id : { "a", "b", "c", "renamed" })
    {
        engine.ensureMidiOutput (id);
        // The second call must find the open output in the table and leave it alone.
        engine.ensureMidiOutput (id);
        EXPECT_EQ (outputs.opens (id), 1) << id;
    }

    outputs.unplug ("b");
    engine.dropStaleMidiOutputs();

    EXPECT_FALSE (outputs.log ("a").destroyed());
    EXPECT_TRUE (outputs.log ("b").destroyed());
    EXPECT_FALSE (outputs.log ("c").destroyed());
    EXPECT_TRUE (outputs.log ("renamed").destroyed()); // the open device reports another identifier

    outputs.plug ("b");

    for (const juce::String id : { "a", "b", "c" })
        engine.ensureMidiOutput (id);

    // Outputs that stayed connected are opened once over the whole test; only the unplugged one is
    // opened a second time.
    EXPECT_EQ (outputs.opens ("a"), 1);
    EXPECT_EQ (outputs.opens ("b"), 2);
    EXPECT_EQ (outputs.opens ("c"), 1);
}

TEST (MidiOutputTable, TheSystemsOutputsAreUsedByDefault)
{
    // No fakes are installed, so the engine asks the system. An unknown name gives a null sink,
    // which is logged like any other failure.
    LoopEngine engine;
    EXPECT_EQ (JuceMidiOutputSink::open ("no such device"), nullptr);
    engine.ensureMidiOutput ("no such device");
    EXPECT_EQ (logLinesContaining ("Could not open MIDI output: no such device"), 1);
}

//==============================================================================
// The audio thread plays MIDI to its outputs while the message thread opens and drops them and
// renames a track's output, and the sender thread drains: nothing allocates or frees on the
// audio thread, nothing races.
TEST_F (TrackMidiOutput, PlaybackToOutputsAllocatesNothingWhileOutputsChange)
{
    start (4, { "out", "out2" });

    for (int i = 0; i < 4; ++i)
    {
        std::vector<std::pair<double, juce::MidiMessage>> events;

        for (int k = 0; k < 2000; ++k)
        {
            // Spreads the events over one second, with a different shift for each track, so most
            // blocks have something to send.
            const double at = (double) ((k * 37 + i * 11) % 48000);

            if (k % 3 == 0)
                events.emplace_back (at, juce::MidiMessage::noteOn (1 + k % 16, k % 128, (juce::uint8) 90));
            else if (k % 3 == 1)
                events.emplace_back (at, juce::MidiMessage::noteOff (1 + k % 16, (k - 1) % 128, (juce::uint8) 0));
            else
                events.emplace_back (at, k % 50 == 2 ? sysexMessage (20) : juce::MidiMessage::controllerEvent (2, 1, k % 128));
        }

        // The lengths differ by 100 samples, so the loops drift apart and their ends fall into
        // different blocks. Two tracks share each output.
        playLoop (i, 48000 - i * 100, events, i % 2 == 0 ? "out" : "out2");
        // Track 0 keeps the recorded channels; tracks 1 to 3 have theirs rewritten.
        track (i).midiOutChannel = i;
    }

    std::atomic<bool> done { false };
    std::thread messageThread ([&] {
        // Only this thread calls the fake outputs and the table's message-thread functions.
        for (int n = 0; ! done.load(); ++n)
        {
            // Three names take turns, so entries are opened, dropped and opened again for as long
            // as the audio runs.
            const juce::String id ("spare" + juce::String (n % 3));
            outputs.plug (id);
            engine().ensureMidiOutput (id);
            engine().ensureMidiOutput ("out");

            // Every second round unplugs the output just opened, so the next line has to close it
            // while blocks are being sent.
            if (n % 2 == 0)
                outputs.unplug (id);

            engine().dropStaleMidiOutputs();

            // The same output under a new copy of its name, which only the track holds.
            track (0).setMidiOutDeviceId (juce::String ("o") + "ut");
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    });

    const std::vector<int> blockSizes { 256, 128, 511, 64 };

    // Every four blocks add up to 959 samples, so the run covers about 2.4 million samples,
    // roughly 50 passes of each loop.
    for (int b = 0; b < 10000; ++b)
    {
        harness->process (blockSizes[(size_t) b % blockSizes.size()]);

        // Muting makes the track end its sounding notes, so that path is also run under the
        // allocation count.
        if (b % 1000 == 999)
            track (1).muted = ! track (1).muted.load();
    }

    done = true;
    // The thread uses both the engine and the fakes, so it has to end before finish destroys the
    // engine.
    messageThread.join();

    // Copied now because the counts belong to the harness, which finish destroys.
    const auto allocations = harness->engineAllocations;
    const auto releases = harness->engineReleases;
    const auto blocks = finish();
    // Shows that the tracks really sent their MIDI; a run that played nothing would allocate
    // nothing either.
    EXPECT_GT (blocks.size(), 1000u);
    EXPECT_GT (outputs.log ("out2").numBlocks(), 1000u);

    // Comes after the checks on the sent blocks, so those still run where allocations cannot be
    // counted.
    if (! bramble::test::ScopedAllocationCounter::isAvailable())
        GTEST_SKIP() << "allocation hooks are not available under the sanitizers";

    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (releases, 0u);
}

// The message thread changes a track's output while a block is between reading it and sending
// to it: the block still goes to the output it read, and the old name is never freed by it.
TEST_F (TrackMidiOutput, AnOutputChangedDuringABlockIsNeverReleasedByTheAudioThread)
{
    if (! bramble::test::ScopedAllocationCounter::isAvailable())
        GTEST_SKIP() << "allocation hooks are not available under the sanitizers";

    for (const juce::String next : { "other", "" })
    {
        SCOPED_TRACE (next);
        start (1, { "out", "other" });

        // A name of its own, held only by the track.
        playLoop (0, 1000, { { 300.0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90) } }, juce::String ("o") + "ut");
        // Plays 0..255, which holds no event, so the note at 300 is left for the block on the
        // second thread.
        harness->process (256);

        std::atomic<bool> sending { false }, changed { false };
        const auto testThread = std::this_thread::get_id();

        // Stamped between collecting the block's MIDI and sending it.
        engine().millisecondCounter = [&]() -> juce::uint32 {
            // Stops only the first call made from the audio thread; calls from the test thread
            // pass, or the test would block itself. It announces that the block has reached this
            // point and then waits until the output has been changed.
            if (std::this_thread::get_id() != testThread && ! sending.exchange (true))
                while (! changed.load())
                    std::this_thread::yield();

            return 1;
        };

        std::thread audioThread ([&] { harness->process (256); });

        while (! sending.load())
            std::this_thread::yield();

        // The track lets go of the old name while the block is still using it. If the block were
        // its last holder, the name would be freed on the audio thread and counted below.
        track (0).setMidiOutDeviceId (next);
        changed = true;
        audioThread.join();

        EXPECT_EQ (harness->engineReleases, 0u);
        // The held block still reaches "out", the output it had read before the change.
        EXPECT_EQ (finish().size(), 1u);
    }
}

} // namespace
