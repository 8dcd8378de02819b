#pragma once

#include <juce_core/juce_core.h>

namespace bramble
{

//==============================================================================
/**
    What a track's played audio is made of, read while it neither records nor overdubs: two
    equal identities of one track mean the same samples, because every change to them (a new
    take or a load, the commit that starts an overdub, a clear, an undo or redo) moves one of the
    fields. A save uses it to tell that a track file it wrote still holds the track.
*/
struct TrackAudioIdentity
{
    juce::uint32 serial = 0;
    juce::uint32 take = 0;
    juce::uint32 generation = 0;
    bool undone = false;
    int length = 0;
    int channels = 0;

    bool operator== (const TrackAudioIdentity&) const = default;
};

} // namespace bramble
