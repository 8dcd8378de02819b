#pragma once

#include "engine/TrackEffects.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace bramble
{

//==============================================================================
/**
    What a save writes of the engine's tracks, read from their counters and saved values: two
    equal marks mean that a save writes the same project (the frame the message thread adds
    aside). Every change a save shows moves a field: a new take, a close (at the bar line, after
    its bars, by a stop, at the longest loop or out of memory), a clear or a load moves `take`;
    the commit that starts an overdub moves `layerGeneration`; an undo or redo `undone`; a change
    of the recorded MIDI `midiGeneration`; a move the tracks' order; the rest are the saved values
    themselves. A track that records or overdubs is not still: its samples change with every
    block, and no write holds them.
*/
struct EngineContentMark
{
    struct Track
    {
        bool still = true;
        juce::uint32 serial = 0;
        juce::uint32 take = 0;
        juce::uint32 layerGeneration = 0;
        juce::uint32 midiGeneration = 0;
        bool undone = false;

        /** The loop's samples (0: no loop, and then nothing else is kept), and its channels. */
        int length = 0;
        int channels = 0;

        int inputSource = 0;
        juce::uint32 gainBits = 0;
        bool muted = false;
        TrackEffects::Settings effects;
        int midiInChannel = 0;
        int midiOutChannel = 0;
        int beats = 0;
        juce::String midiInDeviceId, midiOutDeviceId;

        bool operator== (const Track&) const = default;
    };

    /** One entry per engine track, in engine order. */
    std::vector<Track> tracks;
    double projectBpm = 0.0;
    int beatsPerBar = 0;

    /** False while any track records or overdubs. */
    bool isStill() const noexcept
    {
        for (const auto& t : tracks)
            if (! t.still)
                return false;

        return true;
    }

    bool operator== (const EngineContentMark&) const = default;
};

} // namespace bramble
