/*
 * Runs TrackEffects next to a plain per-sample model of the same chain and requires both outputs
 * to agree within 1e-6. The model sends a sample through drive, filter and delay, gathers a
 * separate send signal on the way, and runs the reverb over that send once the block's loop is
 * done. Filter states, delay line and reverb carry over between blocks, so both chains must be
 * given the same blocks, settings and tempo in the same order.
 */
#include "engine/TrackEffects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

using Settings = TrackEffects::Settings;

constexpr double kRate = 48000.0;

//==============================================================================
/** The whole chain written out one sample at a time, as the effects are meant to sound: drive
    with std::tanh, each channel's filter on its own, the delay line read and written a sample
    at a time, and the framework's reverb. Every effect stays on; only the values change.
*/
class ReferenceChain
{
public:
    ReferenceChain()
    {
        // 2.5 seconds at 48000 plus 4 spare samples gives 120004. The clamp in process then allows
        // delays up to exactly 120000 samples.
        for (auto& line : lines)
            line.assign ((size_t) std::floor (2.5 * kRate) + 4, 0.0f);

        reverb.setSampleRate (kRate);
    }

    void process (float* left, float* right, int numSamples, double samplesPerBeat, const Settings& s,
                  const float* liveLeft, const float* liveRight, bool monitored)
    {
        // Decaying filter, echo and reverb tails would otherwise sink into denormal floats, which
        // are slow to compute.
        juce::ScopedNoDenormals noDenormals;

        // The make-up takes back part of the gain: drive 0.4 gives a gain of 6.6 and a make-up of
        // about 0.31.
        const float gain = 1.0f + 14.0f * s.drive;
        const float makeUp = 1.0f / std::pow (gain, 0.62f);
        const auto drive = [&] (float x) { return std::tanh (gain * x) * makeUp; };

        // The position beyond the 0.02 dead zone becomes t from 0 to 1, and the cutoff moves
        // exponentially with it. At -0.3, t is 0.28 / 0.98 = 0.286 and the low-pass sits near 5370
        // Hz; at 0.5, t is 0.49 and the high-pass sits near 268 Hz.
        const auto t = ((double) std::abs (s.filter) - 0.02f) / (1.0 - 0.02f);
        const bool lowPass = s.filter < 0.0f;
        const auto cutoff = std::min (lowPass ? 20000.0 * std::pow (0.01, t) : 20.0 * std::pow (200.0, t), 0.45 * kRate);
        const auto g = std::tan (juce::MathConstants<double>::pi * cutoff / kRate);
        const auto a1d = 1.0 / (1.0 + g * (g + 1.4142f));
        const float a1 = (float) a1d, a2 = (float) (g * a1d), a3 = (float) (g * (g * a1d));

        // A two-pole state-variable filter. It computes band-pass b and low-pass lp from the old
        // states before updating either, and the high-pass is what remains of x once both are
        // taken out.
        const auto filter = [&] (float x, float& s1, float& s2) {
            const auto u = x - s2;
            const auto b = a1 * s1 + a2 * u;
            const auto lp = s2 + a2 * s1 + a3 * u;
            s1 = 2.0f * b - s1;
            s2 = 2.0f * lp - s2;
            return lowPass ? lp : x - 1.4142f * b - lp;
        };

        const double beats[] = { 0.25, 0.5, 0.75, 1.0, 2.0 };
        const auto lineLength = (int) lines[0].size();
        // The lower limit keeps the read point behind the write point, the upper one keeps it
        // inside the line. 12000 samples per beat at delayTime 0 gives 3000 samples.
        const auto target = std::clamp (samplesPerBeat * beats[s.delayTime], 8.0, (double) lineLength - 4.0);

        // Only the first block jumps to its delay time. Later changes slide there from the current
        // value.
        if (delay <= 0.0)
            delay = target;

        std::vector<float> sendLeft ((size_t) numSamples), sendRight ((size_t) numSamples);
        float* channels[] = { left, right };
        float* sends[] = { sendLeft.data(), sendRight.data() };
        const float* lives[] = { liveLeft, liveRight };

        for (int i = 0; i < numSamples; ++i)
        {
            // This closes 1/2000 of the gap per sample, so a tempo change bends the echoes instead
            // of making them click.
            delay += (target - delay) * 0.0005;
            // Adding the line length keeps the position positive, so the cast to int rounds down.
            // The modulo below then brings it back into the line.
            const auto position = (double) writeIndex - delay + lineLength;
            const auto whole = (int) position;
            const auto frac = (float) (position - whole);
            const auto i0 = whole % lineLength;
            const auto i1 = (i0 + 1) % lineLength;

            for (int c = 0; c < 2; ++c)
            {
                auto& x = channels[c][i];
                x = filter (drive (x), state[c][0], state[c][1]);
                sends[c][i] = x;

                if (lives[c] != nullptr)
                {
                    // The live signal has its own filter state and its own pass through drive.
                    // Drive is not linear, so driving the sum of both signals would give another
                    // result.
                    const auto processed = filter (drive (lives[c][i]), liveState[c][0], liveState[c][1]);
                    sends[c][i] += processed;

                    // Adds only the difference: once the raw live signal is mixed with this
                    // output, the processed one remains.
                    if (monitored)
                        x += processed - lives[c][i];
                }

                auto& line = lines[c];
                const auto delayed = line[(size_t) i0] * (1.0f - frac) + line[(size_t) i1] * frac;
                feedback[c] += (delayed - feedback[c]) * 0.45f;
                // The line must be written before the echo is added to the send below, or the echo
                // would be fed back a second time, scaled by delayMix. What returns is the
                // low-passed repeat, while the output gets the unfiltered one.
                line[(size_t) writeIndex] = feedback[c] * s.delayFeedback + sends[c][i];
                sends[c][i] += s.delayMix * delayed;
                x += s.delayMix * delayed;
            }

            writeIndex = (writeIndex + 1) % lineLength;
        }

        juce::Reverb::Parameters p;
        p.roomSize = 0.3f + 0.68f * s.reverbSize;
        p.damping = 0.45f;
        p.wetLevel = 0.45f * s.reverbMix;
        // With no dry part, processStereo leaves only the reverb in the send buffers, so the final
        // loop can add them without doubling the direct signal.
        p.dryLevel = 0.0f;
        p.width = 1.0f;
        reverb.setParameters (p);
        reverb.processStereo (sendLeft.data(), sendRight.data(), numSamples);

        for (int i = 0; i < numSamples; ++i)
        {
            left[i] += sendLeft[(size_t) i];
            right[i] += sendRight[(size_t) i];
        }
    }

private:
    std::vector<float> lines[2];
    int writeIndex = 0;
    double delay = 0.0;
    float feedback[2] = {};
    float state[2][2] = {}, liveState[2][2] = {};
    juce::Reverb reverb;
};

Settings everyEffectOn (float drive, float filter, float delayMix, float delayFeedback, int delayTime, float reverbMix,
                        float reverbSize)
{
    Settings s;
    s.driveOn = s.filterOn = s.delayOn = s.reverbOn = true;
    s.drive = drive;
    s.filter = filter;
    s.delayMix = delayMix;
    s.delayFeedback = delayFeedback;
    s.delayTime = delayTime;
    s.reverbMix = reverbMix;
    s.reverbSize = reverbSize;
    return s;
}

// Levels lie between -0.4 and 0.4, each held for 1 to 300 samples. The inner check on i cuts the
// last step short at the end of the buffer.
std::vector<float> stepCoded (int numSamples, int seed)
{
    // Levels held for a few samples to a few hundred: edges for the filter, flats for the combs.
    juce::Random random (seed);
    std::vector<float> v ((size_t) numSamples);

    for (int i = 0; i < numSamples;)
    {
        const auto level = 0.8f * (random.nextFloat() - 0.5f);

        for (int n = 1 + random.nextInt (300); n > 0 && i < numSamples; --n)
            v[(size_t) i++] = level;
    }

    return v;
}

std::vector<float> noise (int numSamples, int seed)
{
    juce::Random random (seed);
    std::vector<float> v ((size_t) numSamples);

    for (auto& x : v)
        x = 0.6f * (random.nextFloat() - 0.5f);

    return v;
}

//==============================================================================
// The chain against the reference over blocks of changing sizes, with tempo and every value
// changing between them (the reverb's gains then glide, the delay time slides, the filter
// turns from low- to high-pass), for a step-coded and a noise input, with and without a live
// signal. The two differ only by the drive's tanh, a float step or two.
TEST (TrackEffects, WholeChainFollowsAPlainReferenceSampleForSample)
{
    const Settings changes[] = {
        everyEffectOn (0.4f, -0.3f, 0.5f, 0.6f, 0, 0.4f, 0.7f),
        everyEffectOn (0.9f, -0.8f, 0.3f, 0.8f, 0, 0.9f, 0.2f),
        everyEffectOn (0.1f, 0.5f, 0.7f, 0.3f, 1, 0.2f, 1.0f),
        everyEffectOn (0.6f, 0.05f, 0.2f, 0.9f, 1, 0.6f, 0.0f),
    };
    // One round of eight sizes is 2265 samples, so the 40 blocks cover 11325, enough for the
    // 3000-sample echo to repeat several times.
    const int blockSizes[] = { 256, 100, 513, 1, 64, 300, 7, 1024 };
    constexpr int kNumBlocks = 40;

    struct Case
    {
        const char* name;
        std::vector<float> (*signal) (int, int);
        bool live, monitored;
    };

    const Case cases[] = {
        { "steps", stepCoded, false, false },
        { "noise", noise, false, false },
        { "steps with live input", stepCoded, true, false },
        { "noise with live input heard", noise, true, true },
    };

    for (const auto& c : cases)
    {
        TrackEffects fx;
        fx.prepare (kRate);
        ReferenceChain reference;
        int seed = 10;

        for (int block = 0; block < kNumBlocks; ++block)
        {
            // Settings change every fifth block, so all four are heard at 12000 samples per beat
            // and again, from block 20, at 9000.
            const auto& settings = changes[(block / 5) % 4];
            const int n = blockSizes[block % 8];
            const double samplesPerBeat = block < 20 ? 12000.0 : 9000.0;
            fx.setSettings (settings);

            // Initialisers run from left to right, so the first block uses seeds 10 to 13. Live
            // signals are drawn even when unused, which keeps the seeds alike in all cases.
            auto left = c.signal (n, seed++), right = c.signal (n, seed++);
            const auto liveLeft = c.signal (n, seed++), liveRight = c.signal (n, seed++);
            auto expectedLeft = left, expectedRight = right;

            fx.process (left.data(), right.data(), n, samplesPerBeat, c.live ? liveLeft.data() : nullptr,
                        c.live ? liveRight.data() : nullptr, c.monitored);
            reference.process (expectedLeft.data(), expectedRight.data(), n, samplesPerBeat, settings,
                               c.live ? liveLeft.data() : nullptr, c.live ? liveRight.data() : nullptr, c.monitored);

            for (int i = 0; i < n; ++i)
            {
                // ASSERT ends the test at the first wrong sample, since states that have drifted
                // apart would fail on many that follow.
                ASSERT_NEAR (left[(size_t) i], expectedLeft[(size_t) i], 1.0e-6f) << c.name << ", block " << block << ", sample " << i;
                ASSERT_NEAR (right[(size_t) i], expectedRight[(size_t) i], 1.0e-6f) << c.name << ", block " << block << ", sample " << i;
            }
        }
    }
}

} // namespace
