#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

namespace bramble
{

//==============================================================================
/**
    A driver whose devices come wrapped in ServerLossGuardedDevice: the same name, devices and
    change notifications as the driver it wraps. Message thread.
*/
class ServerLossGuardedDeviceType : public juce::AudioIODeviceType,
                                    private juce::AudioIODeviceType::Listener
{
public:
    explicit ServerLossGuardedDeviceType (std::unique_ptr<juce::AudioIODeviceType> typeToWrap);
    ~ServerLossGuardedDeviceType() override;

    void scanForDevices() override;
    juce::StringArray getDeviceNames (bool wantInputNames) const override;
    int getDefaultDeviceIndex (bool forInput) const override;
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override;
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName) override;

private:
    void audioDeviceListChanged() override;

    std::shared_ptr<juce::AudioIODeviceType> type;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ServerLossGuardedDeviceType)
};

} // namespace bramble
