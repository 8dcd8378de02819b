/*
 * Checks how the harmonizer takes in keys and voice, sounds on the outputs and leaves notes on
 * looper tracks. The key tests send MIDI messages or on-screen presses to the engine, then compare
 * the keys the harmonizer holds with the events stored on a harmonies track. The bus tests run
 * whole audio blocks through a harness and read its outputs or the harmonizer's input. The voice
 * tests skip the audio: they set a detected pitch, call the tracker block by block, run a service
 * step and read the track's notes. Track states and positions are written by hand first, since
 * they decide whether and where a note lands.
 */
#include "EngineHarness.h"
#include "TrackMidiEvents.h"

#include "engine/LoopEngine.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using State = LoopStateMachine::State;
using bramble::test::EngineHarness;
using bramble::test::eventsOf;

// Equal temperament with note 69 at 440 Hz. Fractions are allowed, so 69.2 gives a pitch a fifth
// of a semitone sharp.
float hzForNote (double m)
{
    return (float) (440.0 * std::pow (2.0, (m - 69.0) / 12.0));
}

//==============================================================================
/** A leader with a harmonies track after it, the follower recording. */
struct HarmoniesFixture
{
    HarmoniesFixture()
    {
        follower = &h.track (h.engine.addHarmoniesTrack (0));
        follower->state = State::Recording;
        // The MIDI tests process no audio block, so the position stays where it is put and an
        // event's time can be compared with exactly 77.
        follower->writePosition = 77;
        h.engine.setHarmonizerEnabled (true);
    }

    EngineHarness h { 1000.0, 50, 1 };
    LoopTrack* follower = nullptr;
};

TEST (HarmonizerMidi, OnlyTheChosenDevicePlaysAndEveryHandledMessageIsRecorded)
{
    HarmoniesFixture f;
    auto& engine = f.h.engine;

    engine.offerMidiToHarmonizer (juce::MidiMessage::noteOn (2, 60, (juce::uint8) 90), "a");
    // With no device chosen yet, both "a" and "b" are heard. These two presses become events 0 and
    // 1.
    engine.offerMidiToHarmonizer (juce::MidiMessage::noteOn (2, 62, (juce::uint8) 90), "b");
    EXPECT_TRUE (engine.harmonizer.isNoteHeld (60));
    EXPECT_TRUE (engine.harmonizer.isNoteHeld (62));

    // The release that comes with the choice adds no note-offs to the track; the count of four
    // below depends on that.
    engine.setHarmonizerMidiDevice ("a"); // releases every key
    EXPECT_FALSE (engine.harmonizer.hasHeldNotes());
    EXPECT_EQ (engine.getHarmonizerMidiDevice(), "a");

    // Not from the chosen device, so it is neither held nor recorded.
    engine.offerMidiToHarmonizer (juce::MidiMessage::noteOn (2, 64, (juce::uint8) 90), "b");
    engine.offerMidiToHarmonizer (juce::MidiMessage::controllerEvent (5, 64, 127), "a");
    engine.offerMidiToHarmonizer (juce::MidiMessage::controllerEvent (5, 7, 100), "a"); // ignored
    engine.offerMidiToHarmonizer (juce::MidiMessage::noteOn (2, 65, (juce::uint8) 0), "a"); // a note-off
    EXPECT_FALSE (engine.harmonizer.isNoteHeld (64));

    const auto events = eventsOf (*f.follower);
    // Notes 60 and 62, the pedal and the release of 65 make four. The message from "b" and
    // controller 7 leave nothing.
    ASSERT_EQ (events.size(), 4u);
    EXPECT_TRUE (events[2].second.isSustainPedalOn());
    EXPECT_EQ (events[2].second.getChannel(), 5);
    EXPECT_EQ (events[2].first, 77.0);
    EXPECT_TRUE (events[3].second.isNoteOff());

    // All notes off releases the held keys too.
    engine.offerMidiToHarmonizer (juce::MidiMessage::noteOn (2, 67, (juce::uint8) 90), "a");
    engine.offerMidiToHarmonizer (juce::MidiMessage::allNotesOff (2), "a");
    EXPECT_FALSE (engine.harmonizer.isNoteHeld (67));
}

TEST (HarmonizerMidi, RecordingPositionsFollowTheHarmoniesTracksState)
{
    HarmoniesFixture f;
    auto& engine = f.h.engine;
    auto& leader = f.h.track (0);

    struct Case
    {
        State state;
        int length, playPosition;
        double expected; // -1: nothing recorded
    };

    // An overdub position is the play position wrapped into the loop: 250 in a loop of 100 gives
    // 50, and -30 gives 70 rather than a negative time. A length of 0 leaves nothing to wrap into,
    // so no event is written.
    const Case cases[] = {
        { State::Overdub, 100, 250, 50.0 },
        { State::Overdub, 100, -30, 70.0 },
        { State::Overdub, 0, 10, -1.0 },
        { State::Playing, 100, 10, -1.0 },
    };

    for (const auto& c : cases)
    {
        // Events would otherwise pile up from case to case and break the count of one.
        f.follower->editMidiSequence ([] (juce::MidiMessageSequence& sequence) { sequence.clear(); });

        f.follower->state = c.state;
        f.follower->length = c.length;
        f.follower->playPosition = c.playPosition;
        engine.recordHarmonizerMidi (juce::MidiMessage::noteOn (1, 60, 0.8f));
        const auto events = eventsOf (*f.follower);

        if (c.expected < 0)
        {
            EXPECT_TRUE (events.empty());
        }
        else
        {
            ASSERT_EQ (events.size(), 1u);
            EXPECT_EQ (events[0].first, c.expected);
        }
    }

    // The leader itself is no harmonies track.
    leader.state = State::Recording;
    engine.recordHarmonizerMidi (juce::MidiMessage::noteOn (1, 60, 0.8f));
    EXPECT_TRUE (eventsOf (leader).empty());
}

TEST (HarmonizerMidi, OnScreenKeysSoundOnlyWhileOnButReleasesAlwaysRecord)
{
    HarmoniesFixture f;
    auto& engine = f.h.engine;
    engine.setHarmonizerEnabled (false);

    engine.harmonizerNoteOn (60);
    EXPECT_FALSE (engine.harmonizer.isNoteHeld (60));
    EXPECT_TRUE (eventsOf (*f.follower).empty());

    // The release is recorded although its press was not, so a track may hold a note-off with no
    // note-on before it.
    engine.harmonizerNoteOff (60);
    auto events = eventsOf (*f.follower);
    ASSERT_EQ (events.size(), 1u);
    EXPECT_TRUE (events[0].second.isNoteOff());

    engine.setHarmonizerEnabled (true);
    engine.harmonizerNoteOn (61);
    EXPECT_TRUE (engine.harmonizer.isNoteHeld (61));
    events = eventsOf (*f.follower);
    // The earlier note-off is still there, so the new press is event 1.
    ASSERT_EQ (events.size(), 2u);
    EXPECT_EQ (events[1].second.getChannel(), 1);
    EXPECT_EQ (events[1].second.getVelocity(), juce::MidiMessage::floatValueToMidiByte (0.8f));

    // Switching off releases the keys.
    engine.setHarmonizerEnabled (false);
    EXPECT_FALSE (engine.harmonizer.hasHeldNotes());
}

TEST (HarmonizerMidi, KeysHeldWhenAHarmoniesTrackStartsAppearAtItsStart)
{
    HarmoniesFixture f;
    auto& engine = f.h.engine;
    // Pressed on the harmonizer itself, past the engine's recording path, so the events found
    // later can only come from the service call.
    engine.harmonizer.noteOn (60);
    engine.harmonizer.noteOn (64);

    // Replaces the fixture's 77, as a recording that has just begun stands at 0.
    f.follower->writePosition = 0;
    f.follower->harmoniesRecordingStarted = true;
    engine.serviceHarmoniesNotes();

    const auto events = eventsOf (*f.follower);
    ASSERT_EQ (events.size(), 2u);
    EXPECT_EQ (events[0].first, 0.0);
    EXPECT_EQ (events[0].second.getNoteNumber(), 60);
    EXPECT_EQ (events[1].second.getNoteNumber(), 64);
    EXPECT_FALSE (f.follower->harmoniesRecordingStarted.load());

    // The flag is taken: the next tick writes nothing.
    engine.serviceHarmoniesNotes();
    EXPECT_EQ (eventsOf (*f.follower).size(), 2u);
}

//==============================================================================
TEST (HarmonizerBus, IsAddedToTheFirstTwoOutputsAtItsLevelOnlyWhileOn)
{
    const auto sine = [] (int, long long n) { return 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * (double) n / 48000.0); };

    // Renders one second with one input, four outputs and no tracks, so that the outputs carry
    // nothing but the harmonizer. The harness is returned whole because its outputs and engine are
    // read afterwards.
    const auto render = [&] (bool on, float level) {
        auto h = std::make_unique<EngineHarness> (48000.0, 256, 0, 1, 4);
        h->input = sine;
        h->engine.harmonizerInput = 0;
        h->engine.harmonizerLevel = level;
        h->engine.setHarmonizerEnabled (on);
        h->engine.harmonizer.noteOn (64);
        h->run (48000, { 256 });
        // The audio path must not allocate memory while it runs.
        EXPECT_EQ (h->engineAllocations, 0u);
        return h;
    };

    const auto full = render (true, 1.0f);
    const auto half = render (true, 0.5f);
    const auto off = render (false, 1.0f);

    double energy = 0.0;

    for (long long n = 0; n < 48000; ++n)
    {
        const float y = full->output (0, n);
        energy += (double) y * y;

        // The block renders into the first two outputs only.
        ASSERT_EQ (full->output (1, n), y) << "sample " << n;
        ASSERT_EQ (full->output (2, n), 0.0f) << "sample " << n;
        ASSERT_EQ (full->output (3, n), 0.0f) << "sample " << n;

        // The level is a plain gain: two runs that differ only in level must match sample by
        // sample once scaled.
        ASSERT_NEAR (half->output (0, n), 0.5f * y, 1.0e-6f);
        ASSERT_EQ (off->output (0, n), 0.0f);
    }

    // Silence would pass each comparison in the loop above, so this proves that there was a sound
    // to compare.
    EXPECT_GT (energy, 100.0); // the voice sings
    EXPECT_EQ (off->engine.harmonizerBusLength.load(), 0);
    // 187 full blocks cover 47872 samples, which leaves a last one of 128.
    EXPECT_EQ (full->engine.harmonizerBusLength.load(), 48000 % 256); // the last block

    // A block longer than twice the prepared size is not harmonized.
    full->process (513);
    EXPECT_EQ (full->engine.harmonizerBusLength.load(), 0);
}

TEST (HarmonizerBus, TheVoiceInputIsTheChosenChannelOrPair)
{
    struct Case
    {
        int source, numInputs;
        float expected; // the first sample the harmonizer hears; inputs are 1, 2, 4, 8
    };

    // Inputs that are powers of two make each channel or average recognizable. A pair is averaged:
    // -1 takes channels 0 and 1, (1 + 2) / 2 = 1.5. From -3 down the pair starts at channel
    // -source - 2, so -4 takes channels 2 and 3, (4 + 8) / 2 = 6.
    const Case cases[] = {
        { 0, 4, 1.0f },
        { 2, 4, 4.0f },
        { 9, 4, 8.0f }, // capped at the last channel
        { -1, 4, 1.5f },
        { -1, 1, 1.0f }, // both channels of the pair are channel 0
        { -3, 4, 3.0f }, // channels 1 and 2
        { -4, 4, 6.0f },
        { -5, 4, 8.0f }, // the pair lies past the end: the last channel twice
        { LoopEngine::kSourceNone, 4, 0.0f },
        { LoopEngine::kSourceHarmonies, 4, 0.0f },
        { LoopEngine::kSourceVoiceInput, 4, 0.0f },
        { LoopEngine::kSourceDrumMachine, 4, 0.0f },
    };

    // One engine for every case (building its kits is the slow part), each case a block of its own.
    EngineHarness h (48000.0, 64, 0, 4, 2);
    h.input = [] (int channel, long long) { return (float) (1 << channel) * 0.1f; };
    h.engine.setHarmonizerEnabled (true);

    for (const auto& c : cases)
    {
        // Taken before the block runs, because the harmonizer's input is looked up by a sample
        // count that goes on from case to case. Each input is constant, so an offset of 10 serves
        // as well as another within the 64 samples.
        const auto blockStart = h.samplesProcessed();
        h.numInputs = c.numInputs;
        h.engine.harmonizerInput = c.source;
        h.process (64);
        EXPECT_NEAR (h.engine.harmonizer.inputAt (blockStart + 10), c.expected * 0.1f, 1.0e-6f)
            << "source " << c.source << ", " << c.numInputs << " inputs";
    }
}

//==============================================================================
/** Drives the voice-note tracker block by block with a chosen detected pitch. */
struct VoiceNoteFixture
{
    // The tracker writes to a track whose source is the voice input, so both the source and the
    // state must be set before the first block.
    VoiceNoteFixture()
    {
        auto& t = track();
        t.inputSource = LoopEngine::kSourceVoiceInput;
        t.state = State::Recording;
        t.writePosition = 0;
    }

    LoopTrack& track() { return h.track (0); }

    /** One block of n samples with pitch m (or none), the track's write position advancing. */
    void block (int n, double m)
    {
        // Stands in for what a processed block would leave behind: the bus length and the detected
        // pitch, where 0 Hz means no pitch.
        h.engine.harmonizerBusLength = n;
        h.engine.harmonizer.detectedHz = m < 0 ? 0.0f : hzForNote (m);
        h.engine.trackVoiceNoteForRecording (n);

        // Moved on after the tracker has run, so that it sees the position at the block's start.
        // Overdub tests set playPosition themselves.
        if (track().state.load() == State::Recording)
            track().writePosition = track().writePosition.load() + n;
    }

    std::vector<std::pair<double, juce::MidiMessage>> events()
    {
        // Must come before the read, so that notes the tracker has found by now are among the
        // track's events.
        h.engine.serviceDrumMachineMidi();
        return eventsOf (track());
    }

    EngineHarness h { 48000.0, 4096, 1 };
};

TEST (VoiceNotes, ANoteNeeds45MsAndLandsWhereItBegan)
{
    VoiceNoteFixture f;
    f.block (1000, -1.0);
    // 45 ms at 48 kHz is 2160 samples, so this stops one short. The next single sample completes
    // the note, which is placed at 1000, where the pitch began, and not at 3160, where it was
    // confirmed.
    f.block (2159, 69.2);
    EXPECT_TRUE (f.events().empty());

    f.block (1, 69.2);
    auto events = f.events();
    ASSERT_EQ (events.size(), 1u);
    EXPECT_TRUE (events[0].second.isNoteOn());
    EXPECT_EQ (events[0].second.getNoteNumber(), 69);
    EXPECT_EQ (events[0].second.getVelocity(), 100);
    EXPECT_EQ (events[0].first, 1000.0);

    // Drifting less than 0.65 semitone never retriggers, even for a long time.
    for (int i = 0; i < 10; ++i)
        f.block (1000, 69.6);

    EXPECT_EQ (f.events().size(), 1u);

    // A gap without pitch must last 60 ms before the note-off.
    f.block (2879, -1.0);
    EXPECT_EQ (f.events().size(), 1u);
    f.block (1, -1.0);
    events = f.events();
    ASSERT_EQ (events.size(), 2u);
    EXPECT_TRUE (events[1].second.isNoteOff());
    // 1000 + 2160 + 10000: the note ends where the gap began, not 2880 samples later when it was
    // confirmed.
    EXPECT_EQ (events[1].first, 13160.0);
}

TEST (VoiceNotes, ANewNoteEndsTheOldOne)
{
    VoiceNoteFixture f;
    f.block (2160, 60.6); // nearest note, not the one below
    f.block (2160, 63.0);
    const auto events = f.events();
    ASSERT_EQ (events.size(), 3u);
    EXPECT_EQ (events[0].second.getNoteNumber(), 61);
    EXPECT_TRUE (events[1].second.isNoteOff());
    EXPECT_EQ (events[1].second.getNoteNumber(), 61);
    EXPECT_EQ (events[2].second.getNoteNumber(), 63);
    // The old note's end and the new one's start share a position, with the note-off stored first.
    EXPECT_EQ (events[1].first, 2160.0);
    EXPECT_EQ (events[2].first, 2160.0);
}

TEST (VoiceNotes, ATrackThatStartsDuringANoteOpensItAndClosesItAtItsEnd)
{
    VoiceNoteFixture f;
    auto& t = f.track();
    t.state = State::Empty;
    // Long enough to confirm the note, while the empty track records nothing and its write
    // position stays put.
    f.block (2160, 62.0); // sounding before the track records
    EXPECT_TRUE (f.events().empty());

    t.state = State::Recording;
    t.writePosition = 0;
    f.block (500, 62.0);
    f.block (500, 62.0);

    t.state = State::Playing;
    // The recording ended with the note still sounding. Its note-off goes to 999, the last
    // position inside the loop, since 1000 would lie past the end.
    t.length = 1000;
    f.block (500, 62.0);
    f.block (500, 62.0); // closed once only

    const auto events = f.events();
    ASSERT_EQ (events.size(), 2u);
    EXPECT_TRUE (events[0].second.isNoteOn());
    EXPECT_EQ (events[0].first, 0.0);
    EXPECT_TRUE (events[1].second.isNoteOff());
    EXPECT_EQ (events[1].first, 999.0);
}

TEST (VoiceNotes, OverdubPositionsWrapRoundTheLoop)
{
    VoiceNoteFixture f;
    auto& t = f.track();
    t.state = State::Overdub;
    t.length = 3000;
    t.playPosition = 2500;

    f.block (1000, 50.0);
    t.playPosition = 500; // 1000 samples on, round the loop
    // Completes the 2160 samples at position 1660. Counting back gives 1660 - 2160 = -500, which
    // wraps in the loop of 3000 to 2500.
    f.block (1160, 50.0);
    const auto events = f.events();
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].first, 2500.0);

    // Other sources record no voice notes.
    VoiceNoteFixture g;
    g.track().inputSource = 0;
    // Long enough for a note, so the missing event is due to the source alone.
    g.block (2160, 50.0);
    EXPECT_TRUE (g.events().empty());
}

} // namespace
