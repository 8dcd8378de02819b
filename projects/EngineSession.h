#pragma once

#include "engine/LoopEngine.h"
#include "projects/ProjectLoadPlan.h"

#include <functional>
#include <optional>

namespace bramble
{

//==============================================================================
/**
    Moves a project between the running engine and the project records, while the audio
    thread keeps running: it reaches the engine only through its interface and the tracks'
    atomics; the engine copies a snapshot between blocks and installs a loop by a swap.

    Besides the snapshot's audio copy, it keeps the whole engine state as one block of bytes
    (the state blob) for a host that stores an opaque state. Message thread unless noted.
*/
class EngineSession
{
public:
    /** Samples a snapshot reads between two blocks at most. */
    static constexpr int kReadSliceSamples = LoopEngine::kReadSliceSamples;

    /** The smallest slice a snapshot's read halves down to while windows fail. */
    static constexpr int kMinReadSliceSamples = LoopEngine::kMinReadSliceSamples;

    /** Reads of a whole snapshot before its last read, which takes each track as it plays. */
    static constexpr int kMaxCaptureAttempts = 4;

    /** Fills dest with what the track plays over its first numSamples, one take whole, as
        LoopEngine::copyPlayedAudio reads it. False, with dest empty, when the track went, or was
        cleared, recorded anew, committed or undone during the copy, or is shorter than
        numSamples. Any thread but the audio thread; the caller knows the track exists at the call.
    */
    static bool copyTrackAudioForSnapshot (LoopEngine& engine, LoopTrack& track, int numSamples, juce::AudioBuffer<float>& dest);

    /** The engine's tracks that hold a loop, with their settings, MIDI and audio, read as
        copyTrackAudioForSnapshot reads (of a loop longer than its buffer only what the buffer
        holds: the rest is silence, see TrackSnapshot::getNumFrames); when the loops keep changing under the copy, the last of
        kMaxCaptureAttempts reads takes each track as it plays, its settings read anew and its
        audio found by its serial. Any thread but the audio thread: the message thread or a
        save's writer thread, while the message thread may keep changing the engine.
    */
    static ProjectPersistence::ProjectSnapshot capture (LoopEngine& engine);

    /** A file that already holds a still track's audio, and its stamp as it was found. */
    struct Reusable
    {
        juce::File file;
        FileStamp stamp;
    };

    /** The file that already holds a still track's audio, given its index, its identity and the
        snapshot's sample rate, or none. Called on the capturing thread.
    */
    using ReuseLookup = std::function<std::optional<Reusable> (int trackIndex, const TrackAudioIdentity& identity, double sampleRate)>;

    /** capture, but a track whose audio reusable finds in a file is not copied: its snapshot
        names that file instead (TrackSnapshot::reuseAudioFile). Every track that stood still
        through its copy carries its identity. Same threads as capture.
    */
    static ProjectPersistence::ProjectSnapshot capture (LoopEngine& engine, const ReuseLookup& reusable);

    /** Attempts at a window between blocks to read a track's identity in. */
    static constexpr int kIdentityReadAttempts = 64;

    /** What the track plays, while it holds a loop and neither records nor overdubs; read
        between two blocks. Empty while it may change, or when blocks left no gap in
        kIdentityReadAttempts tries. Any thread but the audio thread.
    */
    static std::optional<TrackAudioIdentity> identify (LoopEngine& engine, LoopTrack& track);

    /** identify, for the track of that serial; empty when it has gone. */
    static std::optional<TrackAudioIdentity> identify (LoopEngine& engine, juce::uint32 serial);

    /** Channels of the buffers a loaded track gets. */
    static constexpr int kLoadChannels = 2;

    /** The engine's loop sizes, and as budget half the memory free now (see loadBudgetBytes).
        Message thread.
    */
    static ProjectPersistence::LoadLimits loadLimits (LoopEngine& engine);

    /** Empties the engine and refills it from checked metadata and the files of projectFolder,
        as planProjectLoad decides under loadLimits: a track whose audio file is missing gets a
        silent loop, one whose audio file differs from its recorded size is loaded as found.
        False (and nothing changed) when metadata is not ok or the project needs more memory
        than the budget, which the log then says.
    */
    static bool restore (LoopEngine& engine, const ProjectPersistence::ProjectMetadata& metadata, const juce::File& projectFolder);

    /** Puts a stopped loop of numSamples into an emptied track: audio's samples (a mono buffer
        fills every channel), or silence when audio is null, through
        LoopEngine::installStoppedLoop; a lack of memory leaves the track empty and is logged.
        Message thread.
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

private:
    static bool copySerialAudio (LoopEngine& engine, juce::uint32 serial, int numSamples, juce::AudioBuffer<float>& dest);
    static ProjectPersistence::TrackSnapshot readTrackSettings (LoopTrack& track, int index, int lengthSamples);
    static ProjectPersistence::ProjectSnapshot captureAsTheyPlay (LoopEngine& engine, ProjectPersistence::ProjectSnapshot snapshot);
};

} // namespace bramble
