/*
 * Changes the list of loop tracks and the links that pair a leader with a harmonies follower. List
 * changes run inside changeTracks, between two audio blocks; track objects and sample buffers are
 * made before it and freed after it. Work that grows with a loop's length, such as carrying audio
 * over or looking for sound, goes to runWithAudioHeldOff instead. A link is one pointer kept in
 * the follower, so a removal first clears the pointers to the leaving track. While linked, the
 * follower's state, length and positions are overwritten from the leader by
 * syncHarmoniesFollowers.
 */
#include "engine/LoopEngine.h"

using State = LoopStateMachine::State;

//==============================================================================
LoopTrack* LoopEngine::getTrack (int index) noexcept
{
    // An index of -1, as the harmonies look-ups return for "none", gives nullptr here, so callers
    // can pass their results on and test once.
    return juce::isPositiveAndBelow (index, getNumTracks()) ? tracks[(size_t) index].get() : nullptr;
}

const LoopTrack* LoopEngine::getTrack (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, getNumTracks()) ? tracks[(size_t) index].get() : nullptr;
}

void LoopEngine::addTrack()
{
    addTracks (1);
}

LoopEngine::EmptyTracks LoopEngine::makeEmptyTracks (int count, const std::atomic<bool>* cancelled) const
{
    EmptyTracks made;
    // A negative count would turn into a huge size_t, so it is raised to 0 first.
    made.tracks.reserve ((size_t) std::max (0, count));
    // Without a maximum loop length the capacity is 0, and the tracks are made without sample
    // buffers.
    made.capacity = maxLoopSamples.load() > 0 ? initialLoopSamples.load() : 0;
    made.channels = getLoopChannelCount();
    made.sampleRate = sampleRate.load() > 0.0 ? sampleRate.load() : kFallbackSampleRate;

    // The flag is read before each track, so a cancelled call returns the tracks finished so far,
    // perhaps fewer than count.
    for (int i = 0; i < count && (cancelled == nullptr || ! cancelled->load()); ++i)
    {
        auto track = std::make_unique<LoopTrack>();

        if (made.capacity > 0)
        {
            auto buffers = allocateTrackBuffers (made.channels, made.capacity);
            track->loopBuffer = std::move (buffers.loop);
            track->overdubLayer = std::move (buffers.layer);
        }

        track->effects.prepare (made.sampleRate);
        made.tracks.push_back (std::move (track));
    }

    return made;
}

void LoopEngine::offerEmptyTracks (EmptyTracks made)
{
    // Replaces an earlier offer; its unused tracks are freed here, on the calling thread.
    offeredTracks = std::move (made);
}

void LoopEngine::dropOfferedTracks()
{
    offeredTracks = {};
}

// Appends count tracks, taken from the offer first and made new for the rest. Everything slow
// happens before changeTracks, which then only moves pointers.
void LoopEngine::addTracks (int count)
{
    if (count <= 0)
        return;

    // Offered tracks serve while they are what a track made now would be (a device change may
    // have changed its rate or buffers since); the rest are made here, off the audio thread.
    auto added = makeEmptyTracks (0);

    // All three must match exactly. An offer that does not match is left where it is until it is
    // replaced or dropped.
    if (offeredTracks.sampleRate == added.sampleRate && offeredTracks.capacity == added.capacity
        && offeredTracks.channels == added.channels)
        while ((int) added.tracks.size() < count && ! offeredTracks.tracks.empty())
        {
            // Taken from the back, so that no other offered track has to shift. Those beyond count
            // stay offered for a later call.
            added.tracks.push_back (std::move (offeredTracks.tracks.back()));
            offeredTracks.tracks.pop_back();
        }

    // With the count already met this asks for 0 tracks and adds nothing.
    for (auto& track : makeEmptyTracks (count - (int) added.tracks.size()).tracks)
        added.tracks.push_back (std::move (track));

    for (auto& track : added.tracks)
    {
        // Numbered only on joining the list, so an offered track that is dropped uses up no
        // serial.
        track->serial = nextTrackSerial++;

        // Not in the list yet, so it is emptied here, off the audio thread.
        if (added.capacity > 0)
            clearTrack (*track);
    }

    // A list too small moves into a larger one between two blocks, so that the pushes allocate nothing.
    std::vector<std::unique_ptr<LoopTrack>> larger;

    // At least doubling keeps such moves rare: 8 tracks in a capacity of 8 plus 1 more reserve the
    // largest of kMaxTracks, 16 and 9.
    if (tracks.size() + added.tracks.size() > tracks.capacity())
        larger.reserve (std::max ({ (size_t) kMaxTracks, 2 * tracks.capacity(), tracks.size() + added.tracks.size() }));

    changeTracks ([&] {
        // False when nothing was reserved above, as `larger` then has no capacity; the tracks are
        // pushed into the present list.
        if (larger.capacity() > tracks.capacity())
        {
            for (auto& t : tracks)
                larger.push_back (std::move (t));

            std::swap (tracks, larger);
        }

        for (auto& t : added.tracks)
            tracks.push_back (std::move (t));
    });

    // The old list, now in `larger`, is freed here.
}

// Removes the track at index if it is Empty and not the last one left. Returns false, with the
// list unchanged, in every other case.
bool LoopEngine::removeTrack (int index)
{
    std::unique_ptr<LoopTrack> removed;

    // The checks run inside the change, so that the list and the state they test are the ones the
    // erase works on.
    changeTracks ([&] {
        if (getNumTracks() <= 1 || ! juce::isPositiveAndBelow (index, getNumTracks())
            || tracks[(size_t) index]->state.load() != State::Empty)
            return;

        auto* track = tracks[(size_t) index].get();

        // A pointer left behind would be read by syncHarmoniesFollowers after the track is gone.
        // The former follower stays in the list as a track of its own.
        for (auto& other : tracks)
            if (other->harmoniesLeader.load() == track)
                other->harmoniesLeader.exchange (nullptr);

        // Between two blocks: the notes a clear left on end here, not with a later block.
        releaseHangingNotes (*track);
        removed = std::move (tracks[(size_t) index]);
        // Later tracks move down one index. The list holds pointers, so the tracks keep their
        // addresses and the leader links stay valid.
        tracks.erase (tracks.begin() + index);
    });

    // Freed here, off the audio thread.
    const bool wasRemoved = removed != nullptr;
    removed.reset();
    return wasRemoved;
}

// Takes the last track whatever its state, so a loop in it is lost, unlike removeTrack, which
// accepts Empty tracks only. A single remaining track stays.
void LoopEngine::removeLastTrack()
{
    std::unique_ptr<LoopTrack> removed;

    changeTracks ([&] {
        if (getNumTracks() < 2)
            return;

        auto* last = tracks.back().get();

        for (auto& other : tracks)
            if (other->harmoniesLeader.load() == last)
                other->harmoniesLeader.exchange (nullptr);

        releaseHangingNotes (*last);
        removed = std::move (tracks.back());
        tracks.pop_back();
    });

    removed.reset();
}

void LoopEngine::setTrackCount (int n)
{
    const int wanted = juce::jlimit (1, kMaxTracks, n);

    // Negative when tracks have to go, which addTracks ignores: from 3 tracks to 1 it gets -2, and
    // the loop below removes two.
    addTracks (wanted - getNumTracks());

    // Ends because wanted is at least 1, and removeLastTrack refuses only when fewer than two
    // tracks are left.
    while (getNumTracks() > wanted)
        removeLastTrack();
}

void LoopEngine::moveTrack (int from, int to)
{
    const int n = getNumTracks();

    if (! juce::isPositiveAndBelow (from, n) || ! juce::isPositiveAndBelow (to, n) || from == to)
        return;

    changeTracks ([&] {
        const auto begin = tracks.begin();

        // The tracks between the two places shift by one and keep their order. In A B C D, moving
        // 1 to 3 gives A C D B, and moving 3 to 1 gives A D B C.
        if (from < to)
            std::rotate (begin + from, begin + from + 1, begin + to + 1);
        else
            std::rotate (begin + to, begin + from, begin + from + 1);
    });
}

//==============================================================================
int LoopEngine::addHarmoniesTrack (int leaderIndex)
{
    const auto* leader = getTrack (leaderIndex);

    // A leader has one follower at most, and a follower cannot lead, so links never form a chain.
    if (leader == nullptr || followerOf (*leader) != nullptr || getHarmoniesLeaderIndex (leaderIndex) >= 0)
        return -1;

    addTrack();
    // The new track is last in the list and goes directly behind its leader: with 3 tracks and
    // leader 0, it moves from 3 to 1. Behind a leader that was last it is already in place.
    moveTrack (getNumTracks() - 1, leaderIndex + 1);
    return linkHarmoniesTrack (leaderIndex, leaderIndex + 1) ? leaderIndex + 1 : -1;
}

// Pairs two tracks that have no link yet, the leader standing earlier in the list. The follower's
// buffers are first brought to at least the leader's capacity, with what they hold kept.
bool LoopEngine::linkHarmoniesTrack (int leaderIndex, int followerIndex)
{
    auto* leader = getTrack (leaderIndex);
    auto* follower = getTrack (followerIndex);

    if (leader == nullptr || follower == nullptr || leaderIndex >= followerIndex)
        return false;

    if (followerOf (*leader) != nullptr || getHarmoniesLeaderIndex (leaderIndex) >= 0
        || getHarmoniesLeaderIndex (followerIndex) >= 0 || followerOf (*follower) != nullptr)
        return false;

    // Room for the leader's loop, allocated first; only the part the follower holds is copied
    // into it.
    int leaderCapacity = 0, leaderChannels = 0, followerCapacity = 0;

    {
        // A recording leader's buffers may be grown meanwhile on the growth thread.
        const juce::ScopedLock readers (bufferReadLock);
        leaderCapacity = leader->getCapacity();
        leaderChannels = leader->loopBuffer.getNumChannels();
        followerCapacity = follower->getCapacity();
    }

    TrackBuffers grown;

    // If the follower is large enough, `grown` stays empty and the link below only sets the source
    // and the pointer.
    if (followerCapacity < leaderCapacity)
        grown = allocateTrackBuffers (std::max (1, leaderChannels), leaderCapacity);

    // A follower that holds nothing takes the fresh buffers by a swap between two blocks; one
    // that holds audio has it carried over, which takes time with its length: blocks are held off
    // for that. False when it needs the carry and may not do it.
    const auto link = [&] (bool mayCarry) {
        const bool grows = grown.loop.getNumSamples() > follower->getCapacity();

        if (grows)
        {
            // An armed track counts as empty too, but only while nothing has been written and no
            // length is set.
            const bool empty = (follower->state.load() == State::Empty || follower->state.load() == State::Armed)
                               && follower->length.load() == 0 && follower->writePosition.load() == 0;

            if (! empty && ! mayCarry)
                return false;

            if (! empty)
            {
                settleTrackAudio (*follower);
                // A running recording is measured by its write position, a closed loop by its
                // length. A loop longer than its buffer is cut to the buffer: capacity 1000,
                // length 5000 gives 1000.
                const int used = std::min (follower->getCapacity(), std::max (follower->writePosition.load(), follower->length.load()));
                const int channels = std::min (grown.loop.getNumChannels(), follower->loopBuffer.getNumChannels());

                for (int ch = 0; ch < channels && used > 0; ++ch)
                    grown.loop.copyFrom (ch, 0, follower->loopBuffer, ch, 0, used);

                // The layer can be shorter than the loop buffer, so it gets its own limit.
                const int layerUsed = std::min (used, follower->getLayerCapacity());
                const int layerChannels = std::min (grown.layer.getNumChannels(), follower->overdubLayer.getNumChannels());

                for (int ch = 0; ch < layerChannels && layerUsed > 0; ++ch)
                    grown.layer.copyFrom (ch, 0, follower->overdubLayer, ch, 0, layerUsed);
            }

            // The fresh buffers hold exactly what the follower held: nothing left to zero.
            std::swap (follower->loopBuffer, grown.loop);
            std::swap (follower->overdubLayer, grown.layer);
            // Must follow the swap, so that getCapacity gives the size of the fresh buffers.
            follower->ledger.reset (follower->getCapacity());
        }

        follower->inputSource.exchange (kSourceHarmonies);
        follower->harmoniesLeader.exchange (leader);
        return true;
    };

    bool linked = false;
    changeTracks ([&] { linked = link (false); });

    // The second try reads the follower's state again, since blocks may have run in between. With
    // mayCarry set it always links.
    if (! linked)
        runWithAudioHeldOff ([&] { link (true); });

    // The old buffers, now in `grown`, are freed here, off the audio thread.
    return true;
}

// Ends the leader's link. Returns true only if the follower was cleared; false means either that
// there was no link to end or that the follower keeps its sound as an independent loop.
bool LoopEngine::unlinkHarmoniesTrack (int leaderIndex)
{
    const auto* leader = getTrack (leaderIndex);

    if (leader == nullptr)
        return false;

    auto* follower = followerOf (*leader);

    if (follower == nullptr)
        return false;

    // A follower that must be looked through for sound (a loop, neither armed nor recording) is
    // looked through with blocks held off, as that takes time with its length; any other is
    // unlinked between two blocks. False when it needs the look and may not do it.
    bool cleared = false;

    const auto unlink = [&] (bool mayLook) {
        const auto state = follower->state.load();
        // An armed or recording follower counts as emptied whatever its buffers hold, so its
        // unfinished take is cleared.
        const bool emptied = follower->length.load() <= 0 || state == State::Armed || state == State::Recording;

        if (! emptied && ! mayLook)
            return false;

        bool holdsAudio = false;

        if (! emptied)
        {
            settleTrackAudio (*follower);
            // The loop may be longer than its buffer, and only samples that exist can be looked
            // at.
            const int n = std::min (follower->getCapacity(), follower->length.load());

            const auto anyAbove = [] (const juce::AudioBuffer<float>& buffer, int numSamples) {
                // JUCE's cleared flag answers for a silent buffer without reading its samples.
                if (numSamples <= 0 || buffer.hasBeenCleared())
                    return false;

                // Any sample other than zero counts as sound, however quiet.
                for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                    if (buffer.getMagnitude (ch, 0, numSamples) > 0.0f)
                        return true;

                return false;
            };

            holdsAudio = anyAbove (follower->loopBuffer, n) || anyAbove (follower->overdubLayer, std::min (follower->getLayerCapacity(), n));
        }

        follower->harmoniesLeader.exchange (nullptr);
        follower->inputSource.exchange (kSourceNone);

        if (! holdsAudio)
        {
            clearTrack (*follower);
            cleared = true;
            return true;
        }

        // The overdub came from the leader through the sync; on its own the follower goes on as a
        // playing loop.
        if (state == State::Overdub)
            follower->state.exchange (State::Playing);

        return true;
    };

    bool done = false;
    changeTracks ([&] { done = unlink (false); });

    if (! done)
        runWithAudioHeldOff ([&] { unlink (true); });

    return cleared;
}

// Drops only the pointers. Each former follower keeps the state, length and input source it had.
void LoopEngine::unlinkAllHarmoniesTracks()
{
    changeTracks ([this] {
        for (auto& track : tracks)
            track->harmoniesLeader.exchange (nullptr);
    });
}

LoopTrack* LoopEngine::followerOf (const LoopTrack& leader) const noexcept
{
    for (const auto& track : tracks)
        if (track->harmoniesLeader.load() == &leader)
            return track.get();

    return nullptr;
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

// The reverse of getHarmoniesTrackIndex: from a follower to its leader, or -1 for a track that
// follows none.
int LoopEngine::getHarmoniesLeaderIndex (int trackIndex) const noexcept
{
    const auto* track = getTrack (trackIndex);
    const auto* leader = track != nullptr ? track->harmoniesLeader.load() : nullptr;

    if (leader == nullptr)
        return -1;

    for (int i = 0; i < getNumTracks(); ++i)
        if (tracks[(size_t) i].get() == leader)
            return i;

    return -1;
}

// Makes each follower mirror its leader's transport. It compares with the previous call to notice
// a new recording, so it has to run repeatedly.
void LoopEngine::syncHarmoniesFollowers() noexcept
{
    for (auto& track : tracks)
    {
        auto& t = *track;
        t.syncStartOffset = -1;

        const auto* leader = t.harmoniesLeader.load();

        if (leader == nullptr)
            continue;

        // A follower that cannot hold the leader's loop is shown as Empty: with a leader of 96000
        // samples, a capacity of 48000 is not enough.
        if (t.getCapacity() == 0 || t.getCapacity() < leader->length.load())
        {
            t.state.exchange (State::Empty);
            t.length.exchange (0);
            continue;
        }

        const bool leaderRecording = leader->state.load() == State::Recording;

        // Raised only on the change into Recording, so once per take and not on every call.
        if (leaderRecording && ! t.leaderWasRecording)
            t.harmoniesRecordingStarted.exchange (true);

        t.leaderWasRecording = leaderRecording;

        // Each field is a separate atomic, so another thread reading meanwhile can see new and old
        // values mixed. Gain, mute and effects remain the follower's own.
        t.state.exchange (leader->state.load());
        t.length.exchange (leader->length.load());
        t.writePosition.exchange (leader->writePosition.load());
        t.playPosition.exchange (leader->playPosition.load());
        t.closeQueued.exchange (leader->closeQueued.load());
        t.queuedCloseLength.exchange (leader->queuedCloseLength.load());
        t.startQueued.exchange (leader->startQueued.load());
        t.recordStartOffset.exchange (leader->recordStartOffset.load());
        t.stopAfterClose.exchange (leader->stopAfterClose.load());
        t.undone.exchange (leader->undone.load());
        t.undoRequest.exchange (leader->undoRequest.load());
        t.beats.exchange (leader->beats.load());
    }
}
