/*
 * Takes loop tracks from empty through arming, recording, overdubbing and playback back to empty.
 * pressTrack and stopTrack choose an action from the track's state; the block functions then start
 * waiting tracks on a boundary or trigger, write samples and end takes. A finished take goes
 * through closeTrackForPlayback, which fixes the loop length and the play position before the
 * state changes. Merging a layer and zeroing a cleared buffer are only noted in the track's
 * ledger, so code that touches the samples must first ask the ledger to catch up. Outcomes are
 * reported through pendingEvent.
 */
#include "engine/LoopEngine.h"

using State = LoopStateMachine::State;
using Event = LoopStateMachine::Event;

namespace
{
// Peak level that starts a sync recording: 0.01 of full scale, or -40 dB.
constexpr float kSyncNoiseFloor = 0.01f;
} // namespace

//==============================================================================
void LoopEngine::pressTrack (LoopTrack& t)
{
    switch (t.state.load())
    {
        case State::Empty:
        {
            const bool sounding = anyTrackSounds();

            if (followingTempoClock() && ! sounding)
            {
                // Only the first active track restarts the clock. With a count-in it starts one
                // bar below zero: for a bar of 96000 samples at -96000, so position 0 comes a bar
                // later.
                if (! anyTrackActive())
                    tempoClockPosition.exchange (clickCountIn.load() ? -(long long) getTempoBarLength() : 0);

                // Must come before the state is set, because clearTrack ends by setting Empty and
                // would undo the arming.
                clearTrack (t);
                t.state.exchange (State::Armed);
                t.pendingEvent.exchange ((int) Event::ArmedWaiting);
            }
            else if (syncRecord.load() && ! sounding)
            {
                clearTrack (t);
                t.state.exchange (State::Armed);
                t.pendingEvent.exchange ((int) Event::ArmedWaiting);
            }
            else
            {
                applyTransition (t, LoopStateMachine::pressEmpty (sounding));

                // A new take number keeps a growth failure noted for an earlier take from ending
                // this one in recordTrack.
                if (t.state.load() == State::Recording)
                    t.recordingTake.fetch_add (1);
            }

            break;
        }

        case State::Armed:
            break;

        case State::Recording:
        {
            const int recorded = t.getRecordedLength();
            const int minimum = getMinimumRecordingSamples();

            // A press that comes too early is reported but does not end the take; recording goes
            // on.
            if (recorded < minimum)
            {
                t.pendingEvent.exchange ((int) Event::PressIgnoredTooShort);
                break;
            }

            closeRecording (t, recorded, false);
            break;
        }

        case State::Overdub:
            applyTransition (t, LoopStateMachine::pressOverdubbing());
            break;

        case State::Playing:
        {
            if (t.buffersHoldLoop())
            {
                startOverdub (t);
                break;
            }

            // A loop longer than its buffers overdubs once the growth service has swapped buffers
            // of its length in; a second press takes the wait back.
            const bool wait = ! t.overdubPending.load();
            t.overdubPending.exchange (wait);
            t.wholeBuffersRequest.exchange (wait);

            if (wait)
                t.pendingEvent.exchange ((int) Event::OverdubWaits);

            break;
        }

        case State::Stopped:
        {
            if (! t.hasLoop())
                break;

            // A second press before the boundary takes the queued start back.
            if (t.startQueued.load())
            {
                t.startQueued.exchange (false);
                break;
            }

            const bool clock = followingTempoClock();

            // While something else sets the time, the loop waits for the boundary that
            // tryStartQueuedTrack looks for.
            if (findMasterTrackIndex() >= 0 || (clock && anyTrackActive()))
            {
                t.startQueued.exchange (true);
                break;
            }

            // Nothing else is active, so clock and loop start together from 0.
            if (clock)
            {
                tempoClockPosition.exchange (0);
                t.playPosition.exchange (0);
            }

            applyTransition (t, LoopStateMachine::pressStopped (true));
            break;
        }
    }
}

void LoopEngine::startOverdub (LoopTrack& t)
{
    // The follower goes first because committing t resets t.undone; in the other order the
    // follower would copy false and keep a layer that had been undone.
    if (auto* follower = followerOf (t))
    {
        follower->undone.exchange (t.undone.load());
        commitOverdub (*follower);
    }

    commitOverdub (t);
    applyTransition (t, LoopStateMachine::pressPlaying());
}

void LoopEngine::commitOverdub (LoopTrack& x)
{
    const int length = x.length.load();

    if (length <= 0)
        return;

    // Only noted here: the layer is added into the loop chunk by chunk as the loop is used.
    const int n = std::min ({ length, x.getLayerCapacity(), x.getCapacity() });
    // The length is capped by both buffers, and the last argument tells the ledger whether the old
    // layer still counts, which it does not after an undo.
    x.ledger.commitLayer (x.loopBuffer, x.overdubLayer, n, ! x.undone.load());

    x.undone.exchange (false);
    x.layerDirty.exchange (false);
}

void LoopEngine::closeRecording (LoopTrack& t, int recorded, bool stopAfterClose)
{
    // At once without a master; else on the master's grid: trimmed back when late, queued otherwise.
    t.stopAfterClose.exchange (stopAfterClose);
    const int master = getEffectiveMasterLength();

    // Without a master there is no grid, so the recorded length itself becomes the loop length.
    if (master <= 0)
    {
        closeTrackForPlayback (t, recorded, Event::PlaybackStarted);
        return;
    }

    const auto q = LoopTiming::calculateQuantizedClose (recorded, master, getMinimumRecordingSamples(), getLateWindowSamples());

    if (q.late)
    {
        closeTrackForPlayback (t, q.length, Event::LateCloseTrimmed);
    }
    else
    {
        // recordTrack ends the take once the buffer position reaches this length.
        t.queuedCloseLength.exchange (q.length);
        t.closeQueued.exchange (true);
        t.pendingEvent.exchange ((int) Event::CloseQueued);
    }
}

void LoopEngine::stopTrack (LoopTrack& t)
{
    // A stop also withdraws a queued start and an overdub that was waiting for buffers.
    t.startQueued.exchange (false);
    t.overdubPending.exchange (false);

    const int recorded = t.getRecordedLength();
    const int minimum = getMinimumRecordingSamples();

    // A take of at least the minimum length is kept: it closes as a loop, on the grid if there is
    // a master, and then stops. A shorter one is left to the state machine's stop rule.
    if (t.state.load() == State::Recording && recorded >= minimum)
    {
        closeRecording (t, recorded, true);
        return;
    }

    applyTransition (t, LoopStateMachine::stop (t.state.load(), t.hasLoop()));
}

// Turns the take into a loop of the given length and starts it, or leaves it stopped if
// stopAfterClose was set. The play position is chosen so that the loop falls in with whatever
// already gives the time.
void LoopEngine::closeTrackForPlayback (LoopTrack& t, int length, Event event)
{
    const int n = length <= 0 ? 1 : std::min (length, t.getCapacity());
    // Read before writePosition is overwritten with the loop length, since the tempo clock case
    // below needs the true number of samples taken.
    const int w = t.writePosition.load();
    // Parts that a clear left unzeroed would otherwise be heard as old sound inside the new loop.
    t.ledger.zeroUpTo (t.loopBuffer, t.overdubLayer, n);

    t.length.exchange (n);
    t.writePosition.exchange (n);

    // On the tempo clock, samples past the loop end count as the start of the next round: 100500
    // written for a loop of 96000 give play position 4500. Otherwise the master's phase at the
    // block end is used, then the position of the first sounding track, and 0 when there is none.
    if (followingTempoClock())
        t.playPosition.exchange (std::max (0, w) % n);
    else if (masterPhaseAtBlockEnd >= 0)
        t.playPosition.exchange (masterPhaseAtBlockEnd % n);
    else if (const auto* master = firstSoundingTrack())
        t.playPosition.exchange (master->playPosition.load() % n);
    else
        t.playPosition.exchange (0);

    t.queuedCloseLength.exchange (0);
    t.closeQueued.exchange (false);
    t.recordStartOffset.exchange (0);
    t.growRequest.exchange (false);
    t.recordingTake.fetch_add (1);

    // The exchange uses the stop request up, so it cannot reach the next take. When it was set,
    // the caller's event gives way to PlaybackStopped.
    if (t.stopAfterClose.exchange (false))
    {
        t.playPosition.exchange (0);
        t.state.exchange (State::Stopped);
        t.pendingEvent.exchange ((int) Event::PlaybackStopped);
    }
    else
    {
        // Stored after length and position, so a reader that sees Playing finds both in place.
        t.state.exchange (State::Playing);
        t.pendingEvent.exchange ((int) event);
    }
}

//==============================================================================
void LoopEngine::recordArmedTrackFromMasterBoundary (LoopTrack& t, const float* const* inputs, int numInputs, int numSamples,
                                                     int masterPhase, int masterLength, int from)
{
    if (masterLength <= 0)
        return;

    // Looks for the sample on which the master wraps: phase 95900 in a length of 96000 is hit at i
    // = 100.
    for (int i = std::max (0, from); i < numSamples; ++i)
    {
        if ((int) (((long long) masterPhase + i) % masterLength) != 0)
            continue;

        t.state.exchange (State::Recording);
        t.writePosition.exchange (0);
        // The latency is stored as set: no more than a loop either way is used.
        const int maximum = maxLoopSamples.load();
        t.recordStartOffset.exchange (juce::jlimit (-maximum, maximum, recordLatencySamples.load()));
        t.pendingEvent.exchange ((int) Event::RecordingStarted);
        t.recordingTake.fetch_add (1);

        // A set number of bars closes the take by itself: 4 bars of 96000 queue 384000. The
        // product is formed in 64 bits and capped at the largest int.
        if (loopBars.load() > 0 && followingTempoClock())
        {
            t.queuedCloseLength.exchange ((int) std::min ((long long) masterLength * loopBars.load(), (long long) std::numeric_limits<int>::max()));
            t.closeQueued.exchange (true);
        }

        // The rest of this block belongs to the take; leaving it out would lose the samples right
        // after the boundary.
        recordTrack (t, inputs, numInputs, i, numSamples);
        return;
    }
}

int LoopEngine::recordSyncArmedTrack (LoopTrack& t, const float* const* inputs, int numInputs, int numSamples, int triggerOffset)
{
    int start;

    // A given offset comes first, held to the last sample of the block, then a MIDI trigger, then
    // the input level. The result is the start sample, or -1 when nothing has triggered.
    if (triggerOffset >= 0)
        start = std::min (numSamples - 1, triggerOffset);
    else if (t.midiSyncTriggered.exchange (false))
        start = 0;
    else
        start = firstSampleAboveNoiseFloor (t, inputs, numInputs, numSamples);

    if (start < 0)
        return -1;

    t.writePosition.exchange (0);
    t.recordStartOffset.exchange (0);
    t.state.exchange (State::Recording);
    t.pendingEvent.exchange ((int) Event::RecordingStarted);
    t.recordingTake.fetch_add (1);
    recordTrack (t, inputs, numInputs, start, numSamples);
    return start;
}

int LoopEngine::firstSampleAboveNoiseFloor (const LoopTrack& t, const float* const* inputs, int numInputs, int numSamples) const noexcept
{
    const int channels = t.loopBuffer.getNumChannels();

    if (channels == 0)
        return -1;

    const int source = t.inputSource.load();
    const int padChannels = padMix.getNumChannels();
    const int padSamples = padChannels > 0 ? padMix.getNumSamples() : 0;

    for (int j = 0; j < numSamples; ++j)
    {
        float level = 0.0f;

        for (int k = 0; k < channels; ++k)
        {
            level = std::max (level, std::abs (readTrackSourceAtSample (source, k, inputs, numInputs, j)));

            // Pads can trigger as well, since recordTrack mixes them into tracks that are not
            // followers. With fewer pad channels than track channels, the last one is reused.
            if (j < padSamples)
                level = std::max (level, std::abs (padMix.getSample (std::min (k, padChannels - 1), j)));
        }

        if (level >= kSyncNoiseFloor)
            return j;
    }

    return -1;
}

void LoopEngine::recordTrack (LoopTrack& t, const float* const* inputs, int numInputs, int startSample, int endSample)
{
    int w = t.writePosition.load();
    // w counts samples since the take began, k is the place in the buffer. With an offset of 256,
    // k starts at -256 and the first 256 samples are skipped, which moves late input back into
    // place. A negative offset starts k above 0 instead.
    int k = w - t.recordStartOffset.load();
    const int capacity = t.getCapacity();
    const int channels = t.loopBuffer.getNumChannels();
    const int source = t.inputSource.load();
    const bool addPads = ! t.isFollower();

    // What a clear left to zero is zeroed before this block's samples are written.
    t.ledger.zeroUpTo (t.loopBuffer, t.overdubLayer, std::min (capacity, std::max (0, k + endSample - startSample)));

    int j = startSample;

    for (; j < endSample && k < capacity; ++j, ++k, ++w)
    {
        if (k < 0)
            continue;

        for (int c = 0; c < channels; ++c)
        {
            float x = readTrackSourceAtSample (source, c, inputs, numInputs, j);

            if (addPads)
                x += delayedPadSample (c, j);

            t.loopBuffer.setSample (c, k, x);
        }
    }

    t.writePosition.exchange (w);

    const int maximum = maxLoopSamples.load();

    const double rate = sampleRate.load();
    const int lead = (int) (kGrowLeadSeconds * (rate > 0.0 ? rate : kFallbackSampleRate));

    // Growth is asked for at four fifths of the capacity, or the lead time before its end,
    // whichever comes first. For 480000 samples the first mark is 384000. Dividing before
    // multiplying keeps large capacities from overflowing.
    if (capacity < maximum && w > std::min ((capacity / 5) * 4, capacity - lead))
        t.growRequest.exchange (true);

    // The order of these tests decides which event is reported. The overall maximum comes first,
    // then a full buffer whose growth failed for this very take, then samples left over, and last
    // a queued close. A buffer filled exactly at the block end stays open, as no sample has been
    // lost yet.
    if (k >= maximum)
    {
        closeTrackForPlayback (t, maximum, Event::MaxLengthReached);
    }
    else if (k >= capacity && t.growFailedTake.load() == (juce::int64) t.recordingTake.load())
    {
        // No memory to grow into: the take keeps what the buffer holds.
        closeTrackForPlayback (t, capacity, Event::OutOfMemory);
    }
    else if (j < endSample)
    {
        // A sample found the buffer full before the growth came: the take closes at what it
        // holds rather than go on later at the same place with the time between cut out.
        closeTrackForPlayback (t, capacity, Event::GrowthTooLate);
    }
    else if (t.closeQueued.load() && t.queuedCloseLength.load() > 0 && k >= t.queuedCloseLength.load())
        closeTrackForPlayback (t, t.queuedCloseLength.load(), Event::PlaybackStarted);
}

void LoopEngine::overdubTrackAtSample (LoopTrack& t, const float* const* inputs, int numInputs, int sampleIndex)
{
    const int n = t.length.load();
    const int channels = t.loopBuffer.getNumChannels();

    // Until the buffers can hold the whole loop, nothing is overdubbed.
    if (n <= 0 || n > t.getLayerCapacity() || ! t.buffersHoldLoop() || channels > t.overdubLayer.getNumChannels())
        return;

    // What arrives now is placed back by the recording latency: play position 100 with a latency
    // of 256 in a loop of 48000 lands on 47844.
    const long long position = (long long) t.playPosition.load() - recordLatencySamples.load();
    const int idx = (int) (((position % n) + n) % n);
    const int source = t.inputSource.load();
    const bool addPads = ! t.isFollower();
    // commitOverdub only noted its merge, so this sample must be settled before the layer is read
    // and overwritten; otherwise the earlier layer would be lost here.
    t.ledger.settleRange (t.loopBuffer, t.overdubLayer, n, idx, 1);

    for (int c = 0; c < channels; ++c)
    {
        float y = t.overdubLayer.getSample (c, idx) * kOverdubFeedback + readTrackSourceAtSample (source, c, inputs, numInputs, sampleIndex);

        if (addPads)
            y += delayedPadSample (c, sampleIndex);

        // Limits the layer alone, not its sum with the loop.
        t.overdubLayer.setSample (c, idx, juce::jlimit (-1.0f, 1.0f, y));
    }

    t.layerDirty.exchange (true);
}

// Starts a queued loop on the master's next wrap within this block and returns that sample's
// offset, or -1 if the wrap lies further on. Without a master it starts at sample 0.
int LoopEngine::tryStartQueuedTrack (LoopTrack& t, int masterPhase, int masterLength, int numSamples)
{
    int start = -1;

    if (masterLength <= 0)
    {
        start = 0;
    }
    else
    {
        for (int s = 0; s < numSamples; ++s)
        {
            if ((int) (((long long) masterPhase + s) % masterLength) == 0)
            {
                start = s;
                break;
            }
        }
    }

    if (start < 0)
        return -1;

    // Set before the state, so playback does not begin at an old position.
    t.playPosition.exchange (0);
    t.state.exchange (State::Playing);
    t.pendingEvent.exchange ((int) Event::PlaybackStarted);
    t.startQueued.exchange (false);
    return start;
}

//==============================================================================
void LoopEngine::clearTrack (LoopTrack& track)
{
    if (auto* follower = followerOf (track))
        clearTrack (*follower);

    // Must be read before both values are zeroed below. The larger one covers a running take,
    // whose length may still be 0, as well as a closed loop.
    const int n = std::min (std::max (track.writePosition.load(), track.length.load()), track.getCapacity());

    track.ledger.clear (track.loopBuffer, track.overdubLayer, n);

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
    track.overdubPending.exchange (false);
    track.recordStartOffset.exchange (0);
    track.growRequest.exchange (false);
    track.stopAfterClose.exchange (false);
    track.midiSyncTriggered.exchange (false);
    track.gain.exchange (1.0f);
    track.muted.exchange (false);
    // Makes a growth result that belongs to the dropped take no longer match.
    track.recordingTake.fetch_add (1);
    track.clearCount.fetch_add (1);

    retireTrackMidi (track);
    // Empty is stored last among the track's own values, after its old positions, flags and MIDI
    // have been dealt with.
    track.state.exchange (State::Empty);

    // The bar length is forgotten only when no tagged track and no tempo remain to need it.
    // Written as a negated comparison, the test also treats a NaN tempo as none.
    if (! anyTrackTagged() && ! (tempoBpm.load() > 0.0))
        projectBeatsPerBar.exchange (0);
}

void LoopEngine::clearAllTracksUnderLock()
{
    changeTracks ([this] {
        // A follower can be cleared twice, through its owner and by its own turn; the second time
        // its length and write position are already 0.
        for (auto& track : tracks)
            clearTrack (*track);
    });

    globalLoopEvent.exchange (kAllLoopsClearedEvent);
}
