#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

//==============================================================================
/**
    Where the MIDI sender thread hands its timed blocks: an open MIDI output device, or a
    recorder in a test.
*/
class MidiOutputSink
{
public:
    virtual ~MidiOutputSink() = default;

    /** Queues every message of block to go out at startMs + sample position x 1000 / sampleRate
        on the millisecond-counter time base (at once when that time has passed). Sender thread.
    */
    virtual void sendBlock (const juce::MidiBuffer& block, double startMs, double sampleRate) = 0;

    /** Stops the background thread that sends the queued messages. Message thread. */
    virtual void stopBackgroundThread() = 0;

    /** The identifier the open device reports for itself. Any thread. */
    virtual juce::String getIdentifier() const = 0;
};
