#pragma once

#include <cstdint>

//==============================================================================
/**
    What a press or a stop does to a loop track in the plain cases.

    Static, side-effect-free functions: each returns the Transition that the engine applies to
    the track on the audio thread (LoopEngine::applyTransition). The cases that depend on the
    engine's context (a master loop, the tempo clock, sync record) are decided by the engine.
*/
class LoopStateMachine
{
public:
    LoopStateMachine() = delete;

    enum class State : int32_t
    {
        Empty = 0,
        Armed = 1,
        Recording = 2,
        Overdub = 3,
        Playing = 4,
        Stopped = 5
    };

    enum class Event : int32_t
    {
        None = 0,
        ArmedWaiting = 1,
        RecordingStarted = 2,
        PressIgnoredTooShort = 3,
        CloseQueued = 4,
        LateCloseTrimmed = 5,
        PlaybackStarted = 6,
        MaxLengthReached = 7,
        OverdubStarted = 8,
        OverdubStopped = 9,
        PlaybackStopped = 10,
        Cleared = 11,
        OutOfMemory = 12,
        GrowthTooLate = 13,
        OverdubWaits = 14,
        OverdubRefused = 15
    };

    struct Transition
    {
        State state = State::Empty;
        Event event = Event::None;
        bool clear = false;
        bool resetPosition = false;
        bool valid = false;
    };

    /** A press on an Empty track; waitForLoop arms it instead of recording at once. */
    static Transition pressEmpty (bool waitForLoop) noexcept;

    /** A press on a Playing track: overdub. */
    static Transition pressPlaying() noexcept;

    /** A press on an Overdub track: back to playing. */
    static Transition pressOverdubbing() noexcept;

    /** A press on a Stopped track; hasLoop is length > 0. */
    static Transition pressStopped (bool hasLoop) noexcept;

    /** A stop of a track in state current; hasLoop is length > 0. */
    static Transition stop (State current, bool hasLoop) noexcept;
};
