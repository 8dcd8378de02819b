#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace bramble
{

//==============================================================================
/**
    The two services the main component installs in the audio backend
    (AudioBackend::calibratedLatencySamples and AudioBackend::onLog), as free functions that
    it wraps.
*/

/** The settings key of a device's calibrated latency in milliseconds. */
juce::String calibratedLatencyKey (const juce::String& deviceName);

/** The calibrated latency of a device in samples at sampleRate: the stored milliseconds times
    the rate / 1000 to the nearest sample. 0 for an empty name, a rate not above 0 or no stored
    value; a stored value that no measurement could give (negative, not finite, or longer than
    the calibrator's capture) is ignored with a log line and gives 0. Reads AppSettings; any
    thread, no side effects but that line.
*/
int loadCalibratedLatencySamples (const juce::String& deviceName, double sampleRate);

/** The same rule over a given store. */
int loadCalibratedLatencySamples (const juce::PropertySet& settings, const juce::String& deviceName, double sampleRate);

/** The backend's log sink. On the message thread it writes the line with DevLog::write and then
    calls refreshLogView; on any other thread it posts the same to the message thread. isAlive
    is asked first on the message thread: when it answers false (the owner has gone) nothing
    happens. Either function may be empty. Any thread; never blocks the caller.
*/
void writeBackendLogLine (const juce::String& line, std::function<bool()> isAlive, std::function<void()> refreshLogView);

/** Makes a write to a socket or pipe whose reader has gone fail with EPIPE instead of ending the
    process. The JACK client library writes to its server's socket, and a server that quits
    mid-request must cost the device, not the program and its loops. A handler that does
    nothing, rather than ignoring the signal, so that programs started from here get the
    default back. Once at start, before any device opens; main thread.
*/
void catchBrokenPipeSignal();

} // namespace bramble
