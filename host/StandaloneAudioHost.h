#pragma once

#include "host/AudioBackend.h"
#include "host/HostLogMailbox.h"
#include "host/LatencyCalibrator.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <memory>

class LoopEngine;

//==============================================================================
/**
    The program's AudioBackend on a desktop computer: owns the device manager, restores the
    saved driver, devices and buffer size (a saved device that will not open gives way to the
    driver's default for this run), runs the loop engine from the device callback (or
    the latency measurement while one runs), lays the test tone over the output and keeps every
    MIDI input attached to the engine.

    Everything but the device callback runs on the message thread. The callback neither
    allocates nor logs: its two lines per device start go through a HostLogMailbox and are
    written from the message thread (flushAudioThreadLog, also run by a timer).
*/
class StandaloneAudioHost : public juce::AudioIODeviceCallback,
                            public AudioBackend
{
public:
    StandaloneAudioHost (LoopEngine& engine, LatencyCalibrator& calibrator);
    ~StandaloneAudioHost() override;

    //==============================================================================
    /** The framework's device types for the platform (the sound server's one guarded against
        the server going away), then the direct USB type when there is one.
    */
    class DeviceManager : public juce::AudioDeviceManager
    {
    public:
        void createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types) override;
    };

    /** The error of an opening that succeeded in the framework's eyes but left no device open. */
    static constexpr const char* kNoAudioDeviceError = "no audio device";

    /** The driver of the sound server, whose devices the server going away closes. */
    static constexpr const char* kServerDriverName = "JACK";

    /** The error of an opening whose device runs but whose loop buffers could not be allocated
        for it: the tracks keep the buffers they had.
    */
    static constexpr const char* kLoopBufferError = "out of memory for the loop buffers";

    static constexpr double kTonePhaseStepTimesRate = 1382.300767579509;
    static constexpr float kToneLevel = 0.12f;
    static constexpr int kLogFlushIntervalMs = 50;

    //==============================================================================
    bool hasDeviceControls() const override { return true; }
    bool hasCalibration() const override { return true; }
    bool usesHostMidi() const override { return false; }
    bool hostOwnsPersistence() const override { return false; }

    juce::String openAudioDevice (int numInputChannels) override;
    void registerCallback() override;
    void unregisterCallback() override;
    void closeDevice() override;
    void restartDevice() override;
    void rescanDevices() override;
    bool hasLostDevice() const override;
    bool reopenLostDevice() override;

    void setupMidiInputs() override;
    void teardownMidiInputs() override;
    juce::StringArray getBusyMidiInputIdentifiers() const override { return busyMidiInputIds; }
    bool retryBusyMidiInputs() override;

    void logAvailableDeviceTypes() override;
    void logCurrentSetup() override;

    juce::StringArray getDriverNames() override;
    juce::String getCurrentDriverName() override;
    void setDriver (const juce::String& name) override;
    juce::StringArray getOutputDeviceNames() override;
    juce::StringArray getInputDeviceNames() override;
    juce::String getCurrentOutputDeviceName() override;
    juce::String getCurrentInputDeviceName() override;
    juce::String setOutputDevice (const juce::String& name) override;
    juce::String setInputDevice (const juce::String& name) override;
    int getCurrentBufferSize() override;
    double getCurrentSampleRate() override;
    juce::String setBufferSize (int samples) override;

    void setToneEnabled (bool enabled) override { toneEnabled.exchange (enabled); }
    bool isToneEnabled() const override { return toneEnabled.load(); }

    juce::String getCurrentDeviceName() const override;
    juce::StringArray getActiveInputChannelNames() const override;
    int getNumDeviceOutputChannels() const override;
    void setNumOutputChannels (int numChannels) override;

    //==============================================================================
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;
    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                                           int numSamples, const juce::AudioIODeviceCallbackContext& context) override;

    /** Writes the lines the audio thread posted since the last call. Message thread. */
    void flushAudioThreadLog();

    /** The device manager, for queries the interface does not carry. Message thread. */
    DeviceManager& getDeviceManager() noexcept { return deviceManager; }

    int getRequestedOutputChannels() const noexcept { return numOutputChannels; }

    /** A rate in its shortest decimal form: 48000, 44100, 22050.5. */
    static juce::String formatRate (double rate);

protected:
    //==============================================================================
    // The MIDI input operations, through the device manager; a test replaces them.
    virtual juce::Array<juce::MidiDeviceInfo> getAvailableMidiInputs();
    virtual void enableMidiInput (const juce::String& identifier);
    virtual bool isMidiInputEnabled (const juce::String& identifier);
    virtual void attachMidiInput (const juce::String& identifier);
    virtual void detachMidiInput (const juce::String& identifier);

private:
    //==============================================================================
    void log (const juce::String& line);
    void selectPreferredDriver();
    juce::AudioDeviceManager::AudioDeviceSetup loadPreferredSetup();
    juce::String openDriverDefaultsInstead (const juce::AudioDeviceManager::AudioDeviceSetup& saved, const juce::String& error);
    void openDriverDefaultsIfIdle();
    juce::String setDeviceName (const juce::String& name, bool isInput);
    void runInputCheck (const float* const* inputs, int numSamples) noexcept;
    void runLatencyCapture (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs, int numSamples) noexcept;
    void finishLatencyCapture() noexcept;
    void addTestTone (float* const* outputs, int numOutputs, int numSamples) noexcept;
    void rememberAttached (const juce::String& identifier);

    static juce::String joinNames (const juce::StringArray& list);
    static juce::String orNone (const juce::String& text);

    //==============================================================================
    DeviceManager deviceManager;
    juce::StringArray busyMidiInputIds;
    LoopEngine& loopEngine;
    LatencyCalibrator& calibrator;
    int numOutputChannels = 2;

    std::atomic<bool> toneEnabled { false };
    double tonePhase = 0.0;
    double tonePhaseIncrement = 0.0;

    std::atomic<bool> firstCallbackLogged { true };
    std::atomic<bool> inputCheckActive { false };
    juce::int64 inputCheckSamples = 0;
    juce::int64 inputCheckTarget = 0;
    juce::int64 inputCheckDifferences = 0;
    double inputEnergy1 = 0.0;
    double inputEnergy2 = 0.0;

    HostLogMailbox logMailbox;

    /** Every input the engine was ever attached to and not detached since, so that a teardown
        also reaches inputs that have left the system's list.
    */
    juce::StringArray attachedMidiInputIds;

    std::unique_ptr<juce::Timer> logFlushTimer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneAudioHost)
};
