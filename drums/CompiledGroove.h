#pragma once

#include "drums/GrooveSection.h"
#include "drums/GrooveStyle.h"

#include <array>
#include <vector>

namespace bramble
{

//==============================================================================
/**
    A style turned into playable bars: the instrument slots (one drum pad each), the slots of
    the bar-line kick and crash, and per section its variations, each a list of hits sorted by
    their position in the bar.

    Built on the message thread by compileGroove() and moved into the sequencer; read by the
    audio thread only while the owner keeps it from being replaced.
*/
struct CompiledGroove
{
    /** One hit of a one-bar variation. */
    struct Event
    {
        float position; // fraction of the bar, swing included
        int slot;
        float velocity;
        float nudgeMs;
    };

    using Variation = std::vector<Event>;

    std::vector<int> slots; // instrument-table row of each slot
    int kickSlot = -1;
    int crashSlot = -1;
    std::array<std::vector<Variation>, kNumGrooveSections> sections;
    double tempo = 120.0;

    const std::vector<Variation>& variationsOf (GrooveSection section) const noexcept
    {
        return sections[static_cast<std::size_t> (section)];
    }
};

/** Compiles a style against the instrument table. Allocates; never call it on the audio
    thread. Lanes that name no instrument of the table are skipped. */
CompiledGroove compileGroove (const GrooveStyle& style);

} // namespace bramble
