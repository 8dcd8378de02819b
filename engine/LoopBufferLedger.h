#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace bramble
{

//==============================================================================
/**
    The deferred work on a track's loop and layer buffers: the commit of an overdub layer into
    the loop and the zeroing after a clear, spread over blocks so that no block does work that
    grows with the loop's length.

    A commit only notes that the current layer is finished and whether it is kept. The buffers
    are split into kNumChunks chunks, each stamped with the layer generation its layer samples
    belong to; a stale chunk is brought up to date (its layer added into the loop or dropped,
    then zeroed) before anything reads or writes it, and by a sweep of a bounded slice a block.
    A clear zeroes the used part of both buffers from the start in slices, and always before a
    new recording writes there. Work of at most kSliceSamples is done at once.

    Audio thread, or the message thread while it holds the engine lock.
*/
class LoopBufferLedger
{
public:
    using Buffer = juce::AudioBuffer<float>;

    static constexpr int kNumChunks = 4096;
    static constexpr int kSliceSamples = 16384;

    /** Takes the buffers (of capacity samples) as they are: no pending commit, nothing to zero. */
    void reset (int capacity) noexcept;

    /** Finishes the current layer of a loop of length samples: added into the loop when kept,
        else dropped; the next layer starts empty.
    */
    void commitLayer (Buffer& loop, Buffer& layer, int length, bool keep);

    /** Drops the pending commits and zeroes the first used samples of both buffers. */
    void clear (Buffer& loop, Buffer& layer, int used);

    /** Settles the chunks under count samples from start, wrapping at the loop's length. */
    void settleRange (Buffer& loop, Buffer& layer, int length, int start, int count);

    /** Zeroes what a clear left to zero below end; call before writing there. */
    void zeroUpTo (Buffer& loop, Buffer& layer, int end);

    /** One block's share: zeroing, then the sweep, of about budget samples in all (a chunk may
        take it past); returns the samples worked.
    */
    int work (Buffer& loop, Buffer& layer, int length, int budget = kSliceSamples);

    /** Whether commits are outrunning the sweep, so that its work should come first. */
    bool isUrgent() const noexcept { return commitsSinceSweep >= kKeptHistory / 2; }

    /** Does everything left: the buffers then hold exactly the loop and its current layer. */
    void finish (Buffer& loop, Buffer& layer, int length);

    bool isIdle() const noexcept { return sweepLeft == 0 && zeroEnd == 0; }

    /** Writes what a loop of length samples plays over count samples from start (within the
        loop) into dest from destStart: the loop plus, chunk by chunk, the layer where it counts
        (the current one unless undone, an earlier one when it was kept). Changes nothing, so a
        thread that must not take the engine lock may call it inside a BufferWriteSequence
        window, keeping what it wrote only when the window closes whole.
    */
    void readPlayed (const Buffer& loop, const Buffer& layer, int length, bool undone, int start, int count, Buffer& dest,
                     int destStart) const noexcept;

    /** Advances with every commit and clear: a reader that sees it move knows the layers changed
        their meaning. Any thread; where readPlayed is called, checked the same way as its result.
    */
    uint32_t getGeneration() const noexcept { return publishedGeneration.load (std::memory_order_relaxed); }

    /** Samples per channel added or zeroed so far, so that a test can see the work per block. */
    long long getSamplesWorked() const noexcept { return samplesWorked; }

private:
    //==============================================================================
    static constexpr int kKeptHistory = 4096;

    void follow (const Buffer& loop) noexcept;
    int chunksFor (int length) const noexcept;
    int settleChunk (Buffer& loop, Buffer& layer, int length, int chunk);
    void settleAll (Buffer& loop, Buffer& layer, int length);
    void settleSpan (Buffer& loop, Buffer& layer, int length, int from, int to);

    std::array<uint32_t, kNumChunks> chunkGeneration {};
    std::array<bool, kKeptHistory> kept {};
    int capacity = -1;
    int chunkSize = 1;
    uint32_t generation = 1;

    // generation as other threads read it: stored after every change, lock-free.
    std::atomic<uint32_t> publishedGeneration { 1 };
    int commitsSinceSweep = 0;
    int sweepCursor = 0;
    int sweepLeft = 0;
    int zeroCursor = 0;
    int zeroEnd = 0;
    long long samplesWorked = 0;
};

} // namespace bramble
