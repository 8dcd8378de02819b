/*
 * Runs a stereo block in place through drive, filter, delay and reverb, with an optional live
 * input that shares the same effects. Settings arrive through atomics, and process takes one
 * snapshot of them per block, then works in chunks of at most kChunkSize samples. Drive and filter
 * change the track itself, while delay and reverb are fed from send buffers and added on top.
 * process does nothing until prepare or adopt has supplied the delay lines. A delay that is
 * switched off keeps running on silence until its tail has played, as long as another effect is
 * on.
 */
#include "engine/TrackEffects.h"

#include "engine/FourFloats.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace
{

constexpr double kFallbackSampleRate = 48000.0;
constexpr double kDelayLineSeconds = 2.5;
// The longest delay stays this many samples short of the line, which keeps the read position clear
// of the write position.
constexpr int kDelayLinePadding = 4;
constexpr double kMinDelaySamples = 8.0;
// The share of the remaining distance covered per sample: a time constant of about 2000 samples,
// or 42 ms at 48000 Hz.
constexpr double kDelayGlide = 0.0005;
constexpr float kFeedbackSmoothing = 0.45f;
constexpr float kDelayTailSilence = 0.0001f;

constexpr float kFilterDeadZone = 0.02f;
constexpr float kFilterDamping = 1.4142f;

constexpr float kReverbDamping = 0.45f;
constexpr float kReverbWetScale = 0.45f;

constexpr float kSilence = 0.00001f;
constexpr double kTailSeconds = 8.0;

constexpr double kDelayBeats[TrackEffects::kNumDelayTimes] = { 0.25, 0.5, 0.75, 1.0, 2.0 };
constexpr const char* kDelayNames[TrackEffects::kNumDelayTimes] = { "1/16", "1/8", "1/8 dotted", "1/4", "1/2" };

/** The levels a block works with: an effect that is switched off has level 0. */
struct EffectLevels
{
    explicit EffectLevels (const TrackEffects::Settings& s)
        : drive (s.driveOn ? s.drive : 0.0f),
          filter (s.filterOn ? s.filter : 0.0f),
          delayMix (s.delayOn ? s.delayMix : 0.0f),
          reverbMix (s.reverbOn ? s.reverbMix : 0.0f)
    {
    }

    bool driveActive() const noexcept { return drive > 0.0f; }
    bool filterActive() const noexcept { return std::abs (filter) >= kFilterDeadZone; }
    bool delayActive() const noexcept { return delayMix > 0.0f; }
    bool reverbActive() const noexcept { return reverbMix > 0.0f; }
    bool anyActive() const noexcept { return driveActive() || filterActive() || delayActive() || reverbActive(); }

    float drive, filter, delayMix, reverbMix;
};

// Drops NaN and infinity and keeps the previous value, because clamping alone would not stop a
// NaN.
void storeClamped (std::atomic<float>& field, float value, float low, float high)
{
    if (std::isfinite (value))
        field.exchange (juce::jlimit (low, high, value));
}

/** tanh within two float steps of std::tanh, written so that the compiler vectorises it: an
    odd series near 0, else (1 - e) / (1 + e) with e = exp (-2 |x|) from a power of two and a
    polynomial. The selections work on bit patterns: float comparisons would keep branches in
    the loop under the default strict floating-point rules.
*/
inline float vectorTanh (float x) noexcept
{
    const auto bits = std::bit_cast<std::int32_t> (x);
    // tanh is odd, so the sign bit is set aside, the work is done on the magnitude and the sign is
    // put back at the end.
    const auto sign = bits & std::int32_t (0x80000000u);
    // Bit patterns of non-negative floats sort like their values, so an integer minimum does the
    // clamping. A NaN has a larger pattern than 9 and is clamped as well, giving 1 or -1.
    const auto magnitude = std::min (bits & 0x7fffffff, std::bit_cast<std::int32_t> (9.0f)); // tanh (9) rounds to 1
    const auto a = std::bit_cast<float> (magnitude);

    const auto a2 = a * a;
    const auto series = a * (1.0f + a2 * (-1.0f / 3.0f + a2 * (2.0f / 15.0f + a2 * (-17.0f / 315.0f))));

    const auto y = -2.0f * a;
    // Near 12582912 neighbouring floats are 1 apart, so the addition rounds and the subtraction
    // recovers the whole number; floating-point reassociation would cancel the pair. For a = 1, y
    // is -2, the product is about -2.885 and n is -3.
    const auto n = (y * 1.44269504f + 12582912.0f) - 12582912.0f; // rounded to a whole number
    // Takes away n times ln 2 in two parts, so that the large part loses no precision. For a = 1
    // this leaves r at about 0.0794.
    const auto r = (y - n * 0.693145752f) - n * 1.42860677e-6f;
    const auto p = 1.0f + r * (1.0f + r * (1.0f / 2.0f + r * (1.0f / 6.0f + r * (1.0f / 24.0f + r * (1.0f / 120.0f + r * (1.0f / 720.0f + r * (1.0f / 5040.0f)))))));
    // Writes n + 127 into the exponent field, which gives 2 to the power n. The clamp at 9 keeps n
    // between -26 and 0, so the field stays valid. For a = 1, e is about 1.0827 / 8 = 0.1353 and
    // the result 0.7616.
    const auto e = p * std::bit_cast<float> (((std::int32_t) n + 127) << 23);
    const auto viaExp = (1.0f - e) / (1.0f + e);

    // The shift spreads the sign of the difference: all ones below 0.2, zero otherwise. The next
    // line uses it as a mask to pick one of the two results.
    const auto useSeries = (magnitude - std::bit_cast<std::int32_t> (0.2f)) >> 31;
    const auto t = (std::bit_cast<std::int32_t> (series) & useSeries) | (std::bit_cast<std::int32_t> (viaExp) & ~useSeries);
    return std::bit_cast<float> (t | sign);
}

float peakOf (const float* samples, int numSamples) noexcept
{
    const auto range = juce::FloatVectorOperations::findMinAndMax (samples, numSamples);
    return std::max (std::abs (range.getStart()), std::abs (range.getEnd()));
}

} // namespace

//==============================================================================
TrackEffects::TrackEffects() = default;

// Reallocates both lines, so it must not overlap with process. At 48000 Hz a line has 120000 + 4
// samples. A rate that is zero, negative or not finite is replaced by the fallback.
void TrackEffects::prepare (double newSampleRate)
{
    sampleRate = (newSampleRate > 0.0 && std::isfinite (newSampleRate)) ? newSampleRate : kFallbackSampleRate;

    const auto lineLength = (size_t) std::floor (kDelayLineSeconds * sampleRate) + (size_t) kDelayLinePadding;
    delayLineLeft.assign (lineLength, 0.0f);
    delayLineRight.assign (lineLength, 0.0f);

    reverb.setSampleRate (sampleRate);
    clearState();
}

// Does the allocating part of prepare on a separate object and touches no state of a running
// TrackEffects. The line length must match the one in prepare. The lines come out zeroed, which
// adopt relies on.
std::unique_ptr<TrackEffects::Resources> TrackEffects::makeResources (double newSampleRate)
{
    auto resources = std::make_unique<Resources>();
    resources->sampleRate = (newSampleRate > 0.0 && std::isfinite (newSampleRate)) ? newSampleRate : kFallbackSampleRate;

    const auto lineLength = (size_t) std::floor (kDelayLineSeconds * resources->sampleRate) + (size_t) kDelayLinePadding;
    resources->delayLineLeft.assign (lineLength, 0.0f);
    resources->delayLineRight.assign (lineLength, 0.0f);
    resources->reverb.setSampleRate (resources->sampleRate);
    return resources;
}

// Takes over prepared lines by swapping, without allocating. The old lines end up in resources, so
// their memory is freed wherever the caller destroys that object. The rate is swapped first
// because the reverb call needs the new one.
void TrackEffects::adopt (Resources& resources) noexcept
{
    std::swap (sampleRate, resources.sampleRate);
    delayLineLeft.swap (resources.delayLineLeft);
    delayLineRight.swap (resources.delayLineRight);

    // The reverb keeps its parameters, as prepare does.
    reverb.swapLinesWith (resources.reverb, sampleRate);
    resetVoices();
}

// Each field is stored on its own, so a block starting meanwhile may combine old and new fields,
// each of them within its range.
void TrackEffects::setSettings (const Settings& s)
{
    driveOn.exchange (s.driveOn);
    filterOn.exchange (s.filterOn);
    delayOn.exchange (s.delayOn);
    reverbOn.exchange (s.reverbOn);
    storeClamped (drive, s.drive, 0.0f, 1.0f);
    storeClamped (filter, s.filter, -1.0f, 1.0f);
    storeClamped (delayMix, s.delayMix, 0.0f, 1.0f);
    // The limit below 1 makes each repeat quieter than the one before.
    storeClamped (delayFeedback, s.delayFeedback, 0.0f, 0.9f);
    delayTime.exchange (juce::jlimit (0, kNumDelayTimes - 1, s.delayTime));
    storeClamped (reverbMix, s.reverbMix, 0.0f, 1.0f);
    storeClamped (reverbSize, s.reverbSize, 0.0f, 1.0f);
}

TrackEffects::Settings TrackEffects::getSettings() const
{
    Settings s;
    s.driveOn = driveOn.load();
    s.filterOn = filterOn.load();
    s.delayOn = delayOn.load();
    s.reverbOn = reverbOn.load();
    s.drive = drive.load();
    s.filter = filter.load();
    s.delayMix = delayMix.load();
    s.delayFeedback = delayFeedback.load();
    s.delayTime = delayTime.load();
    s.reverbMix = reverbMix.load();
    s.reverbSize = reverbSize.load();
    return s;
}

// Looks at the settings alone: it can be false while a tail is still ringing.
bool TrackEffects::hasEffectOn() const
{
    return EffectLevels (getSettings()).anyActive();
}

double TrackEffects::delayTimeBeats (int index)
{
    return kDelayBeats[juce::jlimit (0, kNumDelayTimes - 1, index)];
}

// An index outside the table gives an empty name, whereas delayTimeBeats takes the nearest entry.
const char* TrackEffects::delayTimeName (int index)
{
    return juce::isPositiveAndBelow (index, kNumDelayTimes) ? kDelayNames[index] : "";
}

//==============================================================================
void TrackEffects::process (float* left, float* right, int numSamples, double samplesPerBeat,
                            const float* liveLeft, const float* liveRight, bool liveAlreadyMonitored)
{
    if (delayLineLeft.empty() || numSamples <= 0 || left == nullptr || right == nullptr)
        return;

    // One snapshot serves the whole block, so a change made meanwhile takes effect in the next
    // one.
    const auto settings = getSettings();
    const EffectLevels levels (settings);

    if (! levels.anyActive())
    {
        // The active flag limits this clearing to the first block after the last effect went off.
        // It also ends a ringing delay tail.
        if (active)
            clearState();

        return;
    }

    // Decaying filters, delay and reverb drift into denormal numbers, which can be very slow to
    // compute.
    juce::ScopedNoDenormals noDenormals;
    active = true;

    const bool useLive = liveLeft != nullptr && liveRight != nullptr;
    const bool delayActive = levels.delayActive();
    const bool reverbActive = levels.reverbActive();

    // Tail counter: how long the delay and reverb may ring once the input is silent.
    if (delayActive || reverbActive || delayTail)
    {
        auto peak = std::max (peakOf (left, numSamples), peakOf (right, numSamples));

        if (useLive)
            peak = std::max ({ peak, peakOf (liveLeft, numSamples), peakOf (liveRight, numSamples) });

        // Measured on the input, before any effect. At 48000 Hz a sound above the threshold sets
        // 384000 samples, which 750 silent blocks of 512 count down to zero.
        if (peak > kSilence)
            tailSamplesRemaining = (int) (kTailSeconds * sampleRate);
        else
            tailSamplesRemaining = std::max (0, tailSamplesRemaining - numSamples);
    }
    else
    {
        tailSamplesRemaining = 0;
    }

    // A filter that is not running forgets its past, so that it does not start from old sound when
    // it is used again. The live pair is also cleared when there is no live input.
    if (! levels.filterActive())
        resetFilterStates();
    else if (! useLive)
        liveFilterLeft = liveFilterRight = {};

    if (reverbActive)
    {
        juce::Reverb::Parameters parameters;
        parameters.roomSize = 0.3f + 0.68f * settings.reverbSize;
        parameters.damping = kReverbDamping;
        parameters.wetLevel = kReverbWetScale * levels.reverbMix;
        // The reverb returns wet sound alone, because the dry signal is already in left and right.
        parameters.dryLevel = 0.0f;
        parameters.width = 1.0f;
        parameters.freezeMode = 0.0f;
        reverb.setParameters (parameters);
        reverbInUse = true;
    }
    else if (reverbInUse)
    {
        // Done once on switching off; otherwise the old reverb tail would sound again at the next
        // switching on.
        reverb.reset();
        reverbInUse = false;
    }

    DriveShape driveShape;

    if (levels.driveActive())
    {
        // The gain runs from 1 to 15 and the make-up level falls as it rises. A drive of 0.5 gives
        // a gain of 8 and a make-up of about 0.28, which is also the highest level tanh can then
        // deliver.
        driveShape.gain = 1.0f + 14.0f * levels.drive;
        driveShape.makeUp = 1.0f / std::pow (driveShape.gain, 0.62f);
    }

    const auto filterCoefficients = makeFilterCoefficients (levels.filter);

    // The delay time in samples for this block's tempo and note value, kept inside the line.
    const auto lineLength = (double) delayLineLeft.size();
    // Without a usable tempo a beat lasts half a second. At 48000 Hz that is 24000 samples, so a
    // dotted eighth is 0.75 x 24000 = 18000.
    const auto beat = (samplesPerBeat > 0.0 && std::isfinite (samplesPerBeat)) ? samplesPerBeat : 0.5 * sampleRate;
    auto targetDelay = beat * delayTimeBeats (settings.delayTime);
    // Two beats of 72000 samples would be 144000, which a line of 120004 cuts to 120000.
    targetDelay = targetDelay < kMinDelaySamples ? kMinDelaySamples : std::min (targetDelay, lineLength - kDelayLinePadding);

    // Once the delay is off its level is 0, so the tail plays at the last mix that was in use, and
    // without feedback.
    const auto delayMixToUse = delayActive ? levels.delayMix : lastDelayMix;
    const auto feedbackGain = delayActive ? settings.delayFeedback : 0.0f;

    // Fixed chunk buffers on the stack let a block of any length be processed without allocating.
    float sendLeft[kChunkSize], sendRight[kChunkSize];
    float processedLiveLeft[kChunkSize], processedLiveRight[kChunkSize];

    for (int start = 0; start < numSamples; start += kChunkSize)
    {
        const int n = std::min (kChunkSize, numSamples - start);
        auto* l = left + start;
        auto* r = right + start;

        if (levels.driveActive())
        {
            applyDrive (l, n, driveShape);
            applyDrive (r, n, driveShape);
        }

        const auto* rawLeft = useLive ? liveLeft + start : nullptr;
        const auto* rawRight = useLive ? liveRight + start : nullptr;

        if (useLive)
        {
            // Works on copies: the caller's live samples are const, and the raw values are needed
            // again for the difference below.
            std::copy (rawLeft, rawLeft + n, processedLiveLeft);
            std::copy (rawRight, rawRight + n, processedLiveRight);

            if (levels.driveActive())
            {
                applyDrive (processedLiveLeft, n, driveShape);
                applyDrive (processedLiveRight, n, driveShape);
            }
        }

        // The live pair's filter runs beside the track's: four independent recursions.
        if (levels.filterActive() && useLive)
            applyFilter ({ l, r, processedLiveLeft, processedLiveRight },
                         { &filterLeft, &filterRight, &liveFilterLeft, &liveFilterRight }, n, filterCoefficients);
        else if (levels.filterActive())
            applyFilter (l, r, n, filterCoefficients, filterLeft, filterRight);

        // The sends branch off after drive and filter, so the echoes and the reverb carry both.
        std::copy (l, l + n, sendLeft);
        std::copy (r, r + n, sendRight);

        if (useLive)
        {
            for (int i = 0; i < n; ++i)
            {
                sendLeft[i] += processedLiveLeft[i];
                sendRight[i] += processedLiveRight[i];
            }

            // Adds just what the effects changed: raw 0.5 and processed 0.3 add -0.2, so a raw
            // signal summed with this output comes to 0.3. Without the flag the live pair is heard
            // here through delay and reverb alone.
            if (liveAlreadyMonitored)
            {
                for (int i = 0; i < n; ++i)
                {
                    l[i] += processedLiveLeft[i] - rawLeft[i];
                    r[i] += processedLiveRight[i] - rawRight[i];
                }
            }
        }

        // Runs before the reverb because it adds its echoes to the sends, which gives the echoes
        // reverb too.
        if (delayActive || delayTail)
        {
            runDelay (l, r, sendLeft, sendRight, n, targetDelay, delayMixToUse, feedbackGain, delayActive);

            if (delayActive)
                lastDelayMix = levels.delayMix;
        }

        if (reverbActive)
        {
            // Overwrites the sends with the wet signal; nothing may need their old contents after
            // this.
            reverb.processStereo (sendLeft, sendRight, n);

            for (int i = 0; i < n; ++i)
            {
                l[i] += sendLeft[i];
                r[i] += sendRight[i];
            }
        }
    }

    // A delay tail that has played out leaves nothing more to ring.
    if (! delayActive && ! reverbActive && ! delayTail)
        tailSamplesRemaining = 0;
}

//==============================================================================
TrackEffects::FilterCoefficients TrackEffects::makeFilterCoefficients (float position) const
{
    FilterCoefficients c;

    // Returns default coefficients that go unused, since process skips the filter under the same
    // condition.
    if (std::abs (position) < kFilterDeadZone)
        return c;

    // Stretches the range outside the dead zone to 0..1, so the sweep starts at its end point.
    // Position -0.51 gives t = 0.5 and a low-pass at 20000 x 0.1 = 2000 Hz; +0.51 gives a
    // high-pass at about 283 Hz.
    const auto t = ((double) std::abs (position) - kFilterDeadZone) / (1.0 - kFilterDeadZone);
    c.lowPass = position < 0.0f;

    auto cutoff = c.lowPass ? 20000.0 * std::pow (0.01, t) : 20.0 * std::pow (200.0, t);
    // The tangent below grows without bound towards half the sample rate. At 44100 Hz the limit is
    // 19845 Hz.
    cutoff = std::min (cutoff, 0.45 * sampleRate);

    // The tangent makes up for the frequency warping of the digital filter, so the cutoff lands
    // where it was asked for.
    const auto g = std::tan (juce::MathConstants<double>::pi * cutoff / sampleRate);
    const auto a1 = 1.0 / (1.0 + g * (g + kFilterDamping));
    const auto a2 = g * a1;
    c.a1 = (float) a1;
    c.a2 = (float) a2;
    c.a3 = (float) (g * a2);
    return c;
}

// The gain pushes samples into the curve of tanh and the make-up level scales the result. No state
// is kept, so chunk borders make no difference.
void TrackEffects::applyDrive (float* samples, int numSamples, DriveShape shape) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        samples[i] = vectorTanh (shape.gain * samples[i]) * shape.makeUp;
}

void TrackEffects::applyFilter (float* left, float* right, int numSamples, const FilterCoefficients& c,
                                FilterState& stateLeft, FilterState& stateRight) noexcept
{
    // Both channels in one loop: two independent recursions keep the processor busy.
    auto s1L = stateLeft.s1, s2L = stateLeft.s2;
    auto s1R = stateRight.s1, s2R = stateRight.s2;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto xL = left[i];
        const auto uL = xL - s2L;
        // b is the band-pass and lp the low-pass output. Each state then becomes twice its output
        // minus its old value, which is the trapezoidal integration step and needs the old s1 and
        // s2 until both outputs are known.
        const auto bL = c.a1 * s1L + c.a2 * uL;
        const auto lpL = s2L + c.a2 * s1L + c.a3 * uL;
        s1L = 2.0f * bL - s1L;
        s2L = 2.0f * lpL - s2L;
        // The high-pass is what remains of the input once the damped band and the low part are
        // taken away.
        left[i] = c.lowPass ? lpL : xL - kFilterDamping * bL - lpL;

        const auto xR = right[i];
        const auto uR = xR - s2R;
        const auto bR = c.a1 * s1R + c.a2 * uR;
        const auto lpR = s2R + c.a2 * s1R + c.a3 * uR;
        s1R = 2.0f * bR - s1R;
        s2R = 2.0f * lpR - s2R;
        right[i] = c.lowPass ? lpR : xR - kFilterDamping * bR - lpR;
    }

    stateLeft = { s1L, s2L };
    stateRight = { s1R, s2R };
}

// Must stay in step with the two-channel version: process changes between them as live input comes
// and goes, and the track's filter states carry over.
void TrackEffects::applyFilter (float* const (&channels)[4], FilterState* const (&states)[4], int numSamples,
                                const FilterCoefficients& c) noexcept
{
    using bramble::FourFloats;

    // One channel a lane, with the same steps as the two-channel loop above.
    FourFloats s1, s2;

    for (int k = 0; k < 4; ++k)
    {
        s1[k] = states[k]->s1;
        s2[k] = states[k]->s2;
    }

    const auto step = [&] (FourFloats& x) {
        const auto u = x - s2;
        const auto b = c.a1 * s1 + c.a2 * u;
        const auto lp = s2 + c.a2 * s1 + c.a3 * u;
        s1 = 2.0f * b - s1;
        s2 = 2.0f * lp - s2;
        x = c.lowPass ? lp : x - kFilterDamping * b - lp;
    };

    int i = 0;

    for (; i + 4 <= numSamples; i += 4)
    {
        FourFloats block[4];

        for (int k = 0; k < 4; ++k)
            block[k] = bramble::loadFour (channels[k] + i);

        // Before this a row holds four samples of one channel; afterwards it holds one moment of
        // all four channels. The recursion needs the moments in time order, and the second
        // transpose restores the channel rows.
        bramble::transpose (block);

        for (auto& samples : block)
            step (samples);

        bramble::transpose (block);

        for (int k = 0; k < 4; ++k)
            bramble::storeFour (channels[k] + i, block[k]);
    }

    // Handles the last 0 to 3 samples one moment at a time: 10 samples make two rounds of four and
    // two single steps.
    for (; i < numSamples; ++i)
    {
        FourFloats samples;

        for (int k = 0; k < 4; ++k)
            samples[k] = channels[k][i];

        step (samples);

        for (int k = 0; k < 4; ++k)
            channels[k][i] = samples[k];
    }

    for (int k = 0; k < 4; ++k)
        *states[k] = { s1[k], s2[k] };
}

// Reads the line at a gliding distance behind the write position and adds the echoes to both the
// output and the sends. With writing false it feeds in silence and watches for the end of the
// tail. The working values are kept in locals and stored back after the loop.
void TrackEffects::runDelay (float* left, float* right, float* sendLeft, float* sendRight, int numSamples,
                             double targetDelay, float mix, float feedbackGain, bool writing) noexcept
{
    const auto lineLength = (int) delayLineLeft.size();
    auto* lineLeft = delayLineLeft.data();
    auto* lineRight = delayLineRight.data();

    // Zero marks a fresh start, where the delay takes its target at once instead of gliding up
    // from nothing.
    if (currentDelaySamples <= 0.0)
        currentDelaySamples = targetDelay;

    auto current = currentDelaySamples;
    auto w = delayWriteIndex;
    auto fbLeft = feedbackLeft;
    auto fbRight = feedbackRight;
    float delayedPeak = 0.0f;

    // Once the glide no longer moves the delay it stays put: the steps can be left out.
    const bool settled = current + (targetDelay - current) * kDelayGlide == current;

    for (int i = 0; i < numSamples; ++i)
    {
        if (! settled)
            current += (targetDelay - current) * kDelayGlide;

        // Adding the line length keeps the position positive, so that the cast rounds down. With w
        // = 10, a delay of 100.25 and 120004 samples it is 119913.75: slot 119913 and a fraction
        // of 0.75.
        const auto readPosition = (double) w - current + (double) lineLength;
        const auto whole = (int) readPosition;
        const auto frac = (float) (readPosition - (double) whole);
        // The position stays below two line lengths, so one subtraction is enough to wrap it.
        const auto i0 = whole < lineLength ? whole : whole - lineLength;
        const auto i1 = i0 + 1 < lineLength ? i0 + 1 : 0;

        // Blends two neighbouring samples, which keeps the sound smooth while the delay glides
        // through fractional values.
        const auto dLeft = lineLeft[i0] * (1.0f - frac) + lineLeft[i1] * frac;
        const auto dRight = lineRight[i0] * (1.0f - frac) + lineRight[i1] * frac;

        // A one-pole low-pass in the feedback path, so each repeat is duller than the last. The
        // echo that is heard uses the unsmoothed value.
        fbLeft += (dLeft - fbLeft) * kFeedbackSmoothing;
        fbRight += (dRight - fbRight) * kFeedbackSmoothing;

        // With writing off, zeros replace the old sound as the write position passes, so nothing
        // is fed back into the line.
        lineLeft[w] = writing ? fbLeft * feedbackGain + sendLeft[i] : 0.0f;
        lineRight[w] = writing ? fbRight * feedbackGain + sendRight[i] : 0.0f;

        sendLeft[i] += mix * dLeft;
        sendRight[i] += mix * dRight;
        left[i] += mix * dLeft;
        right[i] += mix * dRight;

        w = w + 1 < lineLength ? w + 1 : 0;
        delayedPeak = std::max ({ delayedPeak, std::abs (dLeft), std::abs (dRight) });
    }

    currentDelaySamples = current;
    delayWriteIndex = w;
    feedbackLeft = fbLeft;
    feedbackRight = fbRight;

    if (writing)
    {
        // Armed in every block that writes, so the count starts from zero when the delay is
        // switched off.
        delayTail = true;
        delayTailLength = 0;
        return;
    }

    // The tail plays what the line holds once: everything written before the delay went off
    // has been read after one delay time, so a quiet stretch before that is only a gap.
    delayTailLength += numSamples;
    const bool heldSoundRead = delayTailLength > (int) std::ceil (current) + 1;

    // With a delay of 18000 samples and blocks of 512, the quiet test first applies after 36
    // blocks (18432 samples). The second test ends any tail after one full line, when zeros have
    // replaced every slot.
    if ((heldSoundRead && delayedPeak < kDelayTailSilence) || delayTailLength > lineLength)
    {
        // Removes what is left below the threshold, so the delay starts from silence when it is
        // next switched on.
        std::fill (delayLineLeft.begin(), delayLineLeft.end(), 0.0f);
        std::fill (delayLineRight.begin(), delayLineRight.end(), 0.0f);
        delayTailLength = 0;
        delayTail = false;
    }
}

void TrackEffects::resetFilterStates() noexcept
{
    filterLeft = filterRight = liveFilterLeft = liveFilterRight = {};
}

// Zeroes both lines completely, so its cost grows with the sample rate; adopt avoids this by
// calling resetVoices alone.
void TrackEffects::clearState() noexcept
{
    std::fill (delayLineLeft.begin(), delayLineLeft.end(), 0.0f);
    std::fill (delayLineRight.begin(), delayLineRight.end(), 0.0f);
    reverb.reset();
    resetVoices();
}

// Everything but the lines, which the caller knows to be silent.
void TrackEffects::resetVoices() noexcept
{
    delayWriteIndex = 0;
    // Zero makes the next runDelay start directly at its target delay.
    currentDelaySamples = 0.0;
    feedbackLeft = feedbackRight = 0.0f;
    delayTail = false;
    delayTailLength = 0;
    resetFilterStates();
    reverbInUse = false;
    tailSamplesRemaining = 0;
    active = false;
}
