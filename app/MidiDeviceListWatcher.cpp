/*
 * Detects MIDI device changes by comparing fresh lists with remembered ones at each poll, and does
 * nothing while no callback is set.
 */
#include "app/MidiDeviceListWatcher.h"

namespace bramble
{

MidiDeviceListWatcher::MidiDeviceListWatcher()
    : listInputs ([] { return juce::MidiInput::getAvailableDevices(); }),
      listOutputs ([] { return juce::MidiOutput::getAvailableDevices(); })
{
}

void MidiDeviceListWatcher::install (std::function<void()> onChange)
{
    // The present lists are the baseline, so devices already connected don't count as a change.
    lastInputs = listInputs();
    lastOutputs = listOutputs();
    callback = std::move (onChange);
}

void MidiDeviceListWatcher::reset()
{
    callback = nullptr;
}

void MidiDeviceListWatcher::poll()
{
    if (callback == nullptr)
        return;

    auto inputs = listInputs();
    auto outputs = listOutputs();

    if (inputs == lastInputs && outputs == lastOutputs)
        return;

    // Stored before the callback runs, so a poll made from inside it doesn't report the same
    // change again.
    lastInputs = std::move (inputs);
    lastOutputs = std::move (outputs);

    // The callback may reset the watcher: run a copy.
    auto onChange = callback;
    onChange();
}

} // namespace bramble
