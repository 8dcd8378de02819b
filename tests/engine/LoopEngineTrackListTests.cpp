/*
 * Checks adding, removing and moving tracks, and the links that make one track follow another as
 * its harmonies. No second thread runs here, so requests and mirroring take effect when a test
 * calls process() or the engine method that serves them. Most tables build a new harness for each
 * case, which keeps one case from affecting the next. Tracks are told apart by address, since
 * their indexes change with the list.
 */
#include "EngineHarness.h"

#include "engine/LoopEngine.h"

#include <gtest/gtest.h>

namespace
{

using State = LoopStateMachine::State;
using bramble::test::EngineHarness;

/** Names the tracks by their input source so that order can be read back. */
std::string order (LoopEngine& engine, const std::vector<LoopTrack*>& named)
{
    // Tracks are matched by address, and the letter is the place in named: if the third named
    // track now comes first, the result reads "CAB". A track that is not in named adds no letter.
    std::string result;

    for (int i = 0; i < engine.getNumTracks(); ++i)
        for (size_t k = 0; k < named.size(); ++k)
            if (engine.getTrack (i) == named[k])
                result += (char) ('A' + k);

    return result;
}

// The pointers are there to be compared and don't own the tracks.
std::vector<LoopTrack*> tracksOf (LoopEngine& engine)
{
    std::vector<LoopTrack*> result;

    for (int i = 0; i < engine.getNumTracks(); ++i)
        result.push_back (engine.getTrack (i));

    return result;
}

TEST (LoopEngineTrackList, AddedTracksAreEmptyWithTheInitialCapacity)
{
    EngineHarness h (100.0, 16, 0);
    h.engine.addTrack();

    const auto& t = h.track (0);
    EXPECT_EQ (t.state.load(), State::Empty);
    // 3000 samples are 30 seconds at this harness's rate of 100 Hz.
    EXPECT_EQ (t.getCapacity(), 3000);
    EXPECT_EQ (t.loopBuffer.getNumChannels(), 2);
    EXPECT_FLOAT_EQ (t.gain.load(), 1.0f);
}

TEST (LoopEngineTrackList, RemoveRefusesAllButAnEmptyTrackOfSeveral)
{
    struct Case
    {
        const char* what;
        int numTracks;
        State state;
        int index;
        bool removed;
    };

    // In the two index cases track 0 is empty and has company, so it is the index alone that gets
    // them refused.
    const Case cases[] = {
        { "the only track", 1, State::Empty, 0, false },
        { "a playing track", 2, State::Playing, 0, false },
        { "a stopped track", 2, State::Stopped, 0, false },
        { "an armed track", 2, State::Armed, 0, false },
        { "a recording track", 2, State::Recording, 0, false },
        { "an index equal to the count", 2, State::Empty, 2, false },
        { "a negative index", 2, State::Empty, -1, false },
        { "an empty track", 2, State::Empty, 0, true },
    };

    for (const auto& c : cases)
    {
        EngineHarness h (100.0, 16, c.numTracks);
        const auto before = tracksOf (h.engine);
        h.track (0).state = c.state;

        EXPECT_EQ (h.engine.removeTrack (c.index), c.removed) << c.what;
        EXPECT_EQ (h.engine.getNumTracks(), c.numTracks - (c.removed ? 1 : 0)) << c.what;

        if (! c.removed)
        {
            // A refusal must leave the same tracks in the same order, not just the same number of
            // them.
            EXPECT_EQ (tracksOf (h.engine), before) << c.what;
        }
    }
}

TEST (LoopEngineTrackList, RemoveLastTakesAnyStateButNeverTheOnlyTrack)
{
    EngineHarness h (100.0, 16, 2);
    // Track 1 gets a loop, which removeTrack would refuse to remove; removeLastTrack takes it all
    // the same.
    h.fillLoop (1, 100, [] (int, long long) { return 0.1f; });
    auto* first = &h.track (0);

    h.engine.removeLastTrack();
    EXPECT_EQ (h.engine.getNumTracks(), 1);
    EXPECT_EQ (h.engine.getTrack (0), first);

    h.engine.removeLastTrack();
    EXPECT_EQ (h.engine.getNumTracks(), 1);
}

TEST (LoopEngineTrackList, MoveRotatesTheList)
{
    struct Case
    {
        int from, to;
        const char* expected;
    };

    // The target is the track's index after the move: from ABCD, { 3, 1 } takes D out and puts it
    // at 1, giving ADBC, while { 1, 3 } puts B last. An index below 0 or equal to the count of 4
    // leaves the list as it was.
    const Case cases[] = {
        { 3, 1, "ADBC" },
        { 1, 3, "ACDB" },
        { 0, 3, "BCDA" },
        { 3, 0, "DABC" },
        { 1, 1, "ABCD" },
        { 0, 4, "ABCD" },
        { -1, 2, "ABCD" },
        { 2, -1, "ABCD" },
    };

    for (const auto& c : cases)
    {
        EngineHarness h (100.0, 16, 4);
        const auto named = tracksOf (h.engine);
        h.engine.moveTrack (c.from, c.to);
        EXPECT_EQ (order (h.engine, named), c.expected) << c.from << " -> " << c.to;
    }
}

//==============================================================================
TEST (LoopEngineHarmonies, AddingAFollowerPutsItRightAfterItsLeader)
{
    EngineHarness h (100.0, 16, 2);
    auto named = tracksOf (h.engine);

    EXPECT_EQ (h.engine.addHarmoniesTrack (0), 1);
    // The new track is named last and so becomes C, and "ACB" shows it between its leader A and
    // the old second track B.
    named.push_back (h.engine.getTrack (1));
    EXPECT_EQ (order (h.engine, named), "ACB");
    EXPECT_EQ (h.track (1).inputSource.load(), LoopEngine::kSourceHarmonies);
    EXPECT_EQ (h.engine.getHarmoniesTrackIndex (0), 1);
    EXPECT_EQ (h.engine.getHarmoniesLeaderIndex (1), 0);
    EXPECT_EQ (h.engine.followerOf (h.track (0)), &h.track (1));

    // Track 0 already has a follower, so a second one is refused and the list stays at three
    // tracks.
    EXPECT_EQ (h.engine.addHarmoniesTrack (0), -1);
    EXPECT_EQ (h.engine.addHarmoniesTrack (1), -1); // a follower leads nothing
    EXPECT_EQ (h.engine.getNumTracks(), 3);
}

TEST (LoopEngineHarmonies, LinkingKeepsTheInvariants)
{
    EngineHarness h (100.0, 16, 4);

    EXPECT_FALSE (h.engine.linkHarmoniesTrack (2, 1)); // the follower must come after
    EXPECT_FALSE (h.engine.linkHarmoniesTrack (1, 1));
    EXPECT_FALSE (h.engine.linkHarmoniesTrack (0, 4));
    EXPECT_FALSE (h.engine.linkHarmoniesTrack (-1, 2));

    // The refusals below depend on this link, so the order of the calls matters: 0 now leads 1.
    EXPECT_TRUE (h.engine.linkHarmoniesTrack (0, 1));
    EXPECT_FALSE (h.engine.linkHarmoniesTrack (0, 2)); // one follower per leader
    EXPECT_FALSE (h.engine.linkHarmoniesTrack (1, 2)); // a follower is not a leader
    EXPECT_FALSE (h.engine.linkHarmoniesTrack (2, 1));
    EXPECT_TRUE (h.engine.linkHarmoniesTrack (2, 3));
    // Refused on both sides: 0 already leads 1, and 3 already follows 2.
    EXPECT_FALSE (h.engine.linkHarmoniesTrack (0, 3));

    // Both links, 0 to 1 and 2 to 3, must be gone whether they are looked up from the leader or
    // from the follower.
    h.engine.unlinkAllHarmoniesTracks();

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (h.engine.getHarmoniesTrackIndex (i), -1);
        EXPECT_EQ (h.engine.getHarmoniesLeaderIndex (i), -1);
    }
}

TEST (LoopEngineHarmonies, AFollowerGrowsToItsLeadersCapacity)
{
    EngineHarness h (100.0, 16, 2);
    auto& leader = h.track (0);
    auto& follower = h.track (1);

    leader.state = State::Recording;
    leader.writePosition = 2500;
    leader.growRequest = true;
    // This call serves the grow request and takes the leader from 3000 to 6000 samples, which
    // leaves the other track the shorter of the two.
    h.engine.growTrackBuffersIfRequested();
    ASSERT_EQ (leader.getCapacity(), 6000);

    // A marked sample inside a 20-sample loop shows that linking keeps the content when it
    // enlarges the buffer.
    follower.loopBuffer.setSample (1, 10, 0.5f);
    follower.length = 20;
    follower.state = State::Stopped;

    ASSERT_TRUE (h.engine.linkHarmoniesTrack (0, 1));
    EXPECT_EQ (follower.getCapacity(), 6000);
    // The overdub layer has to grow along with the loop buffer, or an overdub could run past its
    // end.
    EXPECT_EQ (follower.getLayerCapacity(), 6000);
    EXPECT_FLOAT_EQ (follower.loopBuffer.getSample (1, 10), 0.5f);
}

TEST (LoopEngineHarmonies, RemovingAnEmptyLeaderOrphansItsFollower)
{
    EngineHarness h (100.0, 16, 2);
    ASSERT_EQ (h.engine.addHarmoniesTrack (0), 1);
    auto* follower = &h.track (1);

    EXPECT_TRUE (h.engine.removeTrack (0));
    // The follower moves up to index 0 and is still the same object. A link is kept as the
    // leader's address, so it must be dropped together with the leader, while the input source
    // stays as it was.
    EXPECT_EQ (h.engine.getTrack (0), follower);
    EXPECT_FALSE (follower->isFollower());
    EXPECT_EQ (follower->inputSource.load(), LoopEngine::kSourceHarmonies);
}

TEST (LoopEngineHarmonies, UnlinkEmptiesASilentFollowerAndKeepsARecordedOne)
{
    struct Case
    {
        const char* what;
        State state;
        float sample;
        bool emptied;
        State after;
    };

    // A take that is still armed or recording is emptied even though its buffer holds sound,
    // because it is not a finished loop yet. A finished loop is kept if it has sound, and an
    // overdub falls back to Playing.
    const Case cases[] = {
        { "silent loop", State::Playing, 0.0f, true, State::Empty },
        { "recording", State::Recording, 0.5f, true, State::Empty },
        { "armed", State::Armed, 0.5f, true, State::Empty },
        { "overdubbing a loop", State::Overdub, 0.5f, false, State::Playing },
        { "stopped loop", State::Stopped, 0.5f, false, State::Stopped },
    };

    for (const auto& c : cases)
    {
        EngineHarness h (100.0, 16, 2);
        ASSERT_TRUE (h.engine.linkHarmoniesTrack (0, 1));
        // Sample 150 of 200 is the only one that can differ from zero, so a check for silence that
        // looked just at the start of the loop would fail here.
        h.fillLoop (
            1, 200, [&] (int, long long k) { return k == 150 ? c.sample : 0.0f; }, c.state);

        EXPECT_EQ (h.engine.unlinkHarmoniesTrack (0), c.emptied) << c.what;
        EXPECT_EQ (h.track (1).state.load(), c.after) << c.what;
        EXPECT_EQ (h.track (1).inputSource.load(), LoopEngine::kSourceNone) << c.what;
        EXPECT_FALSE (h.track (1).isFollower()) << c.what;
    }

    EngineHarness h (100.0, 16, 2);
    EXPECT_FALSE (h.engine.unlinkHarmoniesTrack (0)); // no follower
    EXPECT_FALSE (h.engine.unlinkHarmoniesTrack (5));
}

TEST (LoopEngineHarmonies, FollowersMirrorTheirLeaderEveryBlock)
{
    EngineHarness h (100.0, 16, 2);
    ASSERT_EQ (h.engine.addHarmoniesTrack (0), 1);
    auto& leader = h.track (0);
    auto& follower = h.track (1);

    leader.state = State::Recording;
    // The follower takes over the position after the block has moved it on: 40 + 16 = 56.
    leader.writePosition = 40;
    leader.beats = 4;
    h.process (16);

    EXPECT_EQ (follower.state.load(), State::Recording);
    EXPECT_EQ (follower.writePosition.load(), 56);
    EXPECT_EQ (follower.beats.load(), 4);
    // Reading with exchange lowers the flag, so the next check can tell whether another block has
    // raised it again.
    EXPECT_TRUE (follower.harmoniesRecordingStarted.exchange (false));

    h.process (16);
    EXPECT_FALSE (follower.harmoniesRecordingStarted.load()); // raised once per recording

    // The follower has to see a block in another state before a new recording counts as a new
    // start.
    leader.state = State::Stopped;
    h.process (16);
    leader.state = State::Recording;
    h.process (16);
    EXPECT_TRUE (follower.harmoniesRecordingStarted.load());

    // Requests to a follower do nothing and do not linger.
    follower.pressRequest = true;
    follower.stopRequest = true;
    follower.clearRequest = true;
    // One block has to drop all three requests; the follower's state still comes from its leader,
    // which is recording.
    h.process (16);
    EXPECT_FALSE (follower.pressRequest.load() || follower.stopRequest.load() || follower.clearRequest.load());
    EXPECT_EQ (follower.state.load(), State::Recording);
}

TEST (LoopEngineHarmonies, AFollowerWithoutRoomForTheLeadersLoopShowsEmpty)
{
    EngineHarness h (100.0, 16, 2);
    auto& leader = h.track (0);
    auto& follower = h.track (1);

    {
        // Resizing can move the samples in memory, so it is done while no block can be using the
        // buffers. The leader now has room for 6000 samples and the follower still for 3000.
        h.engine.runWithAudioHeldOff ([&] {
            leader.loopBuffer.setSize (2, 6000);
            leader.overdubLayer.setSize (2, 6000);
        });
    }

    h.fillLoop (0, 5000, [] (int, long long) { return 0.1f; });
    // The pointer is set directly because linkHarmoniesTrack would enlarge the follower. The
    // 5000-sample loop must not fit into its 3000 samples.
    follower.harmoniesLeader = &leader; // linked while the leader was shorter
    h.process (16);

    EXPECT_EQ (follower.state.load(), State::Empty);
    EXPECT_EQ (follower.length.load(), 0);
}

} // namespace
