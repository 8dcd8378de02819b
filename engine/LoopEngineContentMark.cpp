#include "engine/LoopEngine.h"

#include <cstring>

namespace
{
// A loop stands still only while it plays or is stopped; a track without one, unless recording.
bool isStill (LoopStateMachine::State s, bool hasLoop) noexcept
{
    using State = LoopStateMachine::State;
    return hasLoop ? s == State::Playing || s == State::Stopped : s != State::Recording;
}

juce::uint32 bitsOf (float value) noexcept
{
    juce::uint32 bits = 0;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}
} // namespace

//==============================================================================
bramble::EngineContentMark LoopEngine::readContentMark() const
{
    bramble::EngineContentMark mark;
    mark.projectBpm = getProjectBpm();
    mark.beatsPerBar = getProjectBeatsPerBar();

    // Keeps the list and every track's buffers in place; the audio thread never takes it.
    const juce::ScopedLock readers (bufferReadLock);
    mark.tracks.reserve (tracks.size());

    for (const auto& track : tracks)
    {
        const auto& t = *track;
        bramble::EngineContentMark::Track m;
        const auto before = t.state.load();

        m.serial = t.serial;
        m.take = t.recordingTake.load();
        m.layerGeneration = t.ledger.getGeneration();
        m.undone = t.undone.load();
        // A loop longer than its buffers is saved whole, the rest as silence.
        m.length = t.getCapacity() > 0 ? t.length.load() : 0;
        m.channels = t.loopBuffer.getNumChannels();

        // A state that moved while the fields were read may pair them with either side of it.
        m.still = isStill (before, m.length > 0) && t.state.load() == before;

        if (m.still && m.length < 1)
        {
            mark.tracks.push_back (bramble::EngineContentMark::Track {});
            continue;
        }

        m.inputSource = t.inputSource.load();
        m.gainBits = bitsOf (t.gain.load());
        m.muted = t.muted.load();
        m.effects = t.effects.getSettings();
        m.midiInChannel = t.midiInChannel.load();
        m.midiOutChannel = t.midiOutChannel.load();
        m.beats = t.beats.load();
        m.midiGeneration = t.midiGeneration.load();
        m.midiInDeviceId = t.getMidiInDeviceId();
        m.midiOutDeviceId = t.getMidiOutDeviceId();
        mark.tracks.push_back (std::move (m));
    }

    return mark;
}
