#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

//==============================================================================
/**
    One latency measurement shared by the message thread and the audio thread.

    The message thread fills stimulus, sizes and clears capture, sets both positions to 0 and
    then measureState to 1. The audio thread then owns stimulusPos and capture: it plays the
    stimulus, records the inputs, publishes capturePos after each block and sets measureState
    to 2 when capture is full. The message thread analyses capture and sets measureState to 0.
    A measurement whose capture stops moving (the device stopped) is abandoned by the message
    thread, 1 to 0; both ways out of 1 are compare-and-exchanges, so only one of them happens.
*/
struct LatencyCalibrator
{
    /** The capture is this long: no measurement can find a longer latency. */
    static constexpr double kCaptureSeconds = 0.6;

    static constexpr int kIdle = 0;
    static constexpr int kMeasuring = 1;
    static constexpr int kCaptured = 2;

    double sampleRate = 0.0;
    juce::AudioBuffer<float> stimulus;
    juce::AudioBuffer<float> capture;
    std::atomic<int> measureState { kIdle };
    std::atomic<int> capturePos { 0 };
    int stimulusPos = 0;
};
