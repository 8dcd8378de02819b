#pragma once

#include "settings/PortVisibilityPanel.h"

namespace bramble
{

/** Pair items of the source boxes have ids c + 2 for the pair starting at channel c; ids from
    100 on belong to the channels, so pairs stop where their id would pass this.
*/
constexpr int kLastStereoPairItemId = 99;

/** The ports present now and the stored hidden lists, as the Ports page is filled from them. */
struct PresentPorts
{
    juce::String inputDeviceName;
    juce::StringArray inputChannelNames;
    juce::StringArray hiddenAudioInputs;

    /** True when the MIDI comes from a host: the page then has no MIDI blocks. */
    bool usesHostMidi = false;
    juce::StringArray midiInputNames, midiInputIdentifiers, hiddenMidiInputs;
    juce::StringArray midiOutputNames, midiOutputIdentifiers, hiddenMidiOutputs;
};

/** The blocks of the Ports page: "Audio inputs" (the stereo pairs the source boxes offer, then
    every channel, keyed by audioInputPortKey), then, unless the MIDI comes from a host, "MIDI
    inputs" and "MIDI outputs" keyed by device identifier. A port is visible unless its key is
    in its block's hidden list. Blocks without ports are kept; the panel leaves them out.
*/
std::vector<PortVisibilityPanel::Section> makePortSections (const PresentPorts& present);

} // namespace bramble
