#pragma once

#include "engine/LoopEngine.h"
#include "host/LatencyCalibrator.h"
#include "host/StandaloneAudioHost.h"

#include <juce_events/juce_events.h>

//==============================================================================
/**
    The headless looper: opens the device through the host, runs the engine, takes one text
    command at a time and writes the loop events to the log as the main window does.

    Every method runs on the message thread; commands arrive there from the reader thread.
*/
class CliSession : private juce::Timer
{
public:
    explicit CliSession (int numTracks);
    ~CliSession() override;

    /** Opens the device; false (after logging "Audio init failed: ") when it does not open. */
    bool start();

    /** Runs one command line; false for "quit". */
    bool handleCommand (const juce::String& line);

    static constexpr int kTickHz = 30;

private:
    void timerCallback() override;
    void publishLoopEvents();
    void startLatencyMeasurement();
    void finishLatencyMeasurement();
    LoopTrack* trackFromArgument (const juce::String& argument);

    LoopEngine engine;
    LatencyCalibrator calibrator;
    StandaloneAudioHost host { engine, calibrator };
    bool deviceOpen = false;
};
