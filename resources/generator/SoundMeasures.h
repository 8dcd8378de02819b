#pragma once

// Measures of one drum recording, for the generator's measurement mode and for the tests that
// hold the recordings to their targets. Plain C++ on planar float audio; every measure is
// relative, so a recording's overall gain does not change it. Times count from the file's
// first frame, which is where every recording's stroke lands.

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <vector>

namespace gen::measures
{

using Audio = std::vector<std::vector<float>>;

constexpr double kSilenceDb = -200.0;

inline double toDb (double power) { return power > 1.0e-30 ? 10.0 * std::log10 (power) : kSilenceDb; }

/** The channels averaged into one. */
inline std::vector<double> mono (const Audio& audio)
{
    std::vector<double> out (audio.empty() ? 0 : audio[0].size(), 0.0);

    for (const auto& ch : audio)
        for (std::size_t i = 0; i < std::min (out.size(), ch.size()); ++i)
            out[i] += ch[i] / static_cast<double> (audio.size());

    return out;
}

inline double peakOf (const Audio& audio)
{
    auto peak = 0.0;

    for (const auto& ch : audio)
        for (auto x : ch)
            peak = std::max (peak, static_cast<double> (std::abs (x)));

    return peak;
}

//==============================================================================
/** In-place radix-2 FFT; the size must be a power of two. */
inline void fft (std::vector<std::complex<double>>& a)
{
    const auto n = a.size();

    for (std::size_t i = 1, j = 0; i < n; ++i)
    {
        auto bit = n >> 1;

        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;

        j ^= bit;

        if (i < j)
            std::swap (a[i], a[j]);
    }

    for (std::size_t len = 2; len <= n; len <<= 1)
    {
        const auto angle = -2.0 * std::numbers::pi / static_cast<double> (len);
        const std::complex<double> step (std::cos (angle), std::sin (angle));

        for (std::size_t i = 0; i < n; i += len)
        {
            std::complex<double> w (1.0, 0.0);

            for (std::size_t k = 0; k < len / 2; ++k)
            {
                const auto u = a[i + k];
                const auto v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= step;
            }
        }
    }
}

/** Power spectrum of x over [start, end) seconds. A segment from the first frame is tapered at
    its end only (the stroke is at its start); any other segment at both ends. */
struct Spectrum
{
    std::vector<double> power;
    double binHz = 1.0;

    double band (double lowHz, double highHz) const
    {
        auto sum = 0.0;

        for (std::size_t k = 1; k < power.size(); ++k)
        {
            const auto f = static_cast<double> (k) * binHz;

            if (f >= lowHz && f < highHz)
                sum += power[k];
        }

        return sum;
    }

    double centroid() const
    {
        auto weighted = 0.0, sum = 0.0;

        for (std::size_t k = 1; k < power.size(); ++k)
        {
            weighted += power[k] * static_cast<double> (k) * binHz;
            sum += power[k];
        }

        return sum > 0.0 ? weighted / sum : 0.0;
    }
};

inline Spectrum spectrumOf (const std::vector<double>& x, double rate, double start, double end)
{
    const auto first = std::min (x.size(), static_cast<std::size_t> (std::max (0.0, start) * rate));
    const auto last = std::min (x.size(), static_cast<std::size_t> (std::max (start, end) * rate));
    const auto length = last - first;
    std::size_t size = 256;

    while (size < length)
        size <<= 1;

    std::vector<std::complex<double>> a (size);
    const auto taper = std::max<std::size_t> (1, length / 8);

    for (std::size_t i = 0; i < length; ++i)
    {
        auto w = 1.0;

        if (i + taper > length)
            w = 0.5 - 0.5 * std::cos (std::numbers::pi * static_cast<double> (length - i) / static_cast<double> (taper));
        else if (first > 0 && i < taper)
            w = 0.5 - 0.5 * std::cos (std::numbers::pi * static_cast<double> (i) / static_cast<double> (taper));

        a[i] = x[first + i] * w;
    }

    fft (a);
    Spectrum s;
    s.binHz = rate / static_cast<double> (size);
    s.power.resize (size / 2);

    for (std::size_t k = 0; k < size / 2; ++k)
        s.power[k] = std::norm (a[k]);

    return s;
}

//==============================================================================
constexpr double kOctaveCentres[] = { 63.0, 125.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0, 8000.0, 16000.0 };
constexpr std::size_t kNumOctaves = std::size (kOctaveCentres);

inline std::vector<double> octaveBands (const Spectrum& s)
{
    std::vector<double> bands;

    for (auto centre : kOctaveCentres)
        bands.push_back (s.band (centre / std::numbers::sqrt2, centre * std::numbers::sqrt2));

    return bands;
}

/** Share of the energy (100 Hz .. 18 kHz) in narrow peaks: bins more than 10 dB above the
    median of the third of an octave around them. Noise gives about 1 %, a bank of sparse
    partials nearly all of it. */
inline double narrowPeakShare (const Spectrum& s)
{
    const auto& p = s.power;
    auto total = 0.0, peaks = 0.0;
    std::vector<double> window;

    for (std::size_t k = 1; k < p.size(); ++k)
    {
        const auto f = static_cast<double> (k) * s.binHz;

        if (f < 100.0 || f > 18000.0)
            continue;

        const auto half = std::max (8.0, f * (std::pow (2.0, 1.0 / 6.0) - 1.0) / s.binHz);
        const auto lo = static_cast<std::size_t> (std::max (1.0, static_cast<double> (k) - half));
        const auto hi = std::min (p.size(), static_cast<std::size_t> (static_cast<double> (k) + half) + 1);
        window.assign (p.begin() + static_cast<std::ptrdiff_t> (lo), p.begin() + static_cast<std::ptrdiff_t> (hi));
        const auto middle = window.begin() + static_cast<std::ptrdiff_t> (window.size() / 2);
        std::nth_element (window.begin(), middle, window.end());

        total += p[k];

        if (p[k] > 10.0 * *middle)
            peaks += p[k];
    }

    return total > 0.0 ? peaks / total : 0.0;
}

//==============================================================================
/** Mean power of x over [start, end) seconds. */
inline double powerOver (const std::vector<double>& x, double rate, double start, double end)
{
    const auto first = std::min (x.size(), static_cast<std::size_t> (start * rate));
    const auto last = std::min (x.size(), static_cast<std::size_t> (end * rate));
    auto sum = 0.0;

    for (auto i = first; i < last; ++i)
        sum += x[i] * x[i];

    return last > first ? sum / static_cast<double> (last - first) : 0.0;
}

/** The centre (seconds) of the last of levels (windows hop apart) within dropDb of the loudest. */
inline double lastWindowWithin (const std::vector<double>& levels, double window, double hop, double dropDb)
{
    if (levels.empty())
        return 0.0;

    const auto loudest = *std::max_element (levels.begin(), levels.end());

    for (auto i = levels.size(); i-- > 0;)
        if (levels[i] > loudest - dropDb)
            return static_cast<double> (i) * hop + window / 2.0;

    return 0.0;
}

/** The last time (window centre, seconds) at which the level in 20 ms windows is within dropDb
    of its loudest window: how long the sound takes to fall dropDb for good. */
inline double decayTime (const std::vector<double>& x, double rate, double dropDb)
{
    const auto window = 0.02, hop = 0.005;
    std::vector<double> levels;

    for (auto t = 0.0; (t + window) * rate <= static_cast<double> (x.size()); t += hop)
        levels.push_back (toDb (powerOver (x, rate, t, t + window)));

    return lastWindowWithin (levels, window, hop, dropDb);
}

/** Like decayTime() for the band lowHz .. highHz alone (short spectra of 40 ms, 5 ms apart). */
inline double bandDecayTime (const std::vector<double>& x, double rate, double lowHz, double highHz, double dropDb)
{
    const auto window = 0.04, hop = 0.005;
    std::vector<double> levels;

    for (auto t = 0.0; (t + window) * rate <= static_cast<double> (x.size()); t += hop)
    {
        // Hann over the whole window, also for the first.
        const auto first = static_cast<std::size_t> (t * rate);
        const auto length = static_cast<std::size_t> (window * rate);
        std::vector<double> segment (length);

        for (std::size_t i = 0; i < length; ++i)
            segment[i] = x[first + i] * (0.5 - 0.5 * std::cos (2.0 * std::numbers::pi * (static_cast<double> (i) + 0.5) / static_cast<double> (length)));

        levels.push_back (toDb (spectrumOf (segment, rate, 0.0, window + 1.0).band (lowHz, highHz)));
    }

    return lastWindowWithin (levels, window, hop, dropDb);
}

//==============================================================================
/** The stroke's onset: the first frame where the magnitude averaged over 1 ms reaches a
    tenth of its largest value. */
inline std::size_t onsetOf (const std::vector<double>& x, double rate)
{
    const auto window = std::max<std::size_t> (1, static_cast<std::size_t> (0.001 * rate));
    std::vector<double> smooth (x.size(), 0.0);
    auto sum = 0.0;

    for (std::size_t i = 0; i < x.size(); ++i)
    {
        sum += std::abs (x[i]) - (i >= window ? std::abs (x[i - window]) : 0.0);
        smooth[i] = sum / static_cast<double> (window);
    }

    const auto loudest = smooth.empty() ? 0.0 : *std::max_element (smooth.begin(), smooth.end());

    for (std::size_t i = 0; i < smooth.size(); ++i)
        if (smooth[i] >= 0.1 * loudest)
            return i;

    return 0;
}

/** Normalised correlation of two takes over their first `seconds`, the best of lags up to
    maxLag frames either way. */
inline double takeCorrelation (const std::vector<double>& a, const std::vector<double>& b, double rate,
                               double seconds = 0.5, int maxLag = 5)
{
    const auto n = std::min ({ a.size(), b.size(), static_cast<std::size_t> (seconds * rate) });
    auto best = -1.0;

    for (int lag = -maxLag; lag <= maxLag; ++lag)
    {
        auto ab = 0.0, aa = 0.0, bb = 0.0;

        for (std::size_t i = 0; i < n; ++i)
        {
            const auto j = static_cast<std::ptrdiff_t> (i) + lag;

            if (j < 0 || j >= static_cast<std::ptrdiff_t> (n))
                continue;

            ab += a[i] * b[static_cast<std::size_t> (j)];
            aa += a[i] * a[i];
            bb += b[static_cast<std::size_t> (j)] * b[static_cast<std::size_t> (j)];
        }

        if (aa > 0.0 && bb > 0.0)
            best = std::max (best, ab / std::sqrt (aa * bb));
    }

    return best;
}

//==============================================================================
/** The first frame's magnitude relative to the peak (a step at the start clicks). */
inline double startStep (const Audio& audio)
{
    auto first = 0.0;

    for (const auto& ch : audio)
        if (! ch.empty())
            first = std::max (first, static_cast<double> (std::abs (ch[0])));

    const auto peak = peakOf (audio);
    return peak > 0.0 ? first / peak : 0.0;
}

/** The level in dB, against the loudest 25 ms, of the 25 ms before the generator's closing
    fade (the last eighth of the file) begins. A window of 25 ms holds a whole period of the
    lowest drums. */
inline double levelAtFadeDb (const Audio& audio, double rate)
{
    const auto x = mono (audio);
    const auto window = 0.025;
    const auto fadeStart = static_cast<double> (x.size() - x.size() / 8) / rate;
    auto loudest = 0.0;

    for (auto t = 0.0; t + window <= fadeStart; t += window / 2.0)
        loudest = std::max (loudest, powerOver (x, rate, t, t + window));

    return toDb (powerOver (x, rate, fadeStart - window, fadeStart)) - toDb (loudest);
}

/** Side against mid energy in dB; kSilenceDb for a mono recording. */
inline double sideToMidDb (const Audio& audio)
{
    if (audio.size() < 2)
        return kSilenceDb;

    auto mid = 0.0, side = 0.0;

    for (std::size_t i = 0; i < std::min (audio[0].size(), audio[1].size()); ++i)
    {
        const auto m = 0.5 * (audio[0][i] + audio[1][i]);
        const auto s = 0.5 * (audio[0][i] - audio[1][i]);
        mid += m * m;
        side += s * s;
    }

    return toDb (side) - toDb (mid);
}

/** Loudness of a stroke: the power of its first 400 ms through a loudness weighting (a 38 Hz
    high-pass and a +4 dB shelf above about 1.7 kHz), in dB. */
inline double strokeLoudnessDb (const Audio& audio, double rate)
{
    struct Section
    {
        double b0, b1, b2, a1, a2, z1 = 0.0, z2 = 0.0;

        double process (double x)
        {
            const auto y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            return y;
        }
    };

    auto shelf = [rate] {
        const auto w = 2.0 * std::numbers::pi * 1680.0 / rate;
        const auto a = std::pow (10.0, 4.0 / 40.0);
        const auto alpha = std::sin (w) / (2.0 * 0.7071);
        const auto cw = std::cos (w);
        const auto s = 2.0 * std::sqrt (a) * alpha;
        const auto a0 = (a + 1.0) - (a - 1.0) * cw + s;
        return Section { a * ((a + 1.0) + (a - 1.0) * cw + s) / a0, -2.0 * a * ((a - 1.0) + (a + 1.0) * cw) / a0,
                         a * ((a + 1.0) + (a - 1.0) * cw - s) / a0, 2.0 * ((a - 1.0) - (a + 1.0) * cw) / a0,
                         ((a + 1.0) - (a - 1.0) * cw - s) / a0 };
    };

    auto highPass = [rate] {
        const auto w = 2.0 * std::numbers::pi * 38.0 / rate;
        const auto alpha = std::sin (w) / (2.0 * 0.5);
        const auto cw = std::cos (w);
        const auto a0 = 1.0 + alpha;
        return Section { (1.0 + cw) / 2.0 / a0, -(1.0 + cw) / a0, (1.0 + cw) / 2.0 / a0, -2.0 * cw / a0, (1.0 - alpha) / a0 };
    };

    const auto frames = static_cast<std::size_t> (0.4 * rate);
    auto sum = 0.0;

    for (const auto& ch : audio)
    {
        auto s = shelf();
        auto h = highPass();

        for (std::size_t i = 0; i < frames; ++i)
        {
            const auto y = h.process (s.process (i < ch.size() ? ch[i] : 0.0));
            sum += y * y;
        }
    }

    return toDb (sum / static_cast<double> (frames));
}

} // namespace gen::measures
