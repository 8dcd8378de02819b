#pragma once

#include "projects/ProjectPersistence.h"

class LoopEngine;
class LoopTrack;

namespace bramble
{

//==============================================================================
/**
    Moves a project between the running engine and the project records, while the audio
    thread keeps running: it reaches the engine only through its locks and atomics, and holds
    the engine lock for at most one chunk of audio at a time.

    Besides the snapshot's audio copy, it keeps the whole engine state as one block of bytes
    (the state blob) for a host that stores an opaque state. Message thread only.
*/
class EngineSession
{
public:
    /** Samples copied under one hold of the engine lock. */
    static constexpr int kCopyChunkSamples = 262144;

    /** Fills dest with what the track plays over its first numSamples (at most its loop
        capacity): the loop plus its last overdub unless that is undone. Takes the engine lock
        once per chunk and settles the commits the chunk still owes.
    */
    static void copyTrackAudioForSnapshot (LoopEngine& engine, LoopTrack& track, int numSamples, juce::AudioBuffer<float>& dest);

    /** The engine's tracks that hold a loop, with their settings, MIDI and audio. */
    static ProjectPersistence::ProjectSnapshot capture (LoopEngine& engine);

    /** Empties the engine and refills it from checked metadata and the files of projectFolder.
        A track whose audio cannot be read gets a silent loop of its stated length; one whose
        audio file differs from its recorded size is loaded as found. False (and nothing
        changed) when metadata is not ok.
    */
    static bool restore (LoopEngine& engine, const ProjectPersistence::ProjectMetadata& metadata, const juce::File& projectFolder);

    /** Puts a stopped loop of numSamples into an emptied track: audio's samples (a mono buffer
        fills every channel), or silence when audio is null. A buffer too small for the loop is
        replaced by one allocated before the engine lock is taken; the buffers are then filled
        and cleared one chunk per hold of the lock. Message thread.
    */
    static void installLoop (LoopEngine& engine, LoopTrack& track, const juce::AudioBuffer<float>* audio, int numSamples, int inputSource);

    /** Applies a track's stored gain, mute, effects (clamped), MIDI routing and beats tag, and
        opens its MIDI output. Single atomic writes; the device identifiers under the track's
        routing lock. Message thread.
    */
    static void applyTrackSettings (LoopEngine& engine, LoopTrack& track, const ProjectPersistence::TrackMetadata& settings);

    /** capture, encoded as a state blob; out is empty on failure. */
    static bool writeStateChunk (LoopEngine& engine, juce::MemoryBlock& out);

    /** Unpacks a state blob in a work folder of its own, restores it and removes the folder.
        False, with the engine untouched, for a blob that does not unpack into a project.
    */
    static bool readStateChunk (LoopEngine& engine, const void* data, int size);

    /** A hash of the project state (tracks, settings, routing, content counter; not the
        audio), for telling whether it changed.
    */
    static juce::uint64 stateFingerprint (LoopEngine& engine);
};

} // namespace bramble
