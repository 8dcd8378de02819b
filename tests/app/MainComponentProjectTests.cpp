#include "MainComponentFixture.h"

#include "engine/EngineHarness.h"

#include <gtest/gtest.h>

namespace
{

using Access = MainComponentTestAccess;
using bramble::test::EngineHarness;
using bramble::test::HostedMain;
using bramble::test::LogMark;
using State = LoopStateMachine::State;
namespace PP = bramble::ProjectPersistence;

constexpr double kRate = 48000.0;

/** A main component over an engine prepared at kRate, with count tracks. */
struct PreparedMain : HostedMain
{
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
    auto& t = *engine.getTrack (index);
    const juce::ScopedLock sl (engine.engineLock);

    for (int c = 0; c < t.loopBuffer.getNumChannels(); ++c)
        for (int n = 0; n < std::min (length, t.getCapacity()); ++n)
            t.loopBuffer.setSample (c, n, EngineHarness::longCode (c, n + seed));

    t.overdubLayer.clear();
    t.ledger.reset (t.getCapacity());
    t.length.exchange (length);
    t.writePosition.exchange (length);
    t.state.exchange (state);
}

//==============================================================================
TEST (MainComponentProject, SnapshotListsOnlyTracksThatHoldALoopWithTheirSettingsAndAudio)
{
    PreparedMain h (2);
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
        const juce::ScopedLock sl (track.midiSequenceLock);
        track.midiSequence.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 1200.0);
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

    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < 5000; n += 7)
            ASSERT_EQ (t.audio.getSample (c, n), EngineHarness::longCode (c, n + 3)) << c << " " << n;
}

TEST (MainComponentProject, SnapshotCapsALoopAtItsBufferAndTellsWhetherTheDrumMachineWillRun)
{
    PreparedMain h (1);

    // A length beyond the buffer is stored as the buffer's capacity.
    const auto capacity = h.engine.getTrack (0)->getCapacity();
    giveLoop (h.engine, 0, capacity + 1000);

    const auto capped = Access::createProjectSnapshot (*h);
    ASSERT_EQ (capped.tracks.size(), 1u);
    EXPECT_EQ (capped.tracks[0].lengthSamples, capacity);
    EXPECT_EQ (capped.tracks[0].audio.getNumSamples(), capacity);

    struct Case
    {
        const char* what;
        std::function<void (LoopEngine&)> arrange;
        bool rhythmOn;
    };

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
        h.engine.stopGroove();
        h.engine.grooveMachine.sequencer.playing.store (false);
        h.engine.grooveMachine.sequencer.starting.store (false);
        c.arrange (h.engine);
        EXPECT_EQ (Access::createProjectSnapshot (*h).rhythmOn, c.rhythmOn);
    }
}

} // namespace
