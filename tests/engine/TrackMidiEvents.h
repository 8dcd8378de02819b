#pragma once

#include "engine/LoopTrack.h"

#include <utility>
#include <vector>

namespace bramble::test
{

/** A copy of a track's recorded MIDI: (time stamp in loop samples, message), in order. */
inline std::vector<std::pair<double, juce::MidiMessage>> eventsOf (LoopTrack& t)
{
    return t.editMidiSequence ([] (juce::MidiMessageSequence& sequence) {
        std::vector<std::pair<double, juce::MidiMessage>> events;

        for (auto* e : sequence)
            events.emplace_back (e->message.getTimeStamp(), e->message);

        return events;
    });
}

} // namespace bramble::test
