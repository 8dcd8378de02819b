/*
 * Plays recorded drum hits through a fixed pool of voices. A hit chooses a recording by velocity
 * and turn, fades the voices it chokes and sets up a voice; rendering then mixes each sounding
 * voice into the output until its recording or fade ends. A voice is in use while its sample
 * pointer is set, and that pointer leads into the current pads, so replacing them silences
 * everything first. Nothing here locks, so hits, rendering and pad changes must not overlap.
 */
#include "drums/DrumEngine.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace
{
constexpr float kUnfilteredCutoffHz = 18000.0f;

/** Plays frames 0 .. n - 1 of one voice into out; false when its fade ended it. */
template <bool stereo>
bool renderVoice (DrumEngine::Voice& v, const float* left, const float* right, float* outL, float* outR, int n) noexcept
{
    const float coeff = v.filterCoeff;
    float stateL = v.filterStateL, stateR = v.filterStateR;
    bool sounding = true;

    // Without a fade the gain is constant, so it is worked out once for the whole block.
    if (v.fadeStep <= 0.0f)
    {
        const float g = v.gain * v.envelope;

        for (int j = 0; j < n; ++j)
        {
            stateL += (left[j] - stateL) * coeff;
            outL[j] += stateL * g;

            // The mono version is handed a null outR, so this code must not exist in it.
            if constexpr (stereo)
            {
                stateR += (right[j] - stateR) * coeff;
                outR[j] += stateR * g;
            }
        }
    }
    else
    {
        for (int j = 0; j < n; ++j)
        {
            const float g = v.gain * v.envelope;
            stateL += (left[j] - stateL) * coeff;
            outL[j] += stateL * g;

            if constexpr (stereo)
            {
                stateR += (right[j] - stateR) * coeff;
                outR[j] += stateR * g;
            }

            // Lowered after the frame is mixed: from envelope 1 with a step of 0.25, four frames
            // sound at 1, 0.75, 0.5 and 0.25.
            v.envelope -= v.fadeStep;

            if (v.envelope <= 0.0f)
            {
                sounding = false;
                break;
            }
        }
    }

    // Carries the filter into the next block; starting again from zero would click at block
    // borders.
    v.filterStateL = stateL;
    v.filterStateR = stateR;
    return sounding;
}
/** The largest multiple of every layer's take count up to kRoundRobinWrap (their least common
    multiple when that is larger): the counter then wraps without breaking any layer's cycle. */
int roundRobinWrapFor (const DrumEngine::Pad& pad)
{
    std::int64_t common = 1;

    // Layers without takes are skipped, since a count of 0 would make the common multiple 0 and
    // the division below fail.
    for (const auto& layer : pad.layers)
        if (! layer.roundRobins.empty())
            common = std::min<std::int64_t> (std::lcm (common, (std::int64_t) layer.roundRobins.size()), 1 << 30);

    return (int) (common * std::max<std::int64_t> (1, DrumEngine::kRoundRobinWrap / common));
}
} // namespace

//==============================================================================
void DrumEngine::setSampleRate (double rate) noexcept
{
    // The rate is a divisor in hit(), so zero, negative and NaN values leave the old one in place.
    if (rate > 0.0)
        sampleRate = rate;
}

void DrumEngine::setPads (PadSet newPads)
{
    // After the swap newPads holds the old set, which is released when this method returns.
    exchangePads (newPads);
}

// The old set goes back to the caller, who decides where it is freed.
void DrumEngine::exchangePads (PadSet& newPads) noexcept
{
    // Must come before the swap: voices point at recordings of the old pads, which the caller may
    // free afterwards. Ringing sounds stop without a fade.
    for (auto& v : voices)
        v = Voice {};

    std::swap (pads, newPads);
    roundRobinCounters.fill (0);

    for (size_t i = 0; i < pads.size(); ++i)
        roundRobinWraps[i] = roundRobinWrapFor (pads[i]);
}

int DrumEngine::getNumActiveVoices() const noexcept
{
    int count = 0;

    for (const auto& v : voices)
        if (v.sample != nullptr)
            ++count;

    return count;
}

//==============================================================================
float DrumEngine::velocityToGain (float v) noexcept
{
    // The curve lowers soft hits more than a straight line would: 0.25 gives 0.125.
    return std::pow (juce::jlimit (0.0f, 1.0f, v), 1.5f);
}

float DrumEngine::brightnessToCutoffHz (float b) noexcept
{
    // Brightness 1 gives 20000 Hz and 0 gives four octaves less, 1250 Hz.
    const float darkness = 1.0f - juce::jlimit (0.0f, 1.0f, b);
    return 20000.0f * std::exp2 (-4.0f * std::pow (darkness, 1.3f));
}

void DrumEngine::fadeOut (Voice& voice, double seconds) noexcept
{
    const double frames = seconds * sampleRate;
    const float step = frames > 1.0 ? (float) (1.0 / frames) : 1.0f;
    // The steeper step wins, so a second choke can shorten a running fade but not stretch it.
    voice.fadeStep = std::max (voice.fadeStep, step);
}

DrumEngine::Voice& DrumEngine::claimVoice() noexcept
{
    for (auto& v : voices)
        if (v.sample == nullptr)
            return v;

    // With all voices busy, the one started first is taken over and cut off at once.
    auto* oldest = &voices[0];

    for (auto& v : voices)
        if (v.startSerial < oldest->startSerial)
            oldest = &v;

    return *oldest;
}

//==============================================================================
void DrumEngine::hit (int padIndex, float velocity) noexcept
{
    // Written as a negated comparison so that NaN is refused too.
    if (! juce::isPositiveAndBelow (padIndex, kNumPads) || ! (velocity > 0.0f))
        return;

    const auto& pad = pads[(size_t) padIndex];

    if (pad.layers.empty())
        return;

    const float v = std::min (velocity, 1.0f);

    // Relies on layers ordered by rising maxVelocity. With limits 0.4 and 0.8, a hit of 0.5 takes
    // the second layer, and so does 0.9, because the last layer is the fallback.
    const auto* layer = &pad.layers.back();

    for (const auto& candidate : pad.layers)
    {
        if (candidate.maxVelocity >= v)
        {
            layer = &candidate;
            break;
        }
    }

    const int numTakes = (int) layer->roundRobins.size();

    if (numTakes == 0)
        return;

    // The counter belongs to the pad, shared by its layers.
    auto& counter = roundRobinCounters[(size_t) padIndex];
    const auto& recording = layer->roundRobins[(size_t) (counter % numTakes)];
    counter = (counter + 1) % roundRobinWraps[(size_t) padIndex];

    // The counter has already moved on, so an empty take is silent for one turn and does not block
    // the cycle.
    if (recording.getNumSamples() <= 0 || recording.getNumChannels() <= 0)
        return;

    // Runs before a voice is claimed, so the new hit cannot choke itself. Group 0 means no group,
    // and a shared group takes precedence over selfChoke.
    for (auto& other : voices)
    {
        if (other.sample == nullptr)
            continue;

        if (pad.chokeGroup != 0 && other.chokeGroup == pad.chokeGroup)
            fadeOut (other, kChokeFadeSeconds);
        else if (pad.selfChoke && other.pad == padIndex)
            fadeOut (other, kSelfChokeFadeSeconds);
    }

    auto& voice = claimVoice();
    voice.sample = &recording;
    voice.pad = padIndex;
    voice.chokeGroup = pad.chokeGroup;
    voice.position = 0;
    voice.filterStateL = voice.filterStateR = 0.0f;
    voice.envelope = 1.0f;
    voice.fadeStep = 0.0f;
    voice.startSerial = ++voiceSerial;

    // The lower bound keeps the divisor below away from zero. A hit at exactly gainRef plays at
    // the pad's own gain.
    const float gainRef = juce::jlimit (0.05f, 1.0f, layer->gainRef);
    voice.gain = pad.gain * velocityToGain (v) / velocityToGain (gainRef);

    // Softer hits within a layer play darker, down to the corner at brightness 0.
    const float brightness = v / juce::jlimit (0.05f, 1.0f, layer->brightnessRef);
    voice.filterCoeff = 1.0f;

    if (brightness <= 1.0f)
    {
        const float cutoff = brightnessToCutoffHz (brightness);

        // One-pole smoothing coefficient for the corner frequency. Brightness 0.5 gives about 6.5
        // kHz, which at 48 kHz makes a coefficient near 0.57; 1 passes the sound unchanged.
        if (cutoff < kUnfilteredCutoffHz)
            voice.filterCoeff = (float) (1.0 - std::exp (-2.0 * juce::MathConstants<double>::pi * (double) cutoff / sampleRate));
    }
}

// Adds to what the buffer already holds and writes at most two channels.
void DrumEngine::render (juce::AudioBuffer<float>& output, int startSample, int numSamples) noexcept
{
    const int channels = output.getNumChannels();

    if (channels <= 0 || numSamples <= 0)
        return;

    const bool stereoOut = channels >= 2;

    for (auto& v : voices)
    {
        if (v.sample == nullptr)
            continue;

        const auto& recording = *v.sample;
        const int frames = recording.getNumSamples();
        // At least 1, because a voice starts on a non-empty recording and is released once its
        // position reaches the end.
        const int n = std::min (numSamples, frames - v.position);

        const float* left = recording.getReadPointer (0, v.position);
        // A mono recording feeds both sides.
        const float* right = recording.getReadPointer (recording.getNumChannels() >= 2 ? 1 : 0, v.position);

        // The write access marks the output as not clear.
        float* outL = output.getWritePointer (0, startSample);
        float* outR = stereoOut ? output.getWritePointer (1, startSample) : nullptr;

        const bool sounding = stereoOut ? renderVoice<true> (v, left, right, outL, outR, n)
                                        : renderVoice<false> (v, left, right, outL, outR, n);

        if (! sounding)
        {
            // Clearing the pointer is what frees the voice for claimVoice().
            v.sample = nullptr;
            continue;
        }

        v.position += n;

        if (v.position >= frames)
            v.sample = nullptr;
    }
}
