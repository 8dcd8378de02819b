/*
 * Adds reverb to a stereo block in place: the mono sum feeds parallel combs for each channel,
 * whose sum then passes through all-passes in series. The delay lines share one float vector, each
 * with an offset, a size and a running index; setSampleRate lays them out and picks a run no
 * longer than the shortest line. processStereo cuts a block into such runs, and processRun sums
 * the combs' old output before it writes their damped feedback back into the same places.
 */
#include "engine/ChainReverb.h"

#include "engine/FourFloats.h"

#include <algorithm>
#include <cstring>

namespace bramble
{

namespace
{

// The framework reverb's tunings at 44.1 kHz and its scale factors.
constexpr int kCombTunings[] = { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 };
constexpr int kAllPassTunings[] = { 556, 441, 341, 225 };
// Added to each right-channel tuning before scaling, so that the two channels echo at different
// times: the first comb is 1116 samples on the left and 1139 on the right at 44.1 kHz.
constexpr int kStereoSpread = 23;
constexpr double kSmoothingSeconds = 0.01;
constexpr float kInputGain = 0.015f;
constexpr float kWetScale = 3.0f;
constexpr float kDryScale = 2.0f;
constexpr float kRoomScale = 0.28f;
constexpr float kRoomOffset = 0.7f;
constexpr float kDampScale = 0.4f;

/** Copies count samples of a ring from index on, wrapping at its end. */
void readRing (const float* ring, int size, int index, int count, float* destination) noexcept
{
    // One wrap is handled, so count must not exceed size. With size 1116, index 1000 and count
    // 128, first is 116 and the other 12 samples come from the ring's start.
    const int first = std::min (count, size - index);
    std::copy_n (ring + index, first, destination);
    std::copy_n (ring, count - first, destination + first);
}

/** The reverse of readRing. */
void writeRing (float* ring, int size, int index, int count, const float* source) noexcept
{
    const int first = std::min (count, size - index);
    std::copy_n (source, first, ring + index);
    std::copy_n (source + first, count - first, ring);
}

/** The next values of a smoother, or its target throughout when it does not glide. */
void fillSmoothed (juce::SmoothedValue<float>& smoother, float* destination, int count) noexcept
{
    if (! smoother.isSmoothing())
    {
        std::fill_n (destination, count, smoother.getTargetValue());
        return;
    }

    for (int i = 0; i < count; ++i)
        destination[i] = smoother.getNextValue();
}

/** Adds the stretches of a channel's combs sample by sample, from zero and in comb order. */
void sumCombs (const float* const* stretches, int numCombs, float* sum, int count) noexcept
{
    // Float sums round differently in another order, so both loops add the combs alike; the second
    // takes the up to three samples left over.
    int i = 0;

    for (; i + 4 <= count; i += 4)
    {
        FourFloats total {};

        for (int c = 0; c < numCombs; ++c)
            total += loadFour (stretches[c] + i);

        storeFour (sum + i, total);
    }

    for (; i < count; ++i)
    {
        float total = 0.0f;

        for (int c = 0; c < numCombs; ++c)
            total += stretches[c][i];

        sum[i] = total;
    }
}

// count must not exceed size, so one subtraction is enough: 1100 advanced by 128 in a line of 1116
// gives 112, and landing exactly on size gives 0.
int advanced (int index, int count, int size) noexcept
{
    index += count;
    return index >= size ? index - size : index;
}

} // namespace

//==============================================================================
ChainReverb::ChainReverb()
{
    // The targets come before the sample rate because resetting a smoother lands it on its target;
    // the other way round the first block would glide up from zero.
    setParameters (juce::Reverb::Parameters());
    setSampleRate (44100.0);
}

void ChainReverb::setSampleRate (double sampleRate)
{
    jassert (sampleRate > 0);
    // Integer division rounds down: at 48 kHz the tuning 1116 becomes 1214 samples. The floor of
    // one sample leaves each index a slot to point at.
    const int intSampleRate = (int) sampleRate;
    const auto sizeFor = [intSampleRate] (int tuning) { return std::max (1, (intSampleRate * tuning) / 44100); };

    int total = 0;
    longestRun = kMaxRun;

    // Lines lie end to end, so their offsets fit only the storage allocated from the same total.
    // At 8 kHz the shortest tuning, 225, gives 40 samples, and the run length shrinks from 128 to
    // 40.
    const auto place = [&] (Line& line, int size) {
        line = { total, size, 0 };
        total += size;
        longestRun = std::min (longestRun, size);
    };

    for (int i = 0; i < kNumCombs; ++i)
    {
        place (combs[i], sizeFor (kCombTunings[i]));
        place (combs[kNumCombs + i], sizeFor (kCombTunings[i] + kStereoSpread));
    }

    for (int i = 0; i < kNumAllPasses; ++i)
    {
        place (allPasses[0][i], sizeFor (kAllPassTunings[i]));
        place (allPasses[1][i], sizeFor (kAllPassTunings[i] + kStereoSpread));
    }

    storage.assign ((size_t) total, 0.0f);
    std::fill (std::begin (combLast), std::end (combLast), 0.0f);

    for (auto* smoother : { &damping, &feedback, &dryGain, &wetGain1, &wetGain2 })
        smoother->reset (sampleRate, kSmoothingSeconds);
}

void ChainReverb::setParameters (const juce::Reverb::Parameters& newParameters) noexcept
{
    const float wet = newParameters.wetLevel * kWetScale;
    dryGain.setTargetValue (newParameters.dryLevel * kDryScale);
    // At width 1 the cross gain wetGain2 is zero and each side keeps its own reverb; at width 0
    // both gains are half of wet and the two sides get the same wet signal.
    wetGain1.setTargetValue (0.5f * wet * (1.0f + newParameters.width));
    wetGain2.setTargetValue (0.5f * wet * (1.0f - newParameters.width));

    // Freezing shuts off the input and sets damping to 0 and feedback to 1, so each comb writes
    // back what it read and the tail holds. Otherwise a room size of 0.5 gives a feedback of 0.84
    // and a size of 1 gives 0.98, still below 1, so the tail dies away. gain has no smoother and
    // switches at the next run.
    const bool frozen = newParameters.freezeMode >= 0.5f;
    gain = frozen ? 0.0f : kInputGain;

    damping.setTargetValue (frozen ? 0.0f : newParameters.damping * kDampScale);
    feedback.setTargetValue (frozen ? 1.0f : newParameters.roomSize * kRoomScale + kRoomOffset);
}

void ChainReverb::reset() noexcept
{
    std::fill (storage.begin(), storage.end(), 0.0f);
    std::fill (std::begin (combLast), std::end (combLast), 0.0f);
}

void ChainReverb::swapLinesWith (ChainReverb& sized, double sampleRate) noexcept
{
    // Swapping vectors exchanges their buffers without allocating or freeing. Layout, indices,
    // comb states and run length must move along, because the offsets point into storage. gain and
    // the smoothers' targets stay this reverb's own.
    storage.swap (sized.storage);
    std::swap (combs, sized.combs);
    std::swap (allPasses, sized.allPasses);
    std::swap (combLast, sized.combLast);
    std::swap (longestRun, sized.longestRun);

    for (auto* smoother : { &damping, &feedback, &dryGain, &wetGain1, &wetGain2 })
        smoother->reset (sampleRate, kSmoothingSeconds);
}

//==============================================================================
void ChainReverb::processStereo (float* left, float* right, int numSamples) noexcept
{
    if (storage.empty())
        return;

    // A block of 300 samples at a run length of 128 is worked as 128, 128 and 44.
    for (int start = 0; start < numSamples; start += longestRun)
        processRun (left + start, right + start, std::min (longestRun, numSamples - start));
}

void ChainReverb::processRun (float* left, float* right, int numSamples) noexcept
{
    float input[kMaxRun], damp[kMaxRun], feedbackLevel[kMaxRun];
    float dry[kMaxRun], wet1[kMaxRun], wet2[kMaxRun];

    for (int i = 0; i < numSamples; ++i)
        input[i] = (left[i] + right[i]) * gain;

    fillSmoothed (damping, damp, numSamples);
    fillSmoothed (feedback, feedbackLevel, numSamples);
    fillSmoothed (dryGain, dry, numSamples);
    fillSmoothed (wetGain1, wet1, numSamples);
    fillSmoothed (wetGain2, wet2, numSamples);

    // What every comb puts out in this run was written before it, so each comb works on its
    // stretch of the ring in place; a stretch that wraps is worked on in a copy.
    alignas (16) float wrapped[kNumCombLanes][kMaxRun];
    float* stretches[kNumCombLanes];
    auto* data = storage.data();

    for (int c = 0; c < kNumCombLanes; ++c)
    {
        const auto& line = combs[c];
        const bool wraps = line.index + numSamples > line.size;
        stretches[c] = wraps ? wrapped[c] : data + line.offset + line.index;

        if (wraps)
            readRing (data + line.offset, line.size, line.index, numSamples, wrapped[c]);
    }

    // Summed from zero in the framework's order, four samples at a time.
    float outLeft[kMaxRun], outRight[kMaxRun];
    // Must come before runCombFeedback, which overwrites the stretches with what the combs will
    // put out one line length later.
    sumCombs (stretches, kNumCombs, outLeft, numSamples);
    sumCombs (stretches + kNumCombs, kNumCombs, outRight, numSamples);

    runCombFeedback (stretches, input, damp, feedbackLevel, numSamples);

    for (int c = 0; c < kNumCombLanes; ++c)
    {
        auto& line = combs[c];

        // The feedback went into the copy, so it has to return to the ring before the index moves
        // on.
        if (stretches[c] == wrapped[c])
            writeRing (data + line.offset, line.size, line.index, numSamples, wrapped[c]);

        line.index = advanced (line.index, numSamples, line.size);
    }

    runAllPasses (allPasses[0], outLeft, numSamples);
    runAllPasses (allPasses[1], outRight, numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        // The cross terms read outLeft and outRight rather than the block, so writing left first
        // does not disturb right.
        left[i] = outLeft[i] * wet1[i] + outRight[i] * wet2[i] + left[i] * dry[i];
        right[i] = outRight[i] * wet1[i] + outLeft[i] * wet2[i] + right[i] * dry[i];
    }
}

void ChainReverb::runCombFeedback (float* const* run, const float* input, const float* damp, const float* feedbackLevel,
                                   int numSamples) noexcept
{
    // Four combs to a vector: the damped feedback is one recursion a comb, so the combs are
    // what can run side by side. Four samples of four combs are turned into four rows of
    // combs in registers, stepped through, and turned back.
    constexpr int kNumGroups = kNumCombLanes / 4;
    FourFloats last[kNumGroups];

    for (int g = 0; g < kNumGroups; ++g)
        last[g] = loadFour (combLast + 4 * g);

    // value enters as the comb's delayed output and leaves as the sample to store in its place;
    // state is the one-pole low-pass in the feedback path. With d at 0 the state simply takes
    // value, and a larger d keeps more of its past.
    const auto step = [] (FourFloats& value, FourFloats& state, float d, float x, float f) {
        auto l = (value * (1.0f - d)) + (state * d);
        JUCE_UNDENORMALISE (l);
        state = l;
        auto temp = x + (l * f);
        JUCE_UNDENORMALISE (temp);
        value = temp;
    };

    int i = 0;

    for (; i + 4 <= numSamples; i += 4)
    {
        FourFloats block[kNumGroups][4];

        for (int g = 0; g < kNumGroups; ++g)
        {
            for (int k = 0; k < 4; ++k)
                block[g][k] = loadFour (run[4 * g + k] + i);

            transpose (block[g]);
        }

        // Samples must go in order, since each step reads the state the one before left in last.
        // The groups do not depend on each other and can form the inner loop.
        for (int k = 0; k < 4; ++k)
            for (int g = 0; g < kNumGroups; ++g)
                step (block[g][k], last[g], damp[i + k], input[i + k], feedbackLevel[i + k]);

        for (int g = 0; g < kNumGroups; ++g)
        {
            transpose (block[g]);

            for (int k = 0; k < 4; ++k)
                storeFour (run[4 * g + k] + i, block[g][k]);
        }
    }

    // Up to three samples remain; their lanes are gathered one by one and go through the same
    // step, so they round as the vector part does.
    for (; i < numSamples; ++i)
    {
        for (int g = 0; g < kNumGroups; ++g)
        {
            FourFloats value;

            for (int k = 0; k < 4; ++k)
                value[k] = run[4 * g + k][i];

            step (value, last[g], damp[i], input[i], feedbackLevel[i]);

            for (int k = 0; k < 4; ++k)
                run[4 * g + k][i] = value[k];
        }
    }

    for (int g = 0; g < kNumGroups; ++g)
        storeFour (combLast + 4 * g, last[g]);
}

void ChainReverb::runAllPasses (Line* lines, float* signal, int numSamples) noexcept
{
    for (int stage = 0; stage < kNumAllPasses; ++stage)
    {
        auto& line = lines[stage];
        auto* ring = storage.data() + line.offset;
        int done = 0;

        // At most two stretches: up to the ring's end, then from its start.
        while (done < numSamples)
        {
            const int count = std::min (numSamples - done, line.size - line.index);
            auto* buffered = ring + line.index;
            auto* x = signal + done;

            for (int i = 0; i < count; ++i)
            {
                // The delayed sample is read before its slot is overwritten, and x[i] must still
                // be the stage's input until the last line. A delayed 0.4 and an input of 0.2
                // store 0.3 + 0.1 = 0.4 and put out 0.2, which the next stage takes as its input.
                const float bufferedValue = buffered[i];
                float temp = x[i] + (bufferedValue * 0.5f);
                JUCE_UNDENORMALISE (temp);
                buffered[i] = temp;
                x[i] = bufferedValue - x[i];
            }

            done += count;
            line.index = advanced (line.index, count, line.size);
        }
    }
}

} // namespace bramble
