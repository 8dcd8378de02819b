/*
 * Turns a track's source number into sound and levels: samples for the track, peaks for the
 * meters, and live input mixed into the outputs. A source is one input (0 and up), the track's own
 * channel number (-1), a pair of inputs (lower values), or a special value for an engine bus, the
 * voice input or nothing. Special values are sorted out first, and mapSourceToInputChannel then
 * picks the channel for the rest. The voice input is only an alias: it is replaced by whatever
 * harmonizerInput holds at the time of the call.
 */
#include "engine/LoopEngine.h"

//==============================================================================
bool LoopEngine::isSpecialSource (int source) noexcept
{
    return source == kSourceNone || source == kSourceHarmonies || source == kSourceVoiceInput || source == kSourceDrumMachine;
}

// The special values are accepted first, whatever the device offers, so that none of them is taken
// for a channel or a pair. The rest depend on numInputs, so a source can stop being valid when the
// device changes.
bool LoopEngine::isValidSource (int source, int numInputs) noexcept
{
    if (isSpecialSource (source))
        return true;

    // This source spreads the track's channels over inputs of the same number, so it needs at
    // least two.
    if (source == -1)
        return numInputs >= 2;

    if (source >= 0)
        return source < numInputs;

    // A pair value v names channels -v - 2 and -v - 1; the second must exist.
    return -(long long) source - 1 < numInputs;
}

// Gives -1 for a special source, which has no input channel. Otherwise the result is clamped to
// the existing inputs, so a source left over from a larger device still reads something. With no
// inputs it returns 0, which is not a usable index: callers check numInputs themselves.
int LoopEngine::mapSourceToInputChannel (int source, int trackChannel, int numInputs) noexcept
{
    if (isSpecialSource (source))
        return -1;

    if (numInputs <= 0)
        return 0;

    if (source >= 0)
        return std::min (source, numInputs - 1);

    if (source == -1)
        return juce::jlimit (0, numInputs - 1, trackChannel);

    // For source -4, track channel 0 gives 0 + 4 - 2 = 2 and channel 1 gives 3. With only three
    // inputs, both end on channel 2. The sum is done in long long because negating a very low
    // source would overflow an int.
    return (int) juce::jlimit (0LL, (long long) numInputs - 1, (long long) trackChannel - source - 2);
}

float LoopEngine::readInputAtSample (const float* const* inputs, int numInputs, int channel, int sample) noexcept
{
    if (inputs == nullptr || ! juce::isPositiveAndBelow (channel, numInputs) || inputs[channel] == nullptr)
        return 0.0f;

    return inputs[channel][sample];
}

void LoopEngine::updatePeakWithDecay (std::atomic<float>& peak, float value) noexcept
{
    // The larger of the new peak and the decayed old one, so a louder block never under-reads.
    peak.exchange (std::max (value, peak.load() * kMeterDecay));
}

//==============================================================================
float LoopEngine::readTrackSourceAtSample (int source, int trackChannel, const float* const* inputs, int numInputs, int sample) const noexcept
{
    // Samples past the filled part of the bus read as silence, as harmonizerBusLength can be
    // shorter than the block.
    if (source == kSourceHarmonies)
        return sample < harmonizerBusLength.load() ? harmonizerBus[(size_t) sample] : 0.0f;

    if (source == kSourceDrumMachine)
    {
        // Track channels above the second share the bus's second channel.
        const int channel = std::min (trackChannel, 1);
        return channel < delayedDrumMachineBus.getNumChannels() && sample < delayedDrumMachineBus.getNumSamples()
                   ? delayedDrumMachineBus.getSample (channel, sample)
                   : 0.0f;
    }

    if (source == kSourceVoiceInput)
    {
        source = harmonizerInput.load();

        // The alias is followed one step only: a voice input that is itself set to a special
        // source reads as silence.
        if (isSpecialSource (source))
            return 0.0f;
    }

    if (source == kSourceNone || numInputs <= 0 || inputs == nullptr)
        return 0.0f;

    return readInputAtSample (inputs, numInputs, mapSourceToInputChannel (source, trackChannel, numInputs), sample);
}

// Fills dest from startSample up to but not including endSample, at the same indices as the input,
// and leaves the rest of dest alone. A plain input is mapped once and copied whole; the other
// sources, the voice input included, go sample by sample.
void LoopEngine::readTrackSourceBlock (int source, int trackChannel, const float* const* inputs, int numInputs,
                                       int startSample, int endSample, bool addDelayedPads, float* dest) const noexcept
{
    const bool plainInput = ! isSpecialSource (source) && inputs != nullptr && numInputs > 0;

    if (plainInput)
    {
        // The index is in range without a further check: plainInput rules out the -1 of special
        // sources, and numInputs is above zero, so the mapping has clamped it.
        const auto* in = inputs[mapSourceToInputChannel (source, trackChannel, numInputs)];

        if (in != nullptr)
            std::copy (in + startSample, in + endSample, dest + startSample);
        else
            std::fill (dest + startSample, dest + endSample, 0.0f);
    }
    else
    {
        for (int i = startSample; i < endSample; ++i)
            dest[i] = readTrackSourceAtSample (source, trackChannel, inputs, numInputs, i);
    }

    // The pads are added on top of what was just written, so this has to follow the fill. A
    // cleared mix is skipped, as it would add only zeros.
    if (addDelayedPads && ! delayedPadMix.hasBeenCleared())
        for (int i = startSample; i < endSample; ++i)
            dest[i] += delayedPadSample (trackChannel, i);
}

float LoopEngine::computeInputPeakForTrack (const LoopTrack& t, const float* const* inputs, int numInputs, int numSamples) const noexcept
{
    int source = t.inputSource.load();

    if (source == kSourceVoiceInput)
        source = harmonizerInput.load();

    if (source == kSourceDrumMachine)
    {
        // A bus shorter than the block has no valid range of numSamples to measure, so it counts
        // as silent.
        if (drumMachineBus.getNumSamples() < numSamples || drumMachineBus.hasBeenCleared())
            return 0.0f;

        float peak = 0.0f;

        for (int ch = 0; ch < drumMachineBus.getNumChannels(); ++ch)
            peak = std::max (peak, drumMachineBus.getMagnitude (ch, 0, numSamples));

        return peak;
    }

    if (source == kSourceHarmonies)
    {
        const int n = std::min (harmonizerBusLength.load(), numSamples);
        float peak = 0.0f;

        for (int i = 0; i < n; ++i)
            peak = std::max (peak, std::abs (harmonizerBus[(size_t) i]));

        return peak;
    }

    if (inputs == nullptr || numInputs <= 0 || t.loopBuffer.getNumChannels() == 0 || isSpecialSource (source))
        return 0.0f;

    float peak = 0.0f;

    // Only inputs that feed one of the track's channels count. A mono track on source -1 looks at
    // input 0 alone, a stereo one at inputs 0 and 1.
    for (int k = 0; k < t.loopBuffer.getNumChannels(); ++k)
    {
        const int ch = mapSourceToInputChannel (source, k, numInputs);

        if (const auto* in = inputs[ch])
            for (int i = 0; i < numSamples; ++i)
                peak = std::max (peak, std::abs (in[i]));
    }

    return peak;
}

// Adds to the outputs rather than replacing them, so whatever was rendered there before stays.
void LoopEngine::mixInputMonitoring (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs, int numSamples) const noexcept
{
    if (inputs == nullptr || numInputs <= 0 || outputs == nullptr)
        return;

    constexpr int kMonitoredChannels = 64;

    for (int o = 0; o < numOutputs; ++o)
    {
        auto* out = outputs[o];

        if (out == nullptr)
            continue;

        // Starts afresh for each output. Two tracks set to the same input would otherwise add it
        // twice and make the monitored signal louder.
        std::array<bool, kMonitoredChannels> used {};

        for (const auto& track : tracks)
        {
            const int loopChannels = track->loopBuffer.getNumChannels();
            int source = track->inputSource.load();

            if (source == kSourceVoiceInput)
                source = harmonizerInput.load();

            if (loopChannels == 0 || isSpecialSource (source))
                continue;

            // Outputs beyond the loop's channels take its last one, so a mono track on input 0 is
            // heard on every output.
            const int ch = mapSourceToInputChannel (source, std::min (loopChannels - 1, o), numInputs);

            if (! juce::isPositiveAndBelow (ch, kMonitoredChannels) || ch >= numInputs || inputs[ch] == nullptr || used[(size_t) ch])
                continue;

            used[(size_t) ch] = true;
            juce::FloatVectorOperations::add (out, inputs[ch], numSamples);
        }
    }
}

//==============================================================================
void LoopEngine::meterInputs (const float* const* inputs, int numInputs, int numSamples) noexcept
{
    if (inputs == nullptr)
    {
        // Without inputs the count drops to zero, while the stored peaks stay as they were.
        numInputPeaks.exchange (0);
        return;
    }

    const int metered = juce::jlimit (0, kMaxMeteredInputs, numInputs);
    numInputPeaks.exchange (metered);

    for (int i = 0; i < metered; ++i)
    {
        if (inputs[i] == nullptr)
            continue;

        // The loudest sample may lie on either side of zero: a range of -0.8 to 0.5 gives a peak
        // of 0.8.
        const auto range = juce::FloatVectorOperations::findMinAndMax (inputs[i], numSamples);
        updatePeakWithDecay (inputPeaks[(size_t) i], std::max (std::abs (range.getStart()), std::abs (range.getEnd())));
    }
}

float LoopEngine::getInputPeak (int input) const noexcept
{
    return juce::isPositiveAndBelow (input, kMaxMeteredInputs) ? inputPeaks[(size_t) input].load() : 0.0f;
}

float LoopEngine::delayedPadSample (int channel, int sample) const noexcept
{
    const int channels = delayedPadMix.getNumChannels();

    if (channels == 0 || ! juce::isPositiveAndBelow (sample, delayedPadMix.getNumSamples()))
        return 0.0f;

    // A mono pad mix feeds every track channel, and higher channels repeat the last one.
    return delayedPadMix.getSample (std::min (channel, channels - 1), sample);
}
