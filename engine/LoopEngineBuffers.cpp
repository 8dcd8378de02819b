#include "core/DevLog.h"
#include "engine/LoopEngine.h"
#include "engine/PageResidency.h"

using State = LoopStateMachine::State;
using Event = LoopStateMachine::Event;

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
[[gnu::noinline]] void copyRecordingForGrowth (juce::AudioBuffer<float>& grown, const juce::AudioBuffer<float>& recording, int start,
                                               int numSamples)
{
    if (numSamples <= 0)
        return;

    for (int ch = 0; ch < std::min (grown.getNumChannels(), recording.getNumChannels()); ++ch)
        juce::FloatVectorOperations::copy (grown.getWritePointer (ch, start), recording.getReadPointer (ch, start), numSamples);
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
    // At least the growth lead, so that the first grow request leaves the lead to serve it.
    const int perBuffer = (kEmptyTrackBytes / 2 - kAllocationSlackBytes) / (std::max (1, numChannels) * (int) sizeof (float));
    const int lead = (int) std::ceil (kGrowLeadSeconds * rate);
    return std::min ({ (int) (kMaxLoopSeconds * rate), (int) (kInitialLoopSeconds * rate), std::max (perBuffer, lead) });
}

bool LoopEngine::prepareLoopBuffer (bool preserveLoops)
{
    const double rate = sampleRate.load() > 0.0 ? sampleRate.load() : kFallbackSampleRate;
    const int channels = getLoopChannelCount();
    const int newMax = (int) (kMaxLoopSeconds * rate);
    const int newInitial = initialCapacityFor (rate, channels);

    const auto fits = [&] (const LoopTrack& t) {
        return t.getCapacity() == newInitial && t.loopBuffer.getNumChannels() == channels && t.getLayerCapacity() == newInitial
               && t.overdubLayer.getNumChannels() == channels;
    };

    // Everything a track may need is made before the change: fresh buffers for a track that keeps no
    // audio, and the effects' lines at the new rate. A track whose loop is kept keeps its buffers.
    struct Plan
    {
        std::optional<TrackBuffers> fresh;
        std::unique_ptr<TrackEffects::Resources> effects;
    };

    std::vector<Plan> plans (tracks.size());

    try
    {
        // The growth thread swaps no buffer meanwhile.
        const juce::ScopedLock readers (bufferReadLock);

        for (size_t i = 0; i < tracks.size(); ++i)
        {
            const auto& t = *tracks[i];

            if (! fits (t) && ! (preserveLoops && keepsAudioAcrossPreparation (t)))
                plans[i].fresh = allocateTrackBuffers (channels, newInitial);

            plans[i].effects = TrackEffects::makeResources (rate);
        }
    }
    catch (const std::bad_alloc&)
    {
        DevLog::write ("Could not prepare the loop buffers: out of memory; the tracks keep their buffers");
        return false;
    }

    // Swapped in between two blocks: a few constant steps a track.
    changeTracks ([&] {
        maxLoopSamples.exchange (newMax);
        initialLoopSamples.exchange (newInitial);

        for (size_t i = 0; i < tracks.size(); ++i)
        {
            auto& t = *tracks[i];
            t.effects.adopt (*plans[i].effects);

            if (! preserveLoops)
            {
                if (plans[i].fresh.has_value())
                {
                    std::swap (t.loopBuffer, plans[i].fresh->loop);
                    std::swap (t.overdubLayer, plans[i].fresh->layer);
                    t.ledger.reset (newInitial);
                }

                clearTrack (t);
                continue;
            }

            keepAcrossPreparation (t, newMax);

            // A track that came to hold audio since the plan keeps its buffers; one that lost it
            // gets the right size from the growth pass.
            if (plans[i].fresh.has_value() && ! keepsAudioAcrossPreparation (t))
            {
                std::swap (t.loopBuffer, plans[i].fresh->loop);
                std::swap (t.overdubLayer, plans[i].fresh->layer);
                t.ledger.reset (newInitial);
            }
        }
    });

    DevLog::write ("Prepared loop buffer: " + juce::String (getNumTracks()) + " track(s), " + juce::String (channels)
                   + " channel(s), 600 seconds max" + (preserveLoops ? ", loops preserved" : ""));
    return true; // the old buffers and lines are freed here, off the audio thread
}

bool LoopEngine::keepsAudioAcrossPreparation (const LoopTrack& t) noexcept
{
    return t.hasLoop() || (t.state.load() == State::Recording && t.getRecordedLength() > 0);
}

void LoopEngine::keepAcrossPreparation (LoopTrack& t, int newMax)
{
    // A take recording now closes at what it holds; an overdub ends, its layer kept for undo.
    if (t.state.load() == State::Recording)
    {
        const int recorded = std::min (t.getRecordedLength(), newMax);

        if (recorded > 0)
        {
            t.stopAfterClose.exchange (false);
            closeTrackForPlayback (t, recorded, Event::PlaybackStarted);
        }
        else
        {
            // Nothing recorded yet: armed again, to start at the next chance.
            clearTrack (t);
            t.state.exchange (State::Armed);
            t.pendingEvent.exchange ((int) Event::ArmedWaiting);
        }
    }
    else if (t.state.load() == State::Overdub)
    {
        applyTransition (t, LoopStateMachine::pressOverdubbing());
    }

    // A loop longer than the new maximum is cut to it.
    const int length = t.length.load();

    if (length > newMax)
    {
        t.length.exchange (newMax);
        t.playPosition.exchange (t.playPosition.load() % newMax);
    }

    t.writePosition.exchange (std::min (t.writePosition.load(), newMax));
    t.queuedCloseLength.exchange (std::min (t.queuedCloseLength.load(), newMax));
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

    // A loop longer than the audio its buffers held plays the rest as silence again.
    const int length = std::min (snapshot.length, maximum);
    track.length.exchange (length);
    track.writePosition.exchange (std::min (snapshot.writePosition, std::max (a, length)));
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
    serveGrowth (true);
}

void LoopEngine::serveGrowth (bool resizeEmptied)
{
    const juce::ScopedLock service (growthServiceLock);

    {
        const juce::ScopedLock readers (bufferReadLock);
        growthSerials.clear();

        for (const auto& track : tracks)
            growthSerials.push_back (track->serial);
    }

    for (const auto serial : growthSerials)
    {
        growTrack (serial);
        giveWholeBuffers (serial);

        if (resizeEmptied)
            shrinkEmptiedTrack (serial);
    }
}

int LoopEngine::readCapacity (const LoopTrack& track) const noexcept
{
    const juce::ScopedLock readers (bufferReadLock);
    return track.getCapacity();
}

void LoopEngine::startGrowthThread()
{
    growthThread.startThread (juce::Thread::Priority::high);
}

void LoopEngine::stopGrowthThread()
{
    growthThread.stopThread (10 * kGrowthPollMs + 2000);
}

void LoopEngine::GrowthThread::run()
{
    while (! threadShouldExit())
    {
        // Only recordings: an emptied track's buffers are the message thread's to resize.
        engine.serveGrowth (false);
        wait (kGrowthPollMs);
    }
}

int LoopEngine::indexOfTrack (const LoopTrack& track) const noexcept
{
    for (size_t i = 0; i < tracks.size(); ++i)
        if (tracks[i].get() == &track)
            return (int) i;

    return -1;
}

void LoopEngine::growTrack (juce::uint32 serial)
{
    int channels = 0, e = 0, c = 0, index = 0;
    uint32_t take = 0;

    {
        const juce::ScopedLock readers (bufferReadLock);
        auto* t = findTrackBySerial (serial);

        if (t == nullptr || ! t->growRequest.exchange (false))
            return;

        channels = t->loopBuffer.getNumChannels();
        e = t->getCapacity();
        c = (int) std::min ((long long) maxLoopSamples.load(), 2LL * e);
        take = t->recordingTake.load();
        index = indexOfTrack (*t);

        if (channels == 0 || c <= e || t->growFailedTake.load() == (juce::int64) take)
            return;
    }

    TrackBuffers grown;

    try
    {
        grown = allocateTrackBuffers (channels, c);
    }
    catch (const std::bad_alloc&)
    {
        // The audio thread closes this take once it fills the buffer; a later take may grow.
        changeTracks ([&] {
            auto* t = findTrackBySerial (serial);

            if (t != nullptr && t->recordingTake.load() == take)
                t->growFailedTake.store ((juce::int64) take);
        });

        DevLog::write ("Could not grow the loop buffer of track " + juce::String (index + 1)
                       + ": out of memory; the recording stops at " + juce::String (e) + " samples");
        return;
    }

    // The track as it was planned for: a take that ended meanwhile (closed, cleared, recorded
    // anew) or buffers swapped meanwhile keep what they have. With the buffers kept in place, or inside a change.
    const auto sameTake = [&]() -> LoopTrack* {
        auto* t = findTrackBySerial (serial);
        return t != nullptr && t->recordingTake.load() == take && t->getCapacity() == e ? t : nullptr;
    };

    // The recorded part is copied in slices under bufferReadLock alone, which keeps the buffers in
    // place: the audio thread only writes beyond it while this take records. What is left for the
    // swap is at most kTailSamples more than the audio recorded during the last slice.
    constexpr int kSliceSamples = 1 << 20, kTailSamples = 1 << 13;
    int copied = 0;

    for (;;)
    {
        const juce::ScopedLock readers (bufferReadLock);
        auto* t = sameTake();

        if (t == nullptr)
            return;

        const int recorded = juce::jlimit (0, e, t->getRecordedLength());

        if (recorded - copied <= kTailSamples)
            break;

        const int n = std::min (recorded - copied, kSliceSamples);
        copyRecordingForGrowth (grown.loop, t->loopBuffer, copied, n);
        copied += n;
    }

    if (growthCopyMade)
        growthCopyMade();

    changeTracks ([&] {
        auto* t = sameTake();

        if (t == nullptr)
            return;

        const int recorded = juce::jlimit (0, e, t->getRecordedLength());

        for (int ch = 0; ch < channels && recorded > copied; ++ch)
            grown.loop.copyFrom (ch, copied, t->loopBuffer, ch, copied, recorded - copied);

        std::swap (t->loopBuffer, grown.loop);
        std::swap (t->overdubLayer, grown.layer);

        // A recording owes no commit, and the new buffers hold nothing a clear left.
        t->ledger.reset (c);
    });

    // The old buffers, now in `grown`, are freed here, off the audio thread.
}

void LoopEngine::giveWholeBuffers (juce::uint32 serial)
{
    struct Need
    {
        juce::uint32 serial = 0;
        int channels = 0;
    };

    Need own, follower;
    int length = 0, index = 0;
    uint32_t take = 0, generation = 0;

    {
        const juce::ScopedLock readers (bufferReadLock);
        auto* t = findTrackBySerial (serial);

        if (t == nullptr || ! t->wholeBuffersRequest.exchange (false) || ! t->overdubPending.load())
            return;

        length = t->length.load();
        take = t->recordingTake.load();
        generation = t->ledger.getGeneration();
        index = indexOfTrack (*t);

        const auto channelsOf = [this] (const LoopTrack& x) {
            return x.loopBuffer.getNumChannels() > 0 ? x.loopBuffer.getNumChannels() : getLoopChannelCount();
        };

        if (! t->buffersHoldLoop())
            own = { serial, channelsOf (*t) };

        // A harmonies follower mirrors the overdub only with buffers of its leader's length.
        if (const auto* f = followerOf (*t); f != nullptr && (f->getCapacity() < length || f->getLayerCapacity() < length))
            follower = { f->serial, channelsOf (*f) };
    }

    const int capacity = std::max (length, initialLoopSamples.load());
    TrackBuffers whole, wholeFollower;
    bool failed = false;

    try
    {
        if (own.serial != 0)
            whole = allocateTrackBuffers (own.channels, capacity);

        if (follower.serial != 0)
            wholeFollower = allocateTrackBuffers (follower.channels, capacity);
    }
    catch (const std::bad_alloc&)
    {
        failed = true;
    }

    // The loop as it is planned for: nothing was recorded, committed or cleared in it since.
    const auto sameLoop = [&]() -> LoopTrack* {
        auto* t = findTrackBySerial (serial);
        return t != nullptr && t->recordingTake.load() == take && t->ledger.getGeneration() == generation && t->length.load() == length
                   ? t
                   : nullptr;
    };

    // What the buffers hold of the loop is carried over, with the buffers kept in place: nothing
    // writes into a loop longer than its buffer meanwhile.
    if (! failed && own.serial != 0)
    {
        const juce::ScopedLock readers (bufferReadLock);

        if (const auto* t = sameLoop(); t != nullptr && ! t->buffersHoldLoop())
        {
            copyChannels (whole.loop, t->loopBuffer, std::min (length, t->getCapacity()));
            copyChannels (whole.layer, t->overdubLayer, std::min (length, t->getLayerCapacity()));
        }
    }

    bool refused = false;

    changeTracks ([&] {
        auto* t = sameLoop();

        // Only the overdub as it was asked for: one taken back, or a loop cleared or replaced
        // meanwhile, takes nothing.
        if (t == nullptr || ! t->overdubPending.load())
            return;

        t->overdubPending.exchange (false);

        if (failed)
        {
            t->pendingEvent.exchange ((int) Event::OverdubRefused);
            refused = true;
            return;
        }

        if (own.serial != 0 && ! t->buffersHoldLoop())
        {
            std::swap (t->loopBuffer, whole.loop);
            std::swap (t->overdubLayer, whole.layer);
            t->ledger.reset (t->getCapacity());
        }

        if (auto* f = followerOf (*t); f != nullptr && f->serial == follower.serial && (f->getCapacity() < length || f->getLayerCapacity() < length))
        {
            std::swap (f->loopBuffer, wholeFollower.loop);
            std::swap (f->overdubLayer, wholeFollower.layer);
            f->ledger.reset (f->getCapacity());
        }

        if (t->state.load() == State::Playing && t->buffersHoldLoop())
            startOverdub (*t);
    });

    if (refused)
        DevLog::write ("Could not give track " + juce::String (index + 1) + " buffers of its loop's " + juce::String (length)
                       + " samples: out of memory; the overdub is refused and the silent loop stays");

    // The replaced buffers, now in `whole` and `wholeFollower`, are freed here, off the audio thread.
}

void LoopEngine::shrinkEmptiedTrack (juce::uint32 serial)
{
    const int initial = initialLoopSamples.load();
    const int channels = getLoopChannelCount();
    uint32_t take = 0;

    {
        const juce::ScopedLock readers (bufferReadLock);
        auto* t = findTrackBySerial (serial);

        // A track with no buffers yet gets them from a preparation or when it is added.
        if (t == nullptr || t->loopBuffer.getNumChannels() == 0 || initial <= 0 || ! holdsNothing (*t))
            return;

        // Grown buffers go back to the initial size, and a kept loop's buffers, once emptied, to
        // the device's channels.
        if (t->getCapacity() == initial && t->getLayerCapacity() == initial && t->loopBuffer.getNumChannels() == channels
            && t->overdubLayer.getNumChannels() == channels)
            return;

        take = t->recordingTake.load();
    }

    TrackBuffers small;

    try
    {
        small = allocateTrackBuffers (channels, initial);
    }
    catch (const std::bad_alloc&)
    {
        return; // tried again at the next pass
    }

    changeTracks ([&] {
        auto* t = findTrackBySerial (serial);

        if (t == nullptr || t->recordingTake.load() != take || ! holdsNothing (*t))
            return;

        std::swap (t->loopBuffer, small.loop);
        std::swap (t->overdubLayer, small.layer);

        // The fresh buffers hold nothing, so the zeroing a clear left is dropped.
        t->ledger.reset (initial);
    });

    // The large buffers, now in `small`, are freed here, off the audio thread.
}

void LoopEngine::settleTrackAudio (LoopTrack& track)
{
    track.ledger.finish (track.loopBuffer, track.overdubLayer, std::min (track.length.load(), track.getLayerCapacity()));
}
