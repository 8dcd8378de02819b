#pragma once

#include "host/AudioBackend.h"

namespace bramble::test
{

//==============================================================================
/** An AudioBackend that opens nothing and writes down every device call in order. */
class FakeAudioBackend : public AudioBackend
{
public:
    juce::StringArray calls;
    juce::String openError;
    int retries = 0;
    int requestedOutputs = 2;
    int lastOpenedInputs = -1;
    bool retryOpensAnInput = false;

    bool hasDeviceControls() const override { return true; }
    bool hasCalibration() const override { return true; }

    juce::String openAudioDevice (int numInputChannels) override
    {
        lastOpenedInputs = numInputChannels;
        calls.add ("openAudioDevice " + juce::String (numInputChannels));
        return openError;
    }

    void registerCallback() override { calls.add ("registerCallback"); }
    void unregisterCallback() override { calls.add ("unregisterCallback"); }
    void closeDevice() override { calls.add ("closeDevice"); }
    void restartDevice() override { calls.add ("restartDevice"); }
    void rescanDevices() override { calls.add ("rescanDevices"); }
    void setupMidiInputs() override { calls.add ("setupMidiInputs"); }
    void teardownMidiInputs() override { calls.add ("teardownMidiInputs"); }

    bool retryBusyMidiInputs() override
    {
        ++retries;
        return retryOpensAnInput;
    }

    void logAvailableDeviceTypes() override { calls.add ("logAvailableDeviceTypes"); }
    void logCurrentSetup() override { calls.add ("logCurrentSetup"); }

    juce::StringArray getDriverNames() override { return { "ALSA", "JACK" }; }
    juce::String getCurrentDriverName() override { return "JACK"; }
    void setDriver (const juce::String&) override {}
    juce::StringArray getOutputDeviceNames() override { return { "system" }; }
    juce::StringArray getInputDeviceNames() override { return {}; }
    juce::String getCurrentOutputDeviceName() override { return "system"; }
    juce::String setOutputDevice (const juce::String&) override { return {}; }
    juce::String setInputDevice (const juce::String&) override { return {}; }
    int getCurrentBufferSize() override { return 1000; }
    double getCurrentSampleRate() override { return 48000.0; }
    juce::String setBufferSize (int) override { return {}; }

    void setToneEnabled (bool) override {}
    bool isToneEnabled() const override { return false; }

    juce::String getCurrentDeviceName() const override { return {}; }
    int getNumDeviceOutputChannels() const override { return requestedOutputs; }

    void setNumOutputChannels (int numChannels) override
    {
        requestedOutputs = numChannels;
        calls.add ("setNumOutputChannels " + juce::String (numChannels));
    }

    //==============================================================================
    // Routing: the inputs and MIDI ownership a test sets up.
    juce::StringArray activeInputNames;
    juce::String inputDeviceName;
    juce::StringArray busyMidiInputs;
    bool hostMidi = false;
    bool hostPersistence = false;

    bool usesHostMidi() const override { return hostMidi; }
    bool hostOwnsPersistence() const override { return hostPersistence; }
    juce::String getCurrentInputDeviceName() override { return inputDeviceName; }
    juce::StringArray getActiveInputChannelNames() const override { return activeInputNames; }
    juce::StringArray getBusyMidiInputIdentifiers() const override { return busyMidiInputs; }
};

} // namespace bramble::test
