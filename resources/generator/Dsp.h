/*
 * Small header-only building blocks for synthesising and filtering audio one sample at a time.
 * Coefficients are worked out once from the sample rate, by a factory function or constructor, and
 * then process(), next() or a one-pole call advances the object by one sample. Each object carries
 * its own running state and nothing is shared, so every independent signal or channel needs its
 * own instance.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

namespace gen
{

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Amplitude decibels, not power: -20 dB gives 0.1 and 6 dB about 1.995.
inline double dbToGain (double db) { return std::pow (10.0, db / 20.0); }
// t is not limited, so values outside 0..1 extrapolate.
inline double lerp (double a, double b, double t) { return a + (b - a) * t; }

/** Log-scale interpolation: t = 0 gives a, t = 1 gives b. */
inline double lerpLog (double a, double b, double t) { return a * std::pow (b / a, t); }

//==============================================================================
/** Deterministic random numbers (splitmix64); every take seeds its own. */
class Random
{
public:
    // The XOR is one-to-one, so different seeds always give different starting states.
    explicit Random (std::uint64_t seed) : state (seed ^ 0x5DEECE66DULL) {}

    std::uint64_t next()
    {
        // The state itself only steps by an odd constant, wrapping at 64 bits, so it visits every
        // value before repeating. The scrambling below works on a copy and must not be written
        // back.
        auto z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    /** Uniform in [0, 1). */
    double uniform() { return static_cast<double> (next() >> 11) * (1.0 / 9007199254740992.0); }

    double bipolar() { return 2.0 * uniform() - 1.0; }
    double range (double lo, double hi) { return lo + (hi - lo) * uniform(); }

    /** Roughly Gaussian (sum of four uniforms), unit variance. */
    double gauss() { return (uniform() + uniform() + uniform() + uniform() - 2.0) * 1.7320508; }

private:
    // uniform() advances this once and gauss() four times, so adding, removing or reordering draws
    // changes every number that follows.
    std::uint64_t state;
};

//==============================================================================
/** Biquad filter (transposed direct form II) with the usual cookbook designs. */
struct Biquad
{
    // The defaults pass the input through unchanged. The a0 coefficient is absent because
    // normalised() divides it out.
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double z1 = 0.0, z2 = 0.0;

    double process (double x)
    {
        const auto y = b0 * x + z1;
        // Needs the old z2, so it must run before the next line overwrites it.
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }

    // Gain is 1 at 0 Hz; a q above 0.7071 adds a bump near the cutoff.
    static Biquad lowPass (double rate, double freq, double q)
    {
        const auto [w, cw, alpha] = prepare (rate, freq, q);
        return normalised ((1.0 - cw) / 2.0, 1.0 - cw, (1.0 - cw) / 2.0, 1.0 + alpha, -2.0 * cw, 1.0 - alpha);
    }

    static Biquad highPass (double rate, double freq, double q)
    {
        const auto [w, cw, alpha] = prepare (rate, freq, q);
        return normalised ((1.0 + cw) / 2.0, -(1.0 + cw), (1.0 + cw) / 2.0, 1.0 + alpha, -2.0 * cw, 1.0 - alpha);
    }

    /** Band-pass with 0 dB gain at the centre. */
    static Biquad bandPass (double rate, double freq, double q)
    {
        const auto [w, cw, alpha] = prepare (rate, freq, q);
        return normalised (alpha, 0.0, -alpha, 1.0 + alpha, -2.0 * cw, 1.0 - alpha);
    }

    static Biquad peak (double rate, double freq, double q, double gainDb)
    {
        const auto [w, cw, alpha] = prepare (rate, freq, q);
        // The square root of the linear gain, since it acts on numerator and denominator alike: 6
        // dB gives 1.4125, and the centre is raised by its square, 1.995. At 0 dB both sides match
        // and the filter is neutral.
        const auto a = std::pow (10.0, gainDb / 40.0);
        return normalised (1.0 + alpha * a, -2.0 * cw, 1.0 - alpha * a, 1.0 + alpha / a, -2.0 * cw, 1.0 - alpha / a);
    }

    // Leaves 0 Hz at gain 1 and approaches gainDb towards half the sample rate; lowShelf() is the
    // mirror image.
    static Biquad highShelf (double rate, double freq, double gainDb)
    {
        const auto [w, cw, alpha] = prepare (rate, freq, 0.7071);
        const auto a = std::pow (10.0, gainDb / 40.0);
        const auto s = 2.0 * std::sqrt (a) * alpha;
        return normalised (a * ((a + 1.0) + (a - 1.0) * cw + s), -2.0 * a * ((a - 1.0) + (a + 1.0) * cw),
                           a * ((a + 1.0) + (a - 1.0) * cw - s), (a + 1.0) - (a - 1.0) * cw + s,
                           2.0 * ((a - 1.0) - (a + 1.0) * cw), (a + 1.0) - (a - 1.0) * cw - s);
    }

    static Biquad lowShelf (double rate, double freq, double gainDb)
    {
        const auto [w, cw, alpha] = prepare (rate, freq, 0.7071);
        const auto a = std::pow (10.0, gainDb / 40.0);
        const auto s = 2.0 * std::sqrt (a) * alpha;
        return normalised (a * ((a + 1.0) - (a - 1.0) * cw + s), 2.0 * a * ((a - 1.0) - (a + 1.0) * cw),
                           a * ((a + 1.0) - (a - 1.0) * cw - s), (a + 1.0) + (a - 1.0) * cw + s,
                           -2.0 * ((a - 1.0) + (a + 1.0) * cw), (a + 1.0) + (a - 1.0) * cw - s);
    }

private:
    struct Prepared
    {
        double w, cw, alpha;
    };

    static Prepared prepare (double rate, double freq, double q)
    {
        // At 48 kHz the range is 10 to 21600 Hz. Staying below half the rate keeps the sine, and
        // so alpha, positive for a positive q, which the stability of the filter depends on.
        const auto f = std::clamp (freq, 10.0, rate * 0.45);
        const auto w = kTwoPi * f / rate;
        return { w, std::cos (w), std::sin (w) / (2.0 * q) };
    }

    // Scales all coefficients so that a0 becomes 1; the returned filter starts with cleared
    // memory.
    static Biquad normalised (double nb0, double nb1, double nb2, double na0, double na1, double na2)
    {
        Biquad b;
        b.b0 = nb0 / na0;
        b.b1 = nb1 / na0;
        b.b2 = nb2 / na0;
        b.a1 = na1 / na0;
        b.a2 = na2 / na0;
        return b;
    }
};

//==============================================================================
/** One-pole low-pass; highPass() gives the complementary output. */
struct OnePole
{
    double coeff = 1.0;
    double state = 0.0;

    static OnePole withCutoff (double rate, double freq)
    {
        OnePole p;
        // A 1 kHz cutoff at 48 kHz gives about 0.123, the share of the remaining distance covered
        // per sample.
        p.coeff = 1.0 - std::exp (-kTwoPi * std::min (freq, rate * 0.49) / rate);
        return p;
    }

    double lowPass (double x) { return state += (x - state) * coeff; }
    // Advances the same state as lowPass(), so call only one of the two per sample; the other
    // output is the input minus the result.
    double highPass (double x) { return x - lowPass (x); }
};

//==============================================================================
/** An exponentially decaying sinusoid as a damped complex rotation: one step per sample, no
    trigonometry after setup. */
struct DampedMode
{
    double re = 0.0, im = 0.0, cr = 1.0, ci = 0.0;

    DampedMode() = default;

    DampedMode (double rate, double freq, double tauSeconds, double amplitude, double phase)
    {
        // Per-sample decay that reaches 1/e after tauSeconds. The floor of 0.1 ms prevents a
        // division by zero.
        const auto r = std::exp (-1.0 / (std::max (tauSeconds, 1.0e-4) * rate));
        const auto w = kTwoPi * freq / rate;
        cr = r * std::cos (w);
        ci = r * std::sin (w);
        re = amplitude * std::cos (phase);
        im = amplitude * std::sin (phase);
    }

    double next()
    {
        // Taken before rotating, so the first sample is amplitude times sin(phase), and phase 0
        // starts from zero without a jump.
        const auto out = im;
        // Held in a temporary because the next line still needs the old re.
        const auto nr = re * cr - im * ci;
        im = re * ci + im * cr;
        re = nr;
        return out;
    }
};

//==============================================================================
/** Band-limited square wave (PolyBLEP), values -1..1. */
struct BlepSquare
{
    // Counted in cycles, not radians. It must start in 0..1, and next() wraps by a single
    // subtraction, so the increment must stay below 1.
    double phase = 0.0;
    double increment = 0.0;

    BlepSquare (double rate, double freq, double startPhase) : phase (startPhase), increment (freq / rate) {}

    double next()
    {
        auto value = phase < 0.5 ? 1.0 : -1.0;
        // Smooths the rising edge at phase 0; the next line shifts by half a cycle to smooth the
        // falling edge at 0.5.
        value += blep (phase);
        value -= blep (std::fmod (phase + 0.5, 1.0));
        phase += increment;

        if (phase >= 1.0)
            phase -= 1.0;

        return value;
    }

private:
    double blep (double t) const
    {
        // Just after an edge. With increment 0.02 and t = 0.01, x is 0.5 and the correction -0.25,
        // turning 1 into 0.75; exactly on the edge it is -1, giving the midpoint 0.
        if (t < increment)
        {
            const auto x = t / increment;
            return x + x - x * x - 1.0;
        }

        // Just before the wrap x runs from -1 to 0, so the correction grows from 0 to 1 and meets
        // the other half at the edge.
        if (t > 1.0 - increment)
        {
            const auto x = (t - 1.0) / increment;
            return x * x + x + x + 1.0;
        }

        return 0.0;
    }
};

} // namespace gen
