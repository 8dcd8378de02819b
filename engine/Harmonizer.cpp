/*
 * Turns a single voice into harmonies on the held keys: it finds the input's pitch, marks one
 * pulse per period and re-emits two-period grains around those marks at each note's own spacing.
 * Key calls only set bits in atomics, which process turns into voices when a block starts. For
 * each sample process stores the input, analyses the pitch when a hop is up, extends the marks,
 * starts the grains that are due and reads one sample from an output ring. Where no pitch is
 * found, a gate fades to a delayed copy of the input. prepare must run first.
 */
#include "engine/Harmonizer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace
{

constexpr double kFallbackSampleRate = 48000.0;
constexpr double kLowestFrequency = 70.0;
constexpr double kHighestFrequency = 1000.0;
constexpr double kAnalysisRate = 12000.0;
constexpr double kHopSeconds = 0.005;
constexpr double kGateRampSeconds = 0.015;
constexpr double kResetFrequency = 200.0;

// Fourth-order Butterworth low-pass ahead of the decimation: bright input (pulse-like voices)
// would otherwise alias and leave the difference function without a dip at the true period.
constexpr double kAnalysisCutoff = 2000.0;
// The Q values of the two second-order sections that make the fourth-order response in series.
constexpr double kAnalysisSectionQ[2] = { 0.54119610, 1.30656296 };

constexpr int kWindowSteps = 1024;
constexpr float kSilenceRms = 0.003f;
constexpr float kClearDip = 0.15f;
constexpr float kWeakDip = 0.35f;
constexpr double kSmoothingRange = 0.12;
// In octaves, as is kMaxDeviation: 0.125 is one and a half semitones, 0.06 is 72 cents.
constexpr double kCentreRange = 0.125;
constexpr double kCentreFollow = 0.02;
constexpr double kMaxDeviation = 0.06;
// Both count failed analyses in a row, 5 ms apart: the gate starts to close after about 10 ms, and
// the voice counts as lost after about 35 ms.
constexpr int kGateOffAnalyses = 2;
constexpr int kVoicedOffAnalyses = 7;

// Pitch marks. Each next mark is searched within 12% of the last period, where the waveform
// around the last mark (a quarter period before it to half a period after) repeats best.
constexpr double kMarkRange = 0.12;
constexpr double kTemplateBefore = 0.25;
constexpr double kTemplateAfter = 0.5;
constexpr float kMatchScore = 0.8f; // below this the input does not continue the pulses
constexpr float kAcquireScore = 0.9f; // a first mark needs a clearer repeat
constexpr float kPeakMargin = 0.02f; // a divisor of the best lag this close to it is the period
constexpr float kOctaveScore = 0.95f;
constexpr double kHalfRange = 0.03; // the half period is searched this close to half the lag
// After a failed match the period is searched again from 0.45 to 2.2 times the last one.
constexpr double kWideShortest = 0.45;
constexpr double kWideLongest = 2.2;
// The marks follow the voice a little beyond the detector's range (a vibrato at its ends).
constexpr double kMarkHighestFrequency = 1100.0;
constexpr double kMarkLowestFrequency = 65.0;

// Ring sizes are powers of two so that an index wraps with a mask. 0 and 1 both give 1.
size_t nextPowerOfTwo (size_t n)
{
    size_t p = 1;

    while (p < n)
        p <<= 1;

    return p;
}

// Note 60 is bit 60 of the first word, note 64 is bit 0 of the second. note must lie in 0 to 127.
inline bool isKeyDown (const uint64_t (&keys)[2], int note) noexcept
{
    return ((keys[note >> 6] >> (note & 63)) & 1u) != 0;
}

} // namespace

//==============================================================================
Harmonizer::Harmonizer() = default;

// Sizes the buffers for the rate and then resets. A rate that is not finite and positive falls
// back to 48 kHz, which keeps the divisions below finite. It replaces the rings that process works
// on, so the two must not run at the same time.
void Harmonizer::prepare (double newSampleRate)
{
    sampleRate = (std::isfinite (newSampleRate) && newSampleRate > 0.0) ? newSampleRate : kFallbackSampleRate;

    // At 48 kHz the longest period is 686 samples, which gives a history of 8192 and an output
    // ring of 4096.
    const auto maxPeriod = (size_t) std::ceil (sampleRate / kLowestFrequency);
    history.assign (nextPowerOfTwo (8 * maxPeriod), 0.0f);
    outputRing.assign (nextPowerOfTwo (4 * maxPeriod), 0.0f);

    window.assign ((size_t) kWindowSteps + 1, 0.0f);

    // A Hann window of 1025 entries, rising from 0 to 1 at entry 512 and falling back. The last
    // entry is then set to 0 outright, as the cosine can leave a rounding remainder there.
    for (int j = 1; j <= kWindowSteps; ++j)
        window[(size_t) j] = (float) (0.5 - 0.5 * std::cos (2.0 * std::numbers::pi * j / kWindowSteps));

    window[(size_t) kWindowSteps] = 0.0f;

    // The quarter-rate limit takes over below 8 kHz and keeps the cutoff under half the sample
    // rate.
    const double cutoff = std::min (kAnalysisCutoff, 0.25 * sampleRate);
    const double omega = 2.0 * std::numbers::pi * cutoff / sampleRate;

    for (size_t i = 0; i < analysisFilter.size(); ++i)
    {
        const double alpha = std::sin (omega) / (2.0 * kAnalysisSectionQ[i]);
        const double cosOmega = std::cos (omega);
        const double a0 = 1.0 + alpha;
        auto& section = analysisFilter[i];
        section.b0 = 0.5 * (1.0 - cosOmega) / a0;
        section.b1 = (1.0 - cosOmega) / a0;
        section.b2 = section.b0;
        section.a1 = -2.0 * cosOmega / a0;
        section.a2 = (1.0 - alpha) / a0;
    }

    // At 48 kHz four samples are averaged into one, so the analysis runs at 12 kHz with lags from
    // 12 to 172. 44.1 kHz also rounds to four and gives 11025 Hz.
    decimation = std::max (1, (int) std::lround (sampleRate / kAnalysisRate));
    const double analysisRate = sampleRate / decimation;
    minLag = std::max (2, (int) std::floor (analysisRate / kHighestFrequency));
    maxLag = (int) std::ceil (analysisRate / kLowestFrequency);

    decimatedHistory.assign (nextPowerOfTwo (3 * (size_t) maxLag), 0.0f);
    analysisFrame.assign (3 * (size_t) maxLag, 0.0f);
    difference.assign ((size_t) maxLag + 1, 0.0f);

    shortestMarkPeriod = std::max (2, (int) std::floor (sampleRate / kMarkHighestFrequency));
    // A grain reaches up to two periods ahead of the output, so the longest mark period must stay
    // under half the output ring. At 48 kHz it is 739, well below the cap of 2044.
    longestMarkPeriod = std::min ((int) std::ceil (sampleRate / kMarkLowestFrequency), (int) outputRing.size() / 2 - 4);
    matchSpan.assign (history.size(), 0.0f);
    // matchPeriod also scores one lag beyond either end of its range, hence the extra entries.
    matchScores.assign ((size_t) longestMarkPeriod + 3, 0.0f);

    analysisHop = std::max (1, (int) (kHopSeconds * sampleRate));
    gateStep = (float) (1.0 / (kGateRampSeconds * sampleRate));

    reset();
}

// Clears the sound and the tracking but not the key bits or the settings: notes still held get new
// voices at the next block.
void Harmonizer::reset()
{
    std::fill (history.begin(), history.end(), 0.0f);
    std::fill (outputRing.begin(), outputRing.end(), 0.0f);
    std::fill (decimatedHistory.begin(), decimatedHistory.end(), 0.0f);

    period = sampleRate / kResetFrequency;
    historyCount = 0;
    outputReadIndex = 0;
    decimationCount = 0;
    decimationSum = 0.0f;
    decimatedCount = 0;

    for (auto& section : analysisFilter)
        section.z1 = section.z2 = 0.0;

    hopCounter = 0;
    unvoicedCount = 0;
    gateTarget = 0.0f;
    gate = 0.0f;
    dryDelay = 0;
    pitchCentre = 0.0;
    pitchCentreSet = false;
    deviation = 0.0;
    markCount = 0;
    locked = false;
    matchFailed = false;
    nextAcquireAt = 0;
    haveGrainMark = false;
    deviationScale = 1.0;
    voiced = false;

    for (auto& v : voices)
        v = Voice { -1, false, false, 0.0f, 0.0, 0.0, 0.0 };

    detectedHz.store (0.0f);
}

//==============================================================================
void Harmonizer::noteOn (int note) noexcept
{
    if (note < 0 || note > 127)
        return;

    heldKeys[(size_t) (note >> 6)].fetch_or (uint64_t { 1 } << (note & 63));
}

void Harmonizer::noteOff (int note) noexcept
{
    if (note < 0 || note > 127)
        return;

    const auto word = (size_t) (note >> 6);
    const auto bit = uint64_t { 1 } << (note & 63);

    // The sustained bit is set before the held bit is cleared, so there is no moment at which a
    // pedalled note is in neither set.
    if (sustainPedal.load())
        sustainedKeys[word].fetch_or (bit);

    heldKeys[word].fetch_and (~bit);
}

void Harmonizer::setSustainPedal (bool down) noexcept
{
    sustainPedal.store (down);

    // Lifting the pedal drops the notes it kept; keys still pressed live on in heldKeys.
    if (! down)
        for (auto& word : sustainedKeys)
            word.store (0);
}

// Voices are not cut here: the next block finds their keys up and lets them fade over the release
// time.
void Harmonizer::allNotesOff() noexcept
{
    sustainPedal.store (false);

    for (size_t i = 0; i < 2; ++i)
    {
        heldKeys[i].store (0);
        sustainedKeys[i].store (0);
    }
}

bool Harmonizer::hasHeldNotes() const noexcept
{
    for (size_t i = 0; i < 2; ++i)
        if ((heldKeys[i].load() | sustainedKeys[i].load()) != 0)
            return true;

    return false;
}

bool Harmonizer::isNoteHeld (int note) const noexcept
{
    if (note < 0 || note > 127)
        return false;

    const auto word = (size_t) (note >> 6);
    const auto bit = uint64_t { 1 } << (note & 63);
    return ((heldKeys[word].load() | sustainedKeys[word].load()) & bit) != 0;
}

//==============================================================================
void Harmonizer::setAttackMs (float ms) noexcept
{
    // A value that is not finite leaves the old time in place. The floor of 1 ms keeps process
    // from dividing by zero when it works out the step.
    if (std::isfinite (ms))
        attackMs.store (std::max (1.0f, ms));
}

void Harmonizer::setReleaseMs (float ms) noexcept
{
    if (std::isfinite (ms))
        releaseMs.store (std::max (1.0f, ms));
}

void Harmonizer::setNatural (float amount) noexcept
{
    if (std::isfinite (amount))
        natural.store (std::clamp (amount, 0.0f, 1.0f));
}

void Harmonizer::setMaxDistance (int semitones) noexcept
{
    // 0 switches the limit off, since process compares distances only when the reach is above 0.
    maxDistance.store (std::max (0, semitones));
}

//==============================================================================
double Harmonizer::noteToFrequency (int note) noexcept
{
    // Equal temperament around note 69 at 440 Hz: note 57 gives 220 Hz and note 81 gives 880 Hz.
    return 440.0 * std::exp2 ((note - 69) / 12.0);
}

float Harmonizer::inputAt (int64_t index) const noexcept
{
    // index counts samples since reset, not ring slots. Samples not yet received, or already
    // overwritten, read as 0: with a ring of 8192 and 10000 samples received, 1808 is the oldest
    // that can be read.
    if (index < 0 || index >= historyCount || historyCount - index > (int64_t) history.size())
        return 0.0f;

    return history[(size_t) index & (history.size() - 1)];
}

//==============================================================================
void Harmonizer::process (const float* input, float* output, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    if (history.empty())
    {
        std::fill (output, output + numSamples, 0.0f);
        return;
    }

    // Keys are looked at once a block, so a note starts or ends at a block boundary.
    syncVoicesToHeldNotes();

    attackStep = (float) (1000.0 / (attackMs.load() * sampleRate));
    releaseStep = (float) (1000.0 / (releaseMs.load() * sampleRate));
    const double naturalAmount = natural.load();
    const int reach = maxDistance.load();
    // Two limits half a semitone apart give hysteresis, so a voice at the edge does not flicker. A
    // reach of 12 semitones silences a note beyond a ratio of about 2.059 and lets it back at 2.0
    // or less.
    const double innerLimit = std::exp2 (reach / 12.0);
    const double outerLimit = std::exp2 ((reach + 0.5) / 12.0);
    // A sung pitch above its centre shortens the grain spacing, so the harmonies follow the
    // vibrato: a deviation of 0.05 octave at full amount scales the spacing by about 0.966.
    deviationScale = std::exp2 (-deviation * naturalAmount);

    for (size_t v = 0; v < voices.size(); ++v)
        detuneScales[v] = std::exp2 (-voices[v].detuneCents / 1200.0 * naturalAmount);

    const size_t historyMask = history.size() - 1;
    const size_t decimatedMask = decimatedHistory.size() - 1;
    const int outputMask = (int) outputRing.size() - 1;

    for (int i = 0; i < numSamples; ++i)
    {
        const float x = input[i];

        // historyCount is the running total, so after this the newest sample sits at w - 1, and
        // the mask turns a count into a slot.
        history[(size_t) historyCount & historyMask] = x;
        const int64_t w = ++historyCount;

        decimationSum += (float) analysisFilter[1].process (analysisFilter[0].process (x));

        if (++decimationCount >= decimation)
        {
            decimatedHistory[(size_t) decimatedCount & decimatedMask] = decimationSum / (float) decimation;
            ++decimatedCount;
            decimationCount = 0;
            decimationSum = 0.0f;
        }

        if (++hopCounter >= analysisHop)
        {
            hopCounter = 0;
            detectPitch();
            // detectPitch may have moved deviation, so its scale is worked out again within the
            // block.
            deviationScale = std::exp2 (-deviation * naturalAmount);
        }

        const double p = period;
        placeMarks();

        if (gate < gateTarget)
            gate = std::min (gateTarget, gate + gateStep);
        else if (gate > gateTarget)
            gate = std::max (gateTarget, gate - gateStep);

        float maxLevel = 0.0f;

        for (size_t index = 0; index < voices.size(); ++index)
        {
            auto& v = voices[index];

            if (v.note < 0)
                continue;

            bool fade = v.released;

            if (reach > 0 && p > 0.0)
            {
                // The larger of the two quotients, so notes above and below the voice are measured
                // alike. Between the two limits outOfReach keeps its value.
                const double ratio = std::max (v.period / p, p / v.period);

                if (ratio > outerLimit)
                    v.outOfReach = true;
                else if (ratio <= innerLimit)
                    v.outOfReach = false;

                fade = fade || v.outOfReach;
            }
            else
            {
                v.outOfReach = false;
            }

            v.level = fade ? std::max (0.0f, v.level - releaseStep)
                           : std::min (1.0f, v.level + attackStep);

            // phase counts samples since the voice's last grain centre; it is negative while that
            // centre still lies ahead.
            v.phase += 1.0;
            maxLevel = std::max (maxLevel, v.level);

            // The grain of the next centre starts sounding when the centre is half a grain
            // ahead, so that each centre falls exactly one spacing after the one before.
            const double spacing = v.period * detuneScales[index] * deviationScale;

            if (haveGrainMark)
            {
                const double ahead = spacing - v.phase;

                if (ahead <= grainMark.period)
                {
                    // Normally ahead has just dropped to within one sample of the grain's
                    // half-length. If the centre is due sooner, as for a new note or after the
                    // mark's period grew, it is pushed back so that the grain is not cut at its
                    // start. Storing -centre keeps the fraction: with spacing 200, mark period 240
                    // and centre 239.5, ahead is 239.5 again exactly 200 samples later.
                    const double centre = std::max (ahead, grainMark.period - 1.0);

                    if (v.level > 0.0f)
                        addGrain (v, centre, grainMark);

                    v.phase = -centre;
                }
            }
            else if (v.phase >= spacing)
            {
                // Without a mark no grain sounds, but the phase keeps wrapping, so it does not
                // pile up and the voice resumes in step.
                v.phase -= spacing;
            }
        }

        // The delay follows the period only while the delayed input is not heard or no delay is
        // set. During a fade it stands still, since a change would make the signal jump.
        if (gate >= 1.0f || maxLevel <= 0.0f || dryDelay <= 0)
            dryDelay = (int64_t) p;

        float y = outputRing[(size_t) outputReadIndex];

        // Grains are scaled by gate when they are added, so this is the other half of the
        // crossfade. The loudest voice sets its level, and with no voice sounding nothing of the
        // input passes.
        if (gate < 1.0f && maxLevel > 0.0f)
            y += (1.0f - gate) * maxLevel * inputAt (w - 1 - dryDelay);

        output[i] = y;
        // The slot is cleared once read, because grains reach it again by adding, one trip round
        // the ring later.
        outputRing[(size_t) outputReadIndex] = 0.0f;
        outputReadIndex = (outputReadIndex + 1) & outputMask;
    }

    // After silence the filter state would decay into denormals, which are slow to compute.
    for (auto& section : analysisFilter)
    {
        if (std::abs (section.z1) < 1.0e-20 && std::abs (section.z2) < 1.0e-20)
            section.z1 = section.z2 = 0.0;
    }
}

//==============================================================================
void Harmonizer::syncVoicesToHeldNotes() noexcept
{
    const uint64_t down[2] = { heldKeys[0].load() | sustainedKeys[0].load(),
                               heldKeys[1].load() | sustainedKeys[1].load() };

    for (auto& v : voices)
    {
        if (v.note < 0)
            continue;

        // A released voice keeps its slot until its fade has reached zero; freeing it earlier
        // would cut it off.
        if (v.released && v.level <= 0.0f)
            v.note = -1;
        else if (! v.released && ! isKeyDown (down, v.note))
            v.released = true;
    }

    for (int n = 0; n < 128; ++n)
    {
        if (! isKeyDown (down, n))
            continue;

        Voice* chosen = nullptr;

        for (auto& v : voices)
        {
            if (v.note == n)
            {
                chosen = &v;
                break;
            }
        }

        if (chosen != nullptr)
        {
            // A key pressed again during its release takes the same voice back, which rises from
            // its present level without a restart.
            chosen->released = false;
            continue;
        }

        for (auto& v : voices)
        {
            if (v.note < 0)
            {
                chosen = &v;
                break;
            }
        }

        // With no free slot the quietest fading voice gives way. If none is fading the note waits,
        // and is tried again each block while its key is down.
        if (chosen == nullptr)
            for (auto& v : voices)
                if (v.released && (chosen == nullptr || v.level < chosen->level))
                    chosen = &v;

        if (chosen == nullptr)
            continue;

        // A taken-over slot keeps its level, so the loudness does not drop to zero at the change
        // of note; only a free slot starts from silence.
        if (chosen->note < 0)
            chosen->level = 0.0f;

        chosen->note = n;
        chosen->released = false;
        // A new note is judged for reach afresh, not by the hysteresis of the slot's last note.
        chosen->outOfReach = false;
        chosen->period = sampleRate / noteToFrequency (n);
        // A full period has already passed by this count, so the first grain is due as soon as
        // there is a mark.
        chosen->phase = chosen->period;

        // A linear congruential step. With a 32-bit seed the upper 24 bits give a fraction from 0
        // to below 1, and so a detune from -6 to just under 6 cents, drawn anew for each new note.
        randomSeed = randomSeed * 1664525u + 1013904223u;
        chosen->detuneCents = ((double) (randomSeed >> 8) * (1.0 / 16777216.0) - 0.5) * 12.0;
    }
}

//==============================================================================
void Harmonizer::detectPitch() noexcept
{
    // The frame holds three times the longest lag, 516 samples or 43 ms at 12 kHz. Two thirds are
    // compared with a copy shifted by up to the last third, so no lag reads past the end. Until
    // that much has arrived the state is left alone.
    const int frameLength = 3 * maxLag;

    if (decimatedCount < frameLength)
        return;

    const size_t mask = decimatedHistory.size() - 1;
    const int64_t first = decimatedCount - frameLength;
    float* frame = analysisFrame.data();
    double energy = 0.0;

    for (int i = 0; i < frameLength; ++i)
    {
        frame[i] = decimatedHistory[(size_t) (first + i) & mask];
        energy += (double) frame[i] * frame[i];
    }

    if (std::sqrt (energy / frameLength) < kSilenceRms)
    {
        markUnvoiced();
        return;
    }

    // Cumulative-mean-normalised difference; eight partial sums keep the inner loop
    // free of one long dependency chain.
    const int n = frameLength - maxLag;
    float* d = difference.data();
    d[0] = 1.0f;
    double runningSum = 0.0;

    for (int t = 1; t <= maxLag; ++t)
    {
        float partial[8] = {};
        const float* shifted = frame + t;
        int i = 0;

        for (; i + 8 <= n; i += 8)
            for (int j = 0; j < 8; ++j)
            {
                const float diff = frame[i + j] - shifted[i + j];
                partial[j] += diff * diff;
            }

        for (; i < n; ++i)
        {
            const float diff = frame[i] - shifted[i];
            partial[0] += diff * diff;
        }

        const double sum = ((double) partial[0] + partial[1]) + ((double) partial[2] + partial[3])
                           + ((double) partial[4] + partial[5]) + ((double) partial[6] + partial[7]);
        runningSum += sum;
        // Dividing by the mean of the sums so far makes the value independent of loudness: it
        // stays around 1 where nothing repeats and falls towards 0 at the period. An input
        // constant so far gives 1, not a division by zero.
        d[t] = runningSum > 0.0 ? (float) (t * sum / runningSum) : 1.0f;
    }

    float best = 1.0e9f;
    int bestLag = -1;
    bool clearDipSeen = false;

    // Takes the bottom of the first clear dip, as later ones may be multiples of the period. With
    // values 0.3, 0.12, 0.05 and 0.07 the search stops at 0.07 and keeps the lag of 0.05. Without
    // a clear dip it runs to the end and keeps the lowest value, which must then be under 0.35.
    for (int t = minLag; t <= maxLag; ++t)
    {
        if (! clearDipSeen)
        {
            if (d[t] < best)
            {
                best = d[t];
                bestLag = t;
            }

            clearDipSeen = d[t] < kClearDip;
        }
        else if (d[t] < best)
        {
            best = d[t];
            bestLag = t;
        }
        else
        {
            break;
        }
    }

    if (bestLag < 0 || (! clearDipSeen && best >= kWeakDip))
    {
        markUnvoiced();
        return;
    }

    double lag = bestLag;

    if (bestLag > 1 && bestLag < maxLag)
    {
        // Fits a parabola through the dip and its neighbours to get a fraction of a lag: 0.3, 0.1
        // and 0.2 move the lag by 0.5 * 0.1 / 0.3, about 0.17, towards the lower neighbour.
        const double a = d[bestLag - 1];
        const double b = d[bestLag];
        const double c = d[bestLag + 1];
        const double curvature = a - 2.0 * b + c;

        // At the lowest lag the left neighbour lies outside the search and can make the
        // parabola's vertex fly off; the shift is kept within one lag.
        if (curvature > 0.0)
            lag += std::clamp (0.5 * (a - c) / curvature, -1.0, 1.0);
    }

    if (lag <= 0.0)
    {
        markUnvoiced();
        return;
    }

    // Back to full-rate samples: a lag of 60 at a decimation of 4 is a period of 240, or 200 Hz at
    // 48 kHz.
    const double newPeriod = decimation * lag;

    // Small changes are averaged with the last period to calm the estimate; a larger one is a new
    // note and is taken at once.
    if (voiced && std::abs (newPeriod / period - 1.0) <= kSmoothingRange)
        period = 0.5 * (period + newPeriod);
    else
        period = newPeriod;

    const double f = sampleRate / period;
    const double v = std::log2 (f);

    // The centre drifts slowly after the pitch, by 2% of the distance per analysis, so vibrato
    // shows up as deviation. A leap beyond the range moves the centre straight to the new pitch,
    // and the deviation starts at 0.
    if (pitchCentreSet && std::abs (v - pitchCentre) <= kCentreRange)
        pitchCentre += (v - pitchCentre) * kCentreFollow;
    else
        pitchCentre = v;

    pitchCentreSet = true;
    deviation = std::clamp (v - pitchCentre, -kMaxDeviation, kMaxDeviation);
    voiced = true;
    unvoicedCount = 0;
    gateTarget = 1.0f;
    detectedHz.store ((float) f);
}

// A single miss changes nothing but the count, which a successful analysis sets back to 0. The
// period is left as it was, so the reach test and the dry delay still have a value to go by.
void Harmonizer::markUnvoiced() noexcept
{
    ++unvoicedCount;

    if (unvoicedCount >= kGateOffAnalyses)
        gateTarget = 0.0f;

    if (unvoicedCount >= kVoicedOffAnalyses)
    {
        pitchCentreSet = false;
        deviation = 0.0;
        voiced = false;
        detectedHz.store (0.0f);
    }
}

//==============================================================================
double Harmonizer::matchPeriod (double from, double templatePeriod, int lo, int hi, float& score) const noexcept
{
    // Scores each lag by normalised cross-correlation of a short template around from with the
    // input that much later. When the range is empty or not fully in the history, score stays -1
    // and the result is 0, so callers must test score before they use the lag.
    score = -1.0f;
    lo = std::max (lo, shortestMarkPeriod);
    hi = std::min (hi, longestMarkPeriod);

    if (hi < lo)
        return 0.0;

    // For a template period of 240 this is 60 samples before the mark and 181 in total.
    const int64_t centre = std::llround (from);
    const int before = (int) (kTemplateBefore * templatePeriod);
    const int length = before + (int) (kTemplateAfter * templatePeriod) + 1;
    const int64_t first = centre - before;

    // The lags one either side of the range give the parabola its neighbours.
    const int64_t spanEnd = first + hi + length + 1;

    // Both ends must be in the ring: the start not yet overwritten, the end already received. This
    // also keeps the span within matchSpan, which is as long as the history.
    if (first < 0 || first < historyCount - (int64_t) history.size() || spanEnd > historyCount)
        return 0.0;

    // Unwrap the template and the span of lags from the ring (matchSpan is scratch).
    const size_t mask = history.size() - 1;
    auto* span = const_cast<float*> (matchSpan.data());
    auto* scores = const_cast<float*> (matchScores.data());
    const auto spanLength = (int) (spanEnd - first);

    for (int i = 0; i < spanLength; ++i)
        span[i] = history[(size_t) (first + i) & mask];

    double templateEnergy = 0.0;

    for (int i = 0; i < length; ++i)
        templateEnergy += (double) span[i] * span[i];

    // The energy under the first lag is summed in full; later lags add the sample that enters and
    // drop the one that leaves.
    double energy = 0.0;

    for (int i = 0; i < length; ++i)
        energy += (double) span[lo - 1 + i] * span[lo - 1 + i];

    for (int lag = lo - 1; lag <= hi + 1; ++lag)
    {
        if (lag > lo - 1)
            energy += (double) span[lag + length - 1] * span[lag + length - 1] - (double) span[lag - 1] * span[lag - 1];

        float partial[8] = {};
        const float* shifted = span + lag;
        int i = 0;

        for (; i + 8 <= length; i += 8)
            for (int j = 0; j < 8; ++j)
                partial[j] += span[i + j] * shifted[i + j];

        for (; i < length; ++i)
            partial[0] += span[i] * shifted[i];

        const double cross = ((double) partial[0] + partial[1]) + ((double) partial[2] + partial[3])
                             + ((double) partial[4] + partial[5]) + ((double) partial[6] + partial[7]);
        // Rounding in the running sum can take it slightly below zero, which the square root could
        // not bear. Dividing by both energies makes 1 a perfect repeat at any loudness, and
        // silence scores 0.
        const double norm = templateEnergy * std::max (energy, 0.0);
        scores[lag - lo + 1] = norm > 0.0 ? (float) (cross / std::sqrt (norm)) : 0.0f;
    }

    int best = lo;

    for (int lag = lo; lag <= hi; ++lag)
        if (scores[lag - lo + 1] > scores[best - lo + 1])
            best = lag;

    // A third or a half of the best lag that repeats the waveform about as well is the period;
    // the best lag is a multiple of it.
    for (const int divisor : { 3, 2 })
    {
        // A best lag of 480 has its half looked for from 233 to 247 and its third from 155 to 165,
        // clipped to the searched range. The third is tried first, and the first divisor to come
        // within the margin ends the loop.
        const int centreLag = (int) std::lround ((double) best / divisor);
        const int spread = std::max (1, centreLag / 32);
        int candidate = -1;

        for (int lag = std::max (lo, centreLag - spread); lag <= std::min (hi, centreLag + spread); ++lag)
            if (candidate < 0 || scores[lag - lo + 1] > scores[candidate - lo + 1])
                candidate = lag;

        if (candidate > 0 && scores[candidate - lo + 1] >= scores[best - lo + 1] - kPeakMargin)
        {
            best = candidate;
            break;
        }
    }

    // The extra lags scored at both ends guarantee these neighbours. A peak curves downwards,
    // hence the negative test, and half a sample is as far as a true peak can lie from the best
    // whole lag.
    const double a = scores[best - lo], b = scores[best - lo + 1], c = scores[best - lo + 2];
    const double curvature = a - 2.0 * b + c;
    score = (float) b;
    return best + (curvature < 0.0 ? std::clamp (0.5 * (a - c) / curvature, -0.5, 0.5) : 0.0);
}

// markCount runs on while the slots are reused, so the oldest mark is overwritten; the mask needs
// kMarkSlots to be a power of two. Adding a mark also ends the search after a failed match.
void Harmonizer::addMark (double position, double markPeriod) noexcept
{
    marks[(size_t) (markCount & (kMarkSlots - 1))] = { position, markPeriod };
    ++markCount;
    matchFailed = false;
}

bool Harmonizer::acquireMark() noexcept
{
    // The strongest pulse of a recent period whose next period can be matched, searched over
    // the wide range as far as it can be read. Then the same over the latest half-period: after
    // a jump up the tracked period still lags, and the pulses before the jump do not continue.
    const double tracked = std::clamp (period, (double) shortestMarkPeriod, (double) longestMarkPeriod);

    for (const double p : { tracked, std::max ((double) shortestMarkPeriod, 0.5 * tracked) })
    {
        const int after = (int) (kTemplateAfter * p);
        // Leaves room after the pulse for the next period, 12% longer at most, and for the
        // template's tail. At a period of 240 the pulse is sought from 632 to 392 samples before
        // the newest.
        const int64_t latest = historyCount - (int) std::ceil (p * (1.0 + kMarkRange)) - after - 3;
        const int64_t earliest = latest - (int) p;

        if (earliest - (int) (kTemplateBefore * p) < std::max<int64_t> (0, historyCount - (int64_t) history.size()))
            continue;

        int64_t pulse = latest;
        float strongest = -1.0f;

        for (int64_t j = earliest; j <= latest; ++j)
        {
            const float magnitude = std::abs (history[(size_t) j & (history.size() - 1)]);

            if (magnitude > strongest)
            {
                strongest = magnitude;
                pulse = j;
            }
        }

        // The longest lag whose comparison has been received; asking for more would make
        // matchPeriod give up.
        const int readable = (int) (historyCount - pulse) - after - 3;
        float score = 0.0f;
        const double lag = matchPeriod ((double) pulse, p, (int) std::floor (tracked * kWideShortest),
                                        std::min (readable, (int) std::ceil (tracked * kWideLongest)), score);

        if (score >= kAcquireScore)
        {
            // Old marks are dropped only on success. After a failure they stand, and placeMarks
            // can still continue from the last one.
            markCount = 0;
            locked = true;
            addMark ((double) pulse, lag);
            return true;
        }
    }

    return false;
}

// Called once a sample, and adds at most one mark a call. Losing the voice drops the marks and the
// grain mark, so no new grains start until a pulse is found again.
void Harmonizer::placeMarks() noexcept
{
    if (! voiced)
    {
        locked = false;
        markCount = 0;
        haveGrainMark = false;
        nextAcquireAt = 0;
        return;
    }

    if (! locked)
    {
        // acquireMark scans a whole period and scores many lags, so after a failure it waits half
        // a period before it runs again.
        if (historyCount >= nextAcquireAt && ! acquireMark())
            nextAcquireAt = historyCount + std::max (1, (int) (0.5 * period));
    }
    else
    {
        const Mark last = marks[(size_t) ((markCount - 1) & (kMarkSlots - 1))];
        const auto after = (int) (kTemplateAfter * last.period);
        const auto end = (int64_t) std::ceil (last.position);

        if (! matchFailed)
        {
            const int hi = (int) std::ceil (last.period * (1.0 + kMarkRange));

            // Waits until the longest candidate and its template are in the history: with a period
            // of 240 that is 269 + 120 + 3 samples after the last mark.
            if (historyCount >= end + hi + after + 3)
            {
                float score = 0.0f;
                double lag = matchPeriod (last.position, last.period, (int) std::floor (last.period * (1.0 - kMarkRange)), hi, score);

                if (score >= kMatchScore)
                {
                    // An octave up: the waveform repeats after half the period as well.
                    float halfScore = 0.0f;
                    // The first search begins at 88% of the last period, so matchPeriod's own test
                    // of divisors cannot see the half. For a lag of 240 this looks from 116 to
                    // 124.
                    const double half = matchPeriod (last.position, lag, (int) std::floor (0.5 * lag * (1.0 - kHalfRange)),
                                                     (int) std::ceil (0.5 * lag * (1.0 + kHalfRange)), halfScore);

                    if (halfScore >= kOctaveScore && halfScore >= score - kPeakMargin)
                        lag = half;

                    addMark (last.position + lag, lag);
                }
                else
                {
                    // The marks stay as they are, and the next sample already tries for a fresh
                    // pulse.
                    matchFailed = true;
                    nextAcquireAt = historyCount;
                }
            }
        }
        else if (historyCount >= nextAcquireAt && ! acquireMark())
        {
            // A jump: fresh pulses are looked for every quarter period; a jump down may show
            // only in the wide range after the last mark, once all of it can be read.
            nextAcquireAt = historyCount + std::max (1, (int) (0.25 * period));
            const int hi = std::min (longestMarkPeriod, (int) std::ceil (last.period * kWideLongest));

            if (historyCount >= end + hi + after + 3)
            {
                float score = 0.0f;
                const double lag = matchPeriod (last.position, last.period, (int) std::floor (last.period * kWideShortest), hi, score);

                // A match in the wide range carries on from the last mark. Otherwise the lock is
                // given up and the slower search for a first mark takes over, while the existing
                // marks go on feeding grains.
                if (score >= kMatchScore)
                    addMark (last.position + lag, lag);
                else
                    locked = false;
            }
        }
    }

    // Grains are cut around the newest mark whose grain the history holds completely; while
    // the marks have lost the voice it stays the last good one.
    for (int64_t k = markCount - 1; k >= std::max<int64_t> (0, markCount - kMarkSlots); --k)
    {
        const Mark& mark = marks[(size_t) (k & (kMarkSlots - 1))];

        // A grain reads one period past its mark, and the cubic needs two more samples beyond
        // that. The newest mark is often too fresh, in which case the one before it serves.
        if (mark.position + mark.period + 3.0 <= (double) historyCount)
        {
            grainMark = mark;
            haveGrainMark = true;
            break;
        }
    }
}

//==============================================================================
void Harmonizer::addGrain (const Voice& voice, double centre, const Mark& mark) noexcept
{
    // The grain spans the period before and the period after its mark, centred `centre`
    // samples ahead of the output; the input is read between samples by a cubic.
    const double half = mark.period;
    // The period ratio makes up for how densely grains overlap: a note an octave up sends out
    // twice as many and gets half the gain. The clamp keeps distant notes from becoming too faint
    // or too loud.
    const auto gain = (float) (voice.level * gate * std::clamp (voice.period / half, 0.4, 2.5));
    const int ringLength = (int) outputRing.size();
    const int first = std::max (0, (int) std::ceil (centre - half));
    const int last = std::min (ringLength - 1, (int) std::floor (centre + half));

    if (gain == 0.0f || last < first)
        return;

    // Output sample o reads the input at offset + o, so the mark itself lands on centre. Both
    // sides move by one sample at a time, so the fraction f, and with it the four cubic weights,
    // holds for the whole grain.
    const double offset = mark.position - centre;
    const auto base = (int64_t) std::floor (offset);
    const auto f = (float) (offset - (double) base);
    // At f = 0 the weights are 0, 1, 0, 0 and the sample passes unchanged; at f = 0.5 they are
    // -0.0625, 0.5625, 0.5625, -0.0625. They sum to 1.
    const float w0 = ((-0.5f * f + 1.0f) * f - 0.5f) * f;
    const float w1 = (1.5f * f - 2.5f) * f * f + 1.0f;
    const float w2 = ((-1.5f * f + 2.0f) * f + 0.5f) * f;
    const float w3 = (0.5f * f - 0.5f) * f * f;

    // Stretches the window over two periods: with a period of 240 each sample moves about 2.13
    // entries, and the centre falls on entry 512.
    const double indexScale = kWindowSteps / (2.0 * half);
    const double indexOffset = half - centre;
    const int outputMask = ringLength - 1;
    float* ring = outputRing.data();
    const float* win = window.data();

    const int64_t lowest = base + first - 1;
    const int64_t highest = base + last + 2;
    const size_t historyMask = history.size() - 1;

    // The window index in 16.16 fixed point, stepped per sample.
    const auto indexStep = (int64_t) std::llround (indexScale * 65536.0);
    int64_t indexFixed = (int64_t) std::llround ((first + indexOffset) * indexScale * 65536.0);

    // Tests the whole grain once, including the cubic's neighbours, so the loop need not check
    // each read. If its first and last slots are in order the grain does not cross the ring's end
    // and can be read straight through; a grain partly outside the history goes through inputAt,
    // which gives 0 there.
    const bool allHeld = lowest >= 0 && highest < historyCount && historyCount - lowest <= (int64_t) history.size();
    const bool contiguous = allHeld && ((size_t) lowest & historyMask) <= ((size_t) highest & historyMask);

    for (int o = first; o <= last; ++o, indexFixed += indexStep)
    {
        // The rounded step can drift past either end by a little, so the index is held within the
        // table.
        const int index = (int) std::clamp<int64_t> (indexFixed >> 16, 0, kWindowSteps);
        const int64_t n = base + o;
        float x;

        if (contiguous)
        {
            const float* h = history.data() + ((size_t) (n - 1) & historyMask);
            x = w0 * h[0] + w1 * h[1] + w2 * h[2] + w3 * h[3];
        }
        else if (allHeld)
        {
            x = w0 * history[(size_t) (n - 1) & historyMask] + w1 * history[(size_t) n & historyMask]
                + w2 * history[(size_t) (n + 1) & historyMask] + w3 * history[(size_t) (n + 2) & historyMask];
        }
        else
        {
            x = w0 * inputAt (n - 1) + w1 * inputAt (n) + w2 * inputAt (n + 1) + w3 * inputAt (n + 2);
        }

        // Adds, because neighbouring grains and other voices overlap here. Offset 0 is the sample
        // process is about to read, so a grain can sound in the same step that starts it.
        ring[(outputReadIndex + o) & outputMask] += x * win[index] * gain;
    }
}
