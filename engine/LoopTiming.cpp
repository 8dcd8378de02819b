/*
 * Pure arithmetic on sample counts: where a recording closes, how beats and bars divide a length,
 * and how long a start still has to wait. Unusable input gives 0 or -1 rather than an error, so
 * callers have to test for it.
 */
#include "engine/LoopTiming.h"

#include <algorithm>
#include <cmath>
#include <limits>

// With a master of 96000, a window of 2000 and a small minimum, 25000 is trimmed to 24000, 30000
// waits for 48000, 193000 is trimmed to 192000 and 200000 waits for 288000.
LoopTiming::QuantizedClose LoopTiming::calculateQuantizedClose (int length, int masterLength, int minLength, int lateWindow) noexcept
{
    if (masterLength <= 0)
        return { length, false };

    // Shifting a master of 1 to 3 samples can give 0, which is no usable length.
    const int quarter = std::max (1, masterLength >> 2);
    const int half = std::max (1, masterLength >> 1);
    // A length to wait for must lie ahead. An exact hit is already taken as a late close with
    // nothing to trim, unless it is below minLength.
    const int need = std::max (length + 1, minLength);

    const auto lateEligible = [&] (int candidate) {
        return length >= candidate && length - candidate <= lateWindow && length >= minLength;
    };

    for (const int candidate : { quarter, half, masterLength })
    {
        if (lateEligible (candidate))
            return { candidate, true };

        if (candidate >= need)
            return { candidate, false };
    }

    const int multiple = (length / masterLength) * masterLength;

    if (multiple > 0 && length % masterLength <= lateWindow && length >= minLength)
        return { multiple, true };

    // Rounds need up to whole masters: 200001 becomes 3 x 96000.
    return { ((need + masterLength - 1) / masterLength) * masterLength, false };
}

double LoopTiming::inferSamplesPerBeat (int length, int beats) noexcept
{
    if (length <= 0 || beats <= 0)
        return 0.0;

    return (double) length / (double) beats;
}

int LoopTiming::inferBeats (int length, double samplesPerBeat) noexcept
{
    if (length <= 0 || ! (samplesPerBeat > 0.0))
        return 0;

    // At least one beat, even where rounding gives 0: 5000 samples at 24000 per beat.
    return (int) std::max (1L, std::lround ((double) length / samplesPerBeat));
}

int LoopTiming::hostBarLengthSamples (double sampleRate, double bpm, int numerator, int denominator) noexcept
{
    if (! (sampleRate > 0.0) || ! (bpm > 0.0) || numerator <= 0 || denominator <= 0)
        return 0;

    // A bar too long for an int (or not a number) is no bar.
    const double bar = ((sampleRate * 60.0 / bpm) * numerator) * (4.0 / denominator);

    if (! (bar < (double) std::numeric_limits<int>::max()))
        return 0;

    return (int) std::lround (bar);
}

int LoopTiming::clockBarPhase (long long position, int barLength) noexcept
{
    if (barLength <= 0)
        return 0;

    const long long bar = barLength;
    // The C++ remainder keeps the sign of the position, so one bar is added: -1 in a bar of 96000
    // gives 95999.
    return (int) (((position % bar) + bar) % bar);
}

int LoopTiming::beatStartingAt (int phase, int barLength, int beats) noexcept
{
    if (barLength <= 0 || beats <= 0 || phase < 0 || phase >= barLength)
        return -1;

    const long long bar = barLength;
    // Rounds up to the first beat that does not start before phase. In a bar of 100 with 3 beats,
    // starting at 0, 33 and 66, phase 33 gives beat 1; phase 34 gives beat 2, whose start differs,
    // so -1.
    const long long k = ((long long) phase * beats + bar - 1) / bar;

    if (k >= beats)
        return -1;

    return phase == (bar * k) / beats ? (int) k : -1;
}

LoopTiming::Countdown LoopTiming::startCountdown (int samplesUntil, double samplesPerBeat, int beatsPerBar, double sampleRate) noexcept
{
    if (samplesUntil <= 0)
        return { 0, CountdownUnit::Seconds };

    if (samplesPerBeat > 0.0 && beatsPerBar > 0)
    {
        // A beat begun counts whole: 60000 samples at 24000 per beat show 3.
        const int beats = (int) std::ceil ((double) samplesUntil / samplesPerBeat);

        if (beats <= beatsPerBar)
            return { beats, CountdownUnit::Beats };

        // Rounded up as well: 9 beats in bars of 4 show 3 bars.
        return { (beats + beatsPerBar - 1) / beatsPerBar, CountdownUnit::Bars };
    }

    if (sampleRate > 0.0)
        return { (int) std::ceil ((double) samplesUntil / sampleRate), CountdownUnit::Seconds };

    return { 0, CountdownUnit::Seconds };
}
