#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

/** The extra device type for direct USB audio; none on this platform. Message thread. */
std::unique_ptr<juce::AudioIODeviceType> createUsbDirectAudioDeviceType();
