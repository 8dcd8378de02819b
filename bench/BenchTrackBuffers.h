#pragma once

#include "engine/LoopEngine.h"

namespace bramble::bench
{
/** Grows track `index`'s buffers until they hold `length` samples, as a recording grows them on
    the message thread, and gives the track back its state and write position; false when they
    could not grow so far. A loop written into a track's buffers directly must fit them: an empty
    track holds little. */
inline bool growTrackAsRecording (LoopEngine& engine, int index, int length)
{
    auto& t = *engine.getTrack (index);
    const auto state = t.state.load();
    const auto writePosition = t.writePosition.load();
    t.state = LoopStateMachine::State::Recording;
    bool grown = true;

    while (t.getCapacity() < length)
    {
        const int before = t.getCapacity();
        t.writePosition = before - 10;
        t.growRequest = true;
        engine.growTrackBuffersIfRequested();

        if (t.getCapacity() <= before)
        {
            grown = false;
            break;
        }
    }

    t.state = state;
    t.writePosition = writePosition;
    return grown;
}
} // namespace bramble::bench
