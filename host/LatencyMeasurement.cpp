/*
 * Generates a rising test tone and finds where it best lines up with a recording. The search
 * slides the tone along the capture, keeps the lag with the largest correlation, then normalises
 * that one peak into a confidence that decides acceptance. The dot product does the work for both
 * the correlations and the energies. No state is kept between calls.
 */
#include "host/LatencyMeasurement.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace bramble
{

namespace
{
// Independent partial sums, added up in a fixed order: the compiler can keep them in vector
// registers, and the result does not depend on how it schedules them.
constexpr int kLanes = 8;

double dot (const double* a, const double* b, int n) noexcept
{
    double partial[kLanes] {};
    int i = 0;

    // Takes whole groups of eight; the last loop adds the rest. With n = 20, this covers 0 to 15
    // and the tail 16 to 19.
    for (; i + kLanes <= n; i += kLanes)
        for (int lane = 0; lane < kLanes; ++lane)
            partial[lane] += a[i + lane] * b[i + lane];

    double sum = 0.0;

    for (int lane = 0; lane < kLanes; ++lane)
        sum += partial[lane];

    for (; i < n; ++i)
        sum += a[i] * b[i];

    return sum;
}
} // namespace

//==============================================================================
int LatencyMeasurement::lengthFor (double seconds, double sampleRate)
{
    const auto samples = seconds * sampleRate;
    // NaN fails the first comparison and infinity the second, so both give 1 and the cast sees
    // only values an int can hold. At 44100 Hz, 0.005 s is 220.5 samples, which gives 220.
    return samples >= 1.0 && std::isfinite (samples) ? (int) std::min (samples, (double) std::numeric_limits<int>::max()) : 1;
}

void LatencyMeasurement::fillChirp (juce::AudioBuffer<float>& buffer, double sampleRate)
{
    const int length = lengthFor (kChirpSeconds, sampleRate);
    const int fade = lengthFor (kFadeSeconds, sampleRate);

    if (buffer.getNumChannels() != 1 || buffer.getNumSamples() != length)
        buffer.setSize (1, length);

    auto* out = buffer.getWritePointer (0);
    double phase = 0.0;

    for (int i = 0; i < length; ++i)
    {
        // Phase is accumulated from the current frequency, so the sweep has no jumps. Halfway
        // through, the step is that of 2750 Hz.
        phase += juce::MathConstants<double>::twoPi * (kStartHz + kSweepHz * (double) i / (double) length) / sampleRate;
        auto value = kAmplitude * std::sin (phase);

        // At 48 kHz the length is 1920 and the fade 240: the gain climbs from 0 at sample 0, and
        // falls from 239/240 at sample 1680 to 0 at sample 1919.
        if (i < fade)
            value *= (double) i / (double) fade;
        else if (i >= length - fade)
            value *= std::max (0.0, (double) (length - 1 - i) / (double) fade);

        out[i] = (float) value;
    }
}

//==============================================================================
LatencyMeasurement::Result LatencyMeasurement::analyse (const juce::AudioBuffer<float>& stimulus, const juce::AudioBuffer<float>& capture)
{
    if (stimulus.getNumChannels() < 1 || capture.getNumChannels() < 1)
        return {};

    // Only the first channel of each buffer is compared.
    return analyse (stimulus.getReadPointer (0), stimulus.getNumSamples(), capture.getReadPointer (0), capture.getNumSamples());
}

LatencyMeasurement::Result LatencyMeasurement::analyse (const float* stimulus, int n, const float* capture, int captureLength)
{
    if (stimulus == nullptr || capture == nullptr || n < 1 || n >= captureLength)
        return {};

    const std::vector<double> s (stimulus, stimulus + n);
    const std::vector<double> c (capture, capture + captureLength);

    // A device that delivered values that are not finite measured nothing.
    const auto finite = [] (double x) { return std::isfinite (x); };

    if (! std::all_of (s.begin(), s.end(), finite) || ! std::all_of (c.begin(), c.end(), finite))
        return {};

    const double stimulusEnergy = dot (s.data(), s.data(), n);

    int bestLag = 0;
    double best = 0.0;

    // The last lag is the one where the stimulus still fits whole: 1920 samples in a capture of
    // 28800 give lags 0 to 26880.
    for (int lag = 0; lag <= captureLength - n; ++lag)
    {
        // The magnitude lets a capture with inverted polarity match as well as an upright one.
        const double magnitude = std::abs (dot (c.data() + lag, s.data(), n));

        // A value that is not a number never wins; the earliest of equal values does.
        if (magnitude > best)
        {
            best = magnitude;
            bestLag = lag;
        }
    }

    // Only the window under the best lag counts, so the confidence does not depend on playback
    // level: a clean copy at a tenth of the level still scores about 1.
    const double windowEnergy = dot (c.data() + bestLag, c.data() + bestLag, n);
    const double denominator = std::sqrt (stimulusEnergy * windowEnergy);

    // Silence, and sums that overflowed, match nothing.
    if (! (denominator > 0.0) || ! std::isfinite (denominator) || ! std::isfinite (best))
        return {};

    Result result;
    result.lag = bestLag;
    // Rounding can push a perfect match slightly above 1, hence the cap.
    result.confidence = std::min (1.0, best / denominator);
    // A rejected match still reports its lag and confidence, so callers must check accepted before
    // using the lag.
    result.accepted = bestLag > 0 && result.confidence >= kMinimumConfidence;
    return result;
}

} // namespace bramble
