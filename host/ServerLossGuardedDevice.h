#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <memory>

namespace bramble
{

//==============================================================================
/**
    A device of a sound server's driver, wrapped so that the server going away cannot race the
    message thread.

    When its server goes away, the driver closes the device on a thread of its own and may go on
    touching it after the device's stop notification. From that notification on the wrapper no
    longer calls the driver's device: its close and stop do nothing, and the wrapper's
    destruction hands the driver's device (with its type) to a process-wide keep that never
    frees it, so neither a close nor a delete on the message thread can meet the driver's own.

    The driver runs its callback from the moment its open activates the client, while the open
    still sets the device up: the wrapper holds the callback off (the outputs silent) until the
    open has returned, so that nothing behind it ever sees a device half set.

    Everything runs on the message thread but the audio callbacks, which the driver makes.
*/
class ServerLossGuardedDevice : public juce::AudioIODevice,
                                private juce::AudioIODeviceCallback
{
public:
    ServerLossGuardedDevice (std::unique_ptr<juce::AudioIODevice> device, std::shared_ptr<juce::AudioIODeviceType> type);
    ~ServerLossGuardedDevice() override;

    /** The driver's device; null once the server went away. Message thread. */
    juce::AudioIODevice* getWrappedDevice() const noexcept { return serverLost.load() ? nullptr : device.get(); }

    /** True once the driver stopped the device away from the message thread. Any thread. */
    bool hasLostServer() const noexcept { return serverLost.load(); }

    //==============================================================================
    juce::StringArray getOutputChannelNames() override;
    juce::StringArray getInputChannelNames() override;
    juce::Array<double> getAvailableSampleRates() override;
    juce::Array<int> getAvailableBufferSizes() override;
    int getDefaultBufferSize() override;

    juce::String open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels, double sampleRate,
                       int bufferSizeSamples) override;
    void close() override;
    bool isOpen() override;
    void start (juce::AudioIODeviceCallback* callback) override;
    void stop() override;
    bool isPlaying() override;
    juce::String getLastError() override;

    int getCurrentBufferSizeSamples() override;
    double getCurrentSampleRate() override;
    int getCurrentBitDepth() override;
    juce::BigInteger getActiveOutputChannels() const override;
    juce::BigInteger getActiveInputChannels() const override;
    int getOutputLatencyInSamples() override;
    int getInputLatencyInSamples() override;
    int getXRunCount() const noexcept override;

private:
    //==============================================================================
    void audioDeviceAboutToStart (juce::AudioIODevice*) override;
    void audioDeviceStopped() override;
    void audioDeviceError (const juce::String& message) override;
    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                                           int numSamples, const juce::AudioIODeviceCallbackContext& context) override;

    std::unique_ptr<juce::AudioIODevice> device;
    std::shared_ptr<juce::AudioIODeviceType> type;
    std::atomic<juce::AudioIODeviceCallback*> callback { nullptr };
    std::atomic<bool> serverLost { false };
    std::atomic<bool> openComplete { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ServerLossGuardedDevice)
};

} // namespace bramble
