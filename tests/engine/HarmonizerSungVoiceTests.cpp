#include "engine/Harmonizer.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace
{

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
constexpr double kPi = std::numbers::pi;

int samplesFor (double seconds)
{
    return (int) std::lround (seconds * kRate);
}

double notePeriod (int note)
{
    return kRate / Harmonizer::noteToFrequency (note);
}

//==============================================================================
/** A sung vowel: a glottal pulse train (smooth opening, abrupt closure) through three
    formants, with a 6 Hz vibrato and white breath noise (white, so that it is uncorrelated at
    every lag the measures look at).
*/
struct SungVoice
{
    double hz = 220.0;
    double vibratoCents = 50.0;
    double noiseDb = -30.0;
    double seconds = 1.0;
    double jumpAt = -1.0; // seconds; from here the pitch is hz x jumpRatio
    double jumpRatio = 1.0;
    uint32_t seed = 7;

    /** The samples, and for each the number of pulse periods begun before it. */
    struct Take
    {
        std::vector<float> samples;
        std::vector<double> cycles;
    };

    Take render() const
    {
        const auto n = (size_t) samplesFor (seconds);
        std::vector<double> voiced (n), breath (n);
        std::mt19937 random { seed };
        std::normal_distribution<double> gauss;

        // The pulse is summed from its harmonics below 9 kHz: sampled directly, its abrupt
        // closure would alias and the take would not be exactly periodic.
        constexpr int kPoints = 2048;
        const double highest = std::max (hz, hz * jumpRatio) * std::exp2 (vibratoCents / 1200.0);
        const int harmonics = std::max (1, (int) (9000.0 / highest));
        std::vector<double> re ((size_t) harmonics + 1), im ((size_t) harmonics + 1);

        for (int h = 1; h <= harmonics; ++h)
            for (int k = 0; k < kPoints; ++k)
            {
                const double g = glottalFlowDerivative ((double) k / kPoints) * 2.0 / kPoints;
                re[(size_t) h] += g * std::cos (2.0 * kPi * h * k / kPoints);
                im[(size_t) h] -= g * std::sin (2.0 * kPi * h * k / kPoints);
            }

        Take take { std::vector<float> (n), std::vector<double> (n) };
        double phase = 0.0, cycles = 0.0;

        for (size_t i = 0; i < n; ++i)
        {
            const double t = (double) i / kRate;
            take.cycles[i] = cycles;
            const double zr = std::cos (2.0 * kPi * phase), zi = std::sin (2.0 * kPi * phase);
            double wr = zr, wi = zi, sum = 0.0;

            for (int h = 1; h <= harmonics; ++h)
            {
                sum += re[(size_t) h] * wr - im[(size_t) h] * wi;
                const double nr = wr * zr - wi * zi;
                wi = wr * zi + wi * zr;
                wr = nr;
            }

            voiced[i] = sum;
            breath[i] = gauss (random);
            const double base = (jumpAt >= 0.0 && t >= jumpAt) ? hz * jumpRatio : hz;
            const double step = base * std::exp2 (vibratoCents / 1200.0 * std::sin (2.0 * kPi * 6.0 * t)) / kRate;
            cycles += step;
            phase += step;
            phase -= std::floor (phase);
        }

        formants (voiced);

        const double noiseGain = rms (voiced) / rms (breath) * std::pow (10.0, noiseDb / 20.0);
        double peak = 0.0;

        for (size_t i = 0; i < n; ++i)
            peak = std::max (peak, std::abs (voiced[i] + noiseGain * breath[i]));

        for (size_t i = 0; i < n; ++i)
            take.samples[i] = (float) (0.5 / peak * (voiced[i] + noiseGain * breath[i]));

        return take;
    }

    static double glottalFlowDerivative (double phase)
    {
        constexpr double opening = 0.45, closing = 0.15;

        if (phase < opening)
            return std::sin (kPi * phase / opening) / opening;

        if (phase < opening + closing)
            return -std::sin (0.5 * kPi * (phase - opening) / closing) / closing;

        return 0.0;
    }

    /** An open vowel's first three formants, as two-pole resonators in cascade. */
    static void formants (std::vector<double>& x)
    {
        const double table[3][2] = { { 730.0, 90.0 }, { 1090.0, 110.0 }, { 2440.0, 170.0 } };

        for (const auto& f : table)
        {
            const double r = std::exp (-kPi * f[1] / kRate);
            const double a1 = 2.0 * r * std::cos (2.0 * kPi * f[0] / kRate), a2 = -r * r;
            double y1 = 0.0, y2 = 0.0;

            for (auto& s : x)
            {
                const double y = (1.0 - r) * s + a1 * y1 + a2 * y2;
                y2 = y1;
                y1 = y;
                s = y;
            }
        }
    }

    static double rms (const std::vector<double>& x)
    {
        double sum = 0.0;

        for (const double s : x)
            sum += s * s;

        return std::sqrt (sum / (double) x.size() + 1.0e-30);
    }
};

/** Runs input through a harmonizer with these keys held; marks, when given, collects every
    pitch mark placed (the blocks are then short enough to see each one).
*/
std::vector<float> harmonize (const std::vector<float>& input, std::initializer_list<int> keys, float naturalAmount,
                              std::vector<Harmonizer::Mark>* marks = nullptr)
{
    Harmonizer harmonizer;
    harmonizer.prepare (kRate);
    harmonizer.setAttackMs (20.0f);
    harmonizer.setNatural (naturalAmount);

    for (const int key : keys)
        harmonizer.noteOn (key);

    std::vector<float> output (input.size());
    const size_t block = marks != nullptr ? 16 : kBlock;

    for (size_t start = 0; start < input.size(); start += block)
    {
        harmonizer.process (input.data() + start, output.data() + start, (int) std::min (block, input.size() - start));

        if (marks == nullptr)
            continue;

        const auto mark = harmonizer.getNewestMark();

        if (mark.period > 0.0 && (marks->empty() || mark.position != marks->back().position))
            marks->push_back (mark);
    }

    return output;
}

/** Where a position falls in the take's pulse periods: 0 at a period's start, up to 1. */
double pulsePhase (const SungVoice::Take& take, double position)
{
    const auto i = (size_t) position;
    const double cycles = take.cycles[i] + (position - (double) i) * (take.cycles[i + 1] - take.cycles[i]);
    return cycles - std::floor (cycles);
}

/** The largest distance of the marks' pulse phases from their circular mean, in periods. */
double phaseSpread (const SungVoice::Take& take, const std::vector<Harmonizer::Mark>& marks)
{
    double c = 0.0, s = 0.0;

    for (const auto& m : marks)
    {
        c += std::cos (2.0 * kPi * pulsePhase (take, m.position));
        s += std::sin (2.0 * kPi * pulsePhase (take, m.position));
    }

    const double mean = std::atan2 (s, c) / (2.0 * kPi);
    double spread = 0.0;

    for (const auto& m : marks)
    {
        const double d = pulsePhase (take, m.position) - mean;
        spread = std::max (spread, std::abs (d - std::round (d)));
    }

    return spread;
}

float peakBetween (const std::vector<float>& x, double fromSeconds, double toSeconds)
{
    float peak = 0.0f;

    for (int i = samplesFor (fromSeconds); i < samplesFor (toSeconds); ++i)
        peak = std::max (peak, std::abs (x[(size_t) i]));

    return peak;
}

//==============================================================================
/** The normalised autocorrelation of a 40 ms window at its best lag near an expected period,
    refined between whole lags by a parabola.
*/
struct Periodicity
{
    double period = 0.0;
    double correlation = 0.0;
};

double windowCorrelation (const std::vector<float>& x, int from, int length, int lag)
{
    double cross = 0.0, a = 0.0, b = 0.0;

    for (int i = from; i < from + length; ++i)
    {
        const double u = x[(size_t) i], v = x[(size_t) (i + lag)];
        cross += u * v;
        a += u * u;
        b += v * v;
    }

    return cross / std::sqrt (a * b + 1.0e-30);
}

Periodicity measurePeriodicity (const std::vector<float>& x, int from, double expected, double range)
{
    const int length = samplesFor (0.04);
    const int lo = (int) std::floor (expected * (1.0 - range)), hi = (int) std::ceil (expected * (1.0 + range));
    std::vector<double> r;

    for (int lag = lo - 1; lag <= hi + 1; ++lag)
        r.push_back (windowCorrelation (x, from, length, lag));

    size_t best = 1;

    for (size_t i = 1; i + 1 < r.size(); ++i)
        if (r[i] > r[best])
            best = i;

    const double a = r[best - 1], b = r[best], c = r[best + 1];
    const double curvature = a - 2.0 * b + c;
    const double lag = lo - 1 + (double) best + (curvature < 0.0 ? 0.5 * (a - c) / curvature : 0.0);

    // The correlation at that lag, with the window delayed by a 32-tap windowed sinc.
    constexpr int kHalf = 16;
    const int whole = (int) std::floor (lag);
    const double fraction = lag - whole;
    double taps[2 * kHalf];

    for (int k = 0; k < 2 * kHalf; ++k)
    {
        const double d = (k - kHalf + 1) - fraction;
        const double sinc = std::abs (d) < 1.0e-12 ? 1.0 : std::sin (kPi * d) / (kPi * d);
        const double u = (d + kHalf) / (2.0 * kHalf);
        taps[k] = sinc * (0.42 - 0.5 * std::cos (2.0 * kPi * u) + 0.08 * std::cos (4.0 * kPi * u));
    }

    double cross = 0.0, energy = 0.0, delayedEnergy = 0.0;

    for (int i = from; i < from + length; ++i)
    {
        double delayed = 0.0;

        for (int k = 0; k < 2 * kHalf; ++k)
            delayed += taps[k] * x[(size_t) (i + whole + k - kHalf + 1)];

        cross += x[(size_t) i] * delayed;
        energy += (double) x[(size_t) i] * x[(size_t) i];
        delayedEnergy += delayed * delayed;
    }

    return { lag, cross / std::sqrt (energy * delayedEnergy + 1.0e-30) };
}

/** x between samples, by a 32-tap Blackman-windowed sinc (its fraction rounded to 1/1024). */
class FractionalReader
{
public:
    FractionalReader()
    {
        for (int step = 0; step <= kSteps; ++step)
            for (int k = 0; k < 2 * kHalf; ++k)
            {
                const double d = (k - kHalf + 1) - (double) step / kSteps;
                const double sinc = std::abs (d) < 1.0e-12 ? 1.0 : std::sin (kPi * d) / (kPi * d);
                const double u = (d + kHalf) / (2.0 * kHalf);
                taps[(size_t) (step * 2 * kHalf + k)] = sinc * (0.42 - 0.5 * std::cos (2.0 * kPi * u) + 0.08 * std::cos (4.0 * kPi * u));
            }
    }

    double read (const std::vector<float>& x, double position) const
    {
        const auto whole = (int) std::floor (position);
        const auto step = (int) std::lround ((position - whole) * kSteps);
        const double* t = taps.data() + step * 2 * kHalf;
        double sum = 0.0;

        for (int k = 0; k < 2 * kHalf; ++k)
            sum += t[k] * x[(size_t) (whole + k - kHalf + 1)];

        return sum;
    }

private:
    static constexpr int kHalf = 16, kSteps = 1024;
    std::vector<double> taps = std::vector<double> ((size_t) ((kSteps + 1) * 2 * kHalf));
};

/** The harmonic-to-noise ratio of a take in dB, from its normalised autocorrelation along its
    own (known, changing) period, in the same windows as measureTrack.
*/
double inputHnrDb (const SungVoice::Take& take, double fromSeconds, double toSeconds)
{
    const FractionalReader reader;
    const int length = samplesFor (0.04);
    double sum = 0.0;
    int windows = 0;

    for (int from = samplesFor (fromSeconds); from + length <= samplesFor (toSeconds); from += samplesFor (0.01))
    {
        double cross = 0.0, a = 0.0, b = 0.0;
        size_t j = (size_t) from;

        for (int i = from; i < from + length; ++i)
        {
            const double target = take.cycles[(size_t) i] + 1.0;

            while (take.cycles[j + 1] < target)
                ++j;

            const double later = reader.read (take.samples, (double) j + (target - take.cycles[j]) / (take.cycles[j + 1] - take.cycles[j]));
            const double now = take.samples[(size_t) i];
            cross += now * later;
            a += now * now;
            b += later * later;
        }

        sum += cross / std::sqrt (a * b);
        ++windows;
    }

    const double r = sum / windows;
    return 10.0 * std::log10 (r / (1.0 - r));
}

/** Pitch and clarity of x measured every 10 ms from `from` to `to`. */
struct Track
{
    std::vector<double> times, cents; // cents above the reference period
    double meanCorrelation = 0.0;

    double rmsCents() const
    {
        double sum = 0.0;

        for (const double c : cents)
            sum += c * c;

        return std::sqrt (sum / (double) cents.size());
    }

    /** The amplitude of the 6 Hz component, by least squares with an offset. */
    double vibratoCents() const
    {
        double m[3][4] = {};

        for (size_t i = 0; i < cents.size(); ++i)
        {
            const double basis[3] = { 1.0, std::sin (2.0 * kPi * 6.0 * times[i]), std::cos (2.0 * kPi * 6.0 * times[i]) };

            for (int row = 0; row < 3; ++row)
            {
                for (int col = 0; col < 3; ++col)
                    m[row][col] += basis[row] * basis[col];

                m[row][3] += basis[row] * cents[i];
            }
        }

        for (int p = 0; p < 3; ++p)
            for (int row = p + 1; row < 3; ++row)
            {
                const double f = m[row][p] / m[p][p];

                for (int col = p; col < 4; ++col)
                    m[row][col] -= f * m[p][col];
            }

        double solution[3];

        for (int row = 2; row >= 0; --row)
        {
            double s = m[row][3];

            for (int col = row + 1; col < 3; ++col)
                s -= m[row][col] * solution[col];

            solution[row] = s / m[row][row];
        }

        return std::hypot (solution[1], solution[2]);
    }

    /** Harmonic-to-noise ratio in dB from the mean normalised autocorrelation. */
    double hnrDb() const { return 10.0 * std::log10 (meanCorrelation / (1.0 - meanCorrelation)); }
};

Track measureTrack (const std::vector<float>& x, double referencePeriod, double range, double fromSeconds, double toSeconds)
{
    Track track;
    const int length = samplesFor (0.04);

    for (int from = samplesFor (fromSeconds); from + length <= samplesFor (toSeconds); from += samplesFor (0.01))
    {
        const auto p = measurePeriodicity (x, from, referencePeriod, range);
        track.times.push_back ((from + 0.5 * length) / kRate);
        track.cents.push_back (1200.0 * std::log2 (referencePeriod / p.period));
        track.meanCorrelation += p.correlation;
    }

    track.meanCorrelation /= (double) track.cents.size();
    return track;
}

constexpr double kFrom = 0.3, kTo = 0.95;

//==============================================================================
TEST (HarmonizerSungVoice, VoicesHoldTheirKeysAndTheClarityOfTheVoice)
{
    struct Case
    {
        double hz;
        std::array<int, 3> keys; // a fourth below, a third and a fifth above the sung note
    };

    const Case cases[] = {
        { 110.0, { 40, 49, 52 } },
        { 165.0, { 47, 56, 59 } },
        { 220.0, { 52, 61, 64 } },
        { 294.0, { 57, 66, 69 } },
    };

    for (const auto& c : cases)
    {
        SungVoice singer;
        singer.hz = c.hz;
        const auto sungTake = singer.render();
        singer.vibratoCents = 0.0;
        const auto steadyTake = singer.render();
        const auto& sung = sungTake.samples;
        const auto& steady = steadyTake.samples;

        const auto sungTrack = measureTrack (sung, kRate / c.hz, 0.05, kFrom, kTo);
        const double sungHnr = inputHnrDb (sungTake, kFrom, kTo);
        const double steadyHnr = inputHnrDb (steadyTake, kFrom, kTo);

        const auto chord = harmonize (sung, { c.keys[0], c.keys[1], c.keys[2] }, 0.0f);
        std::vector<double> sumOfVoices (sung.size());

        for (const int key : c.keys)
        {
            const std::string name = std::to_string ((int) c.hz) + " Hz, key " + std::to_string (key);
            const double period = notePeriod (key);

            const auto voice = harmonize (sung, { key }, 0.0f);
            const auto track = measureTrack (voice, period, 0.04, kFrom, kTo);
            const double steadyVoiceHnr = measureTrack (harmonize (steady, { key }, 0.0f), period, 0.04, kFrom, kTo).hnrDb();
            const double followed = measureTrack (harmonize (sung, { key }, 1.0f), period, 0.06, kFrom, kTo).vibratoCents();

            EXPECT_LE (track.rmsCents(), 2.0) << name;
            EXPECT_LE (track.vibratoCents(), 3.0) << name;
            // Not noisier than the voice; and the breath is still there (re-spaced grains repeat
            // some of it, which reads as a little cleaner).
            EXPECT_GE (track.hnrDb(), sungHnr - 3.0) << name;
            EXPECT_GE (steadyVoiceHnr, steadyHnr - 1.5) << name;
            EXPECT_LE (std::max (track.hnrDb() - sungHnr, steadyVoiceHnr - steadyHnr), 6.0) << name;
            EXPECT_GE (followed, 0.8 * sungTrack.vibratoCents()) << name;
            EXPECT_LE (followed, 1.0 * sungTrack.vibratoCents()) << name;

            for (size_t i = 0; i < voice.size(); ++i)
                sumOfVoices[i] += voice[i];
        }

        // The held chord is the sum of its voices: they do not disturb one another.
        double worst = 0.0;

        for (int i = samplesFor (kFrom); i < samplesFor (kTo); ++i)
            worst = std::max (worst, std::abs (chord[(size_t) i] - sumOfVoices[(size_t) i]));

        EXPECT_LE (worst, 1.0e-4) << c.hz;
    }
}

//==============================================================================
TEST (HarmonizerSungVoice, MarksSitOnThePulsesPeriodByPeriod)
{
    // One mark per pulse, near the same point of every period, and from one period to the next
    // within a small part of a sample of it.
    for (const double hz : { 110.0, 165.0, 220.0, 294.0 })
    {
        SungVoice singer;
        singer.hz = hz;
        const auto take = singer.render();

        std::vector<Harmonizer::Mark> marks;
        harmonize (take.samples, { 60 }, 0.0f, &marks);
        std::erase_if (marks, [] (const auto& m) { return m.position < samplesFor (kFrom) || m.position > samplesFor (kTo); });

        const double cycles = take.cycles[(size_t) samplesFor (kTo)] - take.cycles[(size_t) samplesFor (kFrom)];
        EXPECT_NEAR ((double) marks.size(), cycles, 1.0) << hz;

        const double period = kRate / hz;
        double step = 0.0;

        for (size_t i = 1; i < marks.size(); ++i)
        {
            const double d = pulsePhase (take, marks[i].position) - pulsePhase (take, marks[i - 1].position);
            step = std::max (step, std::abs (d - std::round (d)) * period);
            EXPECT_NEAR (marks[i].period, marks[i].position - marks[i - 1].position, 1.0e-6) << hz;
        }

        EXPECT_LE (step, 1.0) << hz << " Hz: samples";
        EXPECT_LE (phaseSpread (take, marks) * period, 4.0) << hz << " Hz: samples";
    }
}

TEST (HarmonizerSungVoice, AnOctaveJumpRelocksWithinTwoPeriodsWithoutAClick)
{
    struct Case
    {
        double hz, ratio;
    };

    const Case cases[] = { { 220.0, 2.0 }, { 220.0, 0.5 }, { 110.0, 2.0 }, { 294.0, 0.5 }, { 165.0, 2.0 } };
    constexpr double kJump = 0.5;

    for (const auto& c : cases)
    {
        SungVoice singer;
        singer.hz = c.hz;
        singer.vibratoCents = 0.0;
        singer.jumpAt = kJump;
        singer.jumpRatio = c.ratio;
        singer.seconds = 0.8;
        const auto take = singer.render();
        const std::string name = std::to_string ((int) c.hz) + " Hz x " + std::to_string (c.ratio);

        std::vector<Harmonizer::Mark> marks;
        const auto output = harmonize (take.samples, { 57, 61, 64 }, 0.0f, &marks);

        // Two periods after the jump every mark is on the new pulses, one period apart.
        const double newPeriod = kRate / (c.hz * c.ratio);
        std::erase_if (marks, [&] (const auto& m) { return m.position < samplesFor (kJump) + 2.0 * newPeriod || m.position > samplesFor (0.75); });
        ASSERT_GT (marks.size(), 10u) << name;

        for (size_t i = 0; i < marks.size(); ++i)
            EXPECT_NEAR (marks[i].period / newPeriod, 1.0, 0.05) << name << ", mark " << i << " at " << (marks[i].position - samplesFor (kJump)) / newPeriod;

        EXPECT_LE (phaseSpread (take, marks), 0.02) << name;

        // The loudest moment around the jump is no louder, against the held notes on either side,
        // than the input's own.
        const auto& x = take.samples;
        const double inputRise = peakBetween (x, kJump - 0.01, kJump + 0.1) / std::max (peakBetween (x, 0.3, kJump - 0.01), peakBetween (x, kJump + 0.1, 0.75));
        const double outputRise = peakBetween (output, kJump - 0.01, kJump + 0.1)
                                  / std::max (peakBetween (output, 0.3, kJump - 0.01), peakBetween (output, kJump + 0.1, 0.75));
        EXPECT_LE (outputRise, std::max (1.0, inputRise) * 1.05) << name;
    }
}

TEST (HarmonizerSungVoice, BreathBetweenNotesGivesTheDryFadeAndNoGrainFromNoise)
{
    // A note, a breath with a consonant burst in it, the note again.
    SungVoice singer;
    singer.seconds = 0.4;
    const auto note = singer.render();
    std::mt19937 random { 11 };
    std::normal_distribution<double> gauss;
    const int breathLength = samplesFor (0.25);
    std::vector<float> input = note.samples;
    double previous = 0.0;

    for (int i = 0; i < breathLength; ++i)
    {
        const double white = gauss (random);
        const bool burst = i >= samplesFor (0.1) && i < samplesFor (0.13);
        input.push_back ((float) (burst ? 0.3 * (white - previous) : 0.02 * white)); // a hiss, then breath
        previous = white;
    }

    input.insert (input.end(), note.samples.begin(), note.samples.end());

    std::vector<Harmonizer::Mark> marks;
    const auto output = harmonize (input, { 57, 61, 64 }, 0.0f, &marks);

    // No mark (and so no grain) lies in the breath: each grain comes from the notes.
    const int breathStart = (int) note.samples.size(), breathEnd = breathStart + breathLength;
    const double period = kRate / singer.hz;

    for (const auto& m : marks)
        EXPECT_FALSE (m.position + m.period > breathStart + period && m.position - m.period < breathEnd) << m.position;

    // Once the gate has closed, the voices are the dry input, delayed by the whole samples of
    // the last tracked period.
    int delay = -1;

    for (int d = 0; d <= (int) (2 * period) && delay < 0; ++d)
        if (output[(size_t) (breathStart + samplesFor (0.1))] == input[(size_t) (breathStart + samplesFor (0.1) - d)]
            && output[(size_t) (breathStart + samplesFor (0.2))] == input[(size_t) (breathStart + samplesFor (0.2) - d)])
            delay = d;

    ASSERT_GT (delay, 0);

    for (int i = breathStart + samplesFor (0.08); i < breathEnd; ++i)
        ASSERT_EQ (output[(size_t) i], input[(size_t) (i - delay)]) << i;

    // And the note after the breath is harmonized again.
    const auto track = measureTrack (output, notePeriod (57) * 4.0, 0.04, 0.4 + 0.25 + 0.2, 0.4 + 0.25 + 0.35);
    EXPECT_GT (track.meanCorrelation, 0.9);
}

TEST (HarmonizerSungVoice, InputsAtTheDetectorsEndsGiveVoicesOnTheirKeysOrTheDryFade)
{
    struct Case
    {
        double hz;
        std::array<int, 3> keys;
    };

    const Case cases[] = { { 70.0, { 37, 41, 44 } }, { 1000.0, { 79, 83, 86 } } };

    for (const auto& c : cases)
    {
        {
            SungVoice singer;
            singer.hz = c.hz;
            singer.vibratoCents = 0.0;
            const auto take = singer.render();
            const std::string name = std::to_string ((int) c.hz) + " Hz";

            // Each voice alone: every 40 ms window is either the key, cleanly periodic, or the
            // dry input; nothing in between (a buzz) for longer than a gate ramp.
            for (const int key : c.keys)
            {
                const auto voice = harmonize (take.samples, { key }, 0.0f);
                int neither = 0, windows = 0;

                for (int from = samplesFor (kFrom); from + samplesFor (0.04) <= samplesFor (kTo); from += samplesFor (0.01), ++windows)
                {
                    const auto p = measurePeriodicity (voice, from, notePeriod (key), 0.04);
                    const bool onKey = std::abs (1200.0 * std::log2 (notePeriod (key) / p.period)) < 5.0 && p.correlation > 0.97;
                    bool dry = false;

                    for (int d = 1; d <= (int) (kRate / 65.0) && ! dry; ++d)
                        dry = voice[(size_t) from] == take.samples[(size_t) (from - d)]
                              && voice[(size_t) (from + 100)] == take.samples[(size_t) (from + 100 - d)];

                    if (! onKey && ! dry)
                        ++neither;
                }

                EXPECT_LE (neither, windows / 10) << name << ", key " << key;
            }
        }
    }
}

//==============================================================================
TEST (HarmonizerSungVoice, RendersASungPhraseThroughThreeHeldKeys)
{
    // A phrase of four sung notes with breaths between them, through F3, A3 and C4 held at the
    // default natural; the WAVs are for listening: the singer left and the harmonies right,
    // and each voice alone.
    const double notes[] = { 220.0, 261.6, 329.6, 293.7 };
    std::vector<float> phrase ((size_t) samplesFor (0.1));
    std::mt19937 random { 5 };
    std::normal_distribution<double> gauss;

    for (const double hz : notes)
    {
        SungVoice singer;
        singer.hz = hz;
        singer.seconds = 0.7;
        singer.seed = (uint32_t) hz;
        auto note = singer.render().samples;
        const int fade = samplesFor (0.02);

        for (int i = 0; i < fade; ++i)
        {
            note[(size_t) i] *= (float) i / fade;
            note[note.size() - 1 - (size_t) i] *= (float) i / fade;
        }

        phrase.insert (phrase.end(), note.begin(), note.end());

        for (int i = 0; i < samplesFor (0.15); ++i)
            phrase.push_back ((float) (0.01 * gauss (random)));
    }

    const std::initializer_list<int> keys = { 53, 57, 60 };
    const auto harmonies = harmonize (phrase, keys, 0.4f);

    juce::AudioBuffer<float> stereo (2, (int) phrase.size()), voices (3, (int) phrase.size());
    stereo.copyFrom (0, 0, phrase.data(), (int) phrase.size());
    stereo.copyFrom (1, 0, harmonies.data(), (int) phrase.size(), 0.5f); // three voices at full level would clip
    int channel = 0;

    for (const int key : keys)
    {
        const auto voice = harmonize (phrase, { key }, 0.4f);
        voices.copyFrom (channel++, 0, voice.data(), (int) voice.size());
    }

    const juce::File folder (BRAMBLE_UI_SNAPSHOT_DIR);
    folder.createDirectory();

    for (const auto& [name, audio] : { std::pair { "harmonizer-sung-phrase.wav", &stereo }, std::pair { "harmonizer-sung-phrase-voices.wav", &voices } })
    {
        const auto file = folder.getChildFile (name);
        file.deleteFile();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (file), kRate, (unsigned int) audio->getNumChannels(), 24, {}, 0));
        ASSERT_NE (writer, nullptr) << file.getFullPathName();
        EXPECT_TRUE (writer->writeFromAudioSampleBuffer (*audio, 0, audio->getNumSamples()));
    }

    EXPECT_GT (stereo.getMagnitude (1, 0, stereo.getNumSamples()), 0.1f);
    EXPECT_LT (stereo.getMagnitude (1, 0, stereo.getNumSamples()), 1.0f);
}

} // namespace
