/*
 * Drives a MainComponent through its test access and checks that engine tracks, tiles, registered
 * actions, saved routing, project label and log stay in step while loop tracks are added, removed,
 * moved, deleted or paired with harmonies tracks. Most tests build a HostedMain, which starts with
 * two tracks, set state directly on the engine's tracks, take a LogMark right before the step
 * under test and then compare. Track serials show which track stands where after a reorder. The
 * last tests put the component in a real window and send mouse events to the edit overlay, so they
 * are skipped without a display.
 */
#include "MainComponentFixture.h"

#include "core/AppSettings.h"

#include "../ui/Snapshot.h"
#include "../ui/SyntheticMouse.h"

#include <gtest/gtest.h>

#include <climits>

namespace
{

using Access = MainComponentTestAccess;
using bramble::test::HostedMain;
using bramble::test::LogMark;
using State = LoopStateMachine::State;
using Loops = MainComponentTestAccess::LoopsOnRemoval;
using Role = TrackControlComponent::HarmonyRole;

// The prefix needs its trailing dot: "track.1." leaves out "track.10.tap", which "track.1" would
// count as well.
int countRegistered (MainComponent& main, const juce::String& prefix)
{
    int count = 0;

    for (const auto& id : Access::dispatcher (main).getRegisteredActions())
        count += id.startsWith (prefix) ? 1 : 0;

    return count;
}

/** The serials of the engine's tracks in list order: which track stands where. */
std::vector<juce::uint32> serials (LoopEngine& engine)
{
    // A serial stays with its track when the track changes place, so a list taken before a step
    // and one taken after it show both the order and which tracks survived.
    std::vector<juce::uint32> result;

    for (int i = 0; i < engine.getNumTracks(); ++i)
        result.push_back (engine.getTrack (i)->serial);

    return result;
}

/** Tiles and engine tracks agree in number. */
void expectTilesMatch (HostedMain& h)
{
    EXPECT_EQ ((int) Access::tiles (*h).size(), h.engine.getNumTracks());
}

// Goes through the component, so tiles and actions follow the count, whereas engine.addTrack()
// leaves them behind. The project label stays unmarked, which the tests expecting "Unsaved loop"
// without an asterisk depend on.
HostedMain& withTracks (HostedMain& h, int count)
{
    Access::setLoopTrackCount (*h, count);
    return h;
}

/** Gives track index a loop of length samples holding a signal, once the engine has buffers. */
void giveLoop (LoopEngine& engine, int index, int length = 4800, State state = State::Playing)
{
    auto* track = engine.getTrack (index);
    track->loopBuffer.clear();
    // Writes channel 0 at sample 10, so the buffer must already be allocated with at least 11
    // samples. Callers run prepareForOfflineRender first.
    track->loopBuffer.setSample (0, 10, 0.5f);
    track->length.exchange (length);
    track->state.exchange (state);
}

//==============================================================================
TEST (MainComponentTracks, LoweringTheCountKeepsTracksThatAreNotEmptyUnlessAProjectLoadAsks)
{
    struct Case
    {
        // Put on the fourth track alone; the three before it stay Empty.
        State lastState;
        Loops loops;
        int expectedCount;
        const char* expectedLog;
    };

    // Going from 4 to 2 removes from the end. With an Empty fourth track, tracks 4 and 3 both go
    // and the log ends with "Removed loop track 3"; with a kept fourth track the lowering ends at
    // once and track 3 stays too, although it is Empty.
    const Case cases[] = {
        { State::Playing, Loops::keep, 4, "Kept loop track 4: it holds a loop" },
        { State::Stopped, Loops::keep, 4, "Kept loop track 4: it holds a loop" },
        { State::Armed, Loops::keep, 4, "Kept loop track 4: it holds a loop" },
        { State::Empty, Loops::keep, 2, "Removed loop track 3" },
        { State::Playing, Loops::discard, 2, "Removed loop track 4" },
        { State::Stopped, Loops::discard, 2, "Removed loop track 4" },
        { State::Armed, Loops::discard, 2, "Removed loop track 4" },
        { State::Empty, Loops::discard, 2, "Removed loop track 3" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.lastState) + (c.loops == Loops::keep ? " keep" : " discard"));
        HostedMain h;
        withTracks (h, 4);
        // The state is set without a length or any samples, so these cases show that the state by
        // itself decides whether a track is kept.
        h.engine.getTrack (3)->state.exchange (c.lastState);
        // Taken after the setup so that lines logged while raising the count to 4 cannot satisfy
        // the check.
        const LogMark mark;

        Access::setLoopTrackCount (*h, 2, c.loops);

        EXPECT_EQ (h.engine.getNumTracks(), c.expectedCount);
        expectTilesMatch (h);
        EXPECT_TRUE (mark.contains (c.expectedLog)) << mark.lines().joinIntoString (" | ");
    }

    // Lowering stops at the first track that stays: the Empty one behind it still goes.
    HostedMain h;
    withTracks (h, 4);
    h.engine.getTrack (1)->state.exchange (State::Playing);
    const LogMark mark;

    // From 4 towards 1: tracks 4 and 3 are Empty and go, track 2 is playing and stays, so the
    // count ends at 2 and track 1 is not reached.
    Access::setLoopTrackCount (*h, 1);
    EXPECT_EQ (h.engine.getNumTracks(), 2);
    expectTilesMatch (h);
    EXPECT_TRUE (mark.containsInOrder ({ "Removed loop track 4", "Removed loop track 3", "Kept loop track 2: it holds a loop" }));

    // Without a second argument the removal keeps loops, so the playing track 2 survives here and
    // goes with the discard below.
    Access::removeLastLoopTrack (*h);
    EXPECT_EQ (h.engine.getNumTracks(), 2);
    Access::removeLastLoopTrack (*h, Loops::discard);
    EXPECT_EQ (h.engine.getNumTracks(), 1);

    // The last track never goes, and nothing is logged for it.
    const LogMark last;
    Access::removeLastLoopTrack (*h, Loops::discard);
    EXPECT_EQ (h.engine.getNumTracks(), 1);
    EXPECT_TRUE (last.lines().isEmpty());
}

// Requests below 1 end at one track without a log line, and requests above the cap end at the cap
// with one. Discard is passed so that a kept loop cannot be the reason for the resulting count.
TEST (MainComponentTracks, CountsOutsideOneToTheCapAreBrought)
{
    struct Case
    {
        int count, expected;
        bool logsCap;
    };

    // The count of 5 lies inside the range and must pass unchanged and unlogged. INT_MAX is the
    // largest request possible, so limiting it must not depend on adding to it first.
    for (const auto& c : { Case { 0, 1, false }, Case { -3, 1, false }, Case { -5, 1, false }, Case { 5, 5, false },
                           Case { INT_MAX, LoopEngine::kMaxTracks, true } })
    {
        HostedMain h;
        const LogMark mark;
        Access::setLoopTrackCount (*h, c.count, Loops::discard);

        EXPECT_EQ (h.engine.getNumTracks(), c.expected) << c.count;
        expectTilesMatch (h);
        // The text spells out 64, so a change of kMaxTracks has to be matched here and in the next
        // test.
        EXPECT_EQ (mark.contains ("At most 64 loop tracks"), c.logsCap) << c.count;
    }
}

TEST (MainComponentTracks, NothingAddsATrackBeyondTheCap)
{
    HostedMain h;
    withTracks (h, LoopEngine::kMaxTracks);
    // A voice input on the last track makes the reconcile want a companion behind it, which is the
    // third way to ask for a track beyond the cap.
    h.engine.getTrack (LoopEngine::kMaxTracks - 1)->inputSource.exchange (LoopEngine::kSourceVoiceInput);

    const std::pair<const char*, std::function<void()>> adds[] = {
        { "add-track tile", [&h] { Access::addTrackTile (*h).onClick(); } },
        { "addLoopTrack", [&h] { Access::addLoopTrack (*h); } },
        { "harmonies companion", [&h] { Access::reconcileHarmoniesTracks (*h); } },
    };

    // The three paths run on the same component, so each refused add must leave the count at the
    // cap for the next. The fresh LogMark keeps an earlier path's message from counting for a
    // later one.
    for (const auto& [name, add] : adds)
    {
        const LogMark mark;
        add();

        EXPECT_EQ (h.engine.getNumTracks(), LoopEngine::kMaxTracks) << name;
        expectTilesMatch (h);
        EXPECT_TRUE (mark.contains ("At most 64 loop tracks")) << name;
        EXPECT_FALSE (mark.contains ("Added loop track 65")) << name;
    }
}

TEST (MainComponentTracks, TilesFollowTheEngineWhenItChangesBehindThem)
{
    HostedMain h;
    // Changes the engine directly: 2 + 2 tracks, while the tiles stay at two until the sync call
    // catches up.
    h.engine.addTrack();
    h.engine.addTrack();
    Access::syncTrackControlsToEngine (*h);
    EXPECT_EQ (Access::tiles (*h).size(), 4u);
    // Each track registers 14 actions. A new action per track changes this number here and in the
    // test that deletes a middle track.
    EXPECT_EQ (countRegistered (*h, "track.4."), 14);

    h.engine.removeLastTrack();
    h.engine.removeLastTrack();
    h.engine.removeLastTrack();
    // A restored state can hold fewer tracks than there are tiles. After three removals one track
    // is left, so surplus tiles must go together with their actions.
    Access::engineStateRestored (*h);
    EXPECT_EQ (Access::tiles (*h).size(), 1u);
    EXPECT_EQ (countRegistered (*h, "track.2."), 0);
    EXPECT_EQ (Access::grid (*h).getNumChildComponents(), 3) << "one tile, the overlay and the add-track tile";
}

TEST (MainComponentTracks, AKeyBindingActsAgainOnceItsTrackIsBack)
{
    HostedMain h;
    withTracks (h, 4);
    // The binding is stored with 'K' and the press below carries 'k', so the match must not depend
    // on case.
    Access::dispatcher (*h).keyboardMappings.set ("track.4.tap", KeyTrigger { 'K', 0 });

    // Removing track 4 takes its actions away but not the key mapping, which waits under the same
    // id.
    Access::setLoopTrackCount (*h, 3);
    h.main->keyPressed (juce::KeyPress ('k'));

    // While its track is gone the key must not fall through to one of the remaining tracks.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE (h.engine.getTrack (i)->pressRequest.load()) << i;

    // The new fourth track registers "track.4.tap" again, and the old mapping acts without being
    // set a second time.
    Access::addLoopTrack (*h);
    h.main->keyPressed (juce::KeyPress ('k'));
    EXPECT_TRUE (h.engine.getTrack (3)->pressRequest.load());
}

TEST (MainComponentTracks, DeletingAMiddleTrackKeepsTheLowerIdsOnTheirPositions)
{
    HostedMain h;
    withTracks (h, 4);
    const auto before = serials (h.engine);
    const LogMark mark;

    // Index 1 is track 2 in the log, since log texts and action ids count from 1. The order a, b,
    // c, d becomes a, c, d.
    Access::deleteEmptyTrack (*h, 1);

    EXPECT_EQ (serials (h.engine), (std::vector<juce::uint32> { before[0], before[2], before[3] }));
    expectTilesMatch (h);
    EXPECT_TRUE (mark.contains ("Deleted empty loop track 2"));
    // The asterisk marks unsaved changes.
    EXPECT_EQ (Access::projectLabel (*h).getText(), "Unsaved loop *");

    // Ids belong to positions and not to tracks: three full sets remain for 1 to 3, and the set
    // for 4 disappears although the former fourth track still exists.
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ (countRegistered (*h, "track." + juce::String (n) + "."), 14) << n;

    EXPECT_EQ (countRegistered (*h, "track.4."), 0);

    Access::dispatcher (*h).fireActionNow ("track.3.tap", 1.0f);
    EXPECT_TRUE (h.engine.getTrack (2)->pressRequest.load()) << "the former track 4 answers to number 3 now";
}

TEST (MainComponentTracks, OnlyAnEmptyTrackThatIsNotTheLastIsDeleted)
{
    for (const auto state : { State::Playing, State::Stopped, State::Armed, State::Recording })
    {
        HostedMain h;
        h.engine.getTrack (0)->state.exchange (state);
        const LogMark mark;

        EXPECT_FALSE (Access::trackEditOverlay (*h).isTrackDeletable (0));
        // The callback is called even though the overlay has just said no, which shows that the
        // component refuses by itself and does not rely on the overlay's answer.
        Access::trackEditOverlay (*h).onDeleteTrack (0);

        EXPECT_EQ (h.engine.getNumTracks(), 2) << (int) state;
        EXPECT_TRUE (mark.lines().isEmpty()) << (int) state;
    }

    HostedMain h;
    // Both starting tracks are Empty, so one may go. After that the remaining track is refused for
    // being the last, not for its state.
    EXPECT_TRUE (Access::trackEditOverlay (*h).isTrackDeletable (1));
    Access::deleteEmptyTrack (*h, 1);
    ASSERT_EQ (h.engine.getNumTracks(), 1);
    EXPECT_FALSE (Access::trackEditOverlay (*h).isTrackDeletable (0)) << "never the last track";

    const LogMark mark;
    Access::deleteEmptyTrack (*h, 0);
    EXPECT_EQ (h.engine.getNumTracks(), 1);
    EXPECT_TRUE (mark.lines().isEmpty());
}

TEST (MainComponentTracks, TheOverlayIgnoresRequestsOutOfRangeOrWhileTracksChange)
{
    struct Case
    {
        const char* name;
        std::function<void (TrackEditOverlay&)> request;
    };

    // With three tracks the valid indexes are 0 to 2, so 3 is the first one beyond the end.
    const Case cases[] = {
        { "move onto itself", [] (TrackEditOverlay& o) { o.onMoveTrack (1, 1); } },
        { "move from below 0", [] (TrackEditOverlay& o) { o.onMoveTrack (-1, 2); } },
        { "move beyond the last", [] (TrackEditOverlay& o) { o.onMoveTrack (0, 3); } },
        { "delete below 0", [] (TrackEditOverlay& o) { o.onDeleteTrack (-1); } },
        { "delete beyond the last", [] (TrackEditOverlay& o) { o.onDeleteTrack (3); } },
    };

    for (const auto& c : cases)
    {
        HostedMain h;
        withTracks (h, 3);
        const auto before = serials (h.engine);
        const LogMark mark;

        c.request (Access::trackEditOverlay (*h));

        EXPECT_EQ (serials (h.engine), before) << c.name;
        EXPECT_TRUE (mark.lines().isEmpty()) << c.name;
        EXPECT_EQ (Access::projectLabel (*h).getText(), "Unsaved loop") << c.name;
    }

    // A reconcile running, or tiles and tracks out of step: the same requests do nothing.
    for (const bool duringReconcile : { true, false })
    {
        HostedMain h;
        withTracks (h, 3);

        // The flag set by hand stands for a reconcile in progress. In the other round the engine
        // gets a fourth track while there are still three tiles.
        if (duringReconcile)
            Access::reconcilingHarmonies (*h) = true;
        else
            h.engine.addTrack();

        const auto before = serials (h.engine);
        const LogMark mark;

        // Both requests are within range and track 1 is Empty, so nothing but the check for a
        // running reconcile or a mismatch can turn them down.
        Access::trackEditOverlay (*h).onMoveTrack (0, 2);
        Access::trackEditOverlay (*h).onDeleteTrack (1);

        EXPECT_EQ (serials (h.engine), before) << duringReconcile;
        EXPECT_TRUE (mark.lines().isEmpty()) << duringReconcile;
    }
}

//==============================================================================
TEST (MainComponentTrackOrder, MovingATrackReordersLogsAndRewritesTheRoutingOfEveryPosition)
{
    HostedMain h;
    // Four active inputs, one for each of the sources 0 to 3 set below.
    h.backend.activeInputNames = { "in 1", "in 2", "in 3", "in 4" };
    withTracks (h, 4);
    const auto before = serials (h.engine);
    auto& settings = AppSettings::get();

    for (int i = 0; i < 4; ++i)
    {
        // Each track gets values derived from its own index, so a setting written for the wrong
        // track shows up as a wrong number.
        auto* track = h.engine.getTrack (i);
        track->inputSource.exchange (i);
        track->setMidiInDeviceId ("in-" + juce::String (i));
        track->midiInChannel.exchange (i + 1);
        track->setMidiOutDeviceId ("out-" + juce::String (i));
        track->midiOutChannel.exchange (i + 5);

        // The old text in every key proves that each one is rewritten, including those of position
        // 4, whose track does not move. Source keys count from 1, the MIDI keys from 0.
        for (const auto& key : { "track" + juce::String (i + 1) + "Source", "trackMidiIn_" + juce::String (i), "trackMidiInChannel_" + juce::String (i),
                                 "trackMidiOut_" + juce::String (i), "trackMidiOutChannel_" + juce::String (i) })
            settings.setValue (key, "stale");
    }

    // A wanted source is held by track index, and a move changes which track that index means, so
    // the move is expected to empty the list.
    Access::wantedTrackSources (*h)[2] = { 3, -1 };
    const LogMark mark;

    Access::trackEditOverlay (*h).onMoveTrack (0, 2);

    EXPECT_EQ (serials (h.engine), (std::vector<juce::uint32> { before[1], before[2], before[0], before[3] }));
    EXPECT_TRUE (mark.contains ("Moved loop track 1 to position 3"));
    EXPECT_EQ (Access::projectLabel (*h).getText(), "Unsaved loop *");
    EXPECT_TRUE (Access::wantedTrackSources (*h).empty());
    expectTilesMatch (h);

    // Old indexes in the order they now stand.
    const int order[] = { 1, 2, 0, 3 };

    for (int i = 0; i < 4; ++i)
    {
        // Position 0 now holds old track 1, so track1Source is "1", trackMidiIn_0 is "in-1", its
        // channel 2, and the output channel 6.
        const auto old = order[i];
        const juce::String at (i);
        EXPECT_EQ (settings.getValue ("track" + juce::String (i + 1) + "Source"), juce::String (old)) << i;
        EXPECT_EQ (settings.getValue ("trackMidiIn_" + at), "in-" + juce::String (old)) << i;
        EXPECT_EQ (settings.getValue ("trackMidiInChannel_" + at), juce::String (old + 1)) << i;
        EXPECT_EQ (settings.getValue ("trackMidiOut_" + at), "out-" + juce::String (old)) << i;
        EXPECT_EQ (settings.getValue ("trackMidiOutChannel_" + at), juce::String (old + 5)) << i;
    }
}

TEST (MainComponentTrackOrder, ABackendThatKeepsTheProjectGetsNoSourceKeys)
{
    // With persistence owned by the host, a move must leave the source keys in the settings alone
    // while still writing the MIDI keys.
    struct PersistingBackend : bramble::test::FakeAudioBackend
    {
        bool hostOwnsPersistence() const override { return true; }
    };

    LoopEngine engine;
    LatencyCalibrator calibrator;
    PersistingBackend backend;
    // Declared last and therefore destroyed first, before the engine, backend and calibrator it
    // was given.
    MainComponent main (engine, backend, calibrator, true);
    Access::setLoopTrackCount (main, 3);

    auto& settings = AppSettings::get();
    settings.setValue ("track1Source", "stale");
    settings.setValue ("trackMidiIn_0", "stale");
    engine.getTrack (1)->setMidiInDeviceId ("keys");

    // The track listening to "keys" moves from index 1 to 0, so trackMidiIn_0 takes its device
    // while track1Source keeps the old text.
    Access::moveLoopTrack (main, 1, 0);

    EXPECT_EQ (settings.getValue ("track1Source"), "stale");
    EXPECT_EQ (settings.getValue ("trackMidiIn_0"), "keys");
}

TEST (MainComponentTrackOrder, HarmoniesTracksEndDirectlyBehindTheirLeaders)
{
    struct Case
    {
        const char* name;
        std::vector<int> moves; // pairs of from, to applied after linking track 0 to track 1
        int leader, follower;
    };

    // With leader L, follower F and a third track X, the first case turns L F X into L X F and the
    // repair restores L F X. The second goes through F L X to F X L, and the repair gives X L F:
    // leader at 1, follower at 2.
    const Case cases[] = {
        { "follower two behind", { 1, 2 }, 0, 1 },
        { "follower before its leader", { 1, 0, 1, 2 }, 1, 2 },
    };

    for (const auto& c : cases)
    {
        HostedMain h;
        withTracks (h, 3);
        ASSERT_TRUE (h.engine.linkHarmoniesTrack (0, 1));
        const auto leaderSerial = h.engine.getTrack (0)->serial;

        // Moves on the engine itself, because a move through the component would repair the pair
        // along the way and leave nothing to test. The list is read in twos, so its length must be
        // even.
        for (size_t m = 0; m < c.moves.size(); m += 2)
            h.engine.moveTrack (c.moves[m], c.moves[m + 1]);

        Access::keepHarmoniesTracksBesideLeaders (*h);

        EXPECT_EQ (h.engine.getTrack (c.leader)->serial, leaderSerial) << c.name;
        EXPECT_EQ (h.engine.getHarmoniesTrackIndex (c.leader), c.follower) << c.name;
    }

    // A move through the overlay keeps the pair together (the refill after it keeps a voiced leader's companion).
    HostedMain h;
    withTracks (h, 4);
    h.engine.getTrack (0)->inputSource.exchange (LoopEngine::kSourceVoiceInput);
    ASSERT_TRUE (h.engine.linkHarmoniesTrack (0, 1));
    // L F X Y first becomes F X Y L, then the follower goes behind its leader: X Y L F, with the
    // pair at 2 and 3.
    Access::moveLoopTrack (*h, 0, 3);
    EXPECT_EQ (h.engine.getHarmoniesTrackIndex (2), 3);
}

TEST (MainComponentTrackOrder, TileControlsReachTheirTrackAsTheyShould)
{
    HostedMain h;
    withTracks (h, 3);

    // The action's value reaches the track doubled: 0.75 becomes a gain of 1.5.
    Access::dispatcher (*h).fireActionNow ("track.3.gain", 0.75f);
    EXPECT_EQ (h.engine.getTrack (2)->gain.load(), 1.5f);

    // A drag on the ring passes the tile's value on unchanged: 1.5 per ring height.
    auto& tile = *Access::tiles (*h)[1];
    auto& ring = tile.getRingInteractor();
    const auto ringHeight = (float) tile.getRingArea().getHeight();
    // The height is a divisor in the expected gain below, so a tile without a layout must end the
    // test here.
    ASSERT_GT (ringHeight, 0.0f);

    ring.mouseDown (bramble::test::mouseEventAt (ring, { 10, 40 }));
    // The third argument is where the press began. Going from y 40 to y 20 is 20 pixels upwards,
    // which raises the starting gain of 1.0; a ring 100 pixels high would give 1.3.
    ring.mouseDrag (bramble::test::mouseEventAt (ring, { 10, 20 }, { 10, 40 }));
    ring.mouseUp (bramble::test::mouseEventAt (ring, { 10, 20 }, { 10, 40 }));
    EXPECT_NEAR (h.engine.getTrack (1)->gain.load(), 1.0f + 20.0f * 1.5f / ringHeight, 1.0e-5f);
    EXPECT_EQ (Access::projectLabel (*h).getText(), "Unsaved loop *");
}

TEST (MainComponentTrackOrder, ASourceBoxRefillIsNoUserChange)
{
    for (const bool refilling : { true, false })
    {
        HostedMain h;
        auto& box = Access::tiles (*h)[0]->getSourceBox();
        box.addItem ("Input 1", 1);
        box.addItem ("Input 2", 2);
        const LogMark mark;

        // This flag alone tells a refill from a user's choice, since the box reports both in the
        // same way.
        Access::populatingSources (*h) = refilling;
        // The synchronous notification runs the change handler before the call returns, so label
        // and log can be checked at once.
        box.setSelectedId (2, juce::sendNotificationSync);

        EXPECT_EQ (Access::projectLabel (*h).getText(), refilling ? "Unsaved loop" : "Unsaved loop *") << refilling;
        EXPECT_EQ (mark.lines().joinIntoString ("\n").contains ("Loop 1 source: "), ! refilling) << refilling;
    }
}

TEST (MainComponentTrackOrder, OnlyALoopWithSamplesCountsForTheSession)
{
    HostedMain h;
    h.engine.getTrack (1)->length.exchange (4800);
    EXPECT_FALSE (Access::sessionHasLoops (*h)) << "a length without a loop buffer";

    // Preparing allocates the loop buffers but also resets the length, so the length set above is
    // gone and has to be set again before the session counts as having a loop.
    h.engine.prepareForOfflineRender (48000.0, 512);
    EXPECT_FALSE (Access::sessionHasLoops (*h)) << "the buffers came without a length";

    h.engine.getTrack (1)->length.exchange (4800);
    EXPECT_TRUE (Access::sessionHasLoops (*h));
}

//==============================================================================
TEST (MainComponentHarmoniesTracks, AVoiceSourceGetsItsCompanionAndLosesItAgain)
{
    struct Case
    {
        const char* name;
        int tracks;
        std::function<void (LoopEngine&)> before; // after track 0 took the voice input and a reconcile ran
        int expectedTracks;
        int secondSource;
    };

    // Track 0 takes the voice input first; the second source lands on track 0 after the first reconcile.
    const Case cases[] = {
        { "companion added", 2, nullptr, 3, LoopEngine::kSourceVoiceInput },
        { "empty companion removed", 2, nullptr, 2, 0 },
        { "companion with audio kept", 2, [] (LoopEngine& e) { giveLoop (e, 0); giveLoop (e, 1); }, 3, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        HostedMain h;
        withTracks (h, c.tracks);

        // Runs before the companion exists, so the track added by the reconcile must bring its own
        // loop buffer for giveLoop to write into.
        if (c.before != nullptr)
            h.engine.prepareForOfflineRender (48000.0, 512);

        h.engine.getTrack (0)->inputSource.exchange (LoopEngine::kSourceVoiceInput);
        const LogMark mark;

        Access::reconcileHarmoniesTracks (*h);

        ASSERT_EQ (h.engine.getNumTracks(), 3);
        ASSERT_EQ (h.engine.getHarmoniesTrackIndex (0), 1);
        expectTilesMatch (h);
        // The log names the new number of tracks, not the place: the companion stands at index 1,
        // directly behind its voice track, and the former second track moves to index 2.
        EXPECT_TRUE (mark.contains ("Added loop track 3"));
        EXPECT_TRUE (Access::tiles (*h)[1]->isGlowAttached());
        EXPECT_EQ (Access::tiles (*h)[0]->getHarmonyRole(), Role::leader);
        EXPECT_EQ (Access::tiles (*h)[1]->getHarmonyRole(), Role::follower);
        EXPECT_EQ (Access::tiles (*h)[2]->getHarmonyRole(), Role::none);
        EXPECT_EQ (Access::projectLabel (*h).getText(), "Unsaved loop *");

        // The loops arrive between the two reconciles, because the companion at index 1 is created
        // by the first one.
        if (c.before != nullptr)
            c.before (h.engine);

        h.engine.getTrack (0)->inputSource.exchange (c.secondSource);
        Access::reconcileHarmoniesTracks (*h);

        EXPECT_EQ (h.engine.getNumTracks(), c.expectedTracks);
        expectTilesMatch (h);

        if (c.secondSource != LoopEngine::kSourceVoiceInput)
        {
            EXPECT_EQ (h.engine.getHarmoniesTrackIndex (0), -1);
            EXPECT_EQ (Access::tiles (*h)[0]->getHarmonyRole(), Role::none);
        }

        if (c.expectedTracks == 3 && c.secondSource != LoopEngine::kSourceVoiceInput)
        {
            EXPECT_EQ (h.engine.getTrack (1)->inputSource.load(), LoopEngine::kSourceNone) << "kept as an ordinary track";
        }
    }
}

TEST (MainComponentHarmoniesTracks, AFreeHarmoniesTrackNextToTheVoiceIsLinkedInstead)
{
    HostedMain h;
    h.engine.getTrack (0)->inputSource.exchange (LoopEngine::kSourceVoiceInput);
    h.engine.getTrack (1)->inputSource.exchange (LoopEngine::kSourceHarmonies);

    Access::reconcileHarmoniesTracks (*h);

    EXPECT_EQ (h.engine.getNumTracks(), 2);
    EXPECT_EQ (h.engine.getHarmoniesTrackIndex (0), 1);
    // The glow belongs to a companion that the reconcile added itself; a harmonies track already
    // standing there is linked without it, and no third track appears.
    EXPECT_FALSE (Access::tiles (*h)[1]->isGlowAttached());
    EXPECT_EQ (Access::tiles (*h)[1]->getHarmonyRole(), Role::follower);
}

TEST (MainComponentHarmoniesTracks, AHarmoniesTrackWithoutItsVoiceGetsNoInput)
{
    HostedMain h;
    withTracks (h, 3);
    h.engine.getTrack (2)->inputSource.exchange (LoopEngine::kSourceHarmonies);

    // No track here has the voice input, so the harmonies track has nothing to follow. It loses
    // its source but is not removed, and that counts as an unsaved change.
    Access::reconcileHarmoniesTracks (*h);

    EXPECT_EQ (h.engine.getTrack (2)->inputSource.load(), LoopEngine::kSourceNone);
    EXPECT_EQ (h.engine.getNumTracks(), 3);
    EXPECT_EQ (Access::projectLabel (*h).getText(), "Unsaved loop *");
}

TEST (MainComponentHarmoniesTracks, APairIsDeletedTogetherOrNotAtAll)
{
    struct Case
    {
        const char* name;
        int tracks;
        int deleteIndex;
        bool voiceHoldsLoop;
        int expectedTracks;
        bool onlyThirdLeft;
        int voiceSourceAfter; // of the track at 0 otherwise: the former voice track
    };

    // For V H X, deleting V takes H along and leaves X. With V H alone that would leave nothing,
    // so one track stays without an input. Deleting H also clears V's voice input, as V would
    // otherwise get a new companion at the next reconcile. A loop on V blocks the deletion
    // altogether.
    const Case cases[] = {
        { "voice track of an empty pair", 3, 0, false, 1, true, 0 },
        { "voice track when it would be the last", 2, 0, false, 1, false, LoopEngine::kSourceNone },
        { "harmonies track of an empty pair", 3, 1, false, 2, false, LoopEngine::kSourceNone },
        { "harmonies track of a voice with a loop", 3, 1, true, 3, false, LoopEngine::kSourceVoiceInput },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        HostedMain h;
        // One track fewer than the case asks for, since the reconcile adds the companion: 3
        // becomes 2 here and 3 again below.
        withTracks (h, c.tracks - 1);
        h.engine.getTrack (0)->inputSource.exchange (LoopEngine::kSourceVoiceInput);
        Access::reconcileHarmoniesTracks (*h);
        ASSERT_EQ (h.engine.getNumTracks(), c.tracks);
        // In the three-track cases this is the track outside the pair. With two tracks it is the
        // companion, and the serial is not compared.
        const auto lastSerial = h.engine.getTrack (c.tracks - 1)->serial;

        if (c.voiceHoldsLoop)
            h.engine.getTrack (0)->state.exchange (State::Playing);

        Access::deleteEmptyTrack (*h, c.deleteIndex);

        EXPECT_EQ (h.engine.getNumTracks(), c.expectedTracks);
        expectTilesMatch (h);

        if (c.onlyThirdLeft)
        {
            EXPECT_EQ (h.engine.getTrack (0)->serial, lastSerial) << "only the third track is left";
        }
        else
        {
            EXPECT_EQ (h.engine.getTrack (0)->inputSource.load(), c.voiceSourceAfter);
        }
    }
}

TEST (MainComponentHarmoniesTracks, AReconcileInsideAReconcileReturnsAtOnce)
{
    HostedMain h;
    h.engine.getTrack (0)->inputSource.exchange (LoopEngine::kSourceVoiceInput);

    // The flag keeps a reconcile from starting inside another one. A call that finds it set must
    // return without clearing it, or the outer run would lose its protection; a run that sets it
    // itself clears it at the end.
    Access::reconcilingHarmonies (*h) = true;
    Access::reconcileHarmoniesTracks (*h);
    EXPECT_EQ (h.engine.getNumTracks(), 2);
    EXPECT_TRUE (Access::reconcilingHarmonies (*h)) << "the outer run still owns the flag";

    Access::reconcilingHarmonies (*h) = false;
    Access::reconcileHarmoniesTracks (*h);
    EXPECT_EQ (h.engine.getNumTracks(), 3);
    EXPECT_FALSE (Access::reconcilingHarmonies (*h));
}

} // namespace

//==============================================================================
namespace
{
/** A main component in a window of its own, the track edit overlay shown over its tiles. */
struct WindowedMain
{
    explicit WindowedMain (int tracks)
    {
        Access::setLoopTrackCount (*h, tracks);
        // Tile bounds serve as mouse positions later, so the layout has to be done first. The
        // height also matters to the scrolling test, whose twelve tracks must not fit into the
        // view.
        h.main->setSize (980, 760);
        h.main->resized();
        h.main->addToDesktop (0);
        h.main->setVisible (true);
        Access::trackEditOverlay (*h).setVisible (true);
        Access::trackEditOverlay (*h).toFront (false);
        pump();
    }

    // The body runs before the member h is destroyed, so the window is gone from the desktop while
    // the component still exists.
    ~WindowedMain() { h.main->removeFromDesktop(); }

    // Runs the message loop for 50 ms so that pending window and layout messages are handled
    // before a test reads positions.
    static void pump() { juce::MessageManager::getInstance()->runDispatchLoopUntil (50); }

    /** Presses on tile from's card, drags through the points (overlay coordinates), releases. */
    void drag (int from, std::vector<juce::Point<int>> through, int autoScrollSteps = 0)
    {
        auto& overlay = Access::trackEditOverlay (*h);
        // Tile bounds are relative to the grid and are used here as overlay coordinates, which
        // holds as long as the overlay starts at the grid's origin. The point list must not be
        // empty, since the release uses its last point.
        const auto press = Access::tiles (*h)[(size_t) from]->getBounds().getCentre();
        overlay.mouseDown (bramble::test::mouseEventAt (overlay, press));

        for (const auto& point : through)
            overlay.mouseDrag (bramble::test::mouseEventAt (overlay, point, press));

        // Calls the timer directly. No message loop runs between press and release, so the real
        // timer cannot add steps and the scroll distance is exact.
        for (int i = 0; i < autoScrollSteps; ++i)
            overlay.timerCallback();

        overlay.mouseUp (bramble::test::mouseEventAt (overlay, through.back(), press));
    }

    HostedMain h;
};
} // namespace

TEST (MainComponentTracksOnDisplay, ADragOnTheEditOverlayMovesATrack)
{
    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "no X display";

    WindowedMain w (4);
    const auto before = serials (w.h.engine);
    const LogMark mark;
    const auto target = Access::tiles (*w.h)[2]->getBounds().getCentre();

    // The first point lies 20 pixels short of the target, so the drag arrives in two steps.
    // Dropping on the tile at index 2 makes it position 3 in the log.
    w.drag (0, { target.translated (-20, 0), target });

    EXPECT_EQ (serials (w.h.engine), (std::vector<juce::uint32> { before[1], before[2], before[0], before[3] }));
    EXPECT_TRUE (mark.contains ("Moved loop track 1 to position 3"));

    // A press and release without moving moves nothing.
    const LogMark still;
    // The drag point equals the press point, the centre of the tile now at index 1, so the order
    // from the first drag must hold.
    w.drag (1, { Access::tiles (*w.h)[1]->getBounds().getCentre() });
    EXPECT_FALSE (still.contains ("Moved loop track 2 to position 2"));
    EXPECT_EQ (serials (w.h.engine), (std::vector<juce::uint32> { before[1], before[2], before[0], before[3] }));
}

TEST (MainComponentTracksOnDisplay, ADragNearTheViewportsEdgeScrollsIt)
{
    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "no X display";

    WindowedMain w (12);
    auto& viewport = Access::viewport (*w.h);
    // Both conditions are needed: overlay and view coordinates agree while the view is at the top,
    // and a grid no taller than the view would have nothing to scroll.
    ASSERT_EQ (viewport.getViewPositionY(), 0);
    ASSERT_GT (Access::grid (*w.h).getHeight(), viewport.getViewHeight());

    // Held within the bottom scroll zone: ten steps bring a later row under it than the one it
    // started over (which row depends on the window's layout).
    const auto nearBottom = juce::Point<int> (100, viewport.getViewHeight() - 20);
    const LogMark mark;

    w.drag (0, { nearBottom.translated (0, -30), nearBottom }, 10);

    // Exactly ten steps, which requires at least that much hidden grid below the view; otherwise
    // the end of the grid would cut the scrolling short.
    EXPECT_EQ (viewport.getViewPositionY(), 10 * TrackEditOverlay::kScrollStep);
    const auto log = mark.lines().joinIntoString (" | ");
    // Takes the text after the message and reads the number it starts with. If the message is
    // missing the text is empty and reads as 0, which fails the check below and prints the log.
    const auto moved = log.fromFirstOccurrenceOf ("Moved loop track 1 to position ", false, false).getIntValue();
    EXPECT_GT (moved, 4) << log;
}
