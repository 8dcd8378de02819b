/*
 * Forwards device calls to the driver's device until the atomic serverLost is set, after which
 * queries answer with empty or zero values. The wrapper registers itself as the driver's callback,
 * so audio and notifications pass through it to the client that start stored. audioDeviceStopped
 * sets the flag and nothing clears it, so a lost device is replaced, not revived. Calls run open,
 * start, stop, close.
 */
#include "host/ServerLossGuardedDevice.h"

#include <juce_events/juce_events.h>

#include <mutex>
#include <utility>
#include <vector>

namespace bramble
{

namespace
{

/** Devices whose server went away, with their types: kept for the life of the process. */
struct LostDevices
{
    std::mutex lock;
    // The type sits beside its device so that it lives as long, even after the
    // ServerLossGuardedDeviceType that shared it is gone.
    std::vector<std::pair<std::unique_ptr<juce::AudioIODevice>, std::shared_ptr<juce::AudioIODeviceType>>> devices;
};

LostDevices& lostDevices()
{
    static auto* keep = new LostDevices(); // never destroyed: the driver may still use them at exit
    return *keep;
}

} // namespace

//==============================================================================
ServerLossGuardedDevice::ServerLossGuardedDevice (std::unique_ptr<juce::AudioIODevice> deviceToWrap,
                                                  std::shared_ptr<juce::AudioIODeviceType> typeOfDevice)
    : juce::AudioIODevice (deviceToWrap->getName(), deviceToWrap->getTypeName()),
      device (std::move (deviceToWrap)),
      type (std::move (typeOfDevice))
{
}

ServerLossGuardedDevice::~ServerLossGuardedDevice()
{
    if (! serverLost.load())
    {
        // Members die in reverse order of declaration, which would drop this reference to type
        // before device; the reset deletes the device while its type still exists.
        device.reset();
        return;
    }

    auto& keep = lostDevices();
    const std::scoped_lock sl (keep.lock);
    // Both members are null after the moves, so their own destructors free nothing.
    keep.devices.emplace_back (std::move (device), std::move (type));
}

//==============================================================================
juce::StringArray ServerLossGuardedDevice::getOutputChannelNames()
{
    return serverLost.load() ? juce::StringArray() : device->getOutputChannelNames();
}

juce::StringArray ServerLossGuardedDevice::getInputChannelNames()
{
    return serverLost.load() ? juce::StringArray() : device->getInputChannelNames();
}

juce::Array<double> ServerLossGuardedDevice::getAvailableSampleRates()
{
    return serverLost.load() ? juce::Array<double>() : device->getAvailableSampleRates();
}

juce::Array<int> ServerLossGuardedDevice::getAvailableBufferSizes()
{
    return serverLost.load() ? juce::Array<int>() : device->getAvailableBufferSizes();
}

int ServerLossGuardedDevice::getDefaultBufferSize()
{
    return serverLost.load() ? 0 : device->getDefaultBufferSize();
}

juce::String ServerLossGuardedDevice::open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels,
                                            double sampleRate, int bufferSizeSamples)
{
    if (serverLost.load())
        return "the sound server went away";

    // Shut before the driver's open, as a wrapper opened a second time may still hold true from
    // the first.
    openComplete.store (false);
    const auto error = device->open (inputChannels, outputChannels, sampleRate, bufferSizeSamples);
    // An empty error means success; after a failed open the gate stays shut and callbacks get
    // silence.
    openComplete.store (error.isEmpty());
    return error;
}

void ServerLossGuardedDevice::close()
{
    // Shut even when the server is lost, and before the driver's close, so that callbacks made
    // during it give silence.
    openComplete.store (false);

    if (! serverLost.load())
        device->close();
}

bool ServerLossGuardedDevice::isOpen()
{
    return ! serverLost.load() && device->isOpen();
}

void ServerLossGuardedDevice::start (juce::AudioIODeviceCallback* newCallback)
{
    if (serverLost.load())
        return;

    if (newCallback == nullptr)
    {
        stop();
        return;
    }

    // Stored first, because the driver may call audioDeviceAboutToStart from within start, and
    // that reaches the client only through this pointer.
    callback.store (newCallback);
    device->start (this);
}

void ServerLossGuardedDevice::stop()
{
    // callback stays set, so the stop notification the driver makes still reaches the client.
    if (! serverLost.load())
        device->stop();
}

bool ServerLossGuardedDevice::isPlaying()
{
    return ! serverLost.load() && device->isPlaying();
}

juce::String ServerLossGuardedDevice::getLastError()
{
    return serverLost.load() ? juce::String() : device->getLastError();
}

int ServerLossGuardedDevice::getCurrentBufferSizeSamples()
{
    return serverLost.load() ? 0 : device->getCurrentBufferSizeSamples();
}

double ServerLossGuardedDevice::getCurrentSampleRate()
{
    return serverLost.load() ? 0.0 : device->getCurrentSampleRate();
}

int ServerLossGuardedDevice::getCurrentBitDepth()
{
    return serverLost.load() ? 0 : device->getCurrentBitDepth();
}

juce::BigInteger ServerLossGuardedDevice::getActiveOutputChannels() const
{
    return serverLost.load() ? juce::BigInteger() : device->getActiveOutputChannels();
}

juce::BigInteger ServerLossGuardedDevice::getActiveInputChannels() const
{
    return serverLost.load() ? juce::BigInteger() : device->getActiveInputChannels();
}

int ServerLossGuardedDevice::getOutputLatencyInSamples()
{
    return serverLost.load() ? 0 : device->getOutputLatencyInSamples();
}

int ServerLossGuardedDevice::getInputLatencyInSamples()
{
    return serverLost.load() ? 0 : device->getInputLatencyInSamples();
}

int ServerLossGuardedDevice::getXRunCount() const noexcept
{
    return serverLost.load() ? 0 : device->getXRunCount();
}

//==============================================================================
void ServerLossGuardedDevice::audioDeviceAboutToStart (juce::AudioIODevice*)
{
    // Passes the wrapper, not the driver's device, so that whatever the client asks goes through
    // the loss check.
    if (auto* c = callback.load())
        c->audioDeviceAboutToStart (this);
}

// Tells a stop asked for on the message thread from the driver's own, and sets the flag before
// forwarding, so the client already sees the device as lost. With no message manager the stop
// counts as a loss too.
void ServerLossGuardedDevice::audioDeviceStopped()
{
    // Away from the message thread only the driver stops a device: its server went away.
    if (! juce::MessageManager::existsAndIsCurrentThread())
        serverLost.store (true);

    if (auto* c = callback.load())
        c->audioDeviceStopped();
}

void ServerLossGuardedDevice::audioDeviceError (const juce::String& message)
{
    if (auto* c = callback.load())
        c->audioDeviceError (message);
}

void ServerLossGuardedDevice::audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                                                int numOutputs, int numSamples,
                                                                const juce::AudioIODeviceCallbackContext& context)
{
    // Loaded once, so that the pointer tested is the pointer called.
    auto* c = callback.load();

    // If either condition fails, each non-null output is cleared below, as nothing else here fills
    // it.
    if (c != nullptr && openComplete.load())
    {
        c->audioDeviceIOCallbackWithContext (inputs, numInputs, outputs, numOutputs, numSamples, context);
        return;
    }

    // Held off while the device opens: silence.
    for (int ch = 0; ch < numOutputs; ++ch)
        if (outputs != nullptr && outputs[ch] != nullptr)
            juce::FloatVectorOperations::clear (outputs[ch], numSamples);
}

} // namespace bramble
