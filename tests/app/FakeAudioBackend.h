/*
 * Provides two fake audio device layers, so that tests can run without sound hardware and check
 * which device operations were asked for and in what order. Operations append a line of text to
 * one shared list, and answers come from public fields that a test sets beforehand. The derived
 * class writes to the same list and adds device choices that change when they are picked. Nothing
 * here empties the list, so a test that wants only later calls must clear it itself.
 */
#pragma once

#include "host/AudioBackend.h"

namespace bramble::test
{

//==============================================================================
/** An AudioBackend that opens nothing and writes down every device call in order. */
class FakeAudioBackend : public AudioBackend
{
public:
    // An entry is the method's name, followed by a space and the argument where one is written, as
    // in "setNumOutputChannels 4". Tests compare whole entries, so a changed wording breaks them.
    juce::StringArray calls;
    juce::String openError;
    // Counted here instead of being written to calls, so that repeated retries do not disturb the
    // recorded order.
    int retries = 0;
    int requestedOutputs = 2;
    // -1 means that no open was asked for yet, which 0 could not say, as 0 is a possible number of
    // inputs.
    int lastOpenedInputs = -1;
    bool retryOpensAnInput = false;
    juce::String deviceName, outputName { "system" };
    bool tone = false;

    bool hasDeviceControls() const override { return true; }
    bool hasCalibration() const override { return true; }

    // The call is recorded before openError is returned, so an open that reports an error still
    // shows up in calls.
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

    /** The device its driver stopped; a reopen succeeds once serverBack is set. */
    bool lostDevice = false;
    bool serverBack = false;

    bool hasLostDevice() const override { return lostDevice; }

    bool reopenLostDevice() override
    {
        calls.add ("reopenLostDevice");
        // With lostDevice set and serverBack unset the device stays lost and the result is false;
        // once serverBack is set the same call clears lostDevice and returns true. With no device
        // lost the result is true in either case.
        lostDevice = lostDevice && ! serverBack;
        return ! lostDevice;
    }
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
    // Picks are ignored and leave no entry in calls; the derived class is the one where they
    // count.
    void setDriver (const juce::String&) override {}
    juce::StringArray getOutputDeviceNames() override { return { "system" }; }
    juce::StringArray getInputDeviceNames() override { return {}; }
    juce::String getCurrentOutputDeviceName() override { return outputName; }
    juce::String setOutputDevice (const juce::String&) override { return {}; }
    juce::String setInputDevice (const juce::String&) override { return {}; }
    int getCurrentBufferSize() override { return 1000; }
    double getCurrentSampleRate() override { return 48000.0; }
    juce::String setBufferSize (int) override { return {}; }

    void setToneEnabled (bool on) override { tone = on; }
    bool isToneEnabled() const override { return tone; }

    juce::String getCurrentDeviceName() const override { return deviceName; }
    int getNumDeviceOutputChannels() const override { return requestedOutputs; }

    void setNumOutputChannels (int numChannels) override
    {
        // The count asked for is also what getNumDeviceOutputChannels reports from then on, so a
        // request looks granted at once.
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

//==============================================================================
// Devices
/** A FakeAudioBackend whose device choices a test sets and whose changes take effect: picks
    are written down as calls, errors given for them fail, and a change that succeeds opens
    deviceAfterChange when one is named.
*/
class FakeDeviceBackend : public FakeAudioBackend
{
public:
    juce::StringArray drivers { "ALSA", "JACK" }, outputs { "system" }, inputs;
    // The overrides below read these fields. deviceName hides the base's field of the same name,
    // so set it through this type.
    juce::String driver = "JACK", output = "system", input, deviceName;
    juce::StringArray activeInputs;
    juce::String outputError, inputError, bufferError, deviceAfterChange;
    int bufferSize = 1000;
    int bufferTaken = 0; // the size a change really gives; 0: the one asked for
    double sampleRate = 48000.0;

    juce::StringArray getDriverNames() override { return drivers; }
    juce::String getCurrentDriverName() override { return driver; }

    // The one pick without an error field: it takes effect whatever the name, which is not looked
    // up in drivers.
    void setDriver (const juce::String& name) override
    {
        calls.add ("setDriver " + name);
        driver = name;
        opened();
    }

    juce::StringArray getOutputDeviceNames() override { return outputs; }
    juce::StringArray getInputDeviceNames() override { return inputs; }
    juce::String getCurrentOutputDeviceName() override { return output; }
    juce::String getCurrentInputDeviceName() override { return input; }

    juce::String setOutputDevice (const juce::String& name) override
    {
        // Recorded before the outcome is known, so a refused pick appears in calls as well.
        calls.add ("setOutputDevice " + name);
        return change (output, name, outputError);
    }

    juce::String setInputDevice (const juce::String& name) override
    {
        calls.add ("setInputDevice " + name);
        return change (input, name, inputError);
    }

    int getCurrentBufferSize() override { return bufferSize; }
    double getCurrentSampleRate() override { return sampleRate; }

    juce::String setBufferSize (int samples) override
    {
        calls.add ("setBufferSize " + juce::String (samples));

        // With bufferTaken at 512, asking for 256 records "setBufferSize 256" but leaves
        // bufferSize at 512. With an error set the old size stays. Neither way touches deviceName.
        if (bufferError.isEmpty())
            bufferSize = bufferTaken > 0 ? bufferTaken : samples;

        return bufferError;
    }

    void rescanDevices() override
    {
        // The base records the call; the rescan then counts as a change that may open another
        // device.
        FakeAudioBackend::rescanDevices();
        opened();
    }

    juce::String getCurrentDeviceName() const override { return deviceName; }
    juce::StringArray getActiveInputChannelNames() const override { return activeInputs; }

private:
    // current refers to the field that the pick replaces. An empty error means success; otherwise
    // the field and the open device stay as they were and the caller gets the error text.
    juce::String change (juce::String& current, const juce::String& name, const juce::String& error)
    {
        if (error.isEmpty())
        {
            current = name;
            opened();
        }

        return error;
    }

    void opened()
    {
        // An empty deviceAfterChange leaves deviceName alone, so a test that names no device sees
        // the same one before and after a change.
        if (deviceAfterChange.isNotEmpty())
            deviceName = deviceAfterChange;
    }
};

} // namespace bramble::test
