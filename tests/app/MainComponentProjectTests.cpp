/*
 * Drives a main component over an offline engine through saving and loading a project, and checks
 * the engine's tracks, the files on disk, the log lines and the on-screen warnings. A test usually
 * builds a snapshot or arranges the engine, writes a folder with project.xml and its WAV and MIDI
 * files, damages or edits it where the case needs that, loads it, and compares the result. Loops
 * are filled from seeded sample patterns, so a check can tell which track's or which version's
 * audio arrived. Order matters: the log mark is taken after the arrangement and before the call
 * under test, so earlier lines don't count.
 */
#include "MainComponentFixture.h"

#include "../projects/ProjectTestTools.h"
#include "core/AppSettings.h"
#include "engine/EngineHarness.h"
#include "projects/EngineSession.h"
#include "projects/ProjectSave.h"
#include "projects/TrackAudioFile.h"
#include "ui/Snapshot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include <sys/resource.h>

namespace
{

using Access = MainComponentTestAccess;
using bramble::test::EngineHarness;
using bramble::test::HostedMain;
using bramble::test::LogMark;
using State = LoopStateMachine::State;
namespace PP = bramble::ProjectPersistence;

// Serves both as the engine's rate and as the default rate of projectOf, so a saved project
// matches the device unless a case passes another rate. The rate warnings depend on that match.
constexpr double kRate = 48000.0;

/** A main component over an engine prepared at kRate, with count tracks. */
struct PreparedMain : HostedMain
{
    // The base class dereferences to the main component, hence the double star: the first gives
    // this object, the second the component it hosts. The track count is set before the loop
    // buffers are prepared, so preparation sees the tracks the test asked for.
    explicit PreparedMain (int count = 2)
    {
        engine.prepareForOfflineRender (kRate, 256);
        Access::setLoopTrackCount (**this, count);
        engine.prepareLoopBuffer (false);
    }
};

/** Gives track index a stopped or playing loop of length samples: sample n of channel c is
    EngineHarness::longCode (c, n + seed).
*/
void giveLoop (LoopEngine& engine, int index, int length, int seed = 0, State state = State::Playing)
{
    // Audio, layer, ledger, length and state change inside one callback run with the audio held
    // off, so no audio block meets a new length beside old samples. The state is stored last. The
    // index must name an existing track, as the pointer is dereferenced unchecked.
    auto& t = *engine.getTrack (index);
    engine.runWithAudioHeldOff ([&] {
        for (int c = 0; c < t.loopBuffer.getNumChannels(); ++c)
            for (int n = 0; n < std::min (length, t.getCapacity()); ++n)
                t.loopBuffer.setSample (c, n, EngineHarness::longCode (c, n + seed));

        t.overdubLayer.clear();
        t.ledger.reset (t.getCapacity());
        // The length is stored in full even when the copy above stopped at the capacity. A caller
        // can thus make a loop longer than its buffer: with capacity + 1000, capacity samples are
        // written and the length still says capacity + 1000.
        t.length.exchange (length);
        t.writePosition.exchange (length);
        t.state.exchange (state);
    });
}

/** The sample a track's 24-bit WAV gives back for x. */
float quantised24 (float x)
{
    using namespace bramble::ProjectPersistence;
    // Goes through the same two conversions the project files use, so a loaded sample can be
    // compared for exact equality instead of within a tolerance.
    return twentyFourBitsToSample (sampleToTwentyFourBits (x));
}

/** A project saved from snapshot into a fresh folder of the test's home; its project.xml. */
juce::File saveFolder (const juce::String& name, const PP::ProjectSnapshot& snapshot)
{
    const auto folder = bramble::test::makeScratchFolder (name);
    const auto result = PP::saveProject (snapshot, folder, folder);
    // An EXPECT, because an ASSERT returns without a value and can't be used in a function that
    // returns one. After a failed save the caller still gets a path, and its later checks fail in
    // turn.
    EXPECT_TRUE (result.ok) << result.error;
    return folder.getChildFile ("project.xml");
}

/** Rewrites project.xml with change applied to its tree. */
void editXml (const juce::File& projectXml, const std::function<void (juce::XmlElement& root)>& change)
{
    auto root = juce::parseXML (projectXml);
    // These asserts leave this helper, not the test that called it. A test goes on with the
    // unedited project.xml if one fails, though it is already marked as failed.
    ASSERT_NE (root, nullptr);
    change (*root);
    ASSERT_TRUE (root->writeTo (projectXml));
}

juce::XmlElement& trackElement (juce::XmlElement& root, int n)
{
    // Here n is the position among the child elements, counted from 0, not the value of the index
    // attribute. Both the tracks element and the child must exist, since neither pointer is
    // checked.
    return *root.getChildByName ("tracks")->getChildElement (n);
}

/** A snapshot at rate with one track of samples samples per entry of indices. */
PP::ProjectSnapshot projectOf (std::initializer_list<int> indices, int trackCount, int samples = 3000, double rate = kRate)
{
    // Fields not set here keep the snapshot's defaults, among them the tempo, the style and
    // whether the drum machine is on. Cases that need those set them on the returned snapshot.
    PP::ProjectSnapshot s;
    s.sampleRate = rate;
    s.trackCount = trackCount;

    // The seed is the index plus one, so tracks differ in their audio: index 0 gets seed 1 and
    // index 6 gets seed 7. Checks after a load use the same sum to prove that the right file
    // reached the right track.
    for (const auto index : indices)
        s.tracks.push_back (bramble::test::makeTrack (index, 2, samples, index + 1));

    return s;
}

/** True when the track's loop holds the file's audio of seed, as its 24-bit WAV gives it back. */
bool holdsAudio (const LoopTrack& track, int samples, int seed)
{
    // Looks at two channels and the first given number of samples, not at the loop's length, which
    // callers check apart. The comparison is exact, so resampling or a shift by one sample would
    // fail it. The track's buffer must hold at least that many samples.
    const auto expected = bramble::test::makeAudio (2, samples, seed);

    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < samples; ++n)
            if (track.loopBuffer.getSample (c, n) != quantised24 (expected.getSample (c, n)))
                return false;

    return true;
}

bool isSilent (const LoopTrack& track, int samples)
{
    // Takes the peak of each channel over the first given number of samples; whatever the buffer
    // holds beyond them is not looked at.
    for (int c = 0; c < track.loopBuffer.getNumChannels(); ++c)
        if (track.loopBuffer.getMagnitude (c, 0, samples) != 0.0f)
            return false;

    return true;
}

//==============================================================================
TEST (MainComponentProject, SnapshotListsOnlyTracksThatHoldALoopWithTheirSettingsAndAudio)
{
    PreparedMain h (2);
    // Track 0 stays empty, so the snapshot must state two tracks but list one. The listed entry
    // then has to carry index 1 itself, since its place in the list is 0.
    auto& track = *h.engine.getTrack (1);
    giveLoop (h.engine, 1, 5000, 3);

    track.inputSource.exchange (LoopEngine::kSourceDrumMachine);
    track.gain.exchange (0.4f);
    track.muted.exchange (true);
    track.midiInChannel.exchange (3);
    track.midiOutChannel.exchange (11);
    track.beats.exchange (8);
    track.setMidiInDeviceId ("in-device");
    track.setMidiOutDeviceId ("out-device");

    // Drive and filter get amounts while their switches are left alone, so the snapshot has to
    // store an effect's value whether or not the effect is on.
    TrackEffects::Settings fx;
    fx.delayOn = true;
    fx.reverbOn = true;
    fx.drive = 0.9f;
    fx.filter = 0.25f;
    fx.delayMix = 0.6f;
    fx.delayFeedback = 0.8f;
    fx.delayTime = 4;
    fx.reverbMix = 0.1f;
    fx.reverbSize = 0.75f;
    track.effects.setSettings (fx);

    {
        track.editMidiSequence ([&] (juce::MidiMessageSequence&) {
            track.midiSequence.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 1200.0);
        });
    }

    h.engine.tempoBpm.store (97.5);
    h.engine.loopBars.store (4);
    h.engine.setProjectBeatsPerBar (3);
    h.engine.grooveMachine.setStyle (2);

    const auto s = Access::createProjectSnapshot (*h);

    EXPECT_EQ (s.trackCount, 2);
    EXPECT_EQ (s.sampleRate, kRate);
    EXPECT_EQ (s.beatsPerBar, 3);
    EXPECT_EQ (s.tempoBpm, 97.5);
    EXPECT_EQ (s.loopBars, 4);
    EXPECT_EQ (s.rhythmStyle, GrooveMachine::styleId (2));
    EXPECT_FALSE (s.rhythmOn);
    ASSERT_EQ (s.tracks.size(), 1u);

    const auto& t = s.tracks[0];
    EXPECT_EQ (t.index, 1);
    EXPECT_EQ (t.lengthSamples, 5000);
    EXPECT_EQ (t.inputSource, LoopEngine::kSourceDrumMachine);
    EXPECT_EQ (t.inputSourceName, "Drum Machine");
    EXPECT_EQ (t.gain, 0.4f);
    EXPECT_TRUE (t.muted);
    EXPECT_EQ (t.midiInChannel, 3);
    EXPECT_EQ (t.midiOutChannel, 11);
    EXPECT_EQ (t.beats, 8);
    EXPECT_EQ (t.midiInDeviceId, "in-device");
    EXPECT_EQ (t.midiOutDeviceId, "out-device");

    // The snapshot keeps the effects as flat fields. Putting them back into a Settings object lets
    // its own comparison judge them together, so a field the snapshot dropped or swapped shows up
    // as a difference.
    TrackEffects::Settings stored;
    stored.driveOn = t.fxDriveOn;
    stored.filterOn = t.fxFilterOn;
    stored.delayOn = t.fxDelayOn;
    stored.reverbOn = t.fxReverbOn;
    stored.drive = t.fxDrive;
    stored.filter = t.fxFilter;
    stored.delayMix = t.fxDelayMix;
    stored.delayFeedback = t.fxDelayFeedback;
    stored.delayTime = t.fxDelayTime;
    stored.reverbMix = t.fxReverbMix;
    stored.reverbSize = t.fxReverbSize;
    EXPECT_TRUE (stored == fx);

    ASSERT_EQ (t.midi.getNumEvents(), 1);
    EXPECT_EQ (t.midi.getEventPointer (0)->message.getTimeStamp(), 1200.0);

    ASSERT_EQ (t.audio.getNumChannels(), 2);
    ASSERT_EQ (t.audio.getNumSamples(), 5000);

    // Every seventh sample is enough to catch a shifted or truncated copy: n runs 0, 7, up to
    // 4998, 715 samples per channel. The loop was made with seed 3, so sample n must equal the
    // code at n + 3. No file lies between, so there is no 24-bit rounding to allow for.
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < 5000; n += 7)
            ASSERT_EQ (t.audio.getSample (c, n), EngineHarness::longCode (c, n + 3)) << c << " " << n;
}

TEST (MainComponentProject, SnapshotCopiesWhatALoopsBufferHoldsAndTellsWhetherTheDrumMachineWillRun)
{
    PreparedMain h (1);

    // A loop beyond its buffer keeps its length; only the buffer is copied, the rest is silence.
    const auto capacity = h.engine.getTrack (0)->getCapacity();
    // The helper fills the buffer up to its capacity and stores the greater length, which gives
    // the mismatch this part is about.
    giveLoop (h.engine, 0, capacity + 1000);

    const auto capped = Access::createProjectSnapshot (*h);
    ASSERT_EQ (capped.tracks.size(), 1u);
    EXPECT_EQ (capped.tracks[0].lengthSamples, capacity + 1000);
    EXPECT_EQ (capped.tracks[0].audio.getNumSamples(), capacity);

    struct Case
    {
        const char* what;
        std::function<void (LoopEngine&)> arrange;
        bool rhythmOn;
    };

    // Apart from the idle case these are the states a drum machine can be in without any audio
    // block having run: a start merely posted, one of the sequencer's two flags set, a start held
    // for play-all, or a start taken back. The snapshot must count the first four of them as on.
    const Case cases[] = {
        { "idle", [] (LoopEngine&) {}, false },
        { "start posted", [] (LoopEngine& e) { e.startGroove (bramble::GrooveSection::A); }, true },
        { "starting at its bar line", [] (LoopEngine& e) { e.grooveMachine.sequencer.starting.store (true); }, true },
        { "playing", [] (LoopEngine& e) { e.grooveMachine.sequencer.playing.store (true); }, true },
        { "resumes at the next play-all", [] (LoopEngine& e) { e.grooveStartPending.store (true); }, true },
        { "stopped", [] (LoopEngine& e) { e.startGroove (bramble::GrooveSection::A); e.stopGroove(); }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The cases share one engine, so each begins from a stop. The stop takes back a posted or
        // held start, which the last case relies on after the one before it left the held start
        // set; the two sequencer flags were stored directly and are cleared the same way.
        h.engine.stopGroove();
        h.engine.grooveMachine.sequencer.playing.store (false);
        h.engine.grooveMachine.sequencer.starting.store (false);
        c.arrange (h.engine);
        EXPECT_EQ (Access::createProjectSnapshot (*h).rhythmOn, c.rhythmOn);
    }
}

//==============================================================================
TEST (MainComponentProject, LoadRefillsTheEngineFromTheProjectFolder)
{
    using Xml = juce::XmlElement;

    // A case runs in the order makeProject, before, load, check. The project is made first and
    // without access to the component, so what before arranges is the state the load has to
    // replace or keep.
    struct Case
    {
        const char* what;
        std::function<juce::File()> makeProject;
        std::function<void (HostedMain&)> before;
        bool makeCurrent;
        std::function<void (HostedMain&, const juce::File& projectXml, const LogMark&)> check;
    };

    // Builds the complete log line. The track count is the engine's after the load, and the loop
    // count is the number of entries that gave a loop, which can exceed the tracks that hold one
    // when two entries name the same track.
    const auto loadedLine = [] (const juce::File& xml, int tracks, int loops) {
        return "Loaded project " + xml.getFullPathName() + " with " + juce::String (tracks) + " track(s), " + juce::String (loops) + " loop(s)";
    };

    const auto nothing = [] (HostedMain&) {};

    const Case cases[] = {
        { "a track beyond the stated count raises it",
          [] { return saveFolder ("beyond", projectOf ({ 6 }, 4)); },
          nothing,
          true,
          [&] (HostedMain& h, const juce::File& xml, const LogMark& mark) {
              // Index 6 counts from 0, so the engine needs seven tracks although the project
              // states four. The tiles must grow with it, and the loop carries seed 6 + 1 = 7.
              EXPECT_EQ (h.engine.getNumTracks(), 7);
              EXPECT_EQ ((int) Access::tiles (*h).size(), 7);
              const auto& t = *h.engine.getTrack (6);
              EXPECT_EQ (t.length.load(), 3000);
              EXPECT_EQ (t.state.load(), State::Stopped);
              EXPECT_EQ (t.playPosition.load(), 0);
              EXPECT_TRUE (holdsAudio (t, 3000, 7));
              EXPECT_EQ (h.engine.getTrack (0)->state.load(), State::Empty);
              EXPECT_TRUE (mark.contains (loadedLine (xml, 7, 1)));
          } },
        { "a deleted WAV with its length stated gives a silent stopped loop",
          [] {
              // Both tracks state 96000 samples and the second keeps its WAV. The silent loop may
              // be as long as the longest loop that was read, so here the stated length is met in
              // full; the case with huge lengths shows the cut.
              const auto xml = saveFolder ("missing-wav", projectOf ({ 0, 1 }, 2, 96000));
              xml.getSiblingFile ("track-01.wav").deleteFile();
              return xml;
          },
          nothing,
          true,
          [&] (HostedMain& h, const juce::File& xml, const LogMark& mark) {
              const auto& t = *h.engine.getTrack (0);
              EXPECT_EQ (t.length.load(), 96000);
              EXPECT_EQ (t.state.load(), State::Stopped);
              EXPECT_TRUE (isSilent (t, 96000));
              EXPECT_TRUE (mark.containsInOrder ({ "Load skipped: missing " + xml.getSiblingFile ("track-01.wav").getFullPathName(),
                                                   "Track 1: audio missing, restored as silent loop of 96000 samples", loadedLine (xml, 2, 2) }))
                  << mark.lines().joinIntoString (" | ");
          } },
        { "a deleted WAV without a length leaves the track empty, its settings unapplied",
          [] {
              auto s = projectOf ({ 0 }, 1);
              s.tracks[0].fxDriveOn = true;
              s.tracks[0].gain = 0.5f;
              const auto xml = saveFolder ("missing-wav-no-length", s);
              xml.getSiblingFile ("track-01.wav").deleteFile();
              // With the WAV gone and a stated length of 0 nothing says how long a silent loop
              // should be, so the track stays empty instead.
              editXml (xml, [] (Xml& root) { trackElement (root, 0).setAttribute ("lengthSamples", 0); });
              return xml;
          },
          [] (HostedMain& h) {
              // Drive is switched on before the load so that the check can tell two things apart:
              // the track's old effects must go back to the defaults, and the project's own drive
              // and its gain of 0.5 must not be applied to an empty track.
              TrackEffects::Settings on;
              on.driveOn = true;
              h.engine.getTrack (0)->effects.setSettings (on);
          },
          true,
          [&] (HostedMain& h, const juce::File& xml, const LogMark& mark) {
              const auto& t = *h.engine.getTrack (0);
              EXPECT_EQ (t.state.load(), State::Empty);
              EXPECT_EQ (t.gain.load(), 1.0f);
              EXPECT_TRUE (t.effects.getSettings() == TrackEffects::Settings {});
              EXPECT_FALSE (mark.contains ("Track 1: audio missing, restored as silent loop of 0 samples"));
              EXPECT_TRUE (mark.contains (loadedLine (xml, 1, 0)));
          } },
        { "effect values beyond their ranges load clamped, a gain of 3 as 3",
          [] {
              const auto xml = saveFolder ("clamped", projectOf ({ 0 }, 1));
              // The values are written into the file itself, past whatever the snapshot would let
              // through. Expected after the load: feedback 1.5 becomes 0.9, delay time 9 becomes
              // 4, drive -2 becomes 0 and filter 4 becomes 1. Gain has no such limit at 3 and
              // comes back unchanged.
              editXml (xml, [] (Xml& root) {
                  auto& t = trackElement (root, 0);
                  t.setAttribute ("fxDelayFeedback", 1.5);
                  t.setAttribute ("fxDelayTime", 9);
                  t.setAttribute ("fxDrive", -2.0);
                  t.setAttribute ("fxFilter", 4.0);
                  t.setAttribute ("gain", 3.0);
              });
              return xml;
          },
          nothing,
          true,
          [] (HostedMain& h, const juce::File&, const LogMark&) {
              const auto& t = *h.engine.getTrack (0);
              const auto fx = t.effects.getSettings();
              EXPECT_FLOAT_EQ (fx.delayFeedback, 0.9f);
              EXPECT_EQ (fx.delayTime, 4);
              EXPECT_EQ (fx.drive, 0.0f);
              EXPECT_EQ (fx.filter, 1.0f);
              EXPECT_EQ (t.gain.load(), 3.0f);
          } },
        { "tempo 0 leaves free tempo and negative bars load as 0",
          [] {
              const auto xml = saveFolder ("free-tempo", projectOf ({ 0 }, 1));
              editXml (xml, [] (Xml& root) { root.setAttribute ("loopBars", -3); });
              return xml;
          },
          [] (HostedMain& h) {
              // Tempo and bars start from values other than 0, so the zeros found afterwards must
              // come from the load and not from a fresh engine.
              h.engine.setTempoBpm (120.0);
              h.engine.loopBars.store (8);
          },
          true,
          [] (HostedMain& h, const juce::File&, const LogMark&) {
              EXPECT_EQ (h.engine.tempoBpm.load(), 0.0);
              EXPECT_FALSE (h.engine.followingTempoClock());
              EXPECT_EQ (h.engine.loopBars.load(), 0);
          } },
        { "a style id that names no style keeps the style, and the drum machine stops",
          [] {
              auto s = projectOf ({ 0 }, 1);
              s.rhythmStyle = "no-such-style";
              return saveFolder ("unknown-style", s);
          },
          [] (HostedMain& h) {
              // The style differs from the first one and the drum machine has a start posted. A
              // load that fell back to style 0, or that left the posted start standing, would be
              // caught.
              h.engine.grooveMachine.setStyle (1);
              h.engine.startGroove (bramble::GrooveSection::A);
          },
          true,
          [] (HostedMain& h, const juce::File&, const LogMark&) {
              EXPECT_EQ (h.engine.grooveMachine.getStyleIndex(), 1);
              EXPECT_FALSE (h.engine.grooveMachine.isActive());
              EXPECT_FALSE (h.engine.grooveStartPending.load());
          } },
        { "a known style id is chosen",
          [] {
              auto s = projectOf ({ 0 }, 1);
              s.rhythmStyle = GrooveMachine::styleId (3);
              return saveFolder ("known-style", s);
          },
          [] (HostedMain& h) { h.engine.grooveMachine.setStyle (1); },
          true,
          [] (HostedMain& h, const juce::File&, const LogMark&) { EXPECT_EQ (h.engine.grooveMachine.getStyleIndex(), 3); } },
        { "makeCurrent makes it the current, clean project restored at the next start",
          [] { return saveFolder ("current", projectOf ({ 0 }, 1)); },
          [] (HostedMain& h) { Access::projectDirty (*h) = true; },
          true,
          [] (HostedMain& h, const juce::File& xml, const LogMark&) {
              // A load that makes the project current has four effects to check: the file in the
              // component, the path in the settings for the next start, the cleared dirty flag,
              // and the label, which shows the folder's name.
              EXPECT_EQ (Access::currentProjectFile (*h), xml);
              EXPECT_EQ (AppSettings::get().getValue ("lastProjectFile"), xml.getFullPathName());
              EXPECT_FALSE (Access::projectDirty (*h));
              EXPECT_EQ (Access::projectLabel (*h).getText(), "current");
          } },
        { "without makeCurrent the tracks change but the current project stays",
          [] { return saveFolder ("not-current", projectOf ({ 0, 1 }, 2, 2000)); },
          [] (HostedMain& h) {
              Access::currentProjectFile (*h) = juce::File ("/elsewhere/project.xml");
              AppSettings::get().setValue ("lastProjectFile", "/elsewhere/project.xml");
          },
          false,
          [] (HostedMain& h, const juce::File&, const LogMark&) {
              // Proves that the load did take place, so the unchanged file and setting below are
              // not the result of a load that failed.
              EXPECT_EQ (h.engine.getTrack (1)->length.load(), 2000);
              EXPECT_EQ (Access::currentProjectFile (*h), juce::File ("/elsewhere/project.xml"));
              EXPECT_EQ (AppSettings::get().getValue ("lastProjectFile"), "/elsewhere/project.xml");
          } },
        { "an unreadable project.xml changes nothing",
          [] {
              const auto folder = bramble::test::makeScratchFolder ("unreadable");
              folder.getChildFile ("project.xml").replaceWithText ("not a project");
              return folder.getChildFile ("project.xml");
          },
          [] (HostedMain& h) {
              // The state differs from the usual two tracks in count, loop, dirty flag and current
              // file. Since the XML is parsed before anything is replaced, all of it must still be
              // there afterwards.
              Access::setLoopTrackCount (*h, 3);
              giveLoop (h.engine, 2, 1234);
              Access::projectDirty (*h) = true;
              Access::currentProjectFile (*h) = juce::File ("/elsewhere/project.xml");
          },
          true,
          [] (HostedMain& h, const juce::File& xml, const LogMark& mark) {
              EXPECT_EQ (h.engine.getNumTracks(), 3);
              EXPECT_EQ (h.engine.getTrack (2)->length.load(), 1234);
              EXPECT_EQ (h.engine.getTrack (2)->state.load(), State::Playing);
              EXPECT_TRUE (Access::projectDirty (*h));
              EXPECT_EQ (Access::currentProjectFile (*h), juce::File ("/elsewhere/project.xml"));
              const auto lines = mark.lines();
              // Exactly two lines, the start and the failure, so no step of the load went on past
              // the parse. If the count is wrong the lines below can still be read: a string array
              // gives an empty string for an index out of range.
              EXPECT_EQ (lines.size(), 2) << lines.joinIntoString (" | ");
              EXPECT_EQ (lines[0], "Loading project: " + xml.getFullPathName());
              EXPECT_TRUE (lines[1].startsWith ("Load failed: not a Brambletune project XML")) << lines[1];
          } },
        { "a missing MIDI file is skipped with its line; the audio stays",
          [] {
              auto s = projectOf ({ 0 }, 1);
              s.tracks[0].midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90), 10.0);
              const auto xml = saveFolder ("missing-midi", s);
              xml.getSiblingFile ("track-01.mid").deleteFile();
              return xml;
          },
          nothing,
          true,
          [&] (HostedMain& h, const juce::File& xml, const LogMark& mark) {
              // A missing MIDI file costs the track its events but not its loop, and the loop is
              // still counted in the closing line.
              const auto& t = *h.engine.getTrack (0);
              EXPECT_TRUE (holdsAudio (t, 3000, 1));
              EXPECT_EQ (t.midiSequence.getNumEvents(), 0);
              EXPECT_TRUE (mark.contains ("MIDI sidecar skipped: missing " + xml.getSiblingFile ("track-01.mid").getFullPathName()));
              EXPECT_TRUE (mark.contains (loadedLine (xml, 1, 1)));
          } },
        { "two entries of one index apply in file order, both counted",
          [] {
              auto s = projectOf ({ 0, 1 }, 2);
              s.tracks[0].midi.addEvent (juce::MidiMessage::noteOn (2, 50, (juce::uint8) 80), 30.0);
              s.tracks[0].gain = 0.5f;
              s.tracks[1].gain = 0.7f;
              const auto xml = saveFolder ("duplicates", s);
              // The attribute counts from 1 while the snapshot's index counts from 0, so this
              // turns the second entry into another one for the engine's track 0.
              editXml (xml, [] (Xml& root) { trackElement (root, 1).setAttribute ("index", 1); });
              return xml;
          },
          nothing,
          true,
          [&] (HostedMain& h, const juce::File& xml, const LogMark& mark) {
              // The first entry gives seed 1, gain 0.5 and a note; the second gives seed 2, gain
              // 0.7 and no MIDI file. Applied in turn, the later audio and gain win, while the
              // first entry's note stays because the second has nothing to replace it with. Track
              // 1 is left empty, yet two loops are counted.
              const auto& t = *h.engine.getTrack (0);
              EXPECT_TRUE (holdsAudio (t, 3000, 2));
              EXPECT_EQ (t.gain.load(), 0.7f);
              ASSERT_EQ (t.midiSequence.getNumEvents(), 1);
              EXPECT_EQ (t.midiSequence.getEventPointer (0)->message.getNoteNumber(), 50);
              EXPECT_EQ (h.engine.getTrack (1)->state.load(), State::Empty);
              EXPECT_TRUE (mark.contains (loadedLine (xml, 2, 2)));
          } },
        { "a longer, complete WAV under the old project.xml loads as found",
          [] {
              const auto xml = saveFolder ("torn", projectOf ({ 0 }, 1, 4800));
              // Writes beside the old WAV and then moves over it, which leaves the state of a save
              // cut off between replacing the audio and replacing project.xml: the file holds 9600
              // samples and the XML still states 4800.
              std::unique_ptr<juce::OutputStream> out = std::make_unique<juce::FileOutputStream> (xml.getSiblingFile ("track-01.wav.new"));
              EXPECT_TRUE (PP::writeWavToStream (out, bramble::test::makeAudio (2, 9600, 5), kRate));
              // The stream buffers its output, so it has to be destroyed before the move;
              // otherwise the file moved into place could lack its last bytes.
              out.reset();
              xml.getSiblingFile ("track-01.wav.new").moveFileTo (xml.getSiblingFile ("track-01.wav"));
              return xml;
          },
          nothing,
          true,
          [] (HostedMain& h, const juce::File&, const LogMark& mark) {
              const auto& t = *h.engine.getTrack (0);
              // The length comes from the WAV, not from the 4800 that project.xml states, since
              // the file itself is complete and readable.
              EXPECT_EQ (t.length.load(), 9600);
              EXPECT_TRUE (holdsAudio (t, 9600, 5));
              EXPECT_TRUE (mark.contains ("Track 1: audio file does not match project.xml (interrupted save); loaded as found"));
          } },
        { "a project saved at another rate loads sample for sample, and says so on screen",
          [] { return saveFolder ("other-rate", projectOf ({ 0 }, 1, 4410, 44100.0)); },
          nothing,
          true,
          [] (HostedMain& h, const juce::File&, const LogMark& mark) {
              // The sample count is kept and nothing is resampled: 4410 samples lasted 0.1 s at
              // 44100 Hz and last about 0.092 s at 48000 Hz. That is why the warning speaks of
              // faster and higher.
              EXPECT_EQ (h.engine.getTrack (0)->length.load(), 4410);
              EXPECT_TRUE (mark.contains ("Project saved at 44100 Hz; the device runs at 48000 Hz, so its loops play at the device's rate"));
              EXPECT_EQ (h.warnings, juce::StringArray { "Loop plays at another rate" });
              EXPECT_EQ (h.warningMessages, juce::StringArray { "This loop was recorded at 44100 Hz, now playing at 48000 Hz: loops play faster and higher." });
          } },
        { "a WAV at another rate than its project says so on screen",
          [] {
              const auto xml = saveFolder ("other-wav-rate", projectOf ({ 0, 1 }, 2, 4800));
              std::unique_ptr<juce::OutputStream> out = std::make_unique<juce::FileOutputStream> (xml.getSiblingFile ("track-02.wav.new"));
              // Length and seed match what the project stored for this track, so the header's rate
              // is the one difference. This keeps the interrupted-save message out of the case.
              EXPECT_TRUE (PP::writeWavToStream (out, bramble::test::makeAudio (2, 4800, 2), 96000.0));
              out.reset();
              xml.getSiblingFile ("track-02.wav.new").moveFileTo (xml.getSiblingFile ("track-02.wav"));
              return xml;
          },
          nothing,
          true,
          [] (HostedMain& h, const juce::File&, const LogMark&) {
              EXPECT_EQ (h.engine.getTrack (1)->length.load(), 4800);
              // The project and the device agree on 48000 Hz, so the one warning must be about the
              // track. A file of 96000 Hz played at 48000 Hz runs at half speed, hence slower and
              // lower, the opposite direction from the case before.
              EXPECT_EQ (h.warnings, juce::StringArray { "Loop plays at another rate" });
              EXPECT_EQ (h.warningMessages,
                         juce::StringArray { "Track 2's audio was recorded at 96000 Hz, the project at 48000 Hz: it plays slower and lower." });
          } },
        { "a project none of whose audio is there opens with its tracks named as missing",
          [] {
              const auto xml = saveFolder ("all-missing", projectOf ({ 0, 1 }, 2, 4800));
              xml.getSiblingFile ("track-01.wav").deleteFile();
              xml.getSiblingFile ("track-02.wav").deleteFile();
              return xml;
          },
          nothing,
          true,
          [&] (HostedMain& h, const juce::File& xml, const LogMark& mark) {
              // Both entries state 4800 samples, but no loop was read whose length could back that
              // up. The tracks therefore stay empty instead of becoming silent loops, and the loop
              // count is 0.
              EXPECT_EQ (h.engine.getTrack (0)->state.load(), State::Empty);
              EXPECT_EQ (h.engine.getTrack (1)->state.load(), State::Empty);
              EXPECT_TRUE (mark.contains (loadedLine (xml, 2, 0) + "; audio missing for track(s) 1 and 2")) << mark.lines().joinIntoString ("\n");
              EXPECT_EQ (h.warnings, juce::StringArray { "Some tracks couldn't be read" });
              EXPECT_TRUE (h.warningMessages[0].contains ("Track 1's audio is missing.\nTrack 2's audio is missing.")) << h.warningMessages[0];
          } },
        { "eight tracks of the greatest stated length, their audio missing, cost no more than the loop that is there",
          [] {
              // Snapshot index 8 is the ninth track and the only one with audio. The entries added
              // below take the numbers 1 to 8, so together they fill nine tracks.
              const auto xml = saveFolder ("huge-missing", projectOf ({ 8 }, 9, 4800));
              editXml (xml, [] (Xml& root) {
                  for (int i = 1; i <= 8; ++i)
                  {
                      auto* t = root.getChildByName ("tracks")->createNewChildElement ("track");
                      t->setAttribute ("index", i);
                      t->setAttribute ("file", PP::trackAudioFileName (i - 1));
                      // The greatest value an int can hold. Taken at its word, each silent loop
                      // would need several gigabytes per channel; it has to be cut to the 4800
                      // samples of the loop that was read.
                      t->setAttribute ("lengthSamples", 2147483647);
                  }
              });
              return xml;
          },
          nothing,
          true,
          [&] (HostedMain& h, const juce::File& xml, const LogMark& mark) {
              // Adds up what the tracks have really allocated, loop buffer and overdub layer
              // alike. Lengths alone wouldn't show a buffer that was made large and then used in
              // part. The factors are widened to 64 bits before they are multiplied so that an
              // excessive size can't wrap.
              juce::int64 bytes = 0;

              for (int i = 0; i < h.engine.getNumTracks(); ++i)
              {
                  const auto& t = *h.engine.getTrack (i);
                  bytes += ((juce::int64) t.loopBuffer.getNumChannels() * t.getCapacity()
                            + (juce::int64) t.overdubLayer.getNumChannels() * t.getLayerCapacity())
                           * (juce::int64) sizeof (float);
                  EXPECT_EQ (t.length.load(), 4800) << i;
              }

              // The budget for one track of 4800 samples, times the nine tracks. Any track sized
              // by its stated length would exceed this on its own.
              EXPECT_LE (bytes, 9 * PP::trackLoadBytes (bramble::EngineSession::loadLimits (h.engine), 4800));
              EXPECT_TRUE (mark.contains ("Track 1: audio missing, restored as silent loop of 4800 samples (project.xml states 2147483647; the "
                                          "longest loop there holds 4800)"))
                  << mark.lines().joinIntoString ("\n");
              EXPECT_TRUE (mark.contains (loadedLine (xml, 9, 9)));
          } },
        { "a project at the device's rate has no rate line",
          [] { return saveFolder ("same-rate", projectOf ({ 0 }, 1)); },
          nothing,
          true,
          [] (HostedMain&, const juce::File&, const LogMark& mark) {
              // Searches by prefix, so the line is caught whatever rates it names.
              for (const auto& line : mark.lines())
                  EXPECT_FALSE (line.startsWith ("Project saved at")) << line;
          } },
    };

    // One component serves all cases, so each load also has to clear what the case before it left
    // behind: tracks, loops, effects and tempo. A case that needs a certain start state sets it in
    // before.
    PreparedMain h (2);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto xml = c.makeProject();
        // The arrangement may log or warn, so the warnings are cleared and the log mark is taken
        // after it. What check then sees comes from the load alone.
        c.before (h);
        h.warnings.clear();
        h.warningMessages.clear();
        const LogMark mark;

        Access::loadProjectFromFile (*h, xml, c.makeCurrent);

        // Holds for each case, the refused one included: the window shows one tile per engine
        // track, whether the load raised the count, lowered it or left it.
        EXPECT_EQ ((int) Access::tiles (*h).size(), h.engine.getNumTracks());
        c.check (h, xml, mark);
    }
}

// A file that can't be read is moved aside under another name, so that later saves don't write
// over it. The test follows one such file through four steps: the load that finds it, a save, a
// second load, and for audio the deletion of its track followed by a save.
TEST (MainComponentProject, AnUnreadableTrackIsLoadedWithoutItKeptUntilItsTrackIsDeletedAndNamed)
{
    struct Case
    {
        const char* what;
        const char* broken;
        const char* kept;
        std::function<void (const juce::File&)> breakFile;
        const char* reason; // as the window says it
    };

    // Gives back a function that replaces bytes inside a file and leaves its size alone. The
    // pointer is captured as it is, so the bytes must outlive the function, as string literals do.
    // The file must reach at least to offset plus the length of the text, since the copy isn't
    // bounded.
    const auto overwrite = [] (int offset, const char* bytes) {
        return [=] (const juce::File& file) {
            juce::MemoryBlock data;
            file.loadFileAsData (data);
            std::memcpy (static_cast<char*> (data.getData()) + offset, bytes, std::strlen (bytes));
            ASSERT_TRUE (file.replaceWithData (data.getData(), data.getSize()));
        };
    };

    // The eight bytes of the first case cover the RIFF tag and the size after it, and MTxx spoils
    // the MThd tag a MIDI file opens with. An empty reason means that the message goes straight
    // from the failure to the name of the kept file.
    const Case cases[] = {
        { "a damaged header", "track-02.wav", "track-02.unreadable.wav", overwrite (0, "JUNKJUNK"), "" },
        { "a truncated file", "track-02.wav", "track-02.unreadable.wav",
          [] (const juce::File& file) {
              juce::MemoryBlock data;
              file.loadFileAsData (data);
              // Thirty bytes leave the 12-byte RIFF header, the 8-byte head of the first chunk and
              // 10 bytes of its content. The header is valid, so the reader gets as far as that
              // chunk and can name it in the reason.
              ASSERT_TRUE (file.replaceWithData (data.getData(), 30));
          },
          " (chunk \"JUNK\" runs past the end of the file)" },
        { "a directory", "track-02.wav", "track-02.unreadable.wav",
          [] (const juce::File& file) {
              file.deleteFile();
              file.createDirectory();
              // The folder has content so that it has to be moved as a whole; treating it like an
              // empty leftover would lose the inner file.
              file.getChildFile ("inside").replaceWithText ("kept too");
          },
          " (It is a folder)" },
        { "an unreadable MIDI file", "track-02.mid", "track-02.unreadable.mid", overwrite (0, "MTxx"), "" },
    };

    // Both places are tried since the scratch folder belongs to the component itself and is also
    // where unsaved work goes, while the other is an ordinary project folder.
    for (const auto scratch : { false, true })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.what) + (scratch ? " in the scratch folder" : ""));
            // A fresh component per combination, because the steps below load twice, save and may
            // delete a track, and the next combination needs two plain tracks.
            PreparedMain h (2);
            // Decides most expectations below. With a bad MIDI file the track keeps its loop and
            // loses its events; with a bad WAV it has no loop and stays empty.
            const auto isMidi = juce::String (c.broken).endsWith (".mid");

            auto s = projectOf ({ 0, 1 }, 2);
            s.tracks[1].midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 100.0);
            auto folder = bramble::test::makeScratchFolder ("unreadable-track");

            if (scratch)
            {
                folder = Access::scratchDirectory (*h);
                // Removes whatever an earlier combination or the new component left there, so that
                // a kept file found later stems from this load.
                folder.deleteRecursively();
            }

            ASSERT_TRUE (PP::saveProject (s, folder, folder).ok);
            const auto xml = folder.getChildFile ("project.xml");
            const auto broken = folder.getChildFile (c.broken);
            const auto kept = folder.getChildFile (c.kept);
            c.breakFile (broken);
            // Read after the damage and before the load, which moves the file. For the directory
            // nothing useful is read, and the comparison below leaves that case out.
            juce::MemoryBlock brokenBytes;
            broken.loadFileAsData (brokenBytes);

            {
                const LogMark mark;
                Access::loadProjectFromFile (*h, xml, true);

                EXPECT_TRUE (holdsAudio (*h.engine.getTrack (0), 3000, 1));
                EXPECT_EQ (h.engine.getTrack (1)->state.load(), isMidi ? State::Stopped : State::Empty);
                EXPECT_EQ (h.engine.getTrack (1)->midiSequence.getNumEvents(), 0);
                // The old name must be free: the next save writes the track's file under it and
                // would otherwise destroy the only copy of the unreadable data.
                EXPECT_FALSE (broken.exists());
                EXPECT_EQ (kept.isDirectory(), juce::String (c.what) == "a directory");

                if (! kept.isDirectory())
                {
                    juce::MemoryBlock keptBytes;
                    kept.loadFileAsData (keptBytes);
                    EXPECT_EQ (keptBytes, brokenBytes) << "kept as it was";
                }

                const auto loaded = "Loaded project " + xml.getFullPathName() + " with 2 track(s), " + (isMidi ? "2" : "1") + " loop(s)";
                EXPECT_TRUE (mark.contains (loaded + "; could not read track(s) 2")) << mark.lines().joinIntoString ("\n");
                // Together with the check above this shows that the mark matches whole lines: the
                // text without its ending is not found although the longer line begins with it.
                EXPECT_FALSE (mark.contains (loaded));
                ASSERT_EQ (h.warnings, juce::StringArray { "Some tracks couldn't be read" });
                EXPECT_TRUE (h.warningMessages[0].contains ("Track 2 could not be read" + juce::String (c.reason) + "; its file is kept as " + juce::String (c.kept) + "."))
                    << h.warningMessages[0];
            }

            // Saves keep it, and a load names its track again.
            Access::saveProjectToDirectory (*h, folder, {}, true);
            // The save has just written the folder anew and tidied it, with a track that holds
            // nothing to write. The kept file has to survive that, or the second load would have
            // nothing to name.
            ASSERT_TRUE (kept.exists());
            h.warnings.clear();
            h.warningMessages.clear();
            const LogMark reload;
            Access::loadProjectFromFile (*h, xml, true);

            if (isMidi)
            {
                // Its track holds its loop: the kept file is only mentioned.
                EXPECT_TRUE (h.warnings.isEmpty());
                EXPECT_TRUE (reload.contains ("Track 2: a file of it an earlier load could not read is kept as " + juce::String (c.kept) + "."));
            }
            else
            {
                ASSERT_EQ (h.warnings, juce::StringArray { "Some tracks couldn't be read" });
                // This time the message carries no reason. The unreadable file no longer stands
                // under the track's name, so it isn't opened again and the load knows it by its
                // kept name alone.
                EXPECT_TRUE (h.warningMessages[0].contains ("Track 2 could not be read; its file is kept as " + juce::String (c.kept) + "."));
            }

            // Deleting the track lets the next save remove it.
            if (! isMidi)
            {
                // Works for the WAV cases because their track came up empty. The track of the MIDI
                // case holds a loop and is left out. Once the track is gone nothing refers to the
                // kept file, and the next save drops it while the other track's WAV stays.
                Access::deleteEmptyTrack (*h, 1);
                Access::saveProjectToDirectory (*h, folder, {}, true);
                EXPECT_FALSE (kept.exists());
                EXPECT_TRUE (folder.getChildFile ("track-01.wav").existsAsFile());
            }

            // Matters above all for the scratch folder, which a later test would otherwise find
            // with this project in it.
            folder.deleteRecursively();
        }
    }
}

// The master is the loop the others follow, and it can't be worked out again from the lengths once
// all loops start together. The project therefore has to name it, and a load has to choose a
// fallback when that name is of no use.
TEST (MainComponentProject, TheMasterLoopIsSavedAndRestored)
{
    struct Case
    {
        const char* what;
        std::function<void (const juce::File& projectXml)> edit;
        // The engine's index, counted from 0, while the attribute and the log line count from 1. A
        // saved master 2 is index 1 here, and the fallback to track 1 is index 0.
        int master;
        juce::String line;
    };

    const Case cases[] = {
        { "as saved", [] (const juce::File&) {}, 1, {} },
        { "a master that names no track", [] (const juce::File& xml) { editXml (xml, [] (juce::XmlElement& root) { root.setAttribute ("masterTrack", 99); }); },
          0, "project.xml names no track as the master; track 1, the first whose audio was read, is the master" },
        { "a master whose track has no audio", [] (const juce::File& xml) { xml.getSiblingFile ("track-02.wav").deleteFile(); }, 0,
          "project.xml names track 2 as the master, which holds no audio; track 1, the first whose audio was read, is the master" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PreparedMain h (3);

        // The shorter second loop started first: it stays master above the longer first one.
        giveLoop (h.engine, 0, 9000, 0, State::Stopped);
        // The loops have different lengths and start states, so neither the longest nor the first
        // track is the master by accident. Stopping track 0 at first and playing it after the
        // master is set gives the order of starts that the comment above describes.
        giveLoop (h.engine, 1, 3000, 5);
        h.engine.setMasterTrack (1);
        h.engine.getTrack (0)->state.exchange (State::Playing);
        ASSERT_EQ (h.engine.findMasterTrackIndex(), 1);

        const auto folder = bramble::test::makeScratchFolder ("master");
        Access::saveProjectToDirectory (*h, folder, {}, true);
        const auto xml = folder.getChildFile ("project.xml");
        ASSERT_EQ (juce::parseXML (xml)->getIntAttribute ("masterTrack"), 2);
        c.edit (xml);

        // Forgets the master set by hand. Otherwise the first case would pass even if the load
        // ignored the attribute.
        h.engine.setMasterTrack (-1);
        const LogMark mark;
        Access::loadProjectFromFile (*h, xml, true);

        // Play-all starts every loop at once: the master is the one the project names.
        for (int i = 0; i < 2; ++i)
            h.engine.getTrack (i)->state.exchange (State::Playing);

        // In the third case the second track can still play, as a silent loop of its stated 3000
        // samples, yet it isn't the master: one whose audio was read takes that place.
        EXPECT_EQ (h.engine.findMasterTrackIndex(), c.master);

        // The case that loads the project as saved has no line to look for, so nothing is said
        // about its log.
        if (c.line.isNotEmpty())
        {
            EXPECT_TRUE (mark.contains (c.line)) << mark.lines().joinIntoString ("\n");
        }
    }
}

// The size of the whole project is estimated and compared with the memory left before any track is
// touched. That lets a refusal leave the open project as it was, which a failed allocation halfway
// through could not.
TEST (MainComponentProjectOnDisplay, AProjectBeyondTheMemoryBudgetIsRefusedOnScreenBeforeAnyBufferIsMade)
{
    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "needs a display";

    // A loop of 30 seconds (about 46 MB with its reads) beside 63 silent loops as long, each with
    // a MIDI file, under a data limit that leaves the program 64 MB more than it maps now.
    const auto folder = bramble::test::makeScratchFolder ("too-large");
    juce::String tracks;

    // Entry 64 is the one with audio, and the 63 before it name a file that isn't there. The
    // stated lengths are cut to the real loop's 1,440,000 samples. As stereo floats that is 11.5
    // MB each and about 737 MB for all 64, before layers and reads are counted, while the real
    // loop alone would fit the limit.
    for (int i = 1; i <= 64; ++i)
        tracks << "<track index=\"" << i << "\" file=\"" << (i == 64 ? "t.wav" : "none.wav") << "\" lengthSamples=\"2147483647\" midiFile=\"m.mid\"/>";

    {
        std::unique_ptr<juce::OutputStream> out = std::make_unique<juce::FileOutputStream> (folder.getChildFile ("t.wav"));
        ASSERT_TRUE (PP::writeWavToStream (out, bramble::test::makeAudio (2, 30 * 48000), kRate));
    }

    folder.getChildFile ("m.mid").replaceWithText ("MThd");
    const auto xml = folder.getChildFile ("project.xml");
    xml.replaceWithText ("<brambletune-project><tracks>" + tracks + "</tracks></brambletune-project>");

    PreparedMain h (3);
    // Lets the component open its own message box instead of collecting the warning in the
    // fixture, which is why this test needs a display and looks for the box at the end.
    h.showRealWarnings();
    giveLoop (h.engine, 2, 1234);
    Access::currentProjectFile (*h) = juce::File ("/elsewhere/project.xml");
    const LogMark mark;

    rlimit oldLimit {};
    ASSERT_EQ (::getrlimit (RLIMIT_DATA, &oldLimit), 0);
    juce::int64 mappedKb = 0;

    // The limit is absolute, so it has to be set relative to what the process has mapped already.
    // Linux reports that figure in kB, and the number is read up to the unit that follows it.
    for (const auto& line : juce::StringArray::fromLines (juce::File ("/proc/self/status").loadFileAsString()))
        if (line.startsWith ("VmData:"))
            mappedKb = line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();

    rlimit limited = oldLimit;
    // Kilobytes are shifted by 10 to bytes and 64 MB are added. With 500,000 kB mapped, that is
    // 512,000,000 + 67,108,864 = 579,108,864 bytes. Only the soft limit changes; the hard one
    // stays, so the process may raise it again.
    limited.rlim_cur = (rlim_t) ((mappedKb << 10) + ((juce::int64) 64 << 20));
    ASSERT_EQ (::setrlimit (RLIMIT_DATA, &limited), 0);
    // The outcome goes into a variable and the old limit returns at once. The limit holds for the
    // whole process, so the checks below, which allocate too, must not run under it, and an assert
    // in between would leave it in force for later tests.
    const auto refused = Access::startProjectLoad (*h, xml).failed();
    ::setrlimit (RLIMIT_DATA, &oldLimit);

    EXPECT_TRUE (refused);
    EXPECT_FALSE (Access::projectLoadPending (*h));
    EXPECT_EQ (h.engine.getNumTracks(), 3);
    EXPECT_EQ (h.engine.getTrack (2)->length.load(), 1234);
    // The first track still has the capacity an engine starts with, so not even a buffer for the
    // first entry was made before the refusal.
    EXPECT_EQ (h.engine.getTrack (0)->getCapacity(), h.engine.getInitialLoopSamples());
    EXPECT_EQ (Access::currentProjectFile (*h), juce::File ("/elsewhere/project.xml"));
    ASSERT_EQ (mark.lines().size(), 2) << mark.lines().joinIntoString ("\n");
    EXPECT_TRUE (mark.lines()[1].startsWith ("Load refused: " + xml.getFullPathName() + ": its loops need ")) << mark.lines()[1];

    auto* box = Access::messageBox (*h);
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getName(), "Couldn't open loop");
}

// A load has two halves: a thread reads the files, and ticks on the message thread put the
// finished loops into the engine. The test makes the ticks itself, so it can look at the engine
// between any two of them.
TEST (MainComponentProject, ALoadReadsItsAudioOffTheMessageThreadAndInstallsALoopATick)
{
    PreparedMain h (2);
    const auto scratch = Access::scratchDirectory (*h);
    scratch.deleteRecursively();
    auto s = projectOf ({ 0, 1, 2, 3 }, 4, 4800);
    ASSERT_TRUE (PP::saveProject (s, scratch, scratch).ok);
    // The fourth entry still states its 4800 samples, so it becomes a silent loop. It takes part
    // in the count of four and must be installed like the others.
    scratch.getChildFile ("track-04.wav").deleteFile();
    const auto xml = scratch.getChildFile ("project.xml");
    // The text of project.xml as saved, to prove later that an autosave in the middle of the load
    // left it alone.
    const auto saved = xml.loadFileAsString();

    const auto loops = [&h] {
        int n = 0;

        for (int i = 0; i < h.engine.getNumTracks(); ++i)
            n += h.engine.getTrack (i)->length.load() > 0 ? 1 : 0;

        return n;
    };

    const LogMark mark;
    ASSERT_TRUE (Access::startProjectLoad (*h, xml).wasOk());

    // Nothing is installed by the call itself: the reads run on their own thread.
    EXPECT_TRUE (Access::projectLoadPending (*h));
    EXPECT_EQ (loops(), 0);
    // The label shows progress against the number of tracks in the project, four, including the
    // one whose file is missing. The project is already the current one at this point, before any
    // loop has arrived.
    EXPECT_TRUE (Access::projectLabel (*h).getText().startsWith ("Loading scratch: 0 of 4")) << Access::projectLabel (*h).getText();
    EXPECT_EQ (Access::currentProjectFile (*h), xml);

    // Bounds the wait to 20 seconds, so that a reader that hangs fails the assert after the loop
    // instead of stalling the whole run.
    const auto deadline = juce::Time::getMillisecondCounter() + 20000;

    while (Access::projectLoadPending (*h) && juce::Time::getMillisecondCounter() < deadline)
    {
        const auto before = loops();
        Access::continueProjectLoad (*h);
        // A tick may install nothing when no loop is ready yet, but not two at once. This keeps
        // the work of a single tick on the message thread small.
        EXPECT_LE (loops(), before + 1);

        // An autosave meanwhile writes nothing over the project it loads.
        if (before == 0 && loops() == 1)
        {
            // Done once, when the first of four loops is in. Marking the project dirty gives the
            // autosave a reason to write; if it did, it would store a project with a single loop
            // over the complete one.
            Access::projectDirty (*h) = true;
            Access::periodicAutosaveTick (*h);
            // Waits for a save that may have gone to the background, so that the comparison can't
            // come too early to see it.
            Access::finishBackgroundSave (*h);
            EXPECT_EQ (xml.loadFileAsString(), saved);
        }

        // Gives the reading thread a turn instead of spinning through ticks that find nothing.
        std::this_thread::yield();
    }

    ASSERT_FALSE (Access::projectLoadPending (*h));
    EXPECT_EQ (loops(), 4);

    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (holdsAudio (*h.engine.getTrack (i), 4800, i + 1)) << i;

    EXPECT_TRUE (isSilent (*h.engine.getTrack (3), 4800));
    EXPECT_EQ (Access::projectLabel (*h).getText(), "scratch (autosaves)");
    EXPECT_TRUE (mark.contains ("Loaded project " + xml.getFullPathName() + " with 4 track(s), 4 loop(s)"));

    // A save while a load runs waits for the whole project.
    ASSERT_TRUE (Access::startProjectLoad (*h, xml).wasOk());
    // The snapshot finishes the pending load before it copies anything, so it lists all four
    // tracks, the silent one too. Taken at once it would have lacked loops, and saving it would
    // have lost them.
    EXPECT_EQ (Access::createProjectSnapshot (*h).tracks.size(), 4u);
    EXPECT_FALSE (Access::projectLoadPending (*h));
    scratch.deleteRecursively();
}

// Takes a snapshot, saves it, loads it and takes another. Comparing the two covers both directions
// at once, and values are set away from their defaults where a lost field would otherwise go
// unseen.
TEST (MainComponentProject, SavedAndLoadedAgainTheSnapshotIsTheSame)
{
    // The middle track stays empty, so the saved indices are 0 and 2. A load that packed the
    // tracks together would give 0 and 1.
    PreparedMain h (3);
    auto& first = *h.engine.getTrack (0);
    auto& third = *h.engine.getTrack (2);
    giveLoop (h.engine, 0, 6000, 1);
    giveLoop (h.engine, 2, 4000, 2, State::Stopped);

    first.gain.exchange (0.8f);
    first.inputSource.exchange (-1);
    TrackEffects::Settings fx;
    fx.delayOn = true;
    fx.reverbSize = 0.9f;
    first.effects.setSettings (fx);
    first.midiSequence.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 100.0);
    first.midiSequence.addEvent (juce::MidiMessage::noteOff (1, 60), 2000.0);

    third.muted.exchange (true);
    third.inputSource.exchange (LoopEngine::kSourceNone);
    third.beats.exchange (8);
    third.setMidiInDeviceId ("in-7");
    third.setMidiOutDeviceId ("out-9");
    third.midiInChannel.exchange (5);
    third.midiOutChannel.exchange (16);

    h.engine.setTempoBpm (120.0);
    h.engine.loopBars.store (2);
    h.engine.grooveMachine.setStyle (2);
    // No drum machine runs, but one that waits for play-all is saved as on. The load must bring it
    // back in that same waiting form, which the second snapshot again reports as on.
    h.engine.grooveStartPending.store (true);

    const auto before = Access::createProjectSnapshot (*h);
    const auto xml = saveFolder ("round-trip", before);

    // Something else in between, so that nothing of the first state survives by chance.
    Access::setLoopTrackCount (*h, 5);
    // The fifth track lies beyond the project's three. The load has to lower the count, not just
    // overwrite the tracks it knows.
    giveLoop (h.engine, 4, 999);
    h.engine.setTempoBpm (90.0);
    h.engine.grooveMachine.setStyle (0);
    h.engine.grooveStartPending.store (false);

    Access::loadProjectFromFile (*h, xml, true);
    const auto after = Access::createProjectSnapshot (*h);

    EXPECT_EQ (after.trackCount, 3);
    EXPECT_EQ (after.sampleRate, before.sampleRate);
    EXPECT_EQ (after.projectBpm, before.projectBpm);
    EXPECT_EQ (after.beatsPerBar, before.beatsPerBar);
    EXPECT_EQ (after.tempoBpm, 120.0);
    EXPECT_EQ (after.loopBars, 2);
    EXPECT_EQ (after.rhythmStyle, GrooveMachine::styleId (2));
    EXPECT_TRUE (after.rhythmOn);
    ASSERT_EQ (after.tracks.size(), 2u);

    for (size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE ((int) i);
        const auto& a = before.tracks[i];
        const auto& b = after.tracks[i];
        EXPECT_EQ (b.index, a.index);
        EXPECT_EQ (b.lengthSamples, a.lengthSamples);
        EXPECT_EQ (b.inputSource, a.inputSource);
        EXPECT_EQ (b.inputSourceName, a.inputSourceName);
        EXPECT_EQ (b.gain, a.gain);
        EXPECT_EQ (b.muted, a.muted);
        // Ties the fields into tuples of references and compares them in one step. Both sides must
        // list the fields in the same order, or unlike fields would be compared.
        EXPECT_EQ (std::tie (b.fxDriveOn, b.fxFilterOn, b.fxDelayOn, b.fxReverbOn), std::tie (a.fxDriveOn, a.fxFilterOn, a.fxDelayOn, a.fxReverbOn));
        EXPECT_EQ (std::tie (b.fxDrive, b.fxFilter, b.fxDelayMix, b.fxDelayFeedback, b.fxDelayTime, b.fxReverbMix, b.fxReverbSize),
                   std::tie (a.fxDrive, a.fxFilter, a.fxDelayMix, a.fxDelayFeedback, a.fxDelayTime, a.fxReverbMix, a.fxReverbSize));
        EXPECT_EQ (std::tie (b.midiInDeviceId, b.midiInChannel, b.midiOutDeviceId, b.midiOutChannel, b.beats),
                   std::tie (a.midiInDeviceId, a.midiInChannel, a.midiOutDeviceId, a.midiOutChannel, a.beats));

        ASSERT_EQ (b.midi.getNumEvents(), a.midi.getNumEvents());

        for (int e = 0; e < a.midi.getNumEvents(); ++e)
        {
            const auto& x = a.midi.getEventPointer (e)->message;
            const auto& y = b.midi.getEventPointer (e)->message;
            // A time passes from samples to the file's ticks and back, so it can differ in the
            // last digits. The message bytes don't go through any arithmetic and are compared
            // exactly below.
            EXPECT_NEAR (y.getTimeStamp(), x.getTimeStamp(), 1.0e-6);
            EXPECT_EQ (juce::MemoryBlock (y.getRawData(), (size_t) y.getRawDataSize()), juce::MemoryBlock (x.getRawData(), (size_t) x.getRawDataSize()));
        }

        ASSERT_EQ (b.audio.getNumChannels(), a.audio.getNumChannels());
        ASSERT_EQ (b.audio.getNumSamples(), a.audio.getNumSamples());

        // The first snapshot came straight from the engine in full float precision and the second
        // went through a 24-bit WAV, so the first is rounded the same way before the comparison.
        for (int c = 0; c < a.audio.getNumChannels(); ++c)
            for (int n = 0; n < a.audio.getNumSamples(); ++n)
                ASSERT_EQ (b.audio.getSample (c, n), quantised24 (a.audio.getSample (c, n))) << "channel " << c << " sample " << n;
    }
}

// A load must not make sound by itself. A drum machine saved as on is therefore held until the
// user starts the loops, and then starts together with them.
TEST (MainComponentProject, ADrumMachineSavedOnStartsWithTheNextPlayAllNotWithTheLoad)
{
    auto s = projectOf ({ 0 }, 1, 48000);
    s.tempoBpm = 120.0;
    s.rhythmOn = true;
    const auto xml = saveFolder ("rhythm-on", s);

    PreparedMain h (1);
    Access::loadProjectFromFile (*h, xml, true);

    std::vector<float> left (256), right (256);
    float* outputs[] = { left.data(), right.data() };

    // The engine acts on posted requests within an audio block, so checking right after the load
    // would prove little. Twenty blocks of 256 samples are 5120 samples, about 107 ms, in which a
    // start posted by the load would have taken effect.
    for (int block = 0; block < 20; ++block)
        h.engine.processAudioBlock (nullptr, 0, outputs, 2, 256);

    EXPECT_FALSE (h.engine.grooveMachine.isActive());
    EXPECT_TRUE (h.engine.grooveStartPending.load());

    // The request is merely posted here; the block that follows takes it up. One block is enough
    // for both the loop and the drum machine to be running.
    h.engine.requestPlayAll();
    h.engine.processAudioBlock (nullptr, 0, outputs, 2, 256);

    EXPECT_TRUE (h.engine.grooveMachine.isActive());
    EXPECT_EQ (h.engine.getTrack (0)->state.load(), State::Playing);
}

// After a change of tempo the MIDI files on disk no longer fit, as their ticks depend on it. They
// are refreshed on their own, without a full save, under two conditions: the file must exist
// already and the track must have events.
TEST (MainComponentProject, ATempoChangeRewritesOnlyTheMidiFilesASaveWrote)
{
    PreparedMain h (2);
    const auto folder = bramble::test::makeScratchFolder ("midi-rewrite");
    // Names a current project without saving one. The folder therefore begins empty, and each file
    // the rewrite finds there is one the test has put in place.
    Access::currentProjectFile (*h) = folder.getChildFile ("project.xml");

    auto& second = *h.engine.getTrack (1);
    giveLoop (h.engine, 1, 96000);
    second.beats.exchange (8);
    // At 48000 Hz sample 24000 lies at 0.5 s, exactly one quarter note at 120 BPM. The time read
    // back must be the same sample, whatever tick it was stored as.
    second.midiSequence.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 24000.0);
    h.engine.setTempoBpm (120.0);

    // No MIDI file yet: nothing is written and nothing logged.
    {
        const LogMark mark;
        Access::rewriteMidiSidecars (*h);
        EXPECT_FALSE (folder.getChildFile ("track-02.mid").exists());
        EXPECT_TRUE (mark.lines().isEmpty()) << mark.lines().joinIntoString (" | ");
    }

    // The first track recorded nothing: its old file stays as it was.
    const juce::String old ("an older file");
    // Both files begin with the same text, so the difference afterwards is due to the tracks: the
    // first has no events and its file is passed over, the second has one and its file is
    // replaced. The log counts one.
    folder.getChildFile ("track-01.mid").replaceWithText (old);
    folder.getChildFile ("track-02.mid").replaceWithText (old);

    const LogMark mark;
    Access::rewriteMidiSidecars (*h);

    EXPECT_EQ (folder.getChildFile ("track-01.mid").loadFileAsString(), old);
    EXPECT_TRUE (mark.contains ("Refreshed 1 MIDI sidecar(s) for tempo / signature change"));

    juce::MidiMessageSequence read;
    juce::String error;
    ASSERT_TRUE (bramble::ProjectPersistence::readTrackMidi (folder.getChildFile ("track-02.mid"), kRate, read, error)) << error;
    ASSERT_EQ (read.getNumEvents(), 1);
    // Half a sample is allowed, since the time was rounded to a tick when it was written.
    EXPECT_NEAR (read.getEventPointer (0)->message.getTimeStamp(), 24000.0, 0.5);

    // Reads the file a second time without the project's own reader, which gives back events in
    // samples and would hide the tempo stored in the file.
    juce::FileInputStream in (folder.getChildFile ("track-02.mid"));
    juce::MidiFile file;
    ASSERT_TRUE (file.readFrom (in));
    juce::MidiMessageSequence tempo;
    file.findAllTempoEvents (tempo);
    ASSERT_EQ (tempo.getNumEvents(), 1);
    // 60 / 120 gives 0.5 s per quarter note, so the tempo comes from the engine. The loop's own 8
    // beats in 96000 samples, or 2 s, would have given 0.25 s.
    EXPECT_NEAR (tempo.getEventPointer (0)->message.getTempoSecondsPerQuarterNote(), 0.5, 1.0e-9);
}

} // namespace
