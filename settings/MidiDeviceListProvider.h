#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>

namespace bramble
{

//==============================================================================
/**
    Where the track boxes and the Ports page get the MIDI devices they list: the framework's
    available inputs and outputs, in its order, unless a test puts its own lists in.

    Message thread only.
*/
class MidiDeviceListProvider
{
public:
    using Lister = std::function<juce::Array<juce::MidiDeviceInfo>()>;

    juce::Array<juce::MidiDeviceInfo> getInputs() const;
    juce::Array<juce::MidiDeviceInfo> getOutputs() const;

    /** Replaces the lists; an empty lister gives the framework's list again. */
    void setListers (Lister inputs, Lister outputs);

private:
    Lister listInputs, listOutputs;
};

} // namespace bramble
