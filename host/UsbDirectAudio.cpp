/*
 * Returns a null pointer, which a caller must test for.
 */
#include "host/UsbDirectAudio.h"

std::unique_ptr<juce::AudioIODeviceType> createUsbDirectAudioDeviceType()
{
    return {};
}
