#pragma once

#include <juce_core/juce_core.h>

#include <functional>

//==============================================================================
/**
    The audio and MIDI device host as the main component sees it: capability flags, opening,
    closing and rescanning the device, the driver, device and buffer-size choices with their
    queries, and the MIDI inputs.

    Every operation is called on the message thread. Device operations return an error text
    that is empty on success; nothing throws.
*/
class AudioBackend
{
public:
    virtual ~AudioBackend() = default;

    //==============================================================================
    /** Receives every log line of the backend; empty drops them. Set once, right after the
        backend is made and before any device operation; never reassigned while a device runs.
        Called on the message thread.
    */
    std::function<void (const juce::String&)> onLog;

    /** The calibrated latency (input plus output path) in samples for a device name and rate,
        0 or less when none is stored; empty means no lookup. Called on the thread that starts
        the device.
    */
    std::function<int (const juce::String&, double)> calibratedLatencySamples;

    //==============================================================================
    virtual bool hasDeviceControls() const = 0;
    virtual bool hasCalibration() const = 0;
    virtual bool usesHostMidi() const = 0;
    virtual bool hostOwnsPersistence() const = 0;

    /** Opens the device with the saved driver, devices and buffer size; asks for
        numInputChannels inputs (0 = output only).
    */
    virtual juce::String openAudioDevice (int numInputChannels) = 0;
    virtual void registerCallback() = 0;
    virtual void unregisterCallback() = 0;
    virtual void closeDevice() = 0;
    virtual void restartDevice() = 0;
    virtual void rescanDevices() = 0;

    /** True from the moment the open device was stopped by its driver (its sound server went
        away) until it runs again. Message thread.
    */
    virtual bool hasLostDevice() const { return false; }

    /** Opens the lost device again with its last set-up once its driver lists it: true when it
        runs. The loops are left as they are. Message thread.
    */
    virtual bool reopenLostDevice() { return false; }

    virtual void setupMidiInputs() = 0;
    virtual void teardownMidiInputs() = 0;
    virtual juce::StringArray getBusyMidiInputIdentifiers() const { return {}; }
    virtual bool retryBusyMidiInputs() { return false; }

    virtual void logAvailableDeviceTypes() = 0;
    virtual void logCurrentSetup() = 0;

    virtual juce::StringArray getDriverNames() = 0;
    virtual juce::String getCurrentDriverName() = 0;
    virtual void setDriver (const juce::String& name) = 0;
    virtual juce::StringArray getOutputDeviceNames() = 0;
    virtual juce::StringArray getInputDeviceNames() = 0;
    virtual juce::String getCurrentOutputDeviceName() = 0;
    virtual juce::String getCurrentInputDeviceName() = 0;
    virtual juce::String setOutputDevice (const juce::String& name) = 0;
    virtual juce::String setInputDevice (const juce::String& name) = 0;
    virtual int getCurrentBufferSize() = 0;
    virtual double getCurrentSampleRate() = 0;
    virtual juce::String setBufferSize (int samples) = 0;

    virtual void setToneEnabled (bool enabled) = 0;
    virtual bool isToneEnabled() const = 0;

    virtual juce::String getCurrentDeviceName() const = 0;
    virtual juce::StringArray getActiveInputChannelNames() const = 0;
    virtual int getNumDeviceOutputChannels() const = 0;
    virtual void setNumOutputChannels (int numChannels) = 0;
};
