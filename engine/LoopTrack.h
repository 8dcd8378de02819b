#pragma once

#include "engine/LoopBufferLedger.h"
#include "engine/LoopStateMachine.h"
#include "engine/TrackEffects.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

#include <atomic>
#include <optional>

//==============================================================================
/**
    One loop of the engine: a plain record shared by the audio, message and MIDI threads.

    Buffers, positions, state and length are written by the audio thread, or inside one of the
    engine's structural changes. The message thread changes a track otherwise only through
    single atomic stores: the request flags (set by exchange, taken by the audio thread by
    exchange), gain, mute, input source and the routing fields. Fields without an atomic belong
    to the audio thread alone. The track's locks are its own and the engine's.
*/
class LoopTrack
{
public:
    using State = LoopStateMachine::State;

    LoopTrack() = default;

    /** The stereo pair of the first two inputs. */
    static constexpr int kDefaultInputSource = -1;

    //==============================================================================
    juce::AudioBuffer<float> loopBuffer;
    juce::AudioBuffer<float> overdubLayer;

    /** The commit and zeroing work the two buffers still owe; see LoopBufferLedger. */
    bramble::LoopBufferLedger ledger;

    std::atomic<bool> undone { false };
    std::atomic<bool> undoRequest { false };
    std::atomic<bool> layerDirty { false };
    std::atomic<bool> pressRequest { false };
    std::atomic<bool> stopRequest { false };
    std::atomic<bool> clearRequest { false };

    std::atomic<State> state { State::Empty };
    std::atomic<int> length { 0 };
    std::atomic<int> pendingEvent { 0 };
    std::atomic<int> writePosition { 0 };
    std::atomic<int> playPosition { 0 };
    std::atomic<int> inputSource { kDefaultInputSource };

    std::atomic<bool> closeQueued { false };
    std::atomic<int> queuedCloseLength { 0 };
    std::atomic<bool> startQueued { false };
    std::atomic<bool> midiSyncTriggered { false };
    std::atomic<int> recordStartOffset { 0 };
    std::atomic<bool> growRequest { false };
    std::atomic<bool> stopAfterClose { false };

    /** A press asked for an overdub of a loop longer than its buffers (a silent loop put in
        without them): the overdub starts in the block that finds buffers of its length swapped
        in; a second press, a stop or a clear takes it back. Audio thread, or inside a change.
    */
    std::atomic<bool> overdubPending { false };

    /** Asks the growth service for buffers that hold the whole loop, for a waiting overdub. Set
        by the audio thread, taken by exchange by the thread that serves growth.
    */
    std::atomic<bool> wholeBuffersRequest { false };

    /** Counts the recordings, closes and clears of the loop buffer, so that a grown copy made
        during one take is never installed into another. Audio thread, or under the engine lock.
    */
    std::atomic<uint32_t> recordingTake { 0 };

    /** The take whose buffer growth failed for lack of memory, or -1: it is not retried, and the
        audio thread closes that take when it fills the buffer. Written by the thread that grows
        under the engine lock, read by the audio thread.
    */
    std::atomic<juce::int64> growFailedTake { -1 };

    std::atomic<float> gain { 1.0f };
    std::atomic<bool> muted { false };
    std::atomic<float> outputPeak { 0.0f };
    std::atomic<float> inputPeak { 0.0f };

    // MIDI routing: the device identifiers behind their accessors, the channels 0 (any) or 1..16.
    std::atomic<int> midiInChannel { 0 };
    std::atomic<int> midiOutChannel { 0 };

    /** outputKeyOf (midiOutDeviceId), stored with it: all the audio thread reads of the output,
        so that it never copies or frees the text.
    */
    std::atomic<juce::int64> midiOutKey { 0 };

    /** The output identity the audio thread works with: 0 for no output. */
    static juce::int64 outputKeyOf (const juce::String& identifier) noexcept
    {
        if (identifier.isEmpty())
            return 0;

        const auto hash = identifier.hashCode64();
        return hash != 0 ? hash : 1;
    }

    /** Millisecond-counter stamps of the last MIDI in and out; 0 = never. */
    std::atomic<juce::uint32> midiInActivityMs { 0 };
    std::atomic<juce::uint32> midiOutActivityMs { 0 };

    juce::String getMidiInDeviceId() const
    {
        const juce::ScopedLock sl (midiIdLock);
        return midiInDeviceId;
    }

    juce::String getMidiOutDeviceId() const
    {
        const juce::ScopedLock sl (midiIdLock);
        return midiOutDeviceId;
    }

    // The old text is released after the lock, which the audio thread also takes.
    void setMidiInDeviceId (juce::String id)
    {
        {
            const juce::ScopedLock sl (midiIdLock);
            std::swap (midiInDeviceId, id);
        }
    }

    void setMidiOutDeviceId (juce::String id)
    {
        const auto key = outputKeyOf (id);

        {
            const juce::ScopedLock sl (midiIdLock);
            std::swap (midiOutDeviceId, id);
            midiOutKey.store (key);
        }
    }

    /** The recorded MIDI: timestamps are sample positions in the loop. While other threads may
        use the track, read it through copyMidiSequence and change it through editMidiSequence.
    */
    juce::MidiMessageSequence midiSequence;

    /** What a clear set aside, freed by the UI tick. */
    juce::MidiMessageSequence retiredMidiSequence;

    /** A copy of the recorded MIDI. Any thread but the audio thread. */
    juce::MidiMessageSequence copyMidiSequence() const
    {
        const juce::ScopedLock sl (midiSequenceLock);
        return midiSequence;
    }

    /** Calls edit with the recorded MIDI, which it may change, and returns what edit returns;
        nothing else reads or writes the MIDI meanwhile (the audio thread skips it for the block).
        Any thread but the audio thread.
    */
    template <typename Edit>
    decltype (auto) editMidiSequence (Edit&& edit)
    {
        const juce::ScopedLock sl (midiSequenceLock);
        return edit (midiSequence);
    }

    /** Moves with every change of midiSequence, under midiSequenceLock: what tells a save that
        the recorded MIDI changed. Read by any thread.
    */
    std::atomic<juce::uint32> midiGeneration { 0 };

    /** A clear could not take midiSequenceLock: the next holder of the lock sets the MIDI aside. */
    std::atomic<bool> midiRetirePending { false };

    /** Identifies the track for as long as it lives, whatever its place in the list. */
    juce::uint32 serial = 0;

    /** Counts the clears, so that MIDI captured for an earlier take is not written into a new one. */
    std::atomic<juce::uint32> clearCount { 0 };

    // Audio thread only: the notes this track left on at its MIDI output, one bit per channel
    // and note, and the part of the loop whose MIDI a busy sequence lock kept from being sent.
    std::array<juce::uint64, 16 * 2> outputNotesOn {};
    int midiMissedFrom = 0;
    int midiMissedSamples = 0;

    /** The midiOutKey that outputNotesOn were sent to. Audio thread only. */
    juce::int64 outputNotesKey = 0;

    /** The clear count of the take whose notes held past its close were ended. Message thread. */
    std::optional<juce::uint32> heldNotesEndedForClear;

    std::atomic<int> beats { 0 };
    std::atomic<LoopTrack*> harmoniesLeader { nullptr };

    TrackEffects effects;
    bool effectsRanThisBlock = false;
    std::atomic<bool> harmoniesRecordingStarted { false };
    bool wasRecordingDrumMachine = false;
    bool voiceNoteOpen = false;
    bool leaderWasRecording = false;
    int syncStartOffset = -1;

    //==============================================================================
    int getCapacity() const noexcept { return loopBuffer.getNumSamples(); }
    int getLayerCapacity() const noexcept { return overdubLayer.getNumSamples(); }

    /** Samples actually written into the loop buffer by the current recording. */
    int getRecordedLength() const noexcept { return writePosition.load() - recordStartOffset.load(); }

    bool hasLoop() const noexcept { return length.load() > 0; }

    /** False for a loop longer than its loop buffer (a silent loop put in without buffers of its
        length): the part past the buffer plays as silence, and nothing overdubs it until
        buffers of its length are swapped in.
    */
    bool buffersHoldLoop() const noexcept { return length.load() <= getCapacity(); }

    /** Overdub or Playing with a loop. */
    bool sounds() const noexcept
    {
        const auto s = state.load();
        return (s == State::Overdub || s == State::Playing) && hasLoop();
    }

    bool isFollower() const noexcept { return harmoniesLeader.load() != nullptr; }

private:
    friend class LoopEngine;

    juce::String midiInDeviceId;
    juce::String midiOutDeviceId;
    juce::CriticalSection midiIdLock;

    /** Guards both sequences; the audio thread only try-locks it. */
    juce::CriticalSection midiSequenceLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoopTrack)
};
