#pragma once

#include <cstdint>

//==============================================================================
/**
    The sample arithmetic of the loop grid: quantised close, beats, bar length and phase, and
    the countdown of a pending start. Static and side-effect free, so callable on any thread;
    all positions and lengths are samples at the device rate.
*/
class LoopTiming
{
public:
    LoopTiming() = delete;

    struct QuantizedClose
    {
        int length = 0;
        bool late = false;
    };

    enum class CountdownUnit : int32_t
    {
        Bars = 0,
        Beats = 1,
        Seconds = 2
    };

    struct Countdown
    {
        int value = 0;
        CountdownUnit unit = CountdownUnit::Seconds;
    };

    /** Where a recording of `length` samples closes against a master of `masterLength`.

        Tries a quarter, a half, one master, then whole multiples; each first as a late trim
        (within lateWindow after it), then as the next length to wait for.
    */
    static QuantizedClose calculateQuantizedClose (int length, int masterLength, int minLength, int lateWindow) noexcept;

    static double inferSamplesPerBeat (int length, int beats) noexcept;
    static int inferBeats (int length, double samplesPerBeat) noexcept;

    /** One bar of numerator/denominator at bpm, rounded to whole samples; 0 for any argument <= 0. */
    static int hostBarLengthSamples (double sampleRate, double bpm, int numerator, int denominator) noexcept;

    /** The position within its bar, 0 .. barLength - 1, also for negative (count-in) positions. */
    static int clockBarPhase (long long position, int barLength) noexcept;

    /** The beat that starts exactly at phase, or -1. */
    static int beatStartingAt (int phase, int barLength, int beats) noexcept;

    /** The countdown shown for an armed start samplesUntil samples away. */
    static Countdown startCountdown (int samplesUntil, double samplesPerBeat, int beatsPerBar, double sampleRate) noexcept;
};
