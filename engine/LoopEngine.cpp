#include "engine/LoopEngine.h"

LoopEngine::LoopEngine() = default;

LoopEngine::~LoopEngine() = default;

//==============================================================================
juce::String LoopEngine::loopStateName (LoopStateMachine::State state)
{
    using State = LoopStateMachine::State;

    switch (state)
    {
        case State::Empty: return "Empty";
        case State::Armed: return "Armed";
        case State::Recording: return "Recording";
        case State::Overdub: return "Overdub";
        case State::Playing: return "Playing";
        case State::Stopped: return "Stopped";
    }

    return "Unknown";
}

void LoopEngine::applyTransition (LoopTrack& track, const LoopStateMachine::Transition& t)
{
    if (! t.valid)
        return;

    if (t.clear)
        clearTrack (track);

    if (t.resetPosition)
        track.playPosition.exchange (0);

    track.state.exchange (t.state);
    track.pendingEvent.exchange ((int) t.event);
}

void LoopEngine::clearTrack (LoopTrack& track)
{
    if (auto* follower = findFollowerOf (track))
        clearTrack (*follower);

    const int capacity = track.getCapacity();
    const int n = std::min (std::max (track.writePosition.load(), track.length.load()), capacity);

    if (n > 0)
    {
        if (! track.loopBuffer.hasBeenCleared())
        {
            if (n == capacity)
                track.loopBuffer.clear();
            else
                for (int ch = 0; ch < track.loopBuffer.getNumChannels(); ++ch)
                    track.loopBuffer.clear (ch, 0, n);
        }

        const int layerSamples = std::min (n, track.getLayerCapacity());

        if (! track.overdubLayer.hasBeenCleared())
        {
            if (layerSamples == track.getLayerCapacity())
                track.overdubLayer.clear();
            else
                for (int ch = 0; ch < track.overdubLayer.getNumChannels(); ++ch)
                    track.overdubLayer.clear (ch, 0, layerSamples);
        }
    }

    track.undone.exchange (false);
    track.undoRequest.exchange (false);
    track.layerDirty.exchange (false);
    track.beats.exchange (0);
    track.writePosition.exchange (0);
    track.playPosition.exchange (0);
    track.length.exchange (0);
    track.queuedCloseLength.exchange (0);
    track.closeQueued.exchange (false);
    track.startQueued.exchange (false);
    track.recordStartOffset.exchange (0);
    track.growRequest.exchange (false);
    track.stopAfterClose.exchange (false);
    track.midiSyncTriggered.exchange (false);
    track.gain.exchange (1.0f);
    track.muted.exchange (false);

    track.state.exchange (LoopStateMachine::State::Empty);

    if (! anyTrackTagged() && ! (tempoBpm.load() > 0.0))
        projectBeatsPerBar.exchange (0);
}

void LoopEngine::clearAllTracksUnderLock()
{
    const juce::ScopedLock sl (engineLock);

    for (auto& track : tracks)
        clearTrack (*track);
}

//==============================================================================
LoopTrack* LoopEngine::getTrack (int index) noexcept
{
    return juce::isPositiveAndBelow (index, getNumTracks()) ? tracks[(size_t) index].get() : nullptr;
}

const LoopTrack* LoopEngine::getTrack (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, getNumTracks()) ? tracks[(size_t) index].get() : nullptr;
}

int LoopEngine::getHarmoniesTrackIndex (int leaderIndex) const noexcept
{
    const auto* leader = getTrack (leaderIndex);

    if (leader == nullptr)
        return -1;

    for (int i = 0; i < getNumTracks(); ++i)
        if (tracks[(size_t) i]->harmoniesLeader.load() == leader)
            return i;

    return -1;
}

LoopTrack* LoopEngine::findFollowerOf (const LoopTrack& leader) const noexcept
{
    for (const auto& track : tracks)
        if (track->harmoniesLeader.load() == &leader)
            return track.get();

    return nullptr;
}

bool LoopEngine::anyTrackTagged() const noexcept
{
    for (const auto& track : tracks)
        if (track->beats.load() > 0)
            return true;

    return false;
}
