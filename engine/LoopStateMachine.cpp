/*
 * Decides the next state, the event to report and whether to clear or rewind, from the arguments
 * alone. The result is a value for the caller to apply, and its valid flag tells a real change
 * from a refused one.
 */
#include "engine/LoopStateMachine.h"

namespace
{

using State = LoopStateMachine::State;
using Event = LoopStateMachine::Event;
using Transition = LoopStateMachine::Transition;

constexpr Transition to (State state, Event event, bool clear = false, bool resetPosition = false) noexcept
{
    return { state, event, clear, resetPosition, true };
}

constexpr Transition none (State state) noexcept
{
    // Keeps the given state and leaves valid false, so a refusal differs from a transition into
    // the same state.
    return { state, Event::None, false, false, false };
}

} // namespace

Transition LoopStateMachine::pressEmpty (bool waitForLoop) noexcept
{
    return waitForLoop ? to (State::Armed, Event::ArmedWaiting, true)
                       : to (State::Recording, Event::RecordingStarted, true);
}

Transition LoopStateMachine::pressPlaying() noexcept
{
    return to (State::Overdub, Event::OverdubStarted);
}

Transition LoopStateMachine::pressOverdubbing() noexcept
{
    return to (State::Playing, Event::OverdubStopped);
}

Transition LoopStateMachine::pressStopped (bool hasLoop) noexcept
{
    return hasLoop ? to (State::Playing, Event::PlaybackStarted) : none (State::Stopped);
}

Transition LoopStateMachine::stop (State current, bool hasLoop) noexcept
{
    switch (current)
    {
        case State::Overdub:
        case State::Playing:
            // A later press therefore starts the loop from its beginning.
            return hasLoop ? to (State::Stopped, Event::PlaybackStopped, false, true) : none (current);

        case State::Armed:
        case State::Recording:
            // A stop before the loop is closed discards the take instead of closing it.
            return to (State::Empty, Event::Cleared, true);

        case State::Empty:
        case State::Stopped:
            break;
    }

    return none (current);
}
