/*
 * Feeds a LoopEngine generated input block by block and keeps all it puts out, so that a sample
 * can be looked up by its absolute position. The running count of processed samples ties the two
 * together: input is asked for from that count on, and it advances only once the block's output is
 * stored. Loops can also be written straight into a track, without recording them first.
 */
#include "EngineHarness.h"

#include "AllocationCounter.h"

namespace bramble::test
{

EngineHarness::EngineHarness (double rate, int blockSize, int numTracks, int inputs, int outputCount)
    : numInputs (inputs), numOutputs (outputCount)
{
    engine.prepare (rate, blockSize, numOutputs);
    engine.prepareLoopBuffer (false);

    for (int i = 0; i < numTracks; ++i)
        engine.addTrack();

    outputs.resize ((size_t) numOutputs);
}

float EngineHarness::stepCode (int channel, long long sample) noexcept
{
    // Distinct for every sample of a 4000-sample window and every channel, always below 1.
    return (float) (sample % 4000 + 1) / 8192.0f + (float) channel * 0.5f;
}

float EngineHarness::longCode (int channel, long long sample) noexcept
{
    // 65521 is prime and does not divide 7919, so the remainders differ for 65521 samples in a
    // row. The largest value, 65521 / 262144, stays just under the 0.25 between channels.
    return (float) ((sample * 7919) % 65521 + 1) / 262144.0f + (float) channel * 0.25f;
}

void EngineHarness::process (int numSamples)
{
    inputBlock.assign ((size_t) numInputs, std::vector<float> ((size_t) numSamples));
    outputBlock.assign ((size_t) numOutputs, std::vector<float> ((size_t) numSamples, 0.0f));
    inputPointers.clear();
    outputPointers.clear();

    for (int c = 0; c < numInputs; ++c)
    {
        for (int i = 0; i < numSamples; ++i)
            inputBlock[(size_t) c][(size_t) i] = input (c, processed + i);

        inputPointers.push_back (inputBlock[(size_t) c].data());
    }

    for (auto& channel : outputBlock)
        outputPointers.push_back (channel.data());

    {
        // The inner scope holds the engine's call alone: the harness's own vectors allocate before
        // and after it and must not be counted, nor must the growth below.
        const ScopedAllocationCounter counter;
        engine.processAudioBlock (inputPointers.data(), numInputs, outputPointers.data(), numOutputs, numSamples);
        engineAllocations += counter.count();
        engineReleases += counter.releaseCount();
    }

    if (servesGrowth)
        engine.growTrackBuffersIfRequested();

    for (int c = 0; c < numOutputs; ++c)
        outputs[(size_t) c].insert (outputs[(size_t) c].end(), outputBlock[(size_t) c].begin(), outputBlock[(size_t) c].end());

    processed += numSamples;
}

void EngineHarness::run (long long total, const std::vector<int>& blockSizes)
{
    size_t next = 0;

    while (total > 0)
    {
        // The last block is cut to what is left: 100 samples in blocks of 64 run as 64 and 36.
        // blockSizes must not be empty, and its sizes must be positive.
        const int n = (int) std::min<long long> (total, blockSizes[next]);
        process (n);
        total -= n;
        next = (next + 1) % blockSizes.size();
    }
}

void EngineHarness::fillLoop (int index, int length, const Signal& content, LoopStateMachine::State state)
{
    auto& t = track (index);
    engine.runWithAudioHeldOff ([&] {
        // A loop this long was recorded into buffers grown for it, doubling as the engine grows them.
        if (length > t.getCapacity() && t.getCapacity() > 0)
        {
            auto capacity = t.getCapacity();

            // From 1000, a loop of 3000 gives 2000, then 4000. The engine's maximum caps this, so
            // length must not exceed it.
            while (capacity < length && capacity < engine.getMaxLoopSamples())
                capacity = std::min (engine.getMaxLoopSamples(), 2 * capacity);

            const auto channels = t.loopBuffer.getNumChannels();
            // Keeps the old samples and clears the added ones; layer and ledger get the same
            // capacity.
            t.loopBuffer.setSize (channels, capacity, true, true);
            t.overdubLayer.setSize (channels, capacity, true, true);
            t.ledger.reset (capacity);
        }

        for (int ch = 0; ch < t.loopBuffer.getNumChannels(); ++ch)
            for (int k = 0; k < length; ++k)
                t.loopBuffer.setSample (ch, k, content (ch, k));

        t.length = length;
        t.writePosition = length;
        t.playPosition = 0;
        t.state = state;

        // A new take, as a recording's close makes one.
        t.recordingTake.fetch_add (1);
    });
}

} // namespace bramble::test
