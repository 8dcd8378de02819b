#pragma once

#include "engine/LoopEngine.h"
#include "host/LatencyCalibrator.h"
#include "host/StandaloneAudioHost.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

//==============================================================================
/**
    The headless looper: opens the device through the host, runs the engine, takes one text
    command at a time and writes the loop events to the log as the main window does.

    When the device stops by itself (the JACK server went away) it logs why, answers the
    commands that need audio with "No audio device is running" and reopens the saved device at
    the next such command or on a timer.

    Every method runs on the message thread; commands arrive there from the reader thread.
*/
class CliSession : private juce::Timer
{
public:
    explicit CliSession (int numTracks);
    ~CliSession() override;

    /** Opens the device; false (after logging "Audio init failed: ") when it does not open. */
    bool start();

    /** Runs one command line; false for "quit". Ignored once the session is ending. */
    bool handleCommand (const juce::String& line);

    /** Ends the session: onEnded runs once the audio thread has served every command handled
        so far (the events they caused are logged first), at once without a running device, and
        after kEndTimeoutMs at the latest.
    */
    void endWhenServed (std::function<void()> onEnded);

    bool isEnding() const noexcept { return ending; }

    /** The commands, one a line, as "help" and --help print them. */
    static juce::String describeCommands();

    static constexpr int kTickHz = 30;
    static constexpr int kReopenIntervalTicks = kTickHz;
    static constexpr int kEndTimeoutMs = 3000;

private:
    //==============================================================================
    /** Counts the blocks the device runs and notes when it stops. Added after the host's callback. */
    class BlockCounter : public juce::AudioIODeviceCallback
    {
    public:
        std::atomic<juce::uint64> blocks { 0 };
        std::atomic<bool> stopped { false };

        void audioDeviceAboutToStart (juce::AudioIODevice*) override { stopped.store (false); }
        void audioDeviceStopped() override { stopped.store (true); }
        void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs, int numSamples,
                                               const juce::AudioIODeviceCallbackContext&) override;
    };

    //==============================================================================
    void timerCallback() override;
    void publishLoopEvents();
    bool openDevice();
    void closeDevice();
    void noticeDeviceLoss();
    void reportDeviceLoss();
    bool ensureDevice();
    void serveEnding();
    void startLatencyMeasurement();
    void finishLatencyMeasurement();
    LoopTrack* trackFromArgument (const juce::String& command, const juce::String& argument);

    LoopEngine engine;
    LatencyCalibrator calibrator;
    StandaloneAudioHost host { engine, calibrator };
    BlockCounter blockCounter;
    bool deviceOpen = false;
    bool deviceLost = false;
    bool lossToReport = false;
    juce::String lostDeviceName;
    int ticksUntilReopen = 0;

    bool ending = false;
    std::function<void()> onSessionEnded;
    juce::uint64 endAfterBlock = 0;
    juce::uint32 endDeadlineMs = 0;
};
