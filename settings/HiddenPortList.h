#pragma once

#include <juce_core/juce_core.h>

namespace bramble
{

//==============================================================================
/*
    The hidden-port lists of the settings file ("hiddenAudioInputs", "hiddenMidiInputs",
    "hiddenMidiOutputs"): each a JSON array of port keys on one line. A port in a list is left
    out of the track boxes unless the track uses it. All stateless; any thread.
*/

/** Reads a stored list: the text form of each element of a JSON array, in order, each text
    once (case-sensitive). Anything else (empty, not JSON, too deep, not an array) hides
    nothing. Strings give their text, other scalars their framework text, nested arrays and
    objects their one-line JSON.
*/
juce::StringArray parseHiddenPortList (const juce::String& storedText);

/** Writes a list as it is stored: a JSON array of strings on one line. */
juce::String formatHiddenPortList (const juce::StringArray& keys);

/** The list after a change on the Ports page: stored, less every key of the block's ports,
    then each hidden key that is not there yet. Keys of ports the block does not list stay.
*/
juce::StringArray mergeHiddenPortList (const juce::StringArray& stored, const juce::StringArray& blockPortKeys,
                                       const juce::StringArray& hiddenKeys);

/** The key under which an audio input is hidden: the input device's name, " | ", then the
    port's label (a pair's item text or a channel's name), so each input device keeps its own.
*/
juce::String audioInputPortKey (const juce::String& inputDeviceName, const juce::String& label);

/** What a track's MIDI box lists: removes, in place, every device (name and identifier
    together) whose identifier is hidden, except the one the track uses. Lists of unequal
    length are cut to the shorter.
*/
void removeHiddenDevices (juce::StringArray& names, juce::StringArray& identifiers, const juce::StringArray& hidden,
                          const juce::String& usedIdentifier);

} // namespace bramble
