/*
 * Checks the Harmonizer with voices generated at a known pitch, so that the expected periods,
 * levels and delays can be worked out beforehand. TestVoice makes the input and keeps its phase
 * between calls, runThrough feeds it in blocks of 256 and collects the output, and measurePeriod
 * reads the pitch back from that output by correlation. Other tests look at the detected pitch,
 * the held keys or the voice states instead of the sound. Keys and parameters change between
 * process calls, and pitch is measured once the tracker and the attack ramp have settled. The last
 * test counts heap allocations while blocks run.
 */
#include "AllocationCounter.h"
#include "engine/Harmonizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace
{

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

// Rounds to the nearest sample instead of cutting off: 0.031 s at 48000 gives 1488.
int samplesFor (double seconds, double rate = kRate)
{
    return (int) std::lround (seconds * rate);
}

// The period is in samples and keeps its fraction, since the pitch checks work to a few cents:
// note 69 at 48000 gives 109.0909.
double notePeriod (int note, double rate = kRate)
{
    return rate / Harmonizer::noteToFrequency (note);
}

//==============================================================================
enum class Wave
{
    Pulses, // band-limited pulse train, harmonics up to 0.45 of the rate
    Impulses, // one-sample clicks, one per period at the sample after the period ends
    Glottal, // derivative of a Rosenberg glottal flow: smooth opening, abrupt closure
    Noise,
    Silence
};

const char* waveName (Wave wave)
{
    switch (wave)
    {
        case Wave::Pulses: return "pulses";
        case Wave::Impulses: return "impulses";
        case Wave::Glottal: return "glottal";
        case Wave::Noise: return "noise";
        case Wave::Silence: return "silence";
    }

    return "?";
}

/** A generated voice; its pitch may carry a 5.5 Hz vibrato and can be moved while it sounds. */
class TestVoice
{
public:
    TestVoice (Wave waveToUse, double hz, double rateToUse = kRate, double vibratoCentsToUse = 0.0, float gainToUse = 1.0f)
        : wave (waveToUse), baseHz (hz), rate (rateToUse), vibratoCents (vibratoCentsToUse), gain (gainToUse)
    {
        // The harmonic count is fixed here from the highest pitch the vibrato reaches, so that no
        // partial passes 0.45 of the rate at the top of a swing. At 220 Hz without vibrato and a
        // rate of 48000 this is 21600 / 220, cut to 98.
        const double highest = hz * std::exp2 (vibratoCents / 1200.0);
        harmonics = std::max (1, (int) (0.45 * rate / highest));
    }

    /** The instantaneous frequency at an absolute sample index (for a pitch that was not moved). */
    double frequencyAt (int64_t sample) const
    {
        // The sine starts at zero, so a voice begins at baseHz. A depth of 30 cents swings the
        // frequency by about 1.75% either way.
        return baseHz * std::exp2 (vibratoCents / 1200.0 * std::sin (2.0 * std::numbers::pi * 5.5 * (double) sample / rate));
    }

    // Changes the frequency and leaves the phase alone, so the waveform goes on without a jump.
    // The harmonic count stays as constructed; of the waves, just Pulses reads it.
    void moveBy (double octaves) { baseHz *= std::exp2 (octaves); }

    // Goes on from the phase and position where the last call ended, so two takes in a row join as
    // one continuous signal.
    std::vector<float> take (int numSamples)
    {
        std::vector<float> out ((size_t) numSamples);

        for (auto& x : out)
            x = gain * next();

        return out;
    }

private:
    float next()
    {
        // The wave shapes read the phase from before the step, so a new voice starts at phase 0.
        // The stepped phase serves the next sample and shows whether a period has just ended.
        const double previous = phase;
        phase += frequencyAt (position++) / rate;
        phase -= std::floor (phase);

        switch (wave)
        {
            case Wave::Pulses:
            {
                const double half = std::numbers::pi * previous;
                const double s = std::sin (half);
                // The closed form of 1 + 2 * (cos 1x + ... + cos Nx) for N harmonics. Where the
                // sine in the divisor vanishes the quotient would be 0 / 0, so its limit 2N + 1 is
                // used.
                const double dirichlet = std::abs (s) < 1.0e-9 ? 2.0 * harmonics + 1.0 : std::sin ((2.0 * harmonics + 1.0) * half) / s;
                // Taking off 1 removes the constant part, and dividing by the harmonic count makes
                // the peak independent of pitch: (2N + 1 - 1) * 0.25 / N = 0.5.
                return (float) (0.25 * (dirichlet - 1.0) / harmonics);
            }
            // The phase can become smaller only by wrapping, so this comparison marks the end of a
            // period. The very first sample, which starts from phase 0, gives no click.
            case Wave::Impulses: return phase < previous ? 0.5f : 0.0f;
            case Wave::Glottal:
            {
                // Fractions of a period: the flow rises over the first 0.4, falls over the next
                // 0.16 and rests for the remaining 0.44. Both sine arcs enclose an area of 0.05
                // with opposite signs, so the wave has no constant offset.
                constexpr double opening = 0.4, closing = 0.16, pi = std::numbers::pi;

                if (previous < opening)
                    return (float) (0.05 * pi / (2.0 * opening) * std::sin (pi * previous / opening));

                // This arc starts at 0, where the opening arc ended, and runs through a quarter of
                // a sine to its lowest value, about -0.49. The jump from there to 0 is the abrupt
                // closure that gives the voice its strong harmonics.
                if (previous < opening + closing)
                    return (float) (-0.05 * pi / (2.0 * closing) * std::sin (pi * (previous - opening) / (2.0 * closing)));

                return 0.0f;
            }
            case Wave::Noise: return noise (random);
            case Wave::Silence: return 0.0f;
        }

        return 0.0f;
    }

    Wave wave;
    double baseHz, rate, vibratoCents;
    float gain;
    int harmonics = 1;
    // Counted in periods and kept in 0..1, so it does not lose precision over a long signal.
    double phase = 0.0;
    int64_t position = 0;
    // The fixed seed gives each TestVoice the same noise, so a failing run can be repeated.
    std::mt19937 random { 1 };
    std::uniform_real_distribution<float> noise { -0.5f, 0.5f };
};

// The parts of a braced list are evaluated from left to right. Callers rely on this when they take
// from the same TestVoice twice in one call.
std::vector<float> concatenate (std::initializer_list<std::vector<float>> parts)
{
    std::vector<float> all;

    for (const auto& part : parts)
        all.insert (all.end(), part.begin(), part.end());

    return all;
}

/** Feeds input through the harmonizer in blocks; onBlock sees the number of samples fed so far. */
std::vector<float> runThrough (Harmonizer& harmonizer, const std::vector<float>& input, const std::function<void (int)>& onBlock = {})
{
    std::vector<float> output (input.size());

    for (size_t start = 0; start < input.size(); start += kBlock)
    {
        // The last block may be shorter: 1000 samples go in as 256, 256, 256 and 232.
        const int n = (int) std::min ((size_t) kBlock, input.size() - start);
        harmonizer.process (input.data() + start, output.data() + start, n);

        // Called after process, so the callback sees the detector and voice states that this block
        // left behind. An empty function counts as false and is skipped.
        if (onBlock)
            onBlock ((int) start + n);
    }

    return output;
}

//==============================================================================
double correlation (const std::vector<float>& x, int from, int length, int lag)
{
    // Reads x up to from + length + lag - 1 without a bounds check, so callers must leave room for
    // the largest lag behind the window.
    double cross = 0.0, a = 0.0, b = 0.0;

    for (int i = from; i < from + length; ++i)
    {
        cross += (double) x[(size_t) i] * x[(size_t) (i + lag)];
        a += (double) x[(size_t) i] * x[(size_t) i];
        b += (double) x[(size_t) (i + lag)] * x[(size_t) (i + lag)];
    }

    // Dividing by both energies makes the result independent of level, with 1 for a perfect
    // repeat. The tiny addend turns silence into 0 instead of 0 / 0.
    return cross / std::sqrt (a * b + 1.0e-30);
}

/** The lag of the highest normalised correlation in lo..hi, refined by a parabola. */
double correlationPeak (const std::vector<float>& x, int from, int length, int lo, int hi)
{
    std::vector<double> r;

    // One lag more on each side gives every candidate in lo..hi the two neighbours that the
    // parabola needs. Entry i of r belongs to lag lo - 1 + i.
    for (int lag = lo - 1; lag <= hi + 1; ++lag)
        r.push_back (correlation (x, from, length, lag));

    size_t best = 1;

    // The strict comparison keeps the shortest lag when several are equally good.
    for (size_t i = 1; i + 1 < r.size(); ++i)
        if (r[i] > r[best])
            best = i;

    // Puts a parabola through the best value and its neighbours and takes its vertex. For 0.831,
    // 0.991 and 0.951 the curvature is -0.2 and the shift 0.5 * -0.12 / -0.2 = 0.3 of a sample.
    // Without a downward bend there is no vertex to use and the shift stays 0.
    const double curvature = r[best - 1] - 2.0 * r[best] + r[best + 1];
    const double shift = curvature < 0.0 ? 0.5 * (r[best - 1] - r[best + 1]) / curvature : 0.0;
    return lo - 1 + (double) best + shift;
}

/** The period of x in [from, from + length), searched within 0.7 to 1.4 times expected and
    refined at the multiple nearest to span samples.
*/
double measurePeriod (const std::vector<float>& x, int from, int length, double expected, int span = 2000)
{
    // The range leaves out half and double the expected period, so a result one octave off cannot
    // be picked.
    const double coarse = correlationPeak (x, from, length, (int) (0.7 * expected), (int) (1.4 * expected) + 1);
    // The division is cut off, so this is the largest multiple that fits into span, and at least
    // 1. A period of 145.6 in 2000 samples gives 13.
    const int multiple = std::max (1, (int) (span / coarse));
    const double target = multiple * coarse;
    // Measuring across several periods divides the error of the lag by their number. The window of
    // 0.3 periods to each side stays clear of the neighbouring multiples. The signal must reach
    // about span samples beyond the correlation window.
    return correlationPeak (x, from, length, (int) (target - 0.3 * coarse), (int) (target + 0.3 * coarse) + 1) / multiple;
}

// A shorter period is a higher pitch, so the reference goes on top: half the reference period
// gives +1200.
double centsAbove (double period, double referencePeriod)
{
    return 1200.0 * std::log2 (referencePeriod / period);
}

//==============================================================================
TEST (Harmonizer, SilentUntilPrepared)
{
    Harmonizer harmonizer;
    harmonizer.noteOn (60);

    auto input = TestVoice (Wave::Glottal, 220.0).take (kBlock);
    // Filled with ones, so the zeros checked below must have been written by process.
    std::vector<float> output ((size_t) kBlock, 1.0f);
    harmonizer.process (input.data(), output.data(), kBlock);

    for (const float y : output)
        ASSERT_EQ (y, 0.0f);

    EXPECT_EQ (harmonizer.inputAt (0), 0.0f);
    EXPECT_EQ (harmonizer.detectedHz.load(), 0.0f);
}

TEST (Harmonizer, PrepareSizesTheHistoryForTheRate)
{
    struct Case
    {
        double rate;
        double expectedRate;
        int64_t historyLength;
    };

    // Rates that are zero, negative or not a number are expected to fall back to 48000 and the
    // history that belongs to it.
    const Case cases[] = {
        { 48000.0, 48000.0, 8192 },
        { 44100.0, 44100.0, 8192 },
        { 96000.0, 96000.0, 16384 },
        { 0.0, 48000.0, 8192 },
        { -1.0, 48000.0, 8192 },
        { std::numeric_limits<double>::quiet_NaN(), 48000.0, 8192 },
    };

    for (const auto& c : cases)
    {
        Harmonizer harmonizer;
        harmonizer.prepare (c.rate);
        EXPECT_EQ (harmonizer.getSampleRate(), c.expectedRate) << c.rate;

        // Feeds 1000 samples more than the history holds, in a single call, so the oldest ones are
        // overwritten. With 8192 kept of 9192, index 1000 is the oldest still readable, and 999
        // reads as 0. So do indices not yet fed and negative ones.
        const int64_t fed = c.historyLength + 1000;
        std::vector<float> input ((size_t) fed, 0.25f), output ((size_t) fed);
        harmonizer.process (input.data(), output.data(), (int) fed);

        EXPECT_EQ (harmonizer.inputAt (fed - c.historyLength), 0.25f) << c.rate;
        EXPECT_EQ (harmonizer.inputAt (fed - c.historyLength - 1), 0.0f) << c.rate;
        EXPECT_EQ (harmonizer.inputAt (fed), 0.0f) << c.rate;
        EXPECT_EQ (harmonizer.inputAt (-1), 0.0f) << c.rate;
    }

    // A voice takes its key in the first block even when the input is silent, and its period
    // follows from the prepared rate: 48000 / 440.
    Harmonizer harmonizer;
    harmonizer.prepare (48000.0);
    harmonizer.noteOn (69);
    std::vector<float> silence ((size_t) kBlock), output ((size_t) kBlock);
    harmonizer.process (silence.data(), output.data(), kBlock);
    EXPECT_NEAR (harmonizer.getVoice (0).period, 109.0909, 1.0e-4);
}

//==============================================================================
TEST (Harmonizer, TracksThePeriodOfGeneratedVoicesWithinOnePercent)
{
    struct Case
    {
        Wave wave;
        double hz;
        double vibratoCents;
        double rate;
    };

    std::vector<Case> cases;

    for (const double hz : { 80.0, 100.0, 150.0, 220.0, 330.0, 440.0, 660.0, 880.0, 950.0, 1000.0 })
    {
        cases.push_back ({ Wave::Pulses, hz, 0.0, 48000.0 });
        cases.push_back ({ Wave::Impulses, hz, 0.0, 48000.0 });
        cases.push_back ({ Wave::Glottal, hz, 0.0, 48000.0 });
        cases.push_back ({ Wave::Glottal, hz, 30.0, 48000.0 });
    }

    cases.push_back ({ Wave::Pulses, 123.0, 0.0, 44100.0 });
    cases.push_back ({ Wave::Glottal, 1000.0, 30.0, 44100.0 });
    cases.push_back ({ Wave::Pulses, 85.0, 0.0, 96000.0 });
    cases.push_back ({ Wave::Glottal, 700.0, 30.0, 96000.0 });

    for (const auto& c : cases)
    {
        Harmonizer harmonizer;
        harmonizer.prepare (c.rate);
        TestVoice voice (c.wave, c.hz, c.rate, c.vibratoCents);

        // The tracker reports the period of a 43 ms frame smoothed over 5 ms hops: it lags the
        // instantaneous pitch by about 31 ms, which matters only under vibrato.
        const int lag = samplesFor (0.031, c.rate);
        // Skips the first quarter of a second, in which the tracker has yet to fill its frame and
        // settle.
        const int settled = samplesFor (0.25, c.rate);
        double worst = 0.0;

        runThrough (harmonizer, voice.take (samplesFor (1.0, c.rate)), [&] (int fed) {
            if (fed < settled)
                return;

            const double hz = harmonizer.detectedHz.load();
            // An undetected pitch becomes period 0, which counts as an error of 100%. A dropout
            // after settling therefore fails the test.
            const double detectedPeriod = hz > 0.0 ? c.rate / hz : 0.0;
            // Compared with the pitch at the centre of what the tracker has heard. Without the
            // lag, a vibrato of 30 cents at 5.5 Hz could differ by about 31 cents, or 1.8%, and
            // break the 1% limit although the tracking is right.
            const double truePeriod = c.rate / voice.frequencyAt (fed - lag);
            worst = std::max (worst, std::abs (detectedPeriod / truePeriod - 1.0));
        });

        EXPECT_LE (worst, 0.01) << waveName (c.wave) << " " << c.hz << " Hz, vibrato " << c.vibratoCents
                                << " cents at " << c.rate;
    }
}

TEST (Harmonizer, UnvoicedInputFadesOverToTheDelayedDryInput)
{
    struct Case
    {
        Wave wave;
        float gain; // a glottal voice this quiet stays below the RMS floor of 0.003
    };

    // At a gain of 0.005 the glottal wave peaks near 0.0025, so its RMS must lie below the floor
    // as well.
    const Case cases[] = { { Wave::Noise, 1.0f }, { Wave::Silence, 1.0f }, { Wave::Glottal, 0.005f } };
    // A whole number of blocks, 14336 samples, so that fed meets the segment borders exactly. The
    // comparison with segment in the callback would otherwise never match.
    const int segment = 56 * kBlock; // about 0.3 s
    const double voicePeriod = kRate / 220.0;
    constexpr int kKey = 64;

    for (const auto& c : cases)
    {
        Harmonizer harmonizer;
        harmonizer.prepare (kRate);
        harmonizer.setAttackMs (20.0f);
        harmonizer.noteOn (kKey);

        TestVoice voice (Wave::Glottal, 220.0);
        TestVoice unvoiced (c.wave, 220.0, kRate, 0.0, c.gain);
        // The third part continues the first voice at the phase where it paused, as the list is
        // evaluated in order.
        const auto input = concatenate ({ voice.take (segment), unvoiced.take (segment), voice.take (segment) });

        int unvoicedFrom = -1, voicedAgainFrom = -1;
        float lastHz = 0.0f;

        const auto output = runThrough (harmonizer, input, [&] (int fed) {
            const bool pitched = harmonizer.detectedHz.load() > 0.0f;

            // Holds the last pitch reported before the first dropout. The delay of the dry signal
            // is worked out from it below, so it must not change once unvoicedFrom is set.
            if (pitched && unvoicedFrom < 0)
                lastHz = harmonizer.detectedHz.load();

            if (fed == segment)
                EXPECT_NEAR (harmonizer.detectedHz.load(), 220.0, 2.2) << waveName (c.wave);
            else if (fed > segment && fed <= 2 * segment && ! pitched && unvoicedFrom < 0)
                unvoicedFrom = fed;
            else if (fed > 2 * segment && pitched && voicedAgainFrom < 0)
                voicedAgainFrom = fed;
        });

        const std::string name = waveName (c.wave);

        // Seven unvoiced analyses 5 ms apart, once the 43 ms frame has left the voice.
        ASSERT_GT (unvoicedFrom, segment) << name;
        EXPECT_LE (unvoicedFrom - segment, samplesFor (0.1)) << name;

        // The gate fell after the second of them and its 15 ms ramp is over: from here the
        // output is exactly the input delayed by the last tracked period (whole samples),
        // at the full voice level.
        const double lastPeriod = kRate / lastHz;
        EXPECT_NEAR (lastPeriod, voicePeriod, 0.01 * voicePeriod) << name;
        // Cut to whole samples, since the dry path does not interpolate: a period near 218.18
        // becomes a delay of 218.
        const int delay = (int) lastPeriod;

        // Compared for exact equality, which holds only if no grain remains in the mix and the
        // level is exactly 1.
        for (int i = unvoicedFrom; i < 2 * segment; ++i)
            ASSERT_EQ (output[(size_t) i], input[(size_t) (i - delay)]) << name << " at " << i;

        // Back to grains once the voice returns.
        ASSERT_GT (voicedAgainFrom, 0) << name;
        EXPECT_LE (voicedAgainFrom - 2 * segment, samplesFor (0.06)) << name;
        // Starts 150 ms after the voice returns, leaving time for detection and the fade back.
        // Window and largest lag end near sample 41900, inside the 43008 samples of output.
        const double period = measurePeriod (output, 2 * segment + samplesFor (0.15), 4096, notePeriod (kKey));
        EXPECT_NEAR (centsAbove (period, notePeriod (kKey)), 0.0, 5.0) << name;
    }
}

//==============================================================================
TEST (Harmonizer, EachVoiceSingsItsKeyWithinFiveCents)
{
    struct Case
    {
        Wave wave;
        double inputHz;
    };

    const Case inputs[] = { { Wave::Glottal, 110.0 }, { Wave::Pulses, 220.0 }, { Wave::Glottal, 440.0 } };
    const int keys[] = { 36, 45, 52, 57, 60, 64, 67, 72, 79, 84, 96 };

    for (const auto& c : inputs)
    {
        // A fresh Harmonizer for each key, so neither tracker state nor a sounding voice carries
        // over from the run before.
        for (const int key : keys)
        {
            Harmonizer harmonizer;
            harmonizer.prepare (kRate);
            harmonizer.setAttackMs (20.0f);
            harmonizer.noteOn (key);

            const auto output = runThrough (harmonizer, TestVoice (c.wave, c.inputHz).take (samplesFor (0.6)));
            const double period = measurePeriod (output, samplesFor (0.3), 8192, notePeriod (key));

            // Five cents leave room for the voice's own detune. It lies within 6 cents and is
            // scaled by the natural setting, 0.4 by default, so it adds at most 2.4.
            EXPECT_NEAR (centsAbove (period, notePeriod (key)), 0.0, 5.0)
                << waveName (c.wave) << " at " << c.inputHz << " Hz, key " << key;
        }
    }
}

TEST (Harmonizer, NaturalScalesTheSingersDeviationAndTheDetune)
{
    // A singer who steps 0.12 octave up: the pitch centre follows at 2% per analysis, so for
    // about 150 ms the deviation is held at its limit of 0.06 octave.
    constexpr int kKey = 64;

    for (const float amount : { 0.0f, 0.5f, 1.0f })
    {
        Harmonizer harmonizer;
        harmonizer.prepare (kRate);
        harmonizer.setAttackMs (20.0f);
        harmonizer.setNatural (amount);
        harmonizer.noteOn (kKey);

        TestVoice voice (Wave::Glottal, 220.0);
        auto first = voice.take (samplesFor (0.5));
        // Must come after the first take and before the second: the step then falls at exactly 0.5
        // s, with the phase unbroken.
        voice.moveBy (0.12);
        const auto output = runThrough (harmonizer, concatenate ({ first, voice.take (samplesFor (0.3)) }));

        // The detune differs from voice to voice, so the test reads it back and checks its range
        // before using it in the expected pitch.
        const double detune = harmonizer.getVoice (0).detuneCents;
        EXPECT_GE (detune, -6.0);
        EXPECT_LT (detune, 6.0);

        // The held deviation is 72 of the 144 cents sung. With amount 0.5 and a detune of 3 cents
        // the voice should be 37.5 cents above its key.
        const double expectedCents = amount * (0.06 * 1200.0 + detune);
        // A shorter window and span than elsewhere, because everything read must lie in the time
        // the deviation is held: from 60 ms to about 131 ms after the step.
        const double period = measurePeriod (output, samplesFor (0.5 + 0.06), 2400, notePeriod (kKey), 1000);
        EXPECT_NEAR (centsAbove (period, notePeriod (kKey)), expectedCents, 1.5) << "natural " << amount;
    }
}

TEST (Harmonizer, ReachSilencesDistantVoicesWithAHalfSemitoneHysteresis)
{
    // The key stays; the singer moves. Each step lasts long enough for the tracker and a
    // 20 ms release or attack to settle.
    struct Step
    {
        double semitonesBelowKey;
        bool outOfReach;
    };

    constexpr int kKey = 76;
    const Step steps[] = {
        { 12.0, true }, // an octave: ratio 2 exceeds 2^(7.5/12), about 1.542
        { 7.25, true }, // between the limits: stays out
        { 6.5, false }, // at most 2^(7/12), about 1.498: back in
        { 7.25, false }, // between the limits: stays in
        { 8.0, true },
    };

    // One Harmonizer serves all steps, as the hysteresis depends on the state before. The two
    // steps at 7.25 semitones expect opposite results for this reason.
    Harmonizer harmonizer;
    harmonizer.prepare (kRate);
    harmonizer.setAttackMs (20.0f);
    harmonizer.setReleaseMs (20.0f);
    harmonizer.setMaxDistance (7);
    harmonizer.noteOn (kKey);

    for (const auto& step : steps)
    {
        const double hz = Harmonizer::noteToFrequency (kKey) * std::exp2 (-step.semitonesBelowKey / 12.0);
        runThrough (harmonizer, TestVoice (Wave::Glottal, hz).take (samplesFor (0.2)));

        const auto& voice = harmonizer.getVoice (0);
        EXPECT_EQ (voice.note, kKey);
        EXPECT_EQ (voice.outOfReach, step.outOfReach) << step.semitonesBelowKey;
        // Exact comparison is possible because the ramps end at exactly 0 and 1.
        EXPECT_EQ (voice.level, step.outOfReach ? 0.0f : 1.0f) << step.semitonesBelowKey;
    }

    // Without a reach every distance sounds.
    harmonizer.setMaxDistance (0);
    // Two octaves away, starting from the silent state the last step left, so a level of 1 shows
    // that the voice really came back.
    runThrough (harmonizer, TestVoice (Wave::Glottal, Harmonizer::noteToFrequency (kKey - 24)).take (samplesFor (0.2)));
    EXPECT_FALSE (harmonizer.getVoice (0).outOfReach);
    EXPECT_EQ (harmonizer.getVoice (0).level, 1.0f);
}

//==============================================================================
TEST (Harmonizer, EightVoicesGoToTheLowestHeldKeys)
{
    Harmonizer harmonizer;
    harmonizer.prepare (kRate);
    harmonizer.setAttackMs (20.0f);
    harmonizer.setReleaseMs (20.0f);

    const int keys[] = { 74, 60, 62, 64, 65, 67, 69, 71, 72 }; // nine, the highest pressed first

    for (const int key : keys)
        harmonizer.noteOn (key);

    TestVoice singer (Wave::Glottal, 220.0);
    // Leaves out free voices, whose note is -1, and sorts the rest, since it matters which keys
    // sound and not which voice sings them.
    const auto notesSung = [&] {
        std::vector<int> notes;

        for (int i = 0; i < Harmonizer::kNumVoices; ++i)
            if (harmonizer.getVoice (i).note >= 0)
                notes.push_back (harmonizer.getVoice (i).note);

        std::sort (notes.begin(), notes.end());
        return notes;
    };

    runThrough (harmonizer, singer.take (samplesFor (0.1)));
    EXPECT_EQ (notesSung(), (std::vector<int> { 60, 62, 64, 65, 67, 69, 71, 72 }));

    for (int i = 0; i < Harmonizer::kNumVoices; ++i)
        EXPECT_EQ (harmonizer.getVoice (i).level, 1.0f);

    // A released key's voice goes to the waiting key at once, keeping its level.
    harmonizer.noteOff (60);
    runThrough (harmonizer, singer.take (kBlock));
    EXPECT_EQ (notesSung(), (std::vector<int> { 62, 64, 65, 67, 69, 71, 72, 74 }));
    EXPECT_EQ (harmonizer.getVoice (0).note, 74);
    // A voice that started afresh would have reached just 256 / 960, about 0.27, after one block
    // of a 20 ms attack.
    EXPECT_GT (harmonizer.getVoice (0).level, 0.9f);

    // Eight keys, eight voices; a ninth voice never appears.
    harmonizer.noteOff (74);
    runThrough (harmonizer, singer.take (samplesFor (0.1)));
    EXPECT_EQ (notesSung(), (std::vector<int> { 62, 64, 65, 67, 69, 71, 72 }));
}

TEST (Harmonizer, AttackAndReleaseRampTheVoiceLevel)
{
    Harmonizer harmonizer;
    harmonizer.prepare (kRate);
    harmonizer.noteOn (60);

    TestVoice singer (Wave::Glottal, 220.0);
    // A reference to the live voice, so the later checks see its state after each run.
    const auto& voice = harmonizer.getVoice (0);

    // 200 ms each way by default: 1 / 9600 per sample.
    runThrough (harmonizer, singer.take (4800));
    EXPECT_NEAR (voice.level, 0.5f, 1.0e-3f);
    runThrough (harmonizer, singer.take (4800));
    EXPECT_NEAR (voice.level, 1.0f, 1.0e-3f);

    harmonizer.noteOff (60);
    runThrough (harmonizer, singer.take (2 * kBlock));
    EXPECT_TRUE (voice.released);
    EXPECT_NEAR (voice.level, 1.0f - 2.0f * kBlock / 9600.0f, 1.0e-3f);

    // A re-pressed key fades back in from where it was.
    harmonizer.noteOn (60);
    runThrough (harmonizer, singer.take (kBlock));
    EXPECT_FALSE (voice.released);
    // Down for 512 samples and up for 256, each at 1 / 9600 per sample, leaves the level 256 steps
    // below 1, about 0.973.
    EXPECT_NEAR (voice.level, 1.0f - kBlock / 9600.0f, 1.0e-3f);

    harmonizer.setReleaseMs (50.0f);
    harmonizer.noteOff (60);
    // From about 0.973 the faster release needs some 2336 samples. That falls in the last, shorter
    // block, which runs from 2304 to 2464.
    runThrough (harmonizer, singer.take (2400 + 64));
    EXPECT_EQ (voice.level, 0.0f);
    // The voice keeps its note in the block where its level reaches 0 and is freed by the next
    // one.
    EXPECT_EQ (voice.note, 60);
    runThrough (harmonizer, singer.take (kBlock));
    EXPECT_EQ (voice.note, -1);
}

TEST (Harmonizer, SustainPedalKeepsReleasedKeys)
{
    Harmonizer harmonizer;

    // Notes outside 0..127 are ignored. Keys can be changed without prepare, as this test never
    // calls it.
    harmonizer.noteOn (-1);
    harmonizer.noteOn (128);
    harmonizer.noteOff (-1);
    EXPECT_FALSE (harmonizer.hasHeldNotes());
    EXPECT_FALSE (harmonizer.isNoteHeld (128));

    harmonizer.noteOn (0);
    harmonizer.noteOn (127);
    harmonizer.setSustainPedal (true);
    harmonizer.noteOff (127);
    EXPECT_TRUE (harmonizer.isNoteHeld (127));

    // Released while the pedal is down, so this key too ends when the pedal goes up.
    harmonizer.noteOff (0);
    harmonizer.setSustainPedal (false);
    EXPECT_FALSE (harmonizer.isNoteHeld (0));
    EXPECT_FALSE (harmonizer.isNoteHeld (127));
    EXPECT_FALSE (harmonizer.hasHeldNotes());

    // A key released without the pedal is gone at once.
    harmonizer.noteOn (64);
    harmonizer.noteOff (64);
    EXPECT_FALSE (harmonizer.isNoteHeld (64));

    // Leaves one key held by the pedal alone and one still pressed; allNotesOff must drop both.
    harmonizer.noteOn (60);
    harmonizer.setSustainPedal (true);
    harmonizer.noteOff (60);
    harmonizer.noteOn (61);
    harmonizer.allNotesOff();
    EXPECT_FALSE (harmonizer.hasHeldNotes());

    // allNotesOff lifted the pedal: a release now releases.
    harmonizer.noteOn (62);
    harmonizer.noteOff (62);
    EXPECT_FALSE (harmonizer.hasHeldNotes());
}

TEST (Harmonizer, ParameterSettersClampAndRefuseNonFiniteValues)
{
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();

    struct Case
    {
        float value;
        float attack, natural; // what is stored, starting from 200 ms and 0.4
    };

    // Times have a lower limit of 1 ms and natural is kept in 0..1. Values that are not finite
    // leave the old setting, which is the default here because each case has its own Harmonizer.
    const Case cases[] = {
        { 0.5f, 1.0f, 0.5f },
        { -3.0f, 1.0f, 0.0f },
        { 1.5f, 1.5f, 1.0f },
        { 350.0f, 350.0f, 1.0f },
        { kNaN, 200.0f, 0.4f },
        { kInf, 200.0f, 0.4f },
        { -kInf, 200.0f, 0.4f },
    };

    for (const auto& c : cases)
    {
        Harmonizer harmonizer;
        harmonizer.setAttackMs (c.value);
        harmonizer.setReleaseMs (c.value);
        harmonizer.setNatural (c.value);

        EXPECT_EQ (harmonizer.attackMs.load(), c.attack) << c.value;
        EXPECT_EQ (harmonizer.releaseMs.load(), c.attack) << c.value;
        EXPECT_EQ (harmonizer.natural.load(), c.natural) << c.value;
    }

    Harmonizer harmonizer;
    harmonizer.setMaxDistance (-4);
    EXPECT_EQ (harmonizer.maxDistance.load(), 0);
    harmonizer.setMaxDistance (7);
    EXPECT_EQ (harmonizer.maxDistance.load(), 7);
}

TEST (Harmonizer, ResetFreesTheVoicesButKeepsTheKeys)
{
    Harmonizer harmonizer;
    harmonizer.prepare (kRate);
    harmonizer.noteOn (67);

    TestVoice singer (Wave::Glottal, 220.0);
    runThrough (harmonizer, singer.take (samplesFor (0.3)));
    // Makes sure there is a pitch and a sounding voice to clear, or the checks after reset would
    // prove nothing.
    ASSERT_GT (harmonizer.detectedHz.load(), 0.0f);
    ASSERT_GT (harmonizer.getVoice (0).level, 0.0f);

    harmonizer.reset();
    EXPECT_EQ (harmonizer.getVoice (0).note, -1);
    EXPECT_EQ (harmonizer.getVoice (0).level, 0.0f);
    EXPECT_EQ (harmonizer.detectedHz.load(), 0.0f);
    EXPECT_EQ (harmonizer.inputAt (0), 0.0f);
    EXPECT_TRUE (harmonizer.isNoteHeld (67));

    runThrough (harmonizer, singer.take (kBlock));
    EXPECT_EQ (harmonizer.getVoice (0).note, 67);
    // The kept key gets a voice again in the next block, and its attack starts from 0: 256 / 9600
    // is about 0.027.
    EXPECT_NEAR (harmonizer.getVoice (0).level, kBlock / 9600.0f, 1.0e-4f);
}

TEST (Harmonizer, ProcessingNeverAllocates)
{
    if (! bramble::test::ScopedAllocationCounter::isAvailable())
        GTEST_SKIP() << "allocation hooks are not available under the sanitizers";

    Harmonizer harmonizer;
    harmonizer.prepare (kRate);
    harmonizer.setAttackMs (5.0f);
    harmonizer.setReleaseMs (5.0f);
    harmonizer.setMaxDistance (12);

    auto input = concatenate ({ TestVoice (Wave::Glottal, 180.0, kRate, 40.0).take (samplesFor (0.5)),
                                TestVoice (Wave::Noise, 0.0).take (samplesFor (0.1)),
                                TestVoice (Wave::Pulses, 300.0).take (samplesFor (0.4)) });
    std::vector<float> output (input.size());

    // Starts counting after the setup and the test's own buffers, so that what follows is charged
    // to the harmonizer calls alone.
    bramble::test::ScopedAllocationCounter allocations;

    for (size_t start = 0, block = 0; start + kBlock <= input.size(); start += kBlock, ++block)
    {
        // Keys come and go (more than eight at times), the pedal goes down and up.
        harmonizer.noteOn (48 + (int) (block * 7 % 30));
        // Both multipliers share no factor with 30, so presses and releases each pass through all
        // keys from 48 to 77, in different orders.
        harmonizer.noteOff (48 + (int) (block * 11 % 30));
        harmonizer.setSustainPedal (block % 40 < 10);

        if (block == 100)
            harmonizer.reset();

        harmonizer.process (input.data() + start, output.data() + start, kBlock);
    }

    EXPECT_EQ (allocations.count(), 0);

    // One deliberate allocation proves that the counter was working, and that the zero above means
    // something.
    std::vector<int> allocated (16);
    EXPECT_EQ (allocations.count(), 1);
}

} // namespace
