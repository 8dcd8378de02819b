#pragma once

#include "engine/LoopStateMachine.h"
#include "engine/LoopTrack.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <vector>

//==============================================================================
/**
    The real-time engine: owns the loop tracks and runs them block by block on the audio
    thread under engineLock.

    The message thread changes tracks only through their atomics, or structurally while it
    holds engineLock (then trackListLock, which guards the list against the MIDI threads).
*/
class LoopEngine
{
public:
    LoopEngine();
    ~LoopEngine();

    //==============================================================================
    /** The display name of a state: "Empty" .. "Stopped", "Unknown" for any other value. */
    static juce::String loopStateName (LoopStateMachine::State state);

    /** Applies a transition: clear, reset the play position, then store state and event.
        Does nothing for an invalid transition. Audio thread, or message thread under engineLock.
    */
    void applyTransition (LoopTrack& track, const LoopStateMachine::Transition& t);

    /** Empties a track (and first its harmonies follower) and resets its loop fields, gain and
        mute; keeps its source, routing, effects, link, unconsumed requests and pending event.
        Audio thread, or message thread under engineLock.
    */
    void clearTrack (LoopTrack& track);

    /** clearTrack on every track under engineLock; raises no events. Message thread. */
    void clearAllTracksUnderLock();

    //==============================================================================
    int getNumTracks() const noexcept { return (int) tracks.size(); }

    /** The track at index, or null when the index is out of range. Message thread, or under engineLock. */
    LoopTrack* getTrack (int index) noexcept;
    const LoopTrack* getTrack (int index) const noexcept;

    /** The index of the first track that follows the track at leaderIndex, or -1. */
    int getHarmoniesTrackIndex (int leaderIndex) const noexcept;

    //==============================================================================
    juce::CriticalSection engineLock;
    juce::CriticalSection trackListLock;

    /** Tempo of the tempo clock in BPM; 0 = free tempo. */
    std::atomic<double> tempoBpm { 0.0 };

    /** Beats per bar of the project; 0 = not set. */
    std::atomic<int> projectBeatsPerBar { 0 };

private:
    LoopTrack* findFollowerOf (const LoopTrack& leader) const noexcept;
    bool anyTrackTagged() const noexcept;

    std::vector<std::unique_ptr<LoopTrack>> tracks;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoopEngine)
};
