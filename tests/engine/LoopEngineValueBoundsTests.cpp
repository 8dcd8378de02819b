/*
 * Feeds a running loop engine values outside their normal ranges, such as NaN, infinities and the
 * int extremes, and fails if an output sample is not finite or reaches 100. One engine lives
 * through the whole table, once with a tempo clock and once with free tempo, so each case first
 * restores the scene, then stores its value, then starts the groove and runs blocks. Between the
 * runs the test injects MIDI, a pad hit and button presses, so that a stored value meets state
 * changes as well as steady playback. Allocations counted by the harness are checked at the end of
 * each pass.
 */
#include "EngineHarness.h"
#include "FakeMidiOutputs.h"

#include "engine/LoopEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace
{

using State = LoopStateMachine::State;
using bramble::test::EngineHarness;
using bramble::test::FakeMidiOutputs;

// The low rate keeps musical lengths small: at 120 BPM a beat is 8000 * 60 / 120 = 4000 samples,
// so the four runs of 3000 samples in a case span about three beats.
constexpr double kRate = 8000.0;
constexpr int kIntMin = std::numeric_limits<int>::min();
constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr double kNaNd = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfd = std::numeric_limits<double>::infinity();

//==============================================================================
/** Values a settings file or a project file may hold, stored as they stand into a busy engine:
    a playing loop, a recording, the tempo clock with its click, the harmonizer, monitoring, MIDI
    in and out. Every block must stay within its buffers and give finite, bounded output.
*/
TEST (LoopEngineValueBounds, OutOfRangeAndNonFiniteValuesKeepEveryBlockSafe)
{
    // The name goes into the failure trace; store runs after the scene is restored and before the
    // first block of the case.
    struct Case
    {
        const char* name;
        std::function<void (EngineHarness&)> store;
    };

    const auto eachTrack = [] (EngineHarness& h, const std::function<void (LoopTrack&)>& fn) {
        for (int i = 0; i < h.engine.getNumTracks(); ++i)
            fn (h.track (i));
    };

    // An entry that assigns a field puts the raw value there, while one that calls a setter also
    // exercises what the setter does with it; a NaN tempo is tried both ways. A new entry must
    // change only what startScene puts back, or its value leaks into the cases after it.
    const std::vector<Case> table {
        { "click output pair -1", [] (EngineHarness& h) { h.engine.clickOutputPair = -1; } },
        { "click output pair -2", [] (EngineHarness& h) { h.engine.clickOutputPair = -2; } },
        { "click output pair int min", [] (EngineHarness& h) { h.engine.clickOutputPair = kIntMin; } },
        { "click output pair 2^30", [] (EngineHarness& h) { h.engine.clickOutputPair = 1 << 30; } },
        { "click output pair int max", [] (EngineHarness& h) { h.engine.clickOutputPair = kIntMax; } },
        { "click volume NaN", [] (EngineHarness& h) { h.engine.clickVolume = kNaN; } },
        { "click volume infinite", [] (EngineHarness& h) { h.engine.clickVolume = kInf; } },
        { "click volume 1e30", [] (EngineHarness& h) { h.engine.clickVolume = 1e30f; } },
        { "tempo NaN", [] (EngineHarness& h) { h.engine.setTempoBpm (kNaNd); } },
        { "tempo infinite", [] (EngineHarness& h) { h.engine.setTempoBpm (kInfd); } },
        { "tempo NaN stored", [] (EngineHarness& h) { h.engine.tempoBpm = kNaNd; } },
        { "tempo infinite stored", [] (EngineHarness& h) { h.engine.tempoBpm = kInfd; } },
        { "tempo 1e-300", [] (EngineHarness& h) { h.engine.setTempoBpm (1e-300); } },
        { "tempo 1e-6", [] (EngineHarness& h) { h.engine.setTempoBpm (1e-6); } },
        { "tempo 1e9", [] (EngineHarness& h) { h.engine.setTempoBpm (1e9); } },
        { "tempo largest", [] (EngineHarness& h) { h.engine.setTempoBpm (std::numeric_limits<double>::max()); } },
        { "beats per bar int max", [] (EngineHarness& h) { h.engine.setProjectBeatsPerBar (kIntMax); } },
        { "beats per bar negative stored", [] (EngineHarness& h) { h.engine.projectBeatsPerBar = -7; } },
        { "fixed bars int max", [] (EngineHarness& h) { h.engine.loopBars = kIntMax; } },
        { "fixed bars negative", [] (EngineHarness& h) { h.engine.loopBars = -3; } },
        { "harmonizer input int min", [] (EngineHarness& h) { h.engine.harmonizerInput = kIntMin; } },
        { "harmonizer input int max", [] (EngineHarness& h) { h.engine.harmonizerInput = kIntMax; } },
        { "harmonizer input pair past the inputs", [] (EngineHarness& h) { h.engine.harmonizerInput = LoopEngine::stereoPairSourceValue (40); } },
        { "harmonizer input the drum machine", [] (EngineHarness& h) { h.engine.harmonizerInput = LoopEngine::kSourceDrumMachine; } },
        { "harmonizer level NaN", [] (EngineHarness& h) { h.engine.harmonizerLevel = kNaN; } },
        { "harmonizer level infinite", [] (EngineHarness& h) { h.engine.harmonizerLevel = kInf; } },
        { "harmonizer level 1e30", [] (EngineHarness& h) { h.engine.harmonizerLevel = 1e30f; } },
        { "harmonizer parameters NaN",
          [] (EngineHarness& h) {
              h.engine.harmonizer.setAttackMs (kNaN);
              h.engine.harmonizer.setReleaseMs (-kInf);
              h.engine.harmonizer.setNatural (kNaN);
              h.engine.harmonizer.setMaxDistance (kIntMin);
          } },
        { "track sources int min", [=] (EngineHarness& h) { eachTrack (h, [] (LoopTrack& t) { t.inputSource = kIntMin; }); } },
        { "track sources int max", [=] (EngineHarness& h) { eachTrack (h, [] (LoopTrack& t) { t.inputSource = kIntMax; }); } },
        { "track sources past the inputs", [=] (EngineHarness& h) { eachTrack (h, [] (LoopTrack& t) { t.inputSource = 40; }); } },
        { "track sources a pair past the inputs", [=] (EngineHarness& h) { eachTrack (h, [] (LoopTrack& t) { t.inputSource = LoopEngine::stereoPairSourceValue (40); }); } },
        { "track sources between the special values", [=] (EngineHarness& h) { eachTrack (h, [] (LoopTrack& t) { t.inputSource = LoopEngine::kSourceNone - 1; }); } },
        { "track sources the voice input of a bad harmonizer input",
          [=] (EngineHarness& h) {
              // The two stores matter together: the tracks take the voice input source while
              // harmonizerInput itself is out of range.
              h.engine.harmonizerInput = kIntMin;
              eachTrack (h, [] (LoopTrack& t) { t.inputSource = LoopEngine::kSourceVoiceInput; });
          } },
        { "track gains NaN", [=] (EngineHarness& h) { eachTrack (h, [] (LoopTrack& t) { t.gain = kNaN; }); } },
        { "track gains infinite", [=] (EngineHarness& h) { eachTrack (h, [] (LoopTrack& t) { t.gain = kInf; }); } },
        { "track gains 1e30", [=] (EngineHarness& h) { eachTrack (h, [] (LoopTrack& t) { t.gain = 1e30f; }); } },
        { "track MIDI channels out of range",
          [=] (EngineHarness& h) {
              eachTrack (h, [] (LoopTrack& t) {
                  t.midiInChannel = kIntMin;
                  t.midiOutChannel = kIntMax;
              });
          } },
        { "track MIDI channels 17", [=] (EngineHarness& h) { eachTrack (h, [] (LoopTrack& t) { t.midiInChannel = t.midiOutChannel = 17; }); } },
        { "track beats int max", [=] (EngineHarness& h) { eachTrack (h, [] (LoopTrack& t) { t.beats = kIntMax; }); } },
        { "track beats negative", [=] (EngineHarness& h) { eachTrack (h, [] (LoopTrack& t) { t.beats = -4; }); } },
        { "time signature NaN bars",
          [] (EngineHarness& h) {
              // Tempo 0 first, so that both passes make this call without a tempo; otherwise the
              // clock pass would make it at 120 BPM.
              h.engine.setTempoBpm (0.0);
              h.engine.setTrackTimeSignature (0, kNaNd, 4);
          } },
        { "time signature huge",
          [] (EngineHarness& h) {
              h.engine.setTempoBpm (0.0);
              h.engine.setTrackTimeSignature (0, 1e300, kIntMax);
          } },
        { "record latency int min", [] (EngineHarness& h) { h.engine.setRecordLatencySamples (kIntMin); } },
        { "record latency int max", [] (EngineHarness& h) { h.engine.setRecordLatencySamples (kIntMax); } },
        { "drum machine level and tempo NaN",
          [] (EngineHarness& h) {
              h.engine.grooveMachine.level = kNaN;
              h.engine.grooveMachine.ownBpm = kNaNd;
          } },
        { "drum machine level infinite, tempo 0", [] (EngineHarness& h) {
             h.engine.grooveMachine.level = kInf;
             h.engine.grooveMachine.ownBpm = 0.0;
         } },
    };

    // Puts back the values the table changes and starts the scene again: a tagged loop
    // overdubbing (the master), one track about to record and one playing to a MIDI output.
    const auto startScene = [] (EngineHarness& h, bool freeTempo) {
        // The groove stops and the tracks are cleared before anything is set, because the lines
        // below build on emptied tracks. Track gains are not set directly here, so their return to
        // normal rests on the clear.
        auto& e = h.engine;
        e.stopGroove();
        e.clearAllTracksUnderLock();
        e.clickOutputPair = 0;
        e.clickVolume = 0.5f;
        // Stored directly, so that a NaN or infinite tempo from the previous case is gone before
        // the setters run.
        e.tempoBpm = 0.0;
        e.setProjectBeatsPerBar (4);
        e.setTempoBpm (freeTempo ? 0.0 : 120.0);
        e.loopBars = 0;
        e.harmonizerInput = 0;
        e.harmonizerLevel = 1.0f;
        e.harmonizer.setAttackMs (200.0f);
        e.harmonizer.setReleaseMs (200.0f);
        e.harmonizer.setNatural (0.4f);
        e.harmonizer.setMaxDistance (0);
        // Setting the parameters back would not by itself undo what an earlier case left in the
        // running state of the harmonizer, so a reset is requested too.
        e.harmonizerResetRequested = true;
        e.setRecordLatencySamples (0);
        e.grooveMachine.level = 0.8f;
        e.grooveMachine.ownBpm = 120.0;

        for (int i = 0; i < e.getNumTracks(); ++i)
        {
            auto& t = h.track (i);
            t.inputSource = LoopTrack::kDefaultInputSource;
            t.midiInChannel = 0;
            t.midiOutChannel = 0;
            t.setMidiInDeviceId ("keys");
            t.setMidiOutDeviceId ("out");
        }

        // Filled after the clear, which would wipe it. Its 4000 samples and the 3000 of track 2
        // wrap at different points and meet again only every 12000 samples.
        h.fillLoop (0, 4000, EngineHarness::stepCode, State::Overdub);
        h.track (0).beats = 4;
        h.fillLoop (2, 3000, EngineHarness::stepCode, State::Playing);
        h.track (1).pressRequest = true;

        for (int i = 0; i < 3; ++i)
        {
            auto& t = h.track (i);
            t.editMidiSequence ([&] (juce::MidiMessageSequence&) {
                t.midiSequence.addEvent (juce::MidiMessage::noteOn (1 + i, 60, (juce::uint8) 90).withTimeStamp (10.0));
            });
        }
    };

    for (const bool freeTempo : { false, true })
    {
        // Four outputs, so that a click pair other than the first exists.
        FakeMidiOutputs outputs;
        // Built after outputs and therefore destroyed before it, so the engine does not outlive
        // the fake ports installed into it.
        EngineHarness h (kRate, 64, 3, 2, 4);
        outputs.plug ("out");
        outputs.installInto (h.engine);
        h.engine.ensureMidiOutput ("out");
        h.input = [] (int channel, long long n) { return 0.5f * (float) std::sin (0.05 * (double) n + channel); };
        // No table entry touches the settings from here to the held harmonizer note, so they are
        // made once per pass and not in startScene.
        h.engine.inputMonitoring = true;
        h.engine.clickEnabled = true;
        h.engine.clickCountIn = true;
        h.engine.syncRecord = false;
        h.engine.setHarmonizerEnabled (true);
        h.engine.harmonizerNoteOn (64);

        for (const auto& c : table)
        {
            SCOPED_TRACE (juce::String (c.name) + (freeTempo ? ", free tempo" : ", tempo clock"));
            // The order matters: startScene would overwrite a value stored earlier, and
            // startGroove comes last so that the drum machine starts with the stored value already
            // in place.
            startScene (h, freeTempo);
            c.store (h);
            h.engine.startGroove (bramble::GrooveSection::A);

            // The output kept by the harness includes the earlier cases, so the scan begins at the
            // first sample of this one.
            const auto from = h.samplesProcessed();
            // Covers a block of one sample and two, 127 and 200, longer than the 64 the harness
            // was built with.
            const std::vector<int> blocks { 64, 1, 127, 200, 33 };

            for (int round = 0; round < 3; ++round)
            {
                h.run (3000, blocks);
                h.engine.consumeMidiInputMessage (juce::MidiMessage::noteOn (5, 61, (juce::uint8) 90), "keys", "Keys");
                h.engine.triggerPad (3, 1.0f);
                h.track (1).pressRequest = true; // closes the recording, then overdubs and plays
                h.track (0).pressRequest = true;
                h.engine.serviceDrumMachineMidi();
                h.engine.serviceHarmoniesNotes();
            }

            // Lets the engine act on the requests of the third round, which no run inside the loop
            // follows.
            h.run (3000, blocks);

            // The loops hold input below 1; clicks, pads and harmonies stay near full scale.
            const auto firstBad = [&]() -> juce::String {
                // A comparison with NaN is false, so the negated less-than reports NaN along with
                // infinities and large values, where >= 100 would let NaN pass. Returning at the
                // first hit gives one message instead of thousands.
                for (int ch = 0; ch < 4; ++ch)
                    for (auto n = from; n < h.samplesProcessed(); ++n)
                        if (! (std::abs (h.output (ch, n)) < 100.0f))
                            return "channel " + juce::String (ch) + ", sample " + juce::String (n - from) + ": " + juce::String (h.output (ch, n));

                return {};
            };

            EXPECT_EQ (firstBad(), juce::String());
        }

        // Counted over the whole pass and outside the trace scope, so a failure here does not name
        // the case that allocated.
        EXPECT_EQ (h.engineAllocations, 0u);
    }
}

} // namespace
