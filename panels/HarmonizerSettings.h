#pragma once

#include <juce_core/juce_core.h>

namespace bramble
{
//==============================================================================
/**
    What the harmonizer popup edits and reports whole after every change: the on switch, the
    voice's input as a track source value, the followed MIDI input and the shape of the harmony
    voices. A plain value; any thread that owns its copy.
*/
struct HarmonizerSettings
{
    bool on = false;

    /** 0 and up a mono input channel, -2 - k the stereo pair starting at channel k. */
    int voiceInput = 0;

    /** The identifier of the MIDI input whose held keys pick the notes; empty for any input. */
    juce::String midiDevice;

    float level = 1.0f;
    float attackMs = 200.0f;
    float releaseMs = 200.0f;
    float natural = 0.4f;

    /** The largest distance in semitones of a harmony note from the sung note; 0 for any. */
    int reach = 0;

    bool operator== (const HarmonizerSettings&) const = default;
};
} // namespace bramble
