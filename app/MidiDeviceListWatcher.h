#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>

namespace bramble
{

//==============================================================================
/**
    Tells its owner when the system's MIDI input or output device list changed. The framework
    sends no such notice, so the owner's timer calls poll() now and then; the lists are compared
    with the ones seen at the previous poll (or at install).

    Message thread only.
*/
class MidiDeviceListWatcher
{
public:
    using ListProvider = std::function<juce::Array<juce::MidiDeviceInfo>()>;

    MidiDeviceListWatcher();

    /** Starts watching: remembers the present lists; onChange runs after each poll that finds a change. */
    void install (std::function<void()> onChange);

    /** Stops watching; later polls do nothing. */
    void reset();

    bool isInstalled() const noexcept { return callback != nullptr; }

    /** Compares both lists with the last ones seen; runs the callback when either differs. */
    void poll();

    /** The two device lists; the framework's by default, replaceable by a test. */
    ListProvider listInputs, listOutputs;

private:
    std::function<void()> callback;
    juce::Array<juce::MidiDeviceInfo> lastInputs, lastOutputs;

    JUCE_DECLARE_NON_COPYABLE (MidiDeviceListWatcher)
};

} // namespace bramble
