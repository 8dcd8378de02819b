/*
 * Replaces the engine's two MIDI device callbacks with lookups in a map that the test edits, so
 * plugging or unplugging shows at the engine's next listing or opening.
 */
#include "FakeMidiOutputs.h"

namespace bramble::test
{

void FakeMidiOutputs::installInto (LoopEngine& engine)
{
    // Both callbacks capture this, so the fake must outlive the engine's use of them.
    engine.listMidiOutputDevices = [this] {
        juce::Array<juce::MidiDeviceInfo> list;

        for (const auto& [id, device] : devices)
            if (device.listed)
                list.add ({ "Fake " + id, id });

        return list;
    };

    engine.openMidiOutputDevice = [this] (const juce::String& id) -> std::unique_ptr<MidiOutputSink> {
        auto& device = devices[id];

        if (! device.listed || device.refuseOpen)
            return {};

        // Counts successful openings only; refused ones have returned already.
        ++device.opens;
        return std::make_unique<RecordingMidiSink> (device.reportedId.isNotEmpty() ? device.reportedId : id, device.log);
    };
}

void FakeMidiOutputs::plug (const juce::String& identifier, bool refuseOpen, const juce::String& reportedId)
{
    auto& device = devices[identifier];
    device.listed = true;
    device.refuseOpen = refuseOpen;
    device.reportedId = reportedId;
}

void FakeMidiOutputs::unplug (const juce::String& identifier)
{
    // The entry stays, so its log and count carry on when the device is plugged in again.
    devices[identifier].listed = false;
}

RecordingMidiSink::Log& FakeMidiOutputs::log (const juce::String& identifier)
{
    return *devices[identifier].log;
}

std::shared_ptr<RecordingMidiSink::Log> FakeMidiOutputs::sharedLog (const juce::String& identifier)
{
    return devices[identifier].log;
}

int FakeMidiOutputs::opens (const juce::String& identifier) const
{
    // Unlike operator[], find adds no entry for an unknown identifier.
    const auto it = devices.find (identifier);
    return it != devices.end() ? it->second.opens : 0;
}

} // namespace bramble::test
