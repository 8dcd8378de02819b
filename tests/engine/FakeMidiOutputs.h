#pragma once

#include "RecordingMidiSink.h"

#include "engine/LoopEngine.h"

#include <map>

namespace bramble::test
{

//==============================================================================
/**
    Stands in for the system's MIDI outputs: devices that a test plugs and unplugs, each opened
    as a RecordingMidiSink. Message thread (the test's own), like the engine's calls into it.
*/
class FakeMidiOutputs
{
public:
    /** Makes the engine list and open these devices instead of the system's. */
    void installInto (LoopEngine& engine);

    /** A listed device; opening fails while refuseOpen, and the open sink reports reportedId
        when given.
    */
    void plug (const juce::String& identifier, bool refuseOpen = false, const juce::String& reportedId = {});
    void unplug (const juce::String& identifier);

    /** What the sinks opened for identifier recorded (one log for all of its openings). */
    RecordingMidiSink::Log& log (const juce::String& identifier);
    std::shared_ptr<RecordingMidiSink::Log> sharedLog (const juce::String& identifier);

    int opens (const juce::String& identifier) const;

private:
    struct Device
    {
        bool listed = false, refuseOpen = false;
        juce::String reportedId;
        int opens = 0;
        std::shared_ptr<RecordingMidiSink::Log> log = std::make_shared<RecordingMidiSink::Log>();
    };

    std::map<juce::String, Device> devices;
};

} // namespace bramble::test
