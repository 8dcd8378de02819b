/*
 * Each getter calls its own lister when one is set and otherwise asks JUCE afresh, so one
 * direction can be replaced while the other still lists real devices.
 */
#include "settings/MidiDeviceListProvider.h"

namespace bramble
{

juce::Array<juce::MidiDeviceInfo> MidiDeviceListProvider::getInputs() const
{
    return listInputs != nullptr ? listInputs() : juce::MidiInput::getAvailableDevices();
}

juce::Array<juce::MidiDeviceInfo> MidiDeviceListProvider::getOutputs() const
{
    return listOutputs != nullptr ? listOutputs() : juce::MidiOutput::getAvailableDevices();
}

void MidiDeviceListProvider::setListers (Lister inputs, Lister outputs)
{
    listInputs = std::move (inputs);
    listOutputs = std::move (outputs);
}

} // namespace bramble
