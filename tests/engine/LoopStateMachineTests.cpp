/*
 * Checks the loop button logic in two steps. The first tests compare the transitions returned by
 * the static calls with a table and check the names of the state values, without an engine object.
 * The ApplyTransition tests then hand such transitions to an engine and check what reaches the
 * track: state, positions, buffer content and the pending event. An invalid transition must leave
 * the track as it was, and pendingEvent is a single slot that a reader empties by exchanging it
 * with 0.
 */
#include "engine/LoopEngine.h"
#include "engine/LoopStateMachine.h"

#include <gtest/gtest.h>

namespace
{

using State = LoopStateMachine::State;
using Event = LoopStateMachine::Event;
using Transition = LoopStateMachine::Transition;

// One row: the call as text for the trace, its result, and the expected fields. The call runs
// while the table is built, so text and call have to be kept in step by hand.
struct TransitionCase
{
    const char* call;
    Transition actual;
    State state;
    Event event;
    bool clear;
    bool resetPosition;
    bool valid;
};

TEST (LoopStateMachine, EveryCallGivesTheTransitionOfTheTable)
{
    // The second argument of stop decides only for Overdub and Playing: with true they go to
    // Stopped, with false nothing happens. Armed and Recording give Cleared either way, and Empty
    // and Stopped have nothing to stop.
    const TransitionCase cases[] = {
        { "pressEmpty(true)", LoopStateMachine::pressEmpty (true), State::Armed, Event::ArmedWaiting, true, false, true },
        { "pressEmpty(false)", LoopStateMachine::pressEmpty (false), State::Recording, Event::RecordingStarted, true, false, true },
        { "pressPlaying()", LoopStateMachine::pressPlaying(), State::Overdub, Event::OverdubStarted, false, false, true },
        { "pressOverdubbing()", LoopStateMachine::pressOverdubbing(), State::Playing, Event::OverdubStopped, false, false, true },
        { "pressStopped(true)", LoopStateMachine::pressStopped (true), State::Playing, Event::PlaybackStarted, false, false, true },
        { "pressStopped(false)", LoopStateMachine::pressStopped (false), State::Stopped, Event::None, false, false, false },
        { "stop(Overdub, true)", LoopStateMachine::stop (State::Overdub, true), State::Stopped, Event::PlaybackStopped, false, true, true },
        { "stop(Playing, true)", LoopStateMachine::stop (State::Playing, true), State::Stopped, Event::PlaybackStopped, false, true, true },
        { "stop(Armed, true)", LoopStateMachine::stop (State::Armed, true), State::Empty, Event::Cleared, true, false, true },
        { "stop(Armed, false)", LoopStateMachine::stop (State::Armed, false), State::Empty, Event::Cleared, true, false, true },
        { "stop(Recording, true)", LoopStateMachine::stop (State::Recording, true), State::Empty, Event::Cleared, true, false, true },
        { "stop(Recording, false)", LoopStateMachine::stop (State::Recording, false), State::Empty, Event::Cleared, true, false, true },
        { "stop(Empty, true)", LoopStateMachine::stop (State::Empty, true), State::Empty, Event::None, false, false, false },
        { "stop(Empty, false)", LoopStateMachine::stop (State::Empty, false), State::Empty, Event::None, false, false, false },
        { "stop(Stopped, true)", LoopStateMachine::stop (State::Stopped, true), State::Stopped, Event::None, false, false, false },
        { "stop(Stopped, false)", LoopStateMachine::stop (State::Stopped, false), State::Stopped, Event::None, false, false, false },
        { "stop(Overdub, false)", LoopStateMachine::stop (State::Overdub, false), State::Overdub, Event::None, false, false, false },
        { "stop(Playing, false)", LoopStateMachine::stop (State::Playing, false), State::Playing, Event::None, false, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.call);
        EXPECT_EQ (c.actual.valid, c.valid);
        EXPECT_EQ (c.actual.clear, c.clear);
        EXPECT_EQ (c.actual.resetPosition, c.resetPosition);
        EXPECT_EQ (c.actual.event, c.event);

        // State is compared only for valid rows, so a different state in an invalid transition
        // does not fail the test.
        if (c.valid)
        {
            EXPECT_EQ (c.actual.state, c.state);
        }
    }
}

TEST (LoopStateMachine, StateNamesCoverTheSixStatesAndNothingElse)
{
    // The numbers are cast to State, so reordering the enum breaks this test. 6 and -1 lie just
    // outside the six values and must give a name all the same.
    const std::pair<int, const char*> names[] = {
        { 0, "Empty" },
        { 1, "Armed" },
        { 2, "Recording" },
        { 3, "Overdub" },
        { 4, "Playing" },
        { 5, "Stopped" },
        { 6, "Unknown" },
        { -1, "Unknown" },
    };

    for (const auto& [value, name] : names)
        EXPECT_EQ (LoopEngine::loopStateName ((State) value), juce::String (name)) << value;
}

//==============================================================================
class ApplyTransition : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so engine and track start fresh. The track is
    // not one of the engine's own; applyTransition works on the one it is given.
    LoopEngine engine;
    LoopTrack track;
};

TEST_F (ApplyTransition, InvalidTransitionChangesNothing)
{
    track.state = State::Playing;
    track.playPosition = 1234;
    // An event that is already pending shows whether an invalid transition writes its None over
    // it.
    track.pendingEvent = (int) Event::OverdubStopped;

    engine.applyTransition (track, LoopStateMachine::stop (State::Playing, false));
    engine.applyTransition (track, LoopStateMachine::pressStopped (false));

    EXPECT_EQ (track.state.load(), State::Playing);
    EXPECT_EQ (track.playPosition.load(), 1234);
    EXPECT_EQ (track.pendingEvent.load(), (int) Event::OverdubStopped);
}

TEST_F (ApplyTransition, StopOfAPlayingLoopRewindsAndPublishesTheEvent)
{
    track.state = State::Playing;
    // Only the position is rewound, from 1234 to 0; the length must survive, because a stopped
    // loop without one could not be played again.
    track.length = 48000;
    track.playPosition = 1234;

    engine.applyTransition (track, LoopStateMachine::stop (State::Playing, true));

    EXPECT_EQ (track.state.load(), State::Stopped);
    EXPECT_EQ (track.playPosition.load(), 0);
    EXPECT_EQ (track.length.load(), 48000);
    EXPECT_EQ (track.pendingEvent.load(), (int) Event::PlaybackStopped);
}

TEST_F (ApplyTransition, ClearingTransitionEmptiesTheTrackBeforeStoringTheEvent)
{
    // setSize does not promise silent samples, so both buffers are cleared before one sample is
    // set. Sample 10 lies inside the 50 already written.
    track.loopBuffer.setSize (1, 100);
    track.loopBuffer.clear();
    track.overdubLayer.setSize (1, 100);
    track.overdubLayer.clear();
    track.loopBuffer.setSample (0, 10, 0.5f);
    track.state = State::Recording;
    track.writePosition = 50;
    track.gain = 0.3f;

    engine.applyTransition (track, LoopStateMachine::stop (State::Recording, false));

    EXPECT_EQ (track.state.load(), State::Empty);
    EXPECT_EQ (track.pendingEvent.load(), (int) Event::Cleared);
    EXPECT_EQ (track.writePosition.load(), 0);
    EXPECT_FLOAT_EQ (track.gain.load(), 1.0f);
    EXPECT_EQ (track.loopBuffer.getSample (0, 10), 0.0f);
}

TEST_F (ApplyTransition, ASecondEventReplacesOneNotYetTaken)
{
    engine.applyTransition (track, LoopStateMachine::pressEmpty (false));
    EXPECT_EQ (track.pendingEvent.exchange (0), (int) Event::RecordingStarted);

    engine.applyTransition (track, LoopStateMachine::pressEmpty (true));
    // Set by hand to get a playing loop; the ArmedWaiting event is still in the slot when
    // OverdubStarted arrives.
    track.state = State::Playing;
    track.length = 10;
    engine.applyTransition (track, LoopStateMachine::pressPlaying());

    EXPECT_EQ (track.pendingEvent.exchange (0), (int) Event::OverdubStarted);
    EXPECT_EQ (track.pendingEvent.load(), 0);
}

} // namespace
