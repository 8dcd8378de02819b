/*
 * Applies tempo, harmonizer, drum machine and grid settings to a main window and checks what
 * reaches the engine, the settings file, the log and the audio device layer. The cases sit in one
 * table, and each gets a new window over a fake device backend. The settings file is shared by the
 * whole process, so it is emptied before the window reads it, again once the window stands, and
 * when the case ends. Several cases pin a difference between the value entered, the one stored and
 * the one the engine uses.
 */
#include "MainComponentFixture.h"

#include "core/AppSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

using Access = MainComponentTestAccess;
using bramble::test::HostedMain;
using bramble::test::LogMark;

// Low, so that preparing the drum samples is quick.
constexpr double kRate = 1000.0;
// Equal to nothing, itself included, so the checks compare with earlier values or ask whether a
// number is finite.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

/** A main component over a prepared engine and an empty settings file. */
struct Appliers
{
    // Runs after the window is built, so settings stored and device calls made during its start
    // are dropped and a case sees only its own.
    Appliers()
    {
        AppSettings::get().clear();
        h.backend.calls.clear();
    }

    // Leaves no settings behind for other tests in the same process.
    ~Appliers() { AppSettings::get().clear(); }

    /** A sample rate, which the project tempo needs; it loads the drum samples. */
    void prepare() { h.engine.prepare (kRate, 256, 2); }

    /** Gives track 0 a loop of two seconds, tagged with beats when beats is above 0. */
    void recordLoop (int beats)
    {
        // Writes the track's fields directly, with no audio run. The length is 2.0 * 1000 = 2000
        // samples; with 4 beats that makes 120 BPM, while 0 beats leaves the loop without a tempo
        // of its own.
        auto& t = *h.engine.getTrack (0);
        t.length.store ((int) (2.0 * kRate));
        t.beats.store (beats);
        t.state.store (LoopStateMachine::State::Playing);
    }

    int countLines (const juce::String& line) const
    {
        const auto lines = mark.lines();
        // Counts whole lines that match exactly, so that a message logged twice is noticed.
        return (int) std::count (lines.begin(), lines.end(), line);
    }

    // Emptied before the component reads it at start, and again after.
    struct EmptySettings
    {
        // Does its work in the constructor, because members are built in the order of their
        // declaration and this one stands before the window.
        EmptySettings() { AppSettings::get().clear(); }
    } emptyAtStart;

    // Must stay below emptyAtStart, or the window would read settings left from before.
    HostedMain h;
    LogMark mark;
    juce::PropertiesFile& file = AppSettings::get();
};

Access::TempoSettings tempo (bool on, double bpm, int beatsPerBar)
{
    Access::TempoSettings t;
    t.tempoOn = on;
    t.bpm = bpm;
    t.beatsPerBar = beatsPerBar;
    return t;
}

//==============================================================================
TEST (MainComponentAppliers, EdgeCases)
{
    struct Case
    {
        const char* what;
        std::function<void (Appliers&)> check;
    };

    const Case cases[] = {
        { "a recorded loop keeps the tempo, the rest applies",
          [] (Appliers& a) {
              // Even a loop without beats holds the tempo: the 90 BPM and 3 beats asked for below
              // are refused and the engine stays at 0.
              a.recordLoop (0);
              auto t = tempo (true, 90.0, 3);
              t.loopBars = 2;
              t.clickOn = t.countIn = true;
              t.clickVolume = 0.7f;
              t.clickOutputPair = 1;
              Access::applyTempoSettings (*a.h, t);

              EXPECT_EQ (a.h.engine.tempoBpm.load(), 0.0);
              EXPECT_EQ (a.h.engine.getProjectBeatsPerBar(), 0);
              // A refused tempo must not be remembered as the last one used either.
              EXPECT_FALSE (a.file.containsKey ("tempoBpmLast"));
              EXPECT_EQ (a.h.engine.loopBars.load(), 2);
              EXPECT_TRUE (a.h.engine.clickEnabled.load() && a.h.engine.clickCountIn.load());
              EXPECT_FLOAT_EQ (a.h.engine.clickVolume.load(), 0.7f);
              EXPECT_EQ (a.h.engine.clickOutputPair.load(), 1);
              EXPECT_EQ (a.file.getIntValue ("clickOutputPair"), 1);
              // Pairs count from 0, so pair 1 needs (1 + 1) * 2 = 4 output channels.
              EXPECT_TRUE (a.h.backend.calls.contains ("setNumOutputChannels 4"));
          } },
        { "tempo on, then off once, then the same again",
          [] (Appliers& a) {
              Access::applyTempoSettings (*a.h, tempo (true, 97.5, 3));
              EXPECT_EQ (a.h.engine.tempoBpm.load(), 97.5);
              EXPECT_EQ (a.h.engine.getProjectBeatsPerBar(), 3);
              EXPECT_TRUE (a.mark.contains ("Tempo: 97.5 BPM, 3 beats/bar"));
              EXPECT_EQ (a.file.getDoubleValue ("tempoBpmLast"), 97.5);
              EXPECT_TRUE (Access::projectDirty (*a.h));

              // The second round asks for what already holds, so "Tempo off" may be logged only
              // once.
              for (int i = 0; i < 2; ++i)
                  Access::applyTempoSettings (*a.h, tempo (false, 97.5, 3));

              EXPECT_EQ (a.h.engine.tempoBpm.load(), 0.0);
              EXPECT_EQ (a.h.engine.getProjectBeatsPerBar(), 0);
              EXPECT_EQ (a.countLines ("Tempo off"), 1);
          } },
        { "an unchanged click pair is neither stored nor asked for; a huge one is bounded",
          [] (Appliers& a) {
              // 0 is the pair already in use, and -5 must not count as a change from it either.
              for (const auto pair : { 0, -5 })
              {
                  auto t = tempo (false, 120.0, 4);
                  t.clickOutputPair = pair;
                  Access::applyTempoSettings (*a.h, t);
              }

              EXPECT_FALSE (a.file.containsKey ("clickOutputPair"));
              EXPECT_TRUE (a.h.backend.calls.isEmpty()) << a.h.backend.calls.joinIntoString (", ");

              auto t = tempo (false, 120.0, 4);
              t.clickOutputPair = 1000000000;
              Access::applyTempoSettings (*a.h, t);
              // The highest pair is 63, which makes the request (63 + 1) * 2 = 128 channels and
              // not two thousand million.
              EXPECT_EQ (a.h.engine.clickOutputPair.load(), 63);
              EXPECT_TRUE (a.h.backend.calls.contains ("setNumOutputChannels 128"));
          } },
        { "envelopes, natural, level and reach: entered values read back, bounded ones used",
          [] (Appliers& a) {
              auto s = Access::currentHarmonizerSettings (*a.h);
              s.attackMs = 0.0f;
              s.releaseMs = 0.5f;
              s.natural = 1.5f;
              s.level = 2.5f;
              s.reach = -3;
              Access::applyHarmonizerSettings (*a.h, s);

              // The envelope times and natural come back as entered, although the engine bounds
              // them; level and reach come back bounded, 2.5 as 2 and -3 as 0.
              const auto back = Access::currentHarmonizerSettings (*a.h);
              EXPECT_EQ (back.attackMs, 0.0f);
              EXPECT_EQ (back.releaseMs, 0.5f);
              EXPECT_EQ (back.natural, 1.5f);
              EXPECT_EQ (back.level, 2.0f);
              EXPECT_EQ (back.reach, 0);
              // The engine's own values: attack 0 and release 0.5 are both raised to 1 ms, and
              // natural 1.5 is lowered to 1.
              EXPECT_EQ (a.h.engine.harmonizer.attackMs.load(), 1.0f);
              EXPECT_EQ (a.h.engine.harmonizer.releaseMs.load(), 1.0f);
              EXPECT_EQ (a.h.engine.harmonizer.natural.load(), 1.0f);
              // The file keeps the numbers as entered, even where the engine or the settings read
              // back are bounded.
              EXPECT_EQ (a.file.getDoubleValue ("harmonizerLevel"), 2.5);
              EXPECT_EQ (a.file.getDoubleValue ("harmonizerNatural"), 1.5);
              EXPECT_EQ (a.file.getIntValue ("harmonizerMaxDistance"), -3);
          } },
        { "an unchanged on flag logs nothing and keeps the held keys; a change drops them",
          [] (Appliers& a) {
              auto& keys = Access::harmonyKeys (*a.h);
              // Holds note 60 without ever releasing it, so its hold count shows whether applying
              // settings dropped the key.
              keys.pressComputerKey ('A', 60);
              auto s = Access::currentHarmonizerSettings (*a.h);
              // Only the level differs, so this apply must leave the on flag's side effects alone.
              s.level = 0.5f;
              Access::applyHarmonizerSettings (*a.h, s);
              EXPECT_FALSE (a.mark.contains ("Harmonizer on") || a.mark.contains ("Harmonizer off"));
              EXPECT_EQ (keys.getHoldCount (60), 1);

              // Turning it on must reach the log, the engine, the file, the button and the key
              // handler, and the held note falls to 0 without a release.
              s.on = true;
              Access::applyHarmonizerSettings (*a.h, s);
              EXPECT_TRUE (a.mark.contains ("Harmonizer on"));
              EXPECT_TRUE (a.h.engine.isHarmonizerEnabled());
              EXPECT_TRUE (a.file.getBoolValue ("harmonizerOn"));
              EXPECT_TRUE (Access::harmonizerButton (*a.h).getToggleState());
              EXPECT_TRUE (keys.isHarmonizerOn());
              EXPECT_EQ (keys.getHoldCount (60), 0);
          } },
        { "fields that are no number keep what the engine has",
          [] (Appliers& a) {
              const auto before = Access::currentHarmonizerSettings (*a.h);
              auto s = before;
              // Four fields at once; each must fall back to the engine's value on its own.
              s.level = s.attackMs = s.releaseMs = s.natural = kNaN;
              Access::applyHarmonizerSettings (*a.h, s);
              const auto after = Access::currentHarmonizerSettings (*a.h);
              EXPECT_EQ (after.level, before.level);
              EXPECT_EQ (after.attackMs, before.attackMs);
              EXPECT_EQ (after.releaseMs, before.releaseMs);
              EXPECT_EQ (after.natural, before.natural);
              // What is stored must be a number too, or the bad value would come back from the
              // file at a later start.
              EXPECT_TRUE (std::isfinite (a.file.getDoubleValue ("harmonizerLevel")));

              // Tempo is switched on with no usable BPM, so it stays off and no last tempo is
              // stored.
              auto t = tempo (true, (double) kNaN, 4);
              t.clickVolume = kNaN;
              Access::applyTempoSettings (*a.h, t);
              EXPECT_EQ (a.h.engine.tempoBpm.load(), 0.0);
              EXPECT_FALSE (a.file.containsKey ("tempoBpmLast"));
              EXPECT_FLOAT_EQ (a.h.engine.clickVolume.load(), 0.5f);
              EXPECT_EQ (a.file.getDoubleValue ("clickVolume"), 0.5);
          } },
        { "the drum machine on an empty project sets four beats and the style's tempo",
          [] (Appliers& a) {
              // Has to come before the groove starts, as a tempo needs the sample rate and the
              // drum samples are loaded here.
              a.prepare();
              // Read before the start, so the expected tempo does not depend on what starting the
              // groove changes.
              const auto styleBpm = GrooveMachine::styleBpm (a.h.engine.grooveMachine.getStyleIndex());
              Access::startGroove (*a.h, bramble::GrooveSection::Intro);
              EXPECT_EQ (a.h.engine.tempoBpm.load(), styleBpm);
              EXPECT_EQ (a.h.engine.getProjectBeatsPerBar(), 4);
              EXPECT_EQ (a.file.getDoubleValue ("tempoBpmLast"), styleBpm);
              EXPECT_TRUE (Access::projectDirty (*a.h));
              EXPECT_TRUE (a.mark.contains ("Tempo: " + juce::String (styleBpm) + " BPM, from the drum machine style"));
              EXPECT_NEAR (a.h.engine.grooveMachine.ownBpm.load(), styleBpm, 1.0e-9);
              EXPECT_TRUE (a.h.engine.grooveMachine.isActive());
          } },
        { "the drum machine follows a tagged loop without setting a tempo",
          [] (Appliers& a) {
              a.prepare();
              // Four beats over 2000 samples at 1000 Hz are 4 beats in 2 seconds, hence the 120
              // BPM expected of the drum machine.
              a.recordLoop (4);
              Access::startGroove (*a.h, bramble::GrooveSection::A);
              EXPECT_EQ (a.h.engine.tempoBpm.load(), 0.0);
              EXPECT_FALSE (a.file.containsKey ("tempoBpmLast"));
              // Following a loop is not an edit: the project tempo stays 0 and the project stays
              // unchanged.
              EXPECT_FALSE (Access::projectDirty (*a.h));
              EXPECT_NEAR (a.h.engine.grooveMachine.ownBpm.load(), 120.0, 1.0e-9);
              EXPECT_TRUE (a.h.engine.grooveMachine.isActive());
          } },
        { "the drum-machine effects reach the settings file, the engine stays",
          [] (Appliers& a) {
              TrackEffects::Settings fx;
              fx.reverbOn = true;
              // 0.25 and 0.75 are exact in binary, so the values read from the file can be
              // compared without a tolerance.
              fx.drive = 0.25f;
              fx.delayTime = 4;
              fx.reverbSize = 0.75f;
              a.h.engine.drumMachineEffects.setSettings (fx);
              Access::saveGrooveEffects (*a.h);

              EXPECT_TRUE (a.file.getBoolValue ("grooveFxReverbOn"));
              // The default of true makes a missing key fail here; only a stored false passes.
              EXPECT_FALSE (a.file.getBoolValue ("grooveFxDriveOn", true));
              EXPECT_EQ (a.file.getDoubleValue ("grooveFxDrive"), 0.25);
              EXPECT_EQ (a.file.getIntValue ("grooveFxDelayTime"), 4);
              EXPECT_EQ (a.file.getDoubleValue ("grooveFxReverbSize"), 0.75);
              // The file was empty before, so this is the full number of keys that saving the
              // effects writes. A setting added to or taken from them changes it.
              EXPECT_EQ (a.file.getAllProperties().size(), 11);
              EXPECT_TRUE (a.h.engine.drumMachineEffects.getSettings() == fx);
          } },
        { "the compact grid line names the compact count, the file keeps the wide one",
          [] (Appliers& a) {
              // Narrow enough for the compact grid, so the compact count of 2 is the one in use.
              a.h.main->setSize (700, 760);
              // Sends no notification, so the explicit call below is what applies the settings.
              Access::tracksPerRowSlider (*a.h).setValue (5, juce::dontSendNotification);
              Access::tracksPerRowCompact (*a.h) = 2;
              Access::applyGridSettings (*a.h);
              EXPECT_TRUE (a.mark.contains ("Grid: 2 per row, 400 px tall"));
              // The wide count is stored although the compact one is showing, so it is still there
              // when the window grows again.
              EXPECT_EQ (a.file.getIntValue ("tracksPerRow"), 5);
              EXPECT_EQ (a.file.getIntValue ("tracksPerRowCompact"), 2);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Built anew for each case, so no engine state, held key or log line carries over to the
        // next.
        Appliers a;
        c.check (a);
    }
}

} // namespace
