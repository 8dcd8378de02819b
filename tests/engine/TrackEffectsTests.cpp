/*
 * Checks TrackEffects against values worked out separately: formulas for drive and filter, exact
 * sample positions for echoes, and a second framework reverb. The tests build settings from allOff
 * or allOn, make a signal and push it through the chain in place, in the order prepare,
 * setSettings, process. A chain remembers echoes, reverb and its tail count between blocks, so
 * renders that are compared with each other start from a newly made chain. Unless a test says
 * otherwise, positions assume 48000 samples a second at 120 BPM.
 */
#include "engine/TrackEffects.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <vector>

namespace
{

using Settings = TrackEffects::Settings;

constexpr double kRate = 48000.0;
// 48000 samples a second x 60 / 120 beats a minute.
constexpr double kSamplesPerBeatAt120 = 24000.0;

struct Stereo
{
    explicit Stereo (int numSamples = 0) : left ((size_t) numSamples, 0.0f), right ((size_t) numSamples, 0.0f) {}

    int size() const { return (int) left.size(); }

    std::vector<float> left, right;
};

/** Every switch off: each test turns on only what it looks at. */
Settings allOff()
{
    return {};
}

Settings allOn()
{
    Settings s;
    s.driveOn = s.filterOn = s.delayOn = s.reverbOn = true;
    s.drive = 0.4f;
    s.filter = -0.3f;
    s.delayMix = 0.5f;
    s.delayFeedback = 0.6f;
    s.delayTime = 0;
    s.reverbMix = 0.4f;
    s.reverbSize = 0.7f;
    return s;
}

/** Runs a signal through a chain in blocks, in place; live may be null. */
void render (TrackEffects& fx, Stereo& signal, int blockSize, double samplesPerBeat = kSamplesPerBeatAt120,
             const Stereo* live = nullptr, bool monitored = false)
{
    // The last block may be shorter than blockSize, which must be above 0 for the loop to advance.
    // A live signal has to be at least as long as the block signal, as it is read at the same
    // offsets.
    for (int start = 0; start < signal.size(); start += blockSize)
    {
        const int n = std::min (blockSize, signal.size() - start);
        fx.process (signal.left.data() + start, signal.right.data() + start, n, samplesPerBeat,
                    live != nullptr ? live->left.data() + start : nullptr,
                    live != nullptr ? live->right.data() + start : nullptr, monitored);
    }
}

// Left and right take turns drawing from one generator, so the channels differ and a mix-up
// between them would show.
Stereo noise (int numSamples, float level, int seed)
{
    juce::Random random (seed);
    Stereo s (numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        s.left[(size_t) i] = level * (2.0f * random.nextFloat() - 1.0f);
        s.right[(size_t) i] = level * (2.0f * random.nextFloat() - 1.0f);
    }

    return s;
}

// Both channels carry the same samples, and the phase starts at 0 on sample 0. The filter test
// relies on this when it correlates by sample index.
Stereo sine (int numSamples, double hz, double sampleRate, float level)
{
    Stereo s (numSamples);

    for (int i = 0; i < numSamples; ++i)
        s.left[(size_t) i] = s.right[(size_t) i] = level * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / sampleRate);

    return s;
}

bool sameSamples (const std::vector<float>& a, const std::vector<float>& b)
{
    // Compares bits, not values: even 0.0 against -0.0 counts as a difference. Tests use this
    // where a block must be left alone or come out identical.
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}

// Adds the signed samples of the half-open range from..to. An echo smeared by the feedback
// low-pass keeps its sum, so this measures its level whatever its shape.
float sumOf (const std::vector<float>& v, int from, int to)
{
    float sum = 0.0f;

    for (int i = from; i < to; ++i)
        sum += v[(size_t) i];

    return sum;
}

// Returns the largest magnitude in from..to, with to left out. A result of exactly 0 proves
// silence.
float peakOf (const std::vector<float>& v, int from, int to)
{
    float peak = 0.0f;

    for (int i = from; i < to; ++i)
        peak = std::max (peak, std::abs (v[(size_t) i]));

    return peak;
}

// The expected drive output, in double: tanh with a gain of 1 to 15, scaled down by gain^0.62.
// Even at amount 0 this is tanh (x) and not x.
double driveCurve (double x, double amount)
{
    const auto g = 1.0 + 14.0 * amount;
    return std::tanh (g * x) / std::pow (g, 0.62);
}

//==============================================================================
TEST (TrackEffects, UnpreparedOrAllOffLeavesTheBlockUntouched)
{
    // A chain that is not prepared, has no switch on or has only ineffective levels must hand back
    // identical bits.
    const auto input = noise (1000, 0.8f, 1);

    {
        TrackEffects unprepared;
        unprepared.setSettings (allOn());
        auto block = input;
        render (unprepared, block, 256);
        EXPECT_TRUE (sameSamples (block.left, input.left));
        EXPECT_TRUE (sameSamples (block.right, input.right));
    }

    // All switches off, and switches on whose levels do nothing.
    auto levelsThatDoNothing = allOff();
    // The switches alone must not start any processing. A drive of 0 has to be skipped rather than
    // computed, since tanh would bend the samples, and a filter at 0.01 lies inside the dead zone
    // around the centre.
    levelsThatDoNothing.driveOn = levelsThatDoNothing.filterOn = levelsThatDoNothing.delayOn = levelsThatDoNothing.reverbOn = true;
    levelsThatDoNothing.drive = 0.0f;
    levelsThatDoNothing.filter = 0.01f;
    levelsThatDoNothing.delayMix = 0.0f;
    levelsThatDoNothing.reverbMix = 0.0f;

    for (const auto& settings : { allOff(), levelsThatDoNothing })
    {
        TrackEffects fx;
        fx.prepare (kRate);
        fx.setSettings (settings);
        auto block = input;
        render (fx, block, 256);
        // A block of no samples must be accepted too and change nothing.
        fx.process (block.left.data(), block.right.data(), 0, kSamplesPerBeatAt120, nullptr, nullptr, false);

        EXPECT_TRUE (sameSamples (block.left, input.left));
        EXPECT_TRUE (sameSamples (block.right, input.right));
        EXPECT_FALSE (fx.hasEffectOn());
        EXPECT_FALSE (fx.isActive());
        EXPECT_FALSE (fx.needsProcessing());
    }
}

TEST (TrackEffects, DriveFollowsItsCurve)
{
    for (const auto amount : { 0.05f, 0.3f, 1.0f })
    {
        TrackEffects fx;
        fx.prepare (kRate);
        auto s = allOff();
        s.driveOn = true;
        s.drive = amount;
        fx.setSettings (s);

        // A dense sweep over -1..1 and, on the right, over small signals.
        Stereo block (4001);

        for (int i = 0; i < block.size(); ++i)
        {
            // Sample 0 is -1, sample 2000 is 0 and sample 4000 is 1. The right channel runs over a
            // thousandth of that, where the curve is almost a straight line.
            block.left[(size_t) i] = (float) (i - 2000) / 2000.0f;
            block.right[(size_t) i] = block.left[(size_t) i] * 0.001f;
        }

        const auto input = block;
        render (fx, block, 500);

        for (size_t i = 0; i < input.left.size(); ++i)
        {
            for (const auto channel : { &Stereo::left, &Stereo::right })
            {
                const auto expected = driveCurve ((input.*channel)[i], amount);
                // The tolerance scales with the expected value, so the small samples on the right
                // are tested as strictly as the loud ones. The 1e-12 is for sample 2000, where the
                // expected value is 0.
                ASSERT_NEAR ((block.*channel)[i], expected, 1.0e-6 * std::abs (expected) + 1.0e-12) << amount << " " << i;
            }
        }
    }

    // Full drive: a full-scale sample ends near 0.1866, small signals gain 15^0.38.
    EXPECT_NEAR (driveCurve (1.0, 1.0), 0.1866, 0.0001);
    // For tiny x, tanh (g x) is close to g x, which leaves g / g^0.62 as the gain. These two lines
    // pin the helper curve itself.
    EXPECT_NEAR (driveCurve (0.0001, 1.0) / 0.0001, 2.80, 0.005);
}

TEST (TrackEffects, FilterCutoffsFollowThePosition)
{
    struct Case
    {
        float position;
        double sampleRate;
        double cutoff;
        bool lowPass;
    };

    // Cutoffs follow from the position: -0.51 lies halfway between the dead zone and the end, so
    // the low-pass is at 20000 x 0.01^0.5 = 2000 Hz. At 0.51 the high-pass is at 20 x 200^0.5,
    // about 283 Hz.
    const Case cases[] = {
        { -1.0f, 48000.0, 200.0, true },
        { -0.51f, 48000.0, 2000.0, true },
        { 1.0f, 48000.0, 4000.0, false },
        { 0.51f, 48000.0, 20.0 * std::sqrt (200.0), false },
        { -0.02f, 8000.0, 3600.0, true }, // 20 kHz asked, held to 0.45 x the rate
    };

    for (const auto& c : cases)
    {
        // Measures below, at and above the cutoff. At the cutoff itself both filter types should
        // pass 1 / 1.4142, about 0.707.
        for (const auto ratio : { 0.25, 1.0, 2.0 })
        {
            const auto hz = c.cutoff * ratio;

            // Leaves out 7200 Hz in the 8000 Hz case, which is beyond what that rate can carry.
            if (hz > 0.45 * c.sampleRate)
                continue;

            TrackEffects fx;
            fx.prepare (c.sampleRate);
            auto s = allOff();
            s.filterOn = true;
            s.filter = c.position;
            fx.setSettings (s);

            // Whole periods, long enough for the filter to settle before the measured second half.
            const auto period = c.sampleRate / hz;
            // Takes the whole periods that fill at least half a second, rounded to a sample. At
            // 283 Hz and 48000 a period is 169.7 samples, so 142 periods give 24098 samples.
            const auto half = (int) std::round (std::ceil (0.5 * c.sampleRate / period) * period);
            auto block = sine (2 * half, hz, c.sampleRate, 0.5f);
            render (fx, block, 512);

            // Correlating with a rotating phasor at the test frequency picks out that one
            // component, whatever phase shift the filter adds.
            std::complex<double> sum;

            for (int i = half; i < 2 * half; ++i)
                sum += (double) block.left[(size_t) i] * std::polar (1.0, -juce::MathConstants<double>::twoPi * hz * i / c.sampleRate);

            // For a sine of amplitude A over N samples the sum has magnitude A x N / 2. Undoing
            // that and dividing by the input level 0.5 leaves the filter's gain.
            const auto measured = 2.0 * std::abs (sum) / half / 0.5;

            // The bilinear two-pole response with damping 1.4142, cutoff pre-warped by tan.
            const auto w = std::tan (juce::MathConstants<double>::pi * hz / c.sampleRate)
                           / std::tan (juce::MathConstants<double>::pi * c.cutoff / c.sampleRate);
            const auto denominator = std::sqrt (std::pow (1.0 - w * w, 2.0) + std::pow (1.4142 * w, 2.0));
            // Both types share the denominator. The high-pass has w * w on top, so it falls
            // towards low frequencies, where the low-pass tends to 1.
            const auto expected = c.lowPass ? 1.0 / denominator : w * w / denominator;

            EXPECT_NEAR (measured, expected, 0.01 * expected) << c.position << " at " << hz << " Hz";
            EXPECT_TRUE (sameSamples (block.left, block.right));
        }
    }
}

TEST (TrackEffects, DelayTimesFollowTempoAndNoteValue)
{
    struct Case
    {
        double samplesPerBeat;
        int delayTime;
        int expectedSamples;
    };

    // The expected delay is samples per beat times the note's beats, held between 8 samples and
    // 2.5 seconds. 96000 x 2 would be 192000 and becomes 120000, while 10 x 0.25 = 2.5 becomes 8.
    // A tempo that is zero, negative or not finite counts as 24000 samples per beat.
    const Case cases[] = {
        { kSamplesPerBeatAt120, 0, 6000 },
        { kSamplesPerBeatAt120, 1, 12000 },
        { kSamplesPerBeatAt120, 2, 18000 },
        { kSamplesPerBeatAt120, 3, 24000 },
        { kSamplesPerBeatAt120, 4, 48000 },
        { 0.0, 2, 18000 }, // no tempo: a beat of half a second
        { -1.0, 3, 24000 },
        { std::numeric_limits<double>::quiet_NaN(), 3, 24000 },
        { std::numeric_limits<double>::infinity(), 0, 6000 },
        { 96000.0, 3, 96000 }, // 30 BPM
        { 96000.0, 4, 120000 }, // 2.5 s at most
        { 10.0, 0, 8 }, // 8 samples at least
    };

    for (const auto& c : cases)
    {
        // A new chain per case, so the delay starts at its target instead of sliding there from
        // the previous case.
        TrackEffects fx;
        fx.prepare (kRate);
        auto s = allOff();
        s.delayOn = true;
        s.delayMix = 0.5f;
        s.delayFeedback = 0.0f;
        s.delayTime = c.delayTime;
        fx.setSettings (s);

        // The 300 extra samples show that nothing follows the echo. With 8 samples of delay, an
        // unwanted second repeat at sample 16 would fall inside them.
        Stereo block (c.expectedSamples + 300);
        block.left[0] = 1.0f;
        block.right[0] = -0.5f;
        render (fx, block, 512, c.samplesPerBeat);

        const auto d = (size_t) c.expectedSamples;
        // The delays here are whole numbers of samples, so no interpolation blurs the impulse and
        // the echo equals impulse x mix exactly.
        EXPECT_EQ (block.left[d], 0.5f) << c.samplesPerBeat << " " << c.delayTime;
        EXPECT_EQ (block.right[d], -0.25f) << c.samplesPerBeat << " " << c.delayTime;
        // Starts at 1 because sample 0 still holds the direct impulse.
        EXPECT_EQ (peakOf (block.left, 1, (int) d), 0.0f) << c.samplesPerBeat << " " << c.delayTime;
        EXPECT_EQ (peakOf (block.left, (int) d + 1, block.size()), 0.0f) << c.samplesPerBeat << " " << c.delayTime;
    }
}

TEST (TrackEffects, DelayFeedbackRepeatsThroughItsLowPass)
{
    TrackEffects fx;
    fx.prepare (kRate);
    auto s = allOff();
    s.delayOn = true;
    s.delayMix = 0.5f;
    s.delayFeedback = 0.5f;
    s.delayTime = 0; // 6000 samples at 120 BPM
    fx.setSettings (s);

    // Room for three repeats of 6000 samples, and 400 more for the smear of the third.
    Stereo block (3 * 6000 + 400);
    block.left[0] = block.right[0] = 1.0f;
    render (fx, block, 256);

    // First repeat: the impulse at the mix. Second: mix x feedback, spread by the one-pole
    // low-pass y += (x - y) x 0.45, whose samples sum to 1.
    EXPECT_EQ (block.left[6000], 0.5f);
    // 0.25 x 0.45 = 0.1125 on the first sample of the second repeat, then 0.55 of that, about
    // 0.0619, on the next.
    EXPECT_NEAR (block.left[12000], 0.5 * 0.5 * 0.45, 1.0e-6);
    EXPECT_NEAR (block.left[12001], 0.5 * 0.5 * 0.45 * 0.55, 1.0e-6);
    EXPECT_NEAR (sumOf (block.left, 12000, 12400), 0.25, 1.0e-4);
    // The first repeat must stay a single sample: the low-pass acts on what is fed back, not on
    // what is heard.
    EXPECT_EQ (peakOf (block.left, 6001, 12000), 0.0f);
    // The third repeat has passed the feedback twice, so its sum should be near 0.5 x 0.5 x 0.5 =
    // 0.125.
    EXPECT_GT (sumOf (block.left, 18000, 18400), 0.1f);
}

TEST (TrackEffects, ReverbIsTheFrameworkReverbWithTheChainsParameters)
{
    TrackEffects fx;
    fx.prepare (kRate);
    auto s = allOff();
    s.reverbOn = true;
    s.reverbMix = 0.8f;
    s.reverbSize = 0.25f;
    fx.setSettings (s);

    // Three seconds, of which only the first 2000 samples carry sound. The rest compares the
    // decay.
    Stereo block (3 * 48000);
    const auto burst = noise (2000, 0.5f, 7);
    std::copy (burst.left.begin(), burst.left.end(), block.left.begin());
    std::copy (burst.right.begin(), burst.right.end(), block.right.begin());
    const auto input = block;
    render (fx, block, 300);

    juce::Reverb reference;
    reference.setSampleRate (kRate);
    juce::Reverb::Parameters p;
    // The chain's mapping with this test's values: size 0.25 gives a room size of 0.47, and mix
    // 0.8 gives a wet level of 0.36.
    p.roomSize = 0.3f + 0.68f * 0.25f;
    p.damping = 0.45f;
    p.wetLevel = 0.45f * 0.8f;
    p.dryLevel = 0.0f;
    p.width = 1.0f;
    p.freezeMode = 0.0f;
    reference.setParameters (p);
    auto wet = input;
    // The reference handles all samples in one call while the chain got blocks of 300, so the
    // block borders must not be audible either.
    reference.processStereo (wet.left.data(), wet.right.data(), wet.size());

    for (size_t i = 0; i < input.left.size(); ++i)
    {
        // The reference output is wet only, so the untouched input is added to get what the chain
        // should return.
        ASSERT_NEAR (block.left[i], input.left[i] + wet.left[i], 1.0e-6) << i;
        ASSERT_NEAR (block.right[i], input.right[i] + wet.right[i], 1.0e-6) << i;
    }

    // The tail still rings a second after the burst.
    EXPECT_GT (peakOf (block.left, 48000, 52000), 0.0001f);
}

TEST (TrackEffects, OutputDoesNotDependOnBlockSize)
{
    const auto input = noise (60000, 0.5f, 3);
    const auto live = sine (60000, 440.0, kRate, 0.3f);

    for (const bool monitored : { false, true })
    {
        std::vector<Stereo> renders;

        // The render with 256 is the yardstick for the others. 60000 is not a multiple of 256 or
        // 7, so short last blocks are covered as well.
        for (const int blockSize : { 256, 1, 7, 64, 1000 })
        {
            TrackEffects fx;
            fx.prepare (kRate);
            fx.setSettings (allOn());
            auto block = input;
            render (fx, block, blockSize, kSamplesPerBeatAt120, &live, monitored);
            renders.push_back (block);
        }

        for (size_t r = 1; r < renders.size(); ++r)
        {
            // Bits must match, which rules out any state that is updated once per block in a way
            // that changes the sound.
            EXPECT_TRUE (sameSamples (renders[r].left, renders[0].left)) << r << " " << monitored;
            EXPECT_TRUE (sameSamples (renders[r].right, renders[0].right)) << r << " " << monitored;
        }
    }
}

TEST (TrackEffects, TailsRingAndAreCountedAfterTheInputStops)
{
    TrackEffects fx;
    fx.prepare (0.0); // no rate known: 48000
    auto s = allOff();
    s.delayOn = s.reverbOn = true;
    fx.setSettings (s);

    // The counter starts at eight seconds, 384000 samples at the assumed rate.
    const int tail = 8 * 48000;
    auto loud = noise (512, 0.5f, 5);
    fx.process (loud.left.data(), loud.right.data(), 512, kSamplesPerBeatAt120, nullptr, nullptr, false);
    EXPECT_EQ (fx.getTailSamplesRemaining(), tail);

    Stereo silence (512);
    float ringing = 0.0f;

    for (int block = 1; block <= 20; ++block)
    {
        // Processing works in place and leaves the tail in this buffer. Without refilling it, the
        // echoes would go back in as new input and the counter would not run down.
        std::fill (silence.left.begin(), silence.left.end(), 0.0f);
        std::fill (silence.right.begin(), silence.right.end(), 0.0f);
        fx.process (silence.left.data(), silence.right.data(), 512, kSamplesPerBeatAt120, nullptr, nullptr, false);
        ringing = std::max (ringing, peakOf (silence.left, 0, 512));
        // Counts down by the block length: 383488 after the first silent block, 373760 after the
        // twentieth.
        EXPECT_EQ (fx.getTailSamplesRemaining(), tail - block * 512);
        EXPECT_TRUE (fx.needsProcessing());
    }

    EXPECT_GT (ringing, 0.001f);

    // A louder block sets the counter back; silence long enough runs it down to 0.
    loud = noise (512, 0.5f, 6);
    fx.process (loud.left.data(), loud.right.data(), 512, kSamplesPerBeatAt120, nullptr, nullptr, false);
    EXPECT_EQ (fx.getTailSamplesRemaining(), tail);

    // 384000 / 512 is 750 blocks. Two more make sure that the counter stays at 0 and does not go
    // negative.
    for (int block = 0; block < tail / 512 + 2; ++block)
    {
        std::fill (silence.left.begin(), silence.left.end(), 0.0f);
        std::fill (silence.right.begin(), silence.right.end(), 0.0f);
        fx.process (silence.left.data(), silence.right.data(), 512, kSamplesPerBeatAt120, nullptr, nullptr, false);
    }

    EXPECT_EQ (fx.getTailSamplesRemaining(), 0);

    // Drive alone leaves nothing to ring.
    TrackEffects driveOnly;
    driveOnly.prepare (kRate);
    s = allOff();
    s.driveOn = true;
    driveOnly.setSettings (s);
    driveOnly.process (loud.left.data(), loud.right.data(), 512, kSamplesPerBeatAt120, nullptr, nullptr, false);
    EXPECT_EQ (driveOnly.getTailSamplesRemaining(), 0);
    // No tail is left, yet an effect that is on still needs its blocks processed.
    EXPECT_TRUE (driveOnly.needsProcessing());
}

TEST (TrackEffects, SwitchingOffPlaysOutOrCutsTails)
{
    // Sends one impulse through the chain in blocks of 500 and changes settings just before the
    // block at switchAt. That position has to be a multiple of 500, or the switch never happens.
    // Returns the output and whether the chain is active at the end.
    const auto runWithSwitch = [] (const Settings& before, const Settings& after, int switchAt, int length) {
        TrackEffects fx;
        fx.prepare (kRate);
        fx.setSettings (before);
        Stereo block (length);
        block.left[0] = block.right[0] = 1.0f;

        for (int start = 0; start < length; start += 500)
        {
            if (start == switchAt)
                fx.setSettings (after);

            fx.process (block.left.data() + start, block.right.data() + start, std::min (500, length - start),
                        kSamplesPerBeatAt120, nullptr, nullptr, false);
        }

        return std::make_pair (block, fx.isActive());
    };

    auto delayAlone = allOff();
    delayAlone.delayOn = true;
    delayAlone.delayMix = 0.5f;
    delayAlone.delayFeedback = 0.5f;
    delayAlone.delayTime = 2; // 18000 samples

    auto reverbAlone = allOff();
    reverbAlone.reverbOn = true;

    // Drive on silence stays silent: whatever sounds after the switch is a tail.
    auto driveAlone = allOff();
    driveAlone.driveOn = true;

    {
        // The delay goes off between two repeats: the held repeat plays once, unrepeated.
        const auto [block, active] = runWithSwitch (delayAlone, driveAlone, 27000, 80000);
        EXPECT_EQ (block.left[18000], 0.5f);
        // The repeat at 36000 was already in the line at the switch, and its smeared samples still
        // add up to 0.5 x 0.5. The silence checked next spans 54000, where another repeat would
        // have come.
        EXPECT_NEAR (sumOf (block.left, 36000, 36400), 0.25, 1.0e-4);
        EXPECT_EQ (peakOf (block.left, 36400, 80000), 0.0f);
        EXPECT_TRUE (active);
    }

    {
        // The delay was the only effect: its repeats are cut at once.
        const auto [block, active] = runWithSwitch (delayAlone, allOff(), 27000, 80000);
        // With no effect left on, the repeat due at 36000 must not sound either.
        EXPECT_EQ (peakOf (block.left, 27000, 80000), 0.0f);
        EXPECT_FALSE (active);
    }

    {
        const auto [block, active] = runWithSwitch (reverbAlone, driveAlone, 5000, 20000);
        // First proves that the reverb was ringing right up to the switch. Unlike the delay, it
        // then stops at once although drive keeps the chain active.
        EXPECT_GT (peakOf (block.left, 4500, 5000), 0.001f);
        EXPECT_EQ (peakOf (block.left, 5000, 20000), 0.0f);
        EXPECT_TRUE (active);
    }
}

TEST (TrackEffects, LiveSignalGoesThroughDriveIntoTheSend)
{
    const auto live = sine (1000, 300.0, kRate, 0.4f);

    auto drive = allOff();
    drive.driveOn = true;
    drive.drive = 1.0f;

    auto driveAndDelay = drive;
    driveAndDelay.delayOn = true;
    driveAndDelay.delayMix = 0.5f;
    driveAndDelay.delayFeedback = 0.0f;
    driveAndDelay.delayTime = 0;

    struct Case
    {
        Settings settings;
        bool bothPointers;
        bool monitored;
        bool expectProcessedMinusRaw;
        bool expectEcho;
    };

    // Only a monitored live signal with both pointers changes the direct output. Unmonitored, it
    // is silent there but still feeds the delay, and with one pointer missing it is ignored.
    const Case cases[] = {
        { drive, true, true, true, false },
        { drive, true, false, false, false },
        { drive, false, true, false, false },
        { driveAndDelay, true, false, false, true },
    };

    for (const auto& c : cases)
    {
        TrackEffects fx;
        fx.prepare (kRate);
        fx.setSettings (c.settings);

        // The block itself stays silent, so whatever comes out stems from the live signal. 7000
        // samples hold the 1000 live ones and their echo, which starts at 6000.
        Stereo block (7000);

        for (int start = 0; start < block.size(); start += 500)
        {
            // Live pointers are given for the blocks at 0 and 500 only and are null after that.
            const bool sounding = start < live.size();
            const float* liveLeft = sounding ? live.left.data() + start : nullptr;
            const float* liveRight = sounding && c.bothPointers ? live.right.data() + start : nullptr;
            fx.process (block.left.data() + start, block.right.data() + start, 500, kSamplesPerBeatAt120,
                        liveLeft, liveRight, c.monitored);
        }

        for (int i = 0; i < live.size(); ++i)
        {
            const auto x = (double) live.left[(size_t) i];
            // The chain adds processed minus raw, to be mixed with the raw live signal outside it.
            const auto expected = c.expectProcessedMinusRaw ? driveCurve (x, 1.0) - x : 0.0;
            ASSERT_NEAR (block.left[(size_t) i], expected, 1.0e-6) << i;
        }

        if (c.expectEcho)
        {
            // The echo carries the driven signal at the mix of 0.5, though the live signal was not
            // monitored.
            for (int i = 0; i < live.size(); ++i)
                ASSERT_NEAR (block.left[(size_t) (6000 + i)], 0.5 * driveCurve (live.left[(size_t) i], 1.0), 1.0e-6) << i;
        }
        else
        {
            EXPECT_EQ (peakOf (block.left, live.size(), block.size()), 0.0f);
        }
    }
}

TEST (TrackEffects, SettingsAreClampedAndNonFiniteValuesKeepTheLastGoodOne)
{
    TrackEffects fx;
    fx.prepare (kRate);
    EXPECT_EQ (fx.getSettings(), Settings {});

    Settings wild;
    wild.driveOn = true;
    wild.reverbOn = true;
    // Values beyond a limit land on that limit, so they still have an effect. Feedback stops at
    // 0.9, below 1, which keeps repeats dying away.
    wild.drive = 2.0f;
    wild.filter = -3.0f;
    wild.delayMix = 1.5f;
    wild.delayFeedback = 1.5f;
    wild.delayTime = 7;
    wild.reverbMix = -0.5f;
    wild.reverbSize = 9.0f;
    fx.setSettings (wild);

    Settings expected;
    expected.driveOn = true;
    expected.reverbOn = true;
    expected.drive = 1.0f;
    expected.filter = -1.0f;
    expected.delayMix = 1.0f;
    expected.delayFeedback = 0.9f;
    expected.delayTime = 4;
    expected.reverbMix = 0.0f;
    expected.reverbSize = 1.0f;
    // Comparing whole Settings also covers the switches, which clamping must not touch.
    EXPECT_EQ (fx.getSettings(), expected);

    wild = allOff();
    wild.drive = -1.0f;
    wild.filter = 3.0f;
    wild.delayFeedback = -1.0f;
    wild.delayTime = -3;
    fx.setSettings (wild);
    EXPECT_EQ (fx.getSettings().drive, 0.0f);
    EXPECT_EQ (fx.getSettings().filter, 1.0f);
    EXPECT_EQ (fx.getSettings().delayFeedback, 0.0f);
    EXPECT_EQ (fx.getSettings().delayTime, 0);

    // Values from a file or a controller that are not numbers leave the stored ones alone.
    auto good = allOn();
    // Sets known values first, all within their limits, so that any replaced field would show in
    // the comparison below.
    fx.setSettings (good);

    // Infinity is not clamped to the nearest limit like a large number: it is refused just as NaN
    // is.
    for (const auto bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity() })
    {
        auto poisoned = good;
        poisoned.drive = poisoned.filter = poisoned.delayMix = poisoned.delayFeedback = bad;
        poisoned.reverbMix = poisoned.reverbSize = bad;
        fx.setSettings (poisoned);
        EXPECT_EQ (fx.getSettings(), good);
    }

    // A second of sound after the refused values: had one reached the delay line or the reverb, it
    // would keep circulating there as NaN or infinity.
    auto block = noise (48000, 0.5f, 9);
    render (fx, block, 256);

    for (size_t i = 0; i < block.left.size(); ++i)
        ASSERT_TRUE (std::isfinite (block.left[i]) && std::isfinite (block.right[i])) << i;

    struct DelayTime
    {
        int index;
        double beats;
        const char* name;
    };

    // The first and last rows lie outside the valid range. Their beats come from the nearest valid
    // entry, but their name is empty.
    const DelayTime table[] = {
        { -1, 0.25, "" },
        { 0, 0.25, "1/16" },
        { 1, 0.5, "1/8" },
        { 2, 0.75, "1/8 dotted" },
        { 3, 1.0, "1/4" },
        { 4, 2.0, "1/2" },
        { 5, 2.0, "" },
    };

    for (const auto& t : table)
    {
        EXPECT_EQ (TrackEffects::delayTimeBeats (t.index), t.beats) << t.index;
        EXPECT_STREQ (TrackEffects::delayTimeName (t.index), t.name) << t.index;
    }
}

TEST (TrackEffects, ProcessingAllocatesNothing)
{
    if (! bramble::test::ScopedAllocationCounter::isAvailable())
        GTEST_SKIP() << "allocation hooks are not available under the sanitizers";

    {
        // One known allocation must be counted first, otherwise the 0 expected at the end would
        // prove nothing. The scope ends this counter before the real one starts.
        bramble::test::ScopedAllocationCounter counter;
        auto probe = std::make_unique<int> (1);
        EXPECT_EQ (counter.count(), 1);
    }

    TrackEffects fx;
    fx.prepare (kRate);
    auto block = noise (1000, 0.5f, 11);
    const auto live = noise (1000, 0.2f, 12);

    auto delayOff = allOn();
    delayOff.delayOn = false;

    // Starts after the chain and the signals are built, as those may allocate.
    bramble::test::ScopedAllocationCounter counter;

    // Goes through switching the delay off while others run, switching all off, and switching back
    // on, as these changes must not allocate either.
    for (const auto& settings : { allOn(), delayOff, allOff(), allOn() })
    {
        fx.setSettings (settings);

        for (int i = 0; i < 20; ++i)
        {
            fx.process (block.left.data(), block.right.data(), 1000, kSamplesPerBeatAt120, live.left.data(), live.right.data(), true);
            // The second call takes the paths for no live signal and for a missing tempo.
            fx.process (block.left.data(), block.right.data(), 1000, 0.0, nullptr, nullptr, false);
        }
    }

    EXPECT_EQ (counter.count(), 0);
}

} // namespace
