#include "engine/LoopEngine.h"
#include "engine/PageResidency.h"

#include <chrono>
#include <thread>

using State = LoopStateMachine::State;

namespace
{
// Blocks that began within this long, or within three of their periods, mean a device runs.
constexpr juce::uint32 kBlocksIdleMs = 20;

// How long a change waits for a block to take it before the asking thread runs it itself.
constexpr juce::uint32 kServeTimeoutMs = 250;

// How long a slice request waits for a block to copy it.
constexpr juce::uint32 kSliceTimeoutMs = 100;

juce::uint32 nowMs() noexcept
{
    return juce::Time::getMillisecondCounter();
}

// Yields first, then sleeps a little between tries.
void pause (int tries) noexcept
{
    if (tries < 64)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for (std::chrono::microseconds (50));
}
} // namespace

//==============================================================================
bool LoopEngine::blocksRunElsewhere() const noexcept
{
    if (lastBlockThread.load() == juce::Thread::getCurrentThreadId())
        return false;

    const auto rate = sampleRate.load();
    const auto block = blockSize.load();
    const auto periodMs = rate > 0.0 && block > 0 ? (juce::uint32) (1000.0 * block / rate) : 0;
    const auto idle = std::max (kBlocksIdleMs, 3 * periodMs);
    return nowMs() - (juce::uint32) lastBlockStartMs.load() < idle;
}

bool LoopEngine::holdsAudioOff() const noexcept
{
    return audioHeldOff.load() && audioHolder.load() == juce::Thread::getCurrentThreadId();
}

void LoopEngine::holdAudioOff() noexcept
{
    audioHolder.store (juce::Thread::getCurrentThreadId());
    audioHeldOff.store (true);

    // A block that began before the hold ends on its own; one after it plays nothing.
    for (int tries = 0; audioInBlock.load(); ++tries)
        pause (tries);
}

void LoopEngine::releaseAudio() noexcept
{
    audioHolder.store (nullptr);
    audioHeldOff.store (false);
}

void LoopEngine::runWithAudioHeldOff (const std::function<void()>& change)
{
    if (holdsAudioOff())
    {
        change();
        return;
    }

    const juce::ScopedLock readers (bufferReadLock);
    const juce::ScopedLock list (trackListLock);
    holdAudioOff();
    change();
    releaseAudio();
}

void LoopEngine::runTrackChange (TrackChange& request)
{
    if (holdsAudioOff())
    {
        request.run (request.context);
        return;
    }

    // Snapshot readers and the MIDI threads stay out until the change ran.
    const juce::ScopedLock readers (bufferReadLock);
    const juce::ScopedLock list (trackListLock);

    if (blocksRunElsewhere())
    {
        {
            const juce::ScopedLock post (engineLock);
            pendingTrackChange.store (&request);
        }

        const auto start = nowMs();

        // Blocks that stop coming (a device that stops or restarts) leave the change to this thread.
        for (int tries = 0; ! request.done.load (std::memory_order_acquire) && nowMs() - start < kServeTimeoutMs && blocksRunElsewhere(); ++tries)
            pause (tries);

        if (request.done.load (std::memory_order_acquire))
            return;

        bool takenBack = false;

        {
            const juce::ScopedLock post (engineLock);
            takenBack = pendingTrackChange.load() == &request;

            if (takenBack)
                pendingTrackChange.store (nullptr);
        }

        // A block took it just now and runs it.
        if (! takenBack)
        {
            for (int tries = 0; ! request.done.load (std::memory_order_acquire); ++tries)
                pause (tries);

            return;
        }
    }

    holdAudioOff();
    request.run (request.context);
    releaseAudio();
}

void LoopEngine::serveTrackChange() noexcept
{
    if (pendingTrackChange.load (std::memory_order_acquire) == nullptr)
        return;

    const juce::ScopedTryLock post (engineLock);

    if (! post.isLocked())
        return;

    if (auto* request = pendingTrackChange.exchange (nullptr))
    {
        request->run (request->context);
        request->done.store (true, std::memory_order_release);
    }
}

//==============================================================================
void LoopEngine::visitTracksInPlace (const std::function<void (LoopTrack&, int)>& visit)
{
    const juce::ScopedLock readers (bufferReadLock);

    for (int i = 0; i < getNumTracks(); ++i)
        visit (*tracks[(size_t) i], i);
}

bool LoopEngine::readTrackBetweenBlocks (juce::uint32 serial, int attempts, const std::function<void (const LoopTrack&)>& read)
{
    const juce::ScopedLock readers (bufferReadLock);
    const auto* track = findTrackBySerial (serial);

    if (track == nullptr)
        return false;

    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        if (const auto window = bufferWrites.beginRead(); window.has_value())
        {
            read (*track);

            if (bufferWrites.endRead (*window))
                return true;
        }

        std::this_thread::yield();
    }

    return false;
}

bool LoopEngine::anyTrackHoldsLoop() const noexcept
{
    for (const auto& track : tracks)
        if (track->length.load() > 0 && track->getCapacity() > 0)
            return true;

    return false;
}

//==============================================================================
void LoopEngine::servePublishedSlice() noexcept
{
    auto* request = pendingSlice.exchange (nullptr, std::memory_order_acquire);

    if (request == nullptr)
        return;

    auto* t = findTrackBySerial (request->serial);
    auto& dest = *request->dest;
    request->copied = false;

    if (t != nullptr && t->loopBuffer.getNumChannels() == dest.getNumChannels())
    {
        const auto length = t->length.load();
        const auto end = request->start + request->count;

        request->take = t->recordingTake.load();
        request->generation = t->ledger.getGeneration();
        request->undone = t->undone.load();
        request->length = length;

        if (end <= std::min (length, t->getCapacity()) && end <= dest.getNumSamples())
        {
            t->ledger.readPlayed (t->loopBuffer, t->overdubLayer, length, request->undone, request->start, request->count, dest, request->start);
            request->copied = true;
        }
    }

    request->done.store (true, std::memory_order_release);
}

bool LoopEngine::readPublishedSlice (SliceRequest& request)
{
    pendingSlice.store (&request, std::memory_order_release);
    const auto start = nowMs();

    for (int tries = 0; ! request.done.load (std::memory_order_acquire) && nowMs() - start < kSliceTimeoutMs; ++tries)
        pause (tries);

    if (request.done.load (std::memory_order_acquire))
        return true;

    auto* expected = &request;

    if (pendingSlice.compare_exchange_strong (expected, nullptr))
        return false;

    // A block took it just now and copies it.
    for (int tries = 0; ! request.done.load (std::memory_order_acquire); ++tries)
        pause (tries);

    return true;
}

bool LoopEngine::copyPlayedAudio (juce::uint32 serial, int numSamples, juce::AudioBuffer<float>& dest, TakeCheck check)
{
    const auto fail = [&dest] {
        dest.setSize (0, 0);
        return false;
    };

    int channels = 0;

    {
        const juce::ScopedLock readers (bufferReadLock);
        const auto* track = findTrackBySerial (serial);

        if (track == nullptr)
            return fail();

        channels = track->loopBuffer.getNumChannels();
    }

    dest.setSize (channels, std::max (0, numSamples), false, false, true);

    // A fresh buffer's pages fault in at their first write: take those faults here, before the
    // copy. Every sample is written below, so nothing is cleared.
    bramble::makeResident (dest);

    // What the copy stands on: a clear, a new take, a commit or an undo meanwhile changes what
    // the track plays as a whole, and the copy is then no longer one take.
    std::optional<juce::uint32> take;
    uint32_t generation = 0;
    bool undone = false;

    const auto sameTake = [&] (juce::uint32 nowTake, uint32_t nowGeneration, bool nowUndone, int length, int capacity) {
        const bool first = ! take.has_value();
        const bool unchanged = check == TakeCheck::asItPlays || first || (*take == nowTake && generation == nowGeneration && undone == nowUndone);
        return unchanged && numSamples <= std::min (length, capacity);
    };

    int slice = kReadSliceSamples;
    int failedWindows = 0;
    auto lastSlice = std::chrono::steady_clock::now();

    // Blocks that leave no gap between them (an overloaded engine, a test that runs them back to
    // back) would starve the reader: once windows have failed for kNoGapMs, each block copies a
    // bounded slice for it at its end, until a block no longer comes.
    bool published = false;

    for (int start = 0; start < numSamples;)
    {
        int count = std::min (slice, numSamples - start);
        bool copied = false;

        if (published)
        {
            count = std::min (kPublishedSliceSamples, numSamples - start);
            SliceRequest request;
            request.serial = serial;
            request.start = start;
            request.count = count;
            request.dest = &dest;

            if (readPublishedSlice (request))
            {
                if (! request.copied || ! sameTake (request.take, request.generation, request.undone, request.length, request.length))
                    return fail();

                copied = true;

                if (! take.has_value())
                {
                    take = request.take;
                    generation = request.generation;
                    undone = request.undone;
                }

                snapshotSlicesPublished.fetch_add (1);
            }
            else
            {
                // No block came: the windows between blocks are open again.
                published = false;
                lastSlice = std::chrono::steady_clock::now();
                continue;
            }
        }
        else
        {
            const juce::ScopedLock readers (bufferReadLock);
            auto* t = findTrackBySerial (serial);

            if (t == nullptr || t->loopBuffer.getNumChannels() != channels)
                return fail();

            if (const auto window = bufferWrites.beginRead(); window.has_value())
            {
                const auto nowTake = t->recordingTake.load();
                const auto nowGeneration = t->ledger.getGeneration();
                const auto nowUndone = t->undone.load();
                const auto length = t->length.load();
                const bool same = sameTake (nowTake, nowGeneration, nowUndone, length, t->getCapacity());

                if (same)
                    t->ledger.readPlayed (t->loopBuffer, t->overdubLayer, length, nowUndone, start, count, dest, start);

                // The first whole window fixes what the rest of the copy must still find.
                if (bufferWrites.endRead (*window))
                {
                    if (! same)
                        return fail();

                    if (! take.has_value())
                    {
                        take = nowTake;
                        generation = nowGeneration;
                        undone = nowUndone;
                    }

                    copied = true;
                }
            }
        }

        if (! copied)
        {
            slice = std::max (kMinReadSliceSamples, slice / 2);

            if (++failedWindows <= kFailedWindowsBeforeSleep)
                std::this_thread::yield();
            else
                std::this_thread::sleep_for (std::chrono::microseconds (100));

            published = std::chrono::steady_clock::now() - lastSlice >= std::chrono::milliseconds (kNoGapMs);
            continue;
        }

        lastSlice = std::chrono::steady_clock::now();

        if (snapshotChunkCopied)
            snapshotChunkCopied (start, count);

        start += count;
        failedWindows = 0;
        slice = std::min (kReadSliceSamples, slice * 2);
    }

    return true;
}

//==============================================================================
void LoopEngine::swapTrackBuffers (LoopTrack& track, juce::AudioBuffer<float>& loop, juce::AudioBuffer<float>& layer)
{
    changeTracks ([&] {
        std::swap (track.loopBuffer, loop);
        std::swap (track.overdubLayer, layer);
        track.ledger.reset (track.getCapacity());
        track.layerDirty.exchange (false);
    });
}

bool LoopEngine::installStoppedLoop (LoopTrack& track, const juce::AudioBuffer<float>* audio, int n, int inputSource)
{
    n = std::max (0, n);

    // A buffer that held the loop keeps its channels; a larger one is made stereo. Silence keeps
    // them too, as it takes only an empty track's buffers.
    const bool silent = audio == nullptr && initialLoopSamples.load() > 0;
    const bool fits = (silent || track.getCapacity() >= n) && track.loopBuffer.getNumChannels() > 0;
    PreparedLoop prepared;

    if (! prepareStoppedLoop (audio, n, fits ? track.loopBuffer.getNumChannels() : 2, prepared))
        return false;

    installPreparedLoop (track, prepared, inputSource);

    // The replaced buffers are freed here, after the swap.
    return true;
}

bool LoopEngine::prepareStoppedLoop (const juce::AudioBuffer<float>* audio, int n, int channels, PreparedLoop& prepared) const
{
    n = std::max (0, n);
    auto& loop = prepared.loop;
    auto& layer = prepared.layer;

    try
    {
        // Silence takes what an empty track holds, whatever its length: the rest of it plays as
        // silence.
        const bool silent = audio == nullptr && initialLoopSamples.load() > 0;
        const int capacity = silent ? initialLoopSamples.load() : std::max (n, initialLoopSamples.load());
        loop.setSize (std::max (1, channels), capacity);
        layer.setSize (std::max (1, channels), capacity);
    }
    catch (const std::bad_alloc&)
    {
        loop.setSize (0, 0);
        layer.setSize (0, 0);
        return false;
    }

    // Every sample is written here, so the pages are resident before the swap.
    const int copied = audio != nullptr && audio->getNumChannels() > 0 ? std::min (n, audio->getNumSamples()) : 0;

    for (int ch = 0; ch < loop.getNumChannels(); ++ch)
    {
        if (copied > 0)
            loop.copyFrom (ch, 0, *audio, std::min (ch, audio->getNumChannels() - 1), 0, copied);

        if (loop.getNumSamples() > copied)
            juce::FloatVectorOperations::clear (loop.getWritePointer (ch, copied), loop.getNumSamples() - copied);
    }

    bramble::clearResident (layer);
    prepared.length = n;
    return true;
}

void LoopEngine::installPreparedLoop (LoopTrack& track, PreparedLoop& prepared, int inputSource)
{
    const int n = prepared.length;

    changeTracks ([&] {
        std::swap (track.loopBuffer, prepared.loop);
        std::swap (track.overdubLayer, prepared.layer);

        // The buffers hold exactly the loop: nothing left to commit or zero.
        track.ledger.reset (track.getCapacity());
        track.layerDirty.exchange (false);
        track.undone.exchange (false);
        track.undoRequest.exchange (false);
        track.inputSource.exchange (inputSource);
        track.length.exchange (n);
        track.writePosition.exchange (n);
        track.playPosition.exchange (0);
        track.queuedCloseLength.exchange (0);
        track.closeQueued.exchange (false);
        track.overdubPending.exchange (false);
        track.recordingTake.fetch_add (1);
        track.state.exchange (State::Stopped);
        track.pendingEvent.exchange (0);
    });
}
