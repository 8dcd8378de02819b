/*
 * Commits or clears a long loop layer without touching all its samples at once. A commit records
 * whether the layer was kept and raises the generation; each chunk whose stamp is older still owes
 * its fold, which adds the layer to the loop if kept and then empties the layer. settleRange pays
 * that debt for a span about to be used, work pays it gradually within a budget, and finish pays
 * all of it. A long clear instead leaves a zeroing range that zeroUpTo and work advance.
 * readPlayed mixes loop and layer as they would sound, without settling anything.
 */
#include "engine/LoopBufferLedger.h"

namespace bramble
{

namespace
{
void clearSpan (juce::AudioBuffer<float>& buffer, int from, int to)
{
    const int end = std::min (to, buffer.getNumSamples());

    if (end <= from)
        return;

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        juce::FloatVectorOperations::clear (buffer.getWritePointer (ch, from), end - from);
}

void clearStart (juce::AudioBuffer<float>& buffer, int numSamples)
{
    // A buffer already marked clear is skipped, so repeated clears cost nothing.
    if (numSamples <= 0 || buffer.hasBeenCleared())
        return;

    // Clearing the whole buffer also sets its clear mark, which the per-channel clears below don't
    // do.
    if (numSamples >= buffer.getNumSamples())
    {
        buffer.clear();
        return;
    }

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, numSamples);
}
} // namespace

//==============================================================================
void LoopBufferLedger::reset (int newCapacity) noexcept
{
    capacity = std::max (0, newCapacity);
    // Rounded up so that the chunks cover the whole capacity: 10 samples over 4 chunks would give
    // 3 each, the last holding 1. The minimum of 1 keeps later divisions valid when the capacity
    // is 0.
    chunkSize = std::max (1, (capacity + kNumChunks - 1) / kNumChunks);
    // A stamp equal to the current generation means settled, so any pending folds are dropped
    // here.
    chunkGeneration.fill (generation);
    commitsSinceSweep = 0;
    sweepLeft = 0;
    zeroCursor = zeroEnd = 0;
}

void LoopBufferLedger::follow (const Buffer& loop) noexcept
{
    // Buffers swapped or resized without the ledger are taken as they are.
    if (loop.getNumSamples() != capacity)
        reset (loop.getNumSamples());
}

int LoopBufferLedger::chunksFor (int length) const noexcept
{
    return std::min (kNumChunks, (std::min (length, capacity) + chunkSize - 1) / chunkSize);
}

//==============================================================================
void LoopBufferLedger::commitLayer (Buffer& loop, Buffer& layer, int length, bool keep)
{
    follow (loop);

    // Filed under the old generation, before the increment, because chunks still stamped with it
    // hold this layer's samples. With generation 5, the flag goes to slot 5 % kKeptHistory and the
    // chunks stamped 5 become stale as the generation turns 6.
    kept[generation % kKeptHistory] = keep;
    publishedGeneration.store (++generation, std::memory_order_relaxed);
    sweepLeft = chunksFor (length);

    // A stale chunk is at most commitsSinceSweep generations old; the history must still hold
    // whether its layer was kept. Blocks serve one press each, so the sweep always wins.
    if (length <= kSliceSamples || ++commitsSinceSweep >= kKeptHistory - 1)
        settleAll (loop, layer, length);
}

void LoopBufferLedger::clear (Buffer& loop, Buffer& layer, int used)
{
    follow (loop);

    // Stamping every chunk as settled cancels pending folds, so old layer audio can't be added
    // back into the cleared loop.
    chunkGeneration.fill (++generation);
    publishedGeneration.store (generation, std::memory_order_relaxed);
    commitsSinceSweep = 0;
    sweepLeft = 0;

    const int n = std::min (used, capacity);

    if (n <= kSliceSamples)
    {
        clearStart (loop, n);
        clearStart (layer, std::min (n, layer.getNumSamples()));
        samplesWorked += std::max (0, n);
        return;
    }

    // An unfinished earlier clear may reach further than this one, so the larger end wins; the
    // cursor restarts because samples behind it may have been written since.
    zeroEnd = std::max (zeroEnd, n);
    zeroCursor = 0;
}

//==============================================================================
int LoopBufferLedger::settleChunk (Buffer& loop, Buffer& layer, int length, int chunk)
{
    if (chunkGeneration[(size_t) chunk] == generation)
        return 0;

    const int from = chunk * chunkSize;
    // The last chunk in use may be cut short: with chunkSize 100 and length 250, chunk 2 covers
    // 200 to 250. A chunk past the length gives n <= 0 and is only stamped.
    const int to = std::min ({ from + chunkSize, length, capacity, layer.getNumSamples() });
    const int n = to - from;

    if (n > 0)
    {
        // The chunk's own stamp picks the flag, since its samples date from that generation
        // however many commits followed. A layer that wasn't kept is just emptied.
        if (kept[chunkGeneration[(size_t) chunk] % kKeptHistory])
            for (int ch = 0; ch < std::min (loop.getNumChannels(), layer.getNumChannels()); ++ch)
                juce::FloatVectorOperations::add (loop.getWritePointer (ch, from), layer.getReadPointer (ch, from), n);

        clearSpan (layer, from, to);
        samplesWorked += n;
    }

    chunkGeneration[(size_t) chunk] = generation;
    // At least 1, so that a stale chunk without samples still uses up some of the budget in
    // work().
    return std::max (1, n);
}

void LoopBufferLedger::settleSpan (Buffer& loop, Buffer& layer, int length, int from, int to)
{
    if (to <= from)
        return;

    const int last = std::min (kNumChunks - 1, (to - 1) / chunkSize);

    for (int c = from / chunkSize; c <= last; ++c)
        settleChunk (loop, layer, length, c);
}

// Must run before new audio is written to the layer in this range; otherwise a later settle would
// treat it as part of the old layer and clear it.
void LoopBufferLedger::settleRange (Buffer& loop, Buffer& layer, int length, int start, int count)
{
    follow (loop);

    if (sweepLeft == 0 || length <= 0)
        return;

    const int n = std::min ({ count, length });
    // Wraps start into the loop, negatives included: with length 100, start -10 and count 30,
    // first is 90 and end 120, so 90 to 100 and then 0 to 20 are settled.
    const int first = ((start % length) + length) % length;
    const int end = first + n;

    settleSpan (loop, layer, length, first, std::min (end, length));

    if (end > length)
        settleSpan (loop, layer, length, 0, end - length);
}

void LoopBufferLedger::settleAll (Buffer& loop, Buffer& layer, int length)
{
    settleSpan (loop, layer, length, 0, std::min (length, capacity));
    commitsSinceSweep = 0;
    sweepLeft = 0;
}

//==============================================================================
void LoopBufferLedger::zeroUpTo (Buffer& loop, Buffer& layer, int end)
{
    follow (loop);

    if (zeroEnd == 0)
        return;

    // Everything before zeroCursor is already silent, so an end behind it does nothing and no
    // sample is zeroed twice in one pass.
    const int to = std::min (end, zeroEnd);

    if (to > zeroCursor)
    {
        clearSpan (loop, zeroCursor, to);
        clearSpan (layer, zeroCursor, to);
        samplesWorked += to - zeroCursor;
        zeroCursor = to;
    }

    if (zeroCursor >= zeroEnd)
        zeroCursor = zeroEnd = 0;
}

int LoopBufferLedger::work (Buffer& loop, Buffer& layer, int length, int budget)
{
    follow (loop);

    const auto before = samplesWorked;

    // Zeroing goes first and shares the budget. The sweep below gets a turn only if budget is
    // left, which means the zeroing has finished and can't wipe a freshly folded chunk.
    if (zeroEnd > 0 && budget > 0)
        zeroUpTo (loop, layer, zeroCursor + budget);

    const int chunks = chunksFor (length);

    // The budget is checked before each chunk, so the last one may overshoot it. Chunks already
    // settled by settleRange return 0 and cost nothing.
    for (int spent = (int) (samplesWorked - before); sweepLeft > 0 && spent < budget && chunks > 0; --sweepLeft)
    {
        // The cursor carries on from the previous sweep and wraps, so one step per chunk visits
        // each of them once wherever it starts. It also returns to 0 if a shorter length left it
        // out of range.
        sweepCursor = sweepCursor >= chunks - 1 ? 0 : sweepCursor + 1;
        spent += settleChunk (loop, layer, length, sweepCursor);
    }

    if (sweepLeft == 0)
        commitsSinceSweep = 0;

    return (int) (samplesWorked - before);
}

//==============================================================================
// Reads what the audio thread may be writing: a torn result is thrown away by the caller's
// sequence check, so the race is intended and kept out of the thread sanitizer's view.
__attribute__ ((no_sanitize ("thread"))) void LoopBufferLedger::readPlayed (const Buffer& loop, const Buffer& layer, int length,
                                                                            bool undone, int start, int count, Buffer& dest,
                                                                            int destStart) const noexcept
{
    // The last term stops the read where dest runs out of room after destStart.
    const int end = std::min ({ start + count, length, loop.getNumSamples(), dest.getNumSamples() - destStart + start });

    if (start < 0 || end <= start)
        return;

    // Buffers swapped since the ledger last saw them are taken as they are, as follow() would.
    const bool followed = loop.getNumSamples() == capacity;
    const int size = followed ? chunkSize : std::max (1, (loop.getNumSamples() + kNumChunks - 1) / kNumChunks);
    const int layerChannels = std::min (layer.getNumChannels(), dest.getNumChannels());

    // The samples are read even where a buffer is marked clear (then they are zero): the mark is
    // what the audio thread rewrites with every write pointer it takes.
    for (int ch = 0; ch < dest.getNumChannels(); ++ch)
    {
        auto* out = dest.getWritePointer (ch, destStart);
        // A loop with fewer channels than dest repeats its last one, while the layer is added only
        // to channels both have.
        const auto* in = loop.getReadPointer (std::min (ch, loop.getNumChannels() - 1), start);

        for (int i = 0; i < end - start; ++i)
            out[i] = in[i];
    }

    if (layerChannels == 0)
        return;

    for (int from = start; from < end;)
    {
        const int chunk = std::min (kNumChunks - 1, from / size);
        // Ends at the chunk boundary so that one stamp decides for the whole stretch; advancing by
        // at least one sample guarantees the loop ends.
        const int to = std::max (from + 1, std::min (end, (chunk + 1) * size));
        const auto stamp = followed ? chunkGeneration[(size_t) chunk] : generation;
        // A current chunk holds the newest layer, heard unless undone. A stale chunk holds an
        // earlier layer not yet folded, so its kept flag decides and undone has no say.
        const bool counts = stamp == generation ? ! undone : kept[stamp % kKeptHistory];
        const int layerTo = std::min (to, layer.getNumSamples());

        if (counts && layerTo > from)
        {
            for (int ch = 0; ch < layerChannels; ++ch)
            {
                auto* out = dest.getWritePointer (ch, destStart + from - start);
                const auto* in = layer.getReadPointer (ch, from);

                for (int i = 0; i < layerTo - from; ++i)
                    out[i] += in[i];
            }
        }

        from = to;
    }
}

void LoopBufferLedger::finish (Buffer& loop, Buffer& layer, int length)
{
    follow (loop);

    // Zeroing comes before the folds, since the reverse order would erase what they add to the
    // loop.
    if (zeroEnd > 0)
        zeroUpTo (loop, layer, zeroEnd);

    if (sweepLeft > 0)
        settleAll (loop, layer, length);
}

} // namespace bramble
