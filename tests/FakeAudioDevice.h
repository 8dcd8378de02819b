/*
 * Stands in for an audio device in tests: it answers from public fields, which a test may change
 * at any time, and runs no audio thread. start and stop only notify the callback, so a test that
 * wants audio processed has to call the callback itself.
 */
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

namespace bramble::test
{

/** An audio device with settable properties and no hardware behind it. */
class FakeAudioDevice : public juce::AudioIODevice
{
public:
    FakeAudioDevice (double rate = 48000.0, int block = 256, int outputs = 2, int inputs = 2)
        : juce::AudioIODevice ("Fake", "Fake"), sampleRate (rate), bufferSize (block)
    {
        // Sets bits 0 to outputs - 1, so 2 outputs make channels 0 and 1 active. The channel names
        // stay at two whatever the counts.
        activeOutputs.setRange (0, outputs, true);
        activeInputs.setRange (0, inputs, true);
    }

    juce::StringArray getOutputChannelNames() override { return { "Out 1", "Out 2" }; }
    juce::StringArray getInputChannelNames() override { return { "In 1", "In 2" }; }
    juce::Array<double> getAvailableSampleRates() override { return { sampleRate }; }
    juce::Array<int> getAvailableBufferSizes() override { return { bufferSize }; }
    int getDefaultBufferSize() override { return bufferSize; }

    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override
    {
        // The requested channels, rate and block size are ignored; the empty string returned means
        // success in JUCE.
        isOpenFlag = true;
        return {};
    }

    void close() override { isOpenFlag = false; }
    bool isOpen() override { return isOpenFlag; }

    void start (juce::AudioIODeviceCallback* callbackToUse) override
    {
        // Stored before the notification, so isPlaying() is already true inside
        // audioDeviceAboutToStart().
        callback = callbackToUse;

        if (callback != nullptr)
            callback->audioDeviceAboutToStart (this);
    }

    void stop() override
    {
        // Cleared before the notification, so isPlaying() is already false inside
        // audioDeviceStopped() and a second stop() notifies nobody.
        if (auto* c = std::exchange (callback, nullptr))
            c->audioDeviceStopped();
    }

    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return bufferSize; }
    double getCurrentSampleRate() override { return sampleRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override { return outputLatency; }
    int getInputLatencyInSamples() override { return inputLatency; }

    double sampleRate;
    int bufferSize;
    int inputLatency = 0;
    int outputLatency = 0;
    juce::BigInteger activeOutputs, activeInputs;
    juce::AudioIODeviceCallback* callback = nullptr;

private:
    bool isOpenFlag = false;
};

} // namespace bramble::test
