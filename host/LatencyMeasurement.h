#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace bramble
{

//==============================================================================
/**
    The arithmetic of a round-trip latency measurement: the test chirp the outputs play, and
    the search of the captured inputs for it by cross-correlation.

    Pure functions; the analysis is a direct sum over every lag, meant for the message thread
    once per measurement (at 48 kHz about 52 million multiply-adds).
*/
class LatencyMeasurement
{
public:
    static constexpr double kChirpSeconds = 0.04;
    static constexpr double kFadeSeconds = 0.005;
    static constexpr double kStartHz = 500.0;
    static constexpr double kSweepHz = 4500.0;
    static constexpr double kAmplitude = 0.5;
    static constexpr double kMinimumConfidence = 0.25;

    /** A length of seconds at a rate, truncated, at least one sample. */
    static int lengthFor (double seconds, double sampleRate);

    /** Sizes buffer to one channel of the chirp's length at sampleRate (keeping its memory when
        it already has that size) and fills it: a sine rising linearly from 500 to 5000 Hz at
        half scale, faded in and out over 5 ms so that its first and last samples are 0.
    */
    static void fillChirp (juce::AudioBuffer<float>& buffer, double sampleRate);

    struct Result
    {
        /** The lag of the best match, in samples; 0 when nothing matched. */
        int lag = 0;

        /** How well the capture at lag matches the stimulus, 0 to 1; 0 for silence, for sums
            that overflow and for buffers holding any value that is not finite.
        */
        double confidence = 0.0;

        /** A match later than lag 0 with a confidence of at least 0.25. */
        bool accepted = false;
    };

    /** Finds the stimulus in the capture: the earliest lag with the largest correlation
        magnitude, and its normalised confidence. Unusable buffers (an empty stimulus, or one
        not shorter than the capture) give a rejected result with confidence 0.
    */
    static Result analyse (const juce::AudioBuffer<float>& stimulus, const juce::AudioBuffer<float>& capture);

    /** The same over plain arrays. */
    static Result analyse (const float* stimulus, int stimulusLength, const float* capture, int captureLength);
};

} // namespace bramble
