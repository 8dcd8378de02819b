/*
 * Relays queries and scans to the driver's own type and changes two things: createDevice wraps
 * what the driver makes, and getIndexOfDevice unwraps it again. Each device shares ownership of
 * the inner type, which can so outlive this object.
 */
#include "host/ServerLossGuardedDeviceType.h"

#include "host/ServerLossGuardedDevice.h"

namespace bramble
{

ServerLossGuardedDeviceType::ServerLossGuardedDeviceType (std::unique_ptr<juce::AudioIODeviceType> typeToWrap)
    : juce::AudioIODeviceType (typeToWrap->getTypeName()), type (std::move (typeToWrap))
{
    type->addListener (this);
}

ServerLossGuardedDeviceType::~ServerLossGuardedDeviceType()
{
    // Devices kept after their server went away may outlive this type and still notify.
    type->removeListener (this);
}

void ServerLossGuardedDeviceType::scanForDevices()
{
    type->scanForDevices();
}

juce::StringArray ServerLossGuardedDeviceType::getDeviceNames (bool wantInputNames) const
{
    return type->getDeviceNames (wantInputNames);
}

int ServerLossGuardedDeviceType::getDefaultDeviceIndex (bool forInput) const
{
    return type->getDefaultDeviceIndex (forInput);
}

int ServerLossGuardedDeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const
{
    // The driver knows only its own devices. Null, a device not wrapped here, or one whose server
    // is lost gives -1.
    auto* guarded = dynamic_cast<ServerLossGuardedDevice*> (device);
    auto* wrapped = guarded != nullptr ? guarded->getWrappedDevice() : nullptr;
    return wrapped != nullptr ? type->getIndexOfDevice (wrapped, asInput) : -1;
}

bool ServerLossGuardedDeviceType::hasSeparateInputsAndOutputs() const
{
    return type->hasSeparateInputsAndOutputs();
}

juce::AudioIODevice* ServerLossGuardedDeviceType::createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName)
{
    std::unique_ptr<juce::AudioIODevice> device (type->createDevice (outputDeviceName, inputDeviceName));
    // The caller owns the wrapper; when the driver makes no device, null is passed on.
    return device != nullptr ? new ServerLossGuardedDevice (std::move (device), type) : nullptr;
}

void ServerLossGuardedDeviceType::audioDeviceListChanged()
{
    // Listeners register with this type, so the driver's change is announced again from here.
    callDeviceChangeListeners();
}

} // namespace bramble
