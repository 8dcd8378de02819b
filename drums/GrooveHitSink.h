#pragma once

namespace bramble
{

//==============================================================================
/** Receives the hits of the groove sequencer, on the audio thread, from inside
    GrooveSequencer::process(). */
class GrooveHitSink
{
public:
    virtual ~GrooveHitSink() = default;

    /** One hit of instrument slot `slot` (velocity 0.05..1) at frame sampleOffset of the current
        block. Hits arrive bar by bar in the order of their events; humanising can make the
        offsets within one block non-ascending, so sort them when order matters. */
    virtual void grooveHit (int slot, float velocity, int sampleOffset) = 0;
};

} // namespace bramble
