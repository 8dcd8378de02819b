#pragma once

#include "engine/MidiOutputSink.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

//==============================================================================
/**
    A MIDI output device of the system: its own background thread sends each queued message
    when its time comes (rounded to whole milliseconds; messages more than 200 ms late are
    dropped by the framework).
*/
class JuceMidiOutputSink final : public MidiOutputSink
{
public:
    /** The system's MIDI outputs. Message thread. */
    static juce::Array<juce::MidiDeviceInfo> listDevices();

    /** Opens the device and starts its sending thread; null when it does not open. Message thread. */
    static std::unique_ptr<MidiOutputSink> open (const juce::String& identifier);

    explicit JuceMidiOutputSink (std::unique_ptr<juce::MidiOutput> output);

    void sendBlock (const juce::MidiBuffer& block, double startMs, double sampleRate) override;
    void stopBackgroundThread() override;
    juce::String getIdentifier() const override;

private:
    std::unique_ptr<juce::MidiOutput> output;
};
