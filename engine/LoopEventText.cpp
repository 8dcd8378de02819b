/*
 * Turns a loop event number and its sample counts into log text, with lengths given both in
 * samples and in seconds.
 */
#include "engine/LoopEventText.h"

juce::String LoopEventText::formatSeconds (int samples, double sampleRate)
{
    // Written as a negation so that a rate that is not a number is refused too.
    if (samples <= 0 || ! (sampleRate > 0.0))
        return "unknown length";

    // The cast keeps the fraction: 66150 samples at 44100 give "1.50s".
    return juce::String ((double) samples / sampleRate, 2) + "s";
}

juce::String LoopEventText::describe (int event, int queuedLength, int length, double sampleRate)
{
    // The numbers are the values of LoopStateMachine::Event, so a change there has to be made here
    // too.
    switch (event)
    {
        case 1: return "armed, waiting for loop start";
        case 2: return "recording started";
        case 3: return "press ignored, recording is too short";
        // The only text that uses queuedLength: the loop has not closed yet, so its length is
        // still to come.
        case 4: return "close queued at " + juce::String (queuedLength) + " samples, " + formatSeconds (queuedLength, sampleRate);
        case 5: return "late close trimmed to " + juce::String (length) + " samples, " + formatSeconds (length, sampleRate);
        case 6: return "playback started: " + juce::String (length) + " samples, " + formatSeconds (length, sampleRate);
        case 7: return "reached max length and started playback";
        case 8: return "overdub started";
        case 9: return "overdub stopped";
        case 10: return "playback stopped";
        case 11: return "cleared";
        case 12: return "out of memory: recording closed at " + juce::String (length) + " samples, " + formatSeconds (length, sampleRate);
        case 13: return "recording stopped: the loop could not grow in time; closed at " + juce::String (length) + " samples, " + formatSeconds (length, sampleRate);
        case 14: return "overdub waits for the loop's buffers";
        case 15: return "out of memory: overdub refused; the silent loop stays";
        default: return {};
    }
}
