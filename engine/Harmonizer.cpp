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
constexpr double kAnalysisSectionQ[2] = { 0.54119610, 1.30656296 };

constexpr int kWindowSteps = 1024;
constexpr float kSilenceRms = 0.003f;
constexpr float kClearDip = 0.15f;
constexpr float kWeakDip = 0.35f;
constexpr double kSmoothingRange = 0.12;
constexpr double kCentreRange = 0.125;
constexpr double kCentreFollow = 0.02;
constexpr double kMaxDeviation = 0.06;
constexpr int kGateOffAnalyses = 2;
constexpr int kVoicedOffAnalyses = 7;
constexpr float kEnvelopeFollow = 0.05f;
constexpr float kPolarityMargin = 1.3f;

size_t nextPowerOfTwo (size_t n)
{
    size_t p = 1;

    while (p < n)
        p <<= 1;

    return p;
}

inline bool isKeyDown (const uint64_t (&keys)[2], int note) noexcept
{
    return ((keys[note >> 6] >> (note & 63)) & 1u) != 0;
}

} // namespace

//==============================================================================
Harmonizer::Harmonizer() = default;

void Harmonizer::prepare (double newSampleRate)
{
    sampleRate = (std::isfinite (newSampleRate) && newSampleRate > 0.0) ? newSampleRate : kFallbackSampleRate;

    const auto maxPeriod = (size_t) std::ceil (sampleRate / kLowestFrequency);
    history.assign (nextPowerOfTwo (8 * maxPeriod), 0.0f);
    outputRing.assign (nextPowerOfTwo (4 * maxPeriod), 0.0f);

    window.assign ((size_t) kWindowSteps + 1, 0.0f);

    for (int j = 1; j <= kWindowSteps; ++j)
        window[(size_t) j] = (float) (0.5 - 0.5 * std::cos (2.0 * std::numbers::pi * j / kWindowSteps));

    window[(size_t) kWindowSteps] = 0.0f;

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

    decimation = std::max (1, (int) std::lround (sampleRate / kAnalysisRate));
    const double analysisRate = sampleRate / decimation;
    minLag = std::max (2, (int) std::floor (analysisRate / kHighestFrequency));
    maxLag = (int) std::ceil (analysisRate / kLowestFrequency);

    decimatedHistory.assign (nextPowerOfTwo (3 * (size_t) maxLag), 0.0f);
    analysisFrame.assign (3 * (size_t) maxLag, 0.0f);
    difference.assign ((size_t) maxLag + 1, 0.0f);

    analysisHop = std::max (1, (int) (kHopSeconds * sampleRate));
    gateStep = (float) (1.0 / (kGateRampSeconds * sampleRate));

    reset();
}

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
    positivePulseEnvelope = 0.0f;
    negativePulseEnvelope = 0.0f;
    pitchCentre = 0.0;
    pitchCentreSet = false;
    deviation = 0.0;
    currentMark = 0.0;
    nextMark = 0.0;
    voiced = false;
    pulsePolarity = 1.0f;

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

    if (sustainPedal.load())
        sustainedKeys[word].fetch_or (bit);

    heldKeys[word].fetch_and (~bit);
}

void Harmonizer::setSustainPedal (bool down) noexcept
{
    sustainPedal.store (down);

    if (! down)
        for (auto& word : sustainedKeys)
            word.store (0);
}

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
    maxDistance.store (std::max (0, semitones));
}

//==============================================================================
double Harmonizer::noteToFrequency (int note) noexcept
{
    return 440.0 * std::exp2 ((note - 69) / 12.0);
}

float Harmonizer::inputAt (int64_t index) const noexcept
{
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

    syncVoicesToHeldNotes();

    attackStep = (float) (1000.0 / (attackMs.load() * sampleRate));
    releaseStep = (float) (1000.0 / (releaseMs.load() * sampleRate));
    const double naturalAmount = natural.load();
    const int reach = maxDistance.load();
    const double innerLimit = std::exp2 (reach / 12.0);
    const double outerLimit = std::exp2 ((reach + 0.5) / 12.0);

    const size_t historyMask = history.size() - 1;
    const size_t decimatedMask = decimatedHistory.size() - 1;
    const int outputMask = (int) outputRing.size() - 1;

    for (int i = 0; i < numSamples; ++i)
    {
        const float x = input[i];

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
        }

        const double p = period;

        while ((double) w >= nextMark + 1.5 * p)
        {
            if (voiced)
            {
                currentMark = lockMarkToPulse (nextMark);
                nextMark = currentMark + p;
            }
            else
            {
                currentMark = nextMark;
                nextMark += p;
            }
        }

        if (gate < gateTarget)
            gate = std::min (gateTarget, gate + gateStep);
        else if (gate > gateTarget)
            gate = std::max (gateTarget, gate - gateStep);

        float maxLevel = 0.0f;

        for (auto& v : voices)
        {
            if (v.note < 0)
                continue;

            bool fade = v.released;

            if (reach > 0 && p > 0.0)
            {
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

            v.phase += 1.0;
            maxLevel = std::max (maxLevel, v.level);

            if (v.phase >= v.period)
            {
                v.phase -= v.period * std::exp2 (-(v.detuneCents / 1200.0 + deviation) * naturalAmount);

                if (v.level > 0.0f)
                    addGrain (v);
            }
        }

        if (gate >= 1.0f || maxLevel <= 0.0f || dryDelay <= 0)
            dryDelay = (int64_t) p;

        float y = outputRing[(size_t) outputReadIndex];

        if (gate < 1.0f && maxLevel > 0.0f)
            y += (1.0f - gate) * maxLevel * inputAt (w - 1 - dryDelay);

        output[i] = y;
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

        if (chosen == nullptr)
            for (auto& v : voices)
                if (v.released && (chosen == nullptr || v.level < chosen->level))
                    chosen = &v;

        if (chosen == nullptr)
            continue;

        if (chosen->note < 0)
            chosen->level = 0.0f;

        chosen->note = n;
        chosen->released = false;
        // A new note is judged for reach afresh, not by the hysteresis of the slot's last note.
        chosen->outOfReach = false;
        chosen->period = sampleRate / noteToFrequency (n);
        chosen->phase = chosen->period;

        randomSeed = randomSeed * 1664525u + 1013904223u;
        chosen->detuneCents = ((double) (randomSeed >> 8) * (1.0 / 16777216.0) - 0.5) * 12.0;
    }
}

//==============================================================================
void Harmonizer::detectPitch() noexcept
{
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
        d[t] = runningSum > 0.0 ? (float) (t * sum / runningSum) : 1.0f;
    }

    float best = 1.0e9f;
    int bestLag = -1;
    bool clearDipSeen = false;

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

    const double newPeriod = decimation * lag;

    if (voiced && std::abs (newPeriod / period - 1.0) <= kSmoothingRange)
        period = 0.5 * (period + newPeriod);
    else
        period = newPeriod;

    const double f = sampleRate / period;
    const double v = std::log2 (f);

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
double Harmonizer::lockMarkToPulse (double mark) noexcept
{
    if (! voiced)
        return mark;

    const double p = period;
    const int radius = (int) (0.25 * p);

    if (radius <= 0)
        return mark;

    const int halfWidth = std::max (1, (int) (0.0625 * p));
    const int64_t centre = std::llround (mark);

    double sum = 0.0;

    for (int64_t j = centre - radius - halfWidth; j <= centre - radius + halfWidth; ++j)
        sum += inputAt (j);

    double bestScore = -std::numeric_limits<double>::infinity();
    int bestOffset = -radius;
    double largest = sum;
    double smallest = sum;

    for (int k = -radius; k <= radius; ++k)
    {
        if (k > -radius)
            sum += (double) inputAt (centre + k + halfWidth) - inputAt (centre + k - 1 - halfWidth);

        const double score = sum * pulsePolarity * (1.0 - 0.3 * std::abs (k) / radius);

        if (score > bestScore)
        {
            bestScore = score;
            bestOffset = k;
        }

        largest = std::max (largest, sum);
        smallest = std::min (smallest, sum);
    }

    positivePulseEnvelope += ((float) largest - positivePulseEnvelope) * kEnvelopeFollow;
    negativePulseEnvelope += ((float) -smallest - negativePulseEnvelope) * kEnvelopeFollow;

    if (positivePulseEnvelope > kPolarityMargin * negativePulseEnvelope)
        pulsePolarity = 1.0f;
    else if (negativePulseEnvelope > kPolarityMargin * positivePulseEnvelope)
        pulsePolarity = -1.0f;

    return mark + bestOffset;
}

//==============================================================================
void Harmonizer::addGrain (const Voice& voice) noexcept
{
    const double p = period;
    const double length = 2.0 * p;
    const int n = std::min ((int) std::ceil (length), (int) outputRing.size());
    const auto start = (int64_t) std::floor (currentMark - p);
    const auto gain = (float) (voice.level * gate * std::clamp (voice.period / p, 0.4, 2.5));

    if (gain == 0.0f || n <= 0)
        return;

    const double indexScale = kWindowSteps / length;
    const int outputMask = (int) outputRing.size() - 1;
    float* ring = outputRing.data();
    const float* win = window.data();

    const bool allHeld = start >= 0 && start + n <= historyCount
                         && historyCount - start <= (int64_t) history.size();

    if (allHeld)
    {
        const size_t historyMask = history.size() - 1;

        for (int k = 0; k < n; ++k)
        {
            const int index = std::min (kWindowSteps, (int) (k * indexScale));
            ring[(outputReadIndex + k) & outputMask] += history[(size_t) (start + k) & historyMask] * win[index] * gain;
        }
    }
    else
    {
        for (int k = 0; k < n; ++k)
        {
            const int index = std::min (kWindowSteps, (int) (k * indexScale));
            ring[(outputReadIndex + k) & outputMask] += inputAt (start + k) * win[index] * gain;
        }
    }
}
