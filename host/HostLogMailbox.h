#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

//==============================================================================
/**
    Carries the host's audio-thread log lines to the message thread without allocating or
    locking on the audio thread: the audio thread stores the numbers of a line into fixed
    atomics and raises its flag; the message thread takes the raised flags and builds the lines.

    Each post... has one writing thread (the audio thread; for postDeviceStopped the thread on
    which a driver stops the device by itself); takeLines runs on the message thread only (one
    reader). A line posted again before it was taken replaces the older one.
*/
class HostLogMailbox
{
public:
    static constexpr const char* kDeviceStoppedLine = "Audio device stopped";

    /** The first block of a device start. Audio thread. */
    void postFirstCallback (int numInputs, int numOutputs, int numSamples) noexcept;

    /** The result of the input 1/2 comparison. Audio thread. */
    void postInputCheck (juce::int64 differences, juce::int64 samples, double energy1, double energy2) noexcept;

    /** A device stopped by its driver, away from the message thread. */
    void postDeviceStopped() noexcept;

    /** The lines posted since the last call, first-block line first. Message thread. */
    juce::StringArray takeLines();

    /** True while a posted line has not been taken. Any thread. */
    bool hasPendingLines() const noexcept;

    /** "Input 1/2 check: " + verdict + counts + levels. */
    static juce::String formatInputCheck (juce::int64 differences, juce::int64 samples, double energy1, double energy2);

    /** 20 log10 of the RMS of energy over samples, -120 at or below -120 or without signal. */
    static double levelDb (double energy, juce::int64 samples) noexcept;

private:
    std::atomic<int> firstInputs { 0 }, firstOutputs { 0 }, firstSamples { 0 };
    std::atomic<bool> firstCallbackPending { false };

    std::atomic<juce::int64> checkDifferences { 0 }, checkSamples { 0 };
    std::atomic<double> checkEnergy1 { 0.0 }, checkEnergy2 { 0.0 };
    std::atomic<bool> inputCheckPending { false };

    std::atomic<bool> deviceStoppedPending { false };
};
