/*
 * Checks a track on its own, what clearing resets and what it leaves alone, and how an engine
 * without tracks answers index lookups. The tests store the track's fields directly, so states are
 * set up without audio running. Clearing goes through an engine because it can also reset a
 * setting held there, projectBeatsPerBar.
 */
#include "engine/LoopEngine.h"
#include "engine/LoopTrack.h"

#include <gtest/gtest.h>

namespace
{

using State = LoopStateMachine::State;

TEST (LoopTrack, NewTrackHasTheDefaults)
{
    const LoopTrack track;

    EXPECT_EQ (track.state.load(), State::Empty);
    EXPECT_EQ (track.length.load(), 0);
    EXPECT_FLOAT_EQ (track.gain.load(), 1.0f);
    EXPECT_FALSE (track.muted.load());
    EXPECT_EQ (track.inputSource.load(), -1);
    EXPECT_EQ (track.syncStartOffset, -1);
    EXPECT_EQ (track.pendingEvent.load(), 0);
    EXPECT_EQ (track.getCapacity(), 0);
    EXPECT_FALSE (track.hasLoop());
    EXPECT_FALSE (track.sounds());
    EXPECT_FALSE (track.isFollower());
}

TEST (LoopTrack, SoundsOnlyWhenPlayingOrOverdubbingALoop)
{
    LoopTrack track;
    // Sounding needs both a playing or overdubbing state and a length above 0. The one track is
    // reused, so each row sets both.
    const std::tuple<State, int, bool> cases[] = {
        { State::Playing, 100, true },
        { State::Overdub, 100, true },
        { State::Playing, 0, false },
        { State::Stopped, 100, false },
        { State::Recording, 100, false },
        { State::Armed, 0, false },
    };

    for (const auto& [state, length, sounds] : cases)
    {
        track.state = state;
        track.length = length;
        EXPECT_EQ (track.sounds(), sounds) << LoopEngine::loopStateName (state) << " " << length;
    }
}

TEST (LoopTrack, ClearResetsTheLoopButKeepsSourceAndPendingRequests)
{
    LoopEngine engine;
    LoopTrack track;
    track.loopBuffer.setSize (2, 1000);
    track.loopBuffer.clear();
    track.overdubLayer.setSize (2, 1000);
    track.overdubLayer.clear();

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 600; ++i)
        {
            track.loopBuffer.setSample (ch, i, 0.25f);
            track.overdubLayer.setSample (ch, i, -0.25f);
        }

    // The values differ from those of a new track, so a field that clearTrack skips shows up.
    track.state = State::Overdub;
    track.length = 600;
    track.writePosition = 600;
    track.playPosition = 123;
    track.gain = 0.5f;
    track.muted = true;
    track.undone = true;
    track.layerDirty = true;
    track.beats = 8;
    track.closeQueued = true;
    track.startQueued = true;
    track.inputSource = 3;
    track.pressRequest = true;
    track.undoRequest = true;
    track.pendingEvent = 9;

    engine.clearTrack (track);

    EXPECT_EQ (track.state.load(), State::Empty);
    EXPECT_EQ (track.length.load(), 0);
    EXPECT_EQ (track.writePosition.load(), 0);
    EXPECT_EQ (track.playPosition.load(), 0);
    EXPECT_FLOAT_EQ (track.gain.load(), 1.0f);
    EXPECT_FALSE (track.muted.load());
    EXPECT_FALSE (track.undone.load());
    EXPECT_FALSE (track.layerDirty.load());
    // An undo request is dropped with the loop, whereas a press request and a pending event stay,
    // as checked further down.
    EXPECT_FALSE (track.undoRequest.load());
    EXPECT_FALSE (track.closeQueued.load());
    EXPECT_FALSE (track.startQueued.load());
    EXPECT_EQ (track.beats.load(), 0);

    EXPECT_EQ (track.inputSource.load(), 3);
    EXPECT_TRUE (track.pressRequest.load());
    EXPECT_EQ (track.pendingEvent.load(), 9);

    for (int ch = 0; ch < 2; ++ch)
    {
        // Looks at all 1000 samples, not only the 600 that were filled.
        EXPECT_EQ (track.loopBuffer.getMagnitude (ch, 0, 1000), 0.0f);
        EXPECT_EQ (track.overdubLayer.getMagnitude (ch, 0, 1000), 0.0f);
    }
}

TEST (LoopTrack, ClearResetsTheProjectBeatsPerBarOnlyWithoutTempo)
{
    LoopEngine engine;
    LoopTrack track;

    // The 3 survives a clear while the tempo is 120 and goes back to 0 once the tempo is 0.
    // Clearing with the tempo first shows that the value was kept.
    engine.projectBeatsPerBar = 3;
    engine.tempoBpm = 120.0;
    engine.clearTrack (track);
    EXPECT_EQ (engine.projectBeatsPerBar.load(), 3);

    engine.tempoBpm = 0.0;
    engine.clearTrack (track);
    EXPECT_EQ (engine.projectBeatsPerBar.load(), 0);
}

TEST (LoopEngine, TrackIndexOutOfRangeIsRefused)
{
    LoopEngine engine;
    const auto& constEngine = engine;

    // No tracks exist here, so even index 0 must be refused, with nullptr or -1.
    EXPECT_EQ (engine.getNumTracks(), 0);

    for (const int index : { -1, 0, 1, std::numeric_limits<int>::max(), std::numeric_limits<int>::min() })
    {
        EXPECT_EQ (engine.getTrack (index), nullptr) << index;
        EXPECT_EQ (constEngine.getTrack (index), nullptr) << index;
        EXPECT_EQ (engine.getHarmoniesTrackIndex (index), -1) << index;
    }
}

} // namespace
