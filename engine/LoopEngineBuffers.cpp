#include "core/DevLog.h"
#include "engine/LoopEngine.h"
#include "engine/PageResidency.h"

using State = LoopStateMachine::State;

namespace
{
void copyChannels (juce::AudioBuffer<float>& dest, const juce::AudioBuffer<float>& source, int numSamples)
{
    if (numSamples <= 0 || source.getNumChannels() == 0)
        return;

    for (int ch = 0; ch < dest.getNumChannels(); ++ch)
        dest.copyFrom (ch, 0, source, std::min (ch, source.getNumChannels() - 1), 0, numSamples);
}

// The unlocked part of a growth: reads only samples, never the buffer's own fields, since the
// audio thread keeps recording into the same buffer meanwhile.
[[gnu::noinline]] void copyRecordingForGrowth (juce::AudioBuffer<float>& grown, const juce::AudioBuffer<float>& recording, int numSamples)
{
    if (numSamples <= 0)
        return;

    for (int ch = 0; ch < std::min (grown.getNumChannels(), recording.getNumChannels()); ++ch)
        juce::FloatVectorOperations::copy (grown.getWritePointer (ch), recording.getReadPointer (ch), numSamples);
}

juce::AudioBuffer<float> copyOfStart (const juce::AudioBuffer<float>& source, int numSamples)
{
    juce::AudioBuffer<float> copy;

    if (numSamples > 0 && source.getNumChannels() > 0)
    {
        copy.setSize (source.getNumChannels(), numSamples);

        for (int ch = 0; ch < source.getNumChannels(); ++ch)
            copy.copyFrom (ch, 0, source, ch, 0, numSamples);
    }

    return copy;
}

// What the allocator and the page rounding add to a buffer beyond its samples, kept free of the
// empty track's budget.
constexpr int kAllocationSlackBytes = 4096;

// Nothing a clear left: no loop, nothing recorded, not recording, and not mirroring a leader that
// records or plays.
bool holdsNothing (const LoopTrack& t) noexcept
{
    const auto state = t.state.load();

    if ((state != State::Empty && state != State::Armed) || t.length.load() != 0 || t.writePosition.load() != 0)
        return false;

    const auto* leader = t.harmoniesLeader.load();
    return leader == nullptr || (leader->state.load() == State::Empty && leader->length.load() == 0);
}
} // namespace

//==============================================================================
LoopEngine::TrackBuffers LoopEngine::allocateTrackBuffers (int channels, int samples)
{
    TrackBuffers buffers;

    for (auto* buffer : { &buffers.loop, &buffers.layer })
    {
        buffer->setSize (channels, samples);
        bramble::clearResident (*buffer);
    }

    return buffers;
}

int LoopEngine::initialCapacityFor (double rate, int numChannels) noexcept
{
    const int perBuffer = (kEmptyTrackBytes / 2 - kAllocationSlackBytes) / (std::max (1, numChannels) * (int) sizeof (float));
    return std::min ({ (int) (kMaxLoopSeconds * rate), (int) (kInitialLoopSeconds * rate), perBuffer });
}

bool LoopEngine::prepareLoopBuffer (bool preserveLoops)
{
    const double rate = sampleRate.load() > 0.0 ? sampleRate.load() : kFallbackSampleRate;
    const int channels = getLoopChannelCount();
    const int newMax = (int) (kMaxLoopSeconds * rate);
    const int newInitial = initialCapacityFor (rate, channels);

    const auto logPrepared = [&] {
        DevLog::write ("Prepared loop buffer: " + juce::String (getNumTracks()) + " track(s), " + juce::String (channels)
                       + " channel(s), 600 seconds max" + (preserveLoops ? ", loops preserved" : ""));
    };

    const auto logFailure = [&] {
        DevLog::write ("Could not prepare the loop buffers: out of memory; the tracks keep their buffers");
    };

    if (! preserveLoops)
    {
        // Every buffer that changes size is allocated and zero-filled before the lock.
        std::vector<std::optional<TrackBuffers>> fresh (tracks.size());

        try
        {
            for (size_t i = 0; i < tracks.size(); ++i)
                if (tracks[i]->getCapacity() != newInitial || tracks[i]->loopBuffer.getNumChannels() != channels
                    || tracks[i]->getLayerCapacity() != newInitial || tracks[i]->overdubLayer.getNumChannels() != channels)
                    fresh[i] = allocateTrackBuffers (channels, newInitial);
        }
        catch (const std::bad_alloc&)
        {
            logFailure();
            return false;
        }

        {
            const ScopedTrackChange change (*this);
            maxLoopSamples.exchange (newMax);
            initialLoopSamples.exchange (newInitial);

            for (size_t i = 0; i < tracks.size(); ++i)
            {
                if (fresh[i].has_value())
                {
                    std::swap (tracks[i]->loopBuffer, fresh[i]->loop);
                    std::swap (tracks[i]->overdubLayer, fresh[i]->layer);
                }

                tracks[i]->effects.prepare (rate);
                clearTrack (*tracks[i]);
            }
        }

        logPrepared();
        return true; // the old buffers are freed here, outside the lock
    }

    const ScopedTrackChange change (*this);

    for (auto& track : tracks)
        settleTrackAudio (*track);

    const auto snapshots = snapshotPreparedTracks();
    std::vector<TrackBuffers> fresh;

    try
    {
        for (size_t i = 0; i < tracks.size(); ++i)
        {
            const int audio = std::min (snapshots[i].audio.getNumSamples(), newMax);
            fresh.push_back (allocateTrackBuffers (channels, std::max (audio, newInitial)));
        }
    }
    catch (const std::bad_alloc&)
    {
        logFailure();
        return false;
    }

    maxLoopSamples.exchange (newMax);
    initialLoopSamples.exchange (newInitial);

    for (size_t i = 0; i < tracks.size(); ++i)
    {
        std::swap (tracks[i]->loopBuffer, fresh[i].loop);
        std::swap (tracks[i]->overdubLayer, fresh[i].layer);
        tracks[i]->effects.prepare (rate);
        restorePreparedTrack (*tracks[i], snapshots[i], channels);
    }

    logPrepared();
    return true;
}

std::vector<LoopEngine::PreparedTrackSnapshot> LoopEngine::snapshotPreparedTracks() const
{
    std::vector<PreparedTrackSnapshot> snapshots;
    snapshots.reserve (tracks.size());

    for (const auto& track : tracks)
    {
        const auto& t = *track;
        PreparedTrackSnapshot s;

        const int n = std::min (t.getCapacity(), std::max (t.length.load(), t.writePosition.load()));
        s.audio = copyOfStart (t.loopBuffer, n);
        s.layerDirty = t.layerDirty.load();

        if (s.layerDirty)
            s.overdubLayer = copyOfStart (t.overdubLayer, std::min (t.getLayerCapacity(), n));

        s.undone = t.undone.load();
        s.length = t.length.load();
        s.writePosition = t.writePosition.load();
        s.playPosition = t.playPosition.load();
        s.queuedCloseLength = t.queuedCloseLength.load();
        s.state = t.state.load();
        s.inputSource = t.inputSource.load();
        s.closeQueued = t.closeQueued.load();
        s.gain = t.gain.load();
        s.muted = t.muted.load();
        s.midiInDeviceId = t.getMidiInDeviceId();
        s.midiInChannel = t.midiInChannel.load();
        s.midiOutDeviceId = t.getMidiOutDeviceId();
        s.midiOutChannel = t.midiOutChannel.load();
        snapshots.push_back (std::move (s));
    }

    return snapshots;
}

void LoopEngine::restorePreparedTrack (LoopTrack& track, const PreparedTrackSnapshot& snapshot, int numChannels)
{
    const int maximum = maxLoopSamples.load();
    const int a = std::min (snapshot.audio.getNumSamples(), maximum);

    if (a <= 0)
    {
        clearTrack (track);
        track.inputSource.exchange (snapshot.inputSource);
        return;
    }

    const int capacity = std::max (a, initialLoopSamples.load());

    for (auto* buffer : { &track.loopBuffer, &track.overdubLayer })
    {
        if (buffer->getNumSamples() != capacity || buffer->getNumChannels() != numChannels)
            buffer->setSize (numChannels, capacity);

        buffer->clear();
    }

    const int layerSamples = std::min (snapshot.overdubLayer.getNumSamples(), a);

    if (snapshot.layerDirty && layerSamples > 0)
    {
        copyChannels (track.overdubLayer, snapshot.overdubLayer, layerSamples);
        track.layerDirty.exchange (true);
        track.undone.exchange (snapshot.undone);
    }
    else
    {
        track.layerDirty.exchange (false);
        track.undone.exchange (false);
    }

    copyChannels (track.loopBuffer, snapshot.audio, a);
    track.ledger.reset (capacity);

    const int length = std::min (snapshot.length, a);
    track.length.exchange (length);
    track.writePosition.exchange (std::min (snapshot.writePosition, a));
    track.playPosition.exchange (length > 0 ? snapshot.playPosition % length : 0);

    const int queued = std::min (snapshot.queuedCloseLength, maximum);
    track.queuedCloseLength.exchange (queued);
    track.closeQueued.exchange (snapshot.closeQueued && queued > 0);

    track.inputSource.exchange (snapshot.inputSource);
    track.gain.exchange (snapshot.gain);
    track.muted.exchange (snapshot.muted);

    track.setMidiInDeviceId (snapshot.midiInDeviceId);
    track.setMidiOutDeviceId (snapshot.midiOutDeviceId);

    track.midiInChannel.exchange (snapshot.midiInChannel);
    track.midiOutChannel.exchange (snapshot.midiOutChannel);
    track.recordingTake.fetch_add (1);

    track.state.exchange (length > 0 ? snapshot.state : State::Empty);
}

void LoopEngine::growTrackBuffersIfRequested()
{
    for (int index = 0; index < getNumTracks(); ++index)
    {
        growTrack (index);
        shrinkEmptiedTrack (*tracks[(size_t) index]);
    }
}

void LoopEngine::growTrack (int index)
{
    auto& t = *tracks[(size_t) index];

    if (! t.growRequest.exchange (false))
        return;

    const int channels = t.loopBuffer.getNumChannels();
    const int e = t.getCapacity();
    const int c = (int) std::min ((long long) maxLoopSamples.load(), 2LL * e);
    const auto take = t.recordingTake.load();

    if (channels == 0 || c <= e || t.growFailedTake.load() == (juce::int64) take)
        return;

    TrackBuffers grown;

    try
    {
        grown = allocateTrackBuffers (channels, c);
    }
    catch (const std::bad_alloc&)
    {
        {
            // The audio thread closes this take once it fills the buffer; a later take may grow.
            const juce::ScopedLock sl (engineLock);

            if (t.recordingTake.load() == take)
                t.growFailedTake.store ((juce::int64) take);
        }

        DevLog::write ("Could not grow the loop buffer of track " + juce::String (index + 1)
                       + ": out of memory; the recording stops at " + juce::String (e) + " samples");
        return;
    }

    // The bulk of the recorded part is copied without the lock: the audio thread only
    // writes beyond it while this take records.
    const auto recordedPart = [&] { return juce::jlimit (0, e, t.getRecordedLength()); };
    const int copied = recordedPart();
    copyRecordingForGrowth (grown.loop, t.loopBuffer, copied);

    if (growthCopyMade)
        growthCopyMade();

    {
        const ScopedTrackChange change (*this);

        // A take that ended meanwhile (closed, cleared, recorded anew) keeps its buffers.
        if (t.recordingTake.load() != take || t.getCapacity() != e)
            return;

        const int recorded = recordedPart();

        for (int ch = 0; ch < channels && recorded > copied; ++ch)
            grown.loop.copyFrom (ch, copied, t.loopBuffer, ch, copied, recorded - copied);

        std::swap (t.loopBuffer, grown.loop);
        std::swap (t.overdubLayer, grown.layer);

        // A recording owes no commit, and the new buffers hold nothing a clear left.
        t.ledger.reset (c);
    }

    // The old buffers, now in `grown`, are freed here without the lock.
}

void LoopEngine::shrinkEmptiedTrack (LoopTrack& t)
{
    const int initial = initialLoopSamples.load();
    const int channels = t.loopBuffer.getNumChannels();

    if (channels == 0 || initial <= 0 || (t.getCapacity() <= initial && t.getLayerCapacity() <= initial) || ! holdsNothing (t))
        return;

    const auto take = t.recordingTake.load();
    TrackBuffers small;

    try
    {
        small = allocateTrackBuffers (channels, initial);
    }
    catch (const std::bad_alloc&)
    {
        return; // tried again at the next tick
    }

    {
        const ScopedTrackChange change (*this);

        if (t.recordingTake.load() != take || ! holdsNothing (t))
            return;

        std::swap (t.loopBuffer, small.loop);
        std::swap (t.overdubLayer, small.layer);

        // The fresh buffers hold nothing, so the zeroing a clear left is dropped.
        t.ledger.reset (initial);
    }

    // The large buffers, now in `small`, are freed here without the lock.
}

void LoopEngine::settleTrackAudio (LoopTrack& track)
{
    track.ledger.finish (track.loopBuffer, track.overdubLayer, std::min (track.length.load(), track.getLayerCapacity()));
}
