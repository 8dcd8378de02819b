#pragma once

#include "engine/LoopTrack.h"

#include <utility>
#include <vector>

namespace bramble::test
{

/** A copy of a track's recorded MIDI: (time stamp in loop samples, message), in order. */
inline std::vector<std::pair<double, juce::MidiMessage>> eventsOf (LoopTrack& t)
{
    const juce::ScopedLock sl (t.midiSequenceLock);
    std::vector<std::pair<double, juce::MidiMessage>> events;

    for (auto* e : t.midiSequence)
        events.emplace_back (e->message.getTimeStamp(), e->message);

    return events;
}

} // namespace bramble::test
