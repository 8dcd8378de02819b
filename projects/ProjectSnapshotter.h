#pragma once

#include "engine/EngineContentMark.h"
#include "projects/BackgroundWriter.h"
#include "projects/EngineSession.h"
#include "projects/FileStamp.h"

#include <deque>
#include <map>
#include <mutex>
#include <vector>

class LoopEngine;

namespace bramble
{

//==============================================================================
/**
    Takes project snapshots of the running engine and writes them on a writer thread, one at a
    time, so that neither the audio thread nor the message thread waits for a copy of the loops:
    the message thread hands over only what the engine does not hold (a Frame, constant time
    whatever the loops' lengths); the copy (EngineSession::capture, which never makes a block
    wait) and the write both run on the writer thread.

    The engine must outlive the snapshotter.
*/
class ProjectSnapshotter
{
public:
    /** What a snapshot takes from the message thread besides the engine. */
    struct Frame
    {
        double tempoBpm = 0.0;
        int loopBars = 0;
        juce::String rhythmStyle;
        bool rhythmOn = false;

        /** The master loop's track index (LoopEngine::getMasterTrackIndex), -1 for none. */
        int masterTrack = -1;

        /** The name of each engine track's source, by track index. */
        std::vector<juce::String> sourceNames;

        bool operator== (const Frame&) const = default;
    };

    using Write = std::function<ProjectPersistence::SaveResult (const ProjectPersistence::ProjectSnapshot&)>;

    explicit ProjectSnapshotter (LoopEngine& engine);

    /** The engine's tracks and the frame as one snapshot. Any thread but the audio thread. */
    static ProjectPersistence::ProjectSnapshot take (LoopEngine& engine, const Frame& frame);

    /** Takes a snapshot and runs write with it on the writer thread, then done with write's result
        on the message thread. Starts nothing and returns false while a write is busy.

        With a folder, the one the write leaves the project in (saved in place, or swapped into
        place whole), a track that has not changed since this snapshotter's last write there,
        whose file is still as that write left it, is not copied: write gets that file to put in
        place (TrackSnapshot::reuseAudioFile). A write that cannot use it is made again from a
        full copy. Message thread.
    */
    bool startWrite (Frame frame, Write write, BackgroundWriter::Done done, const juce::File& folder = {});

    /** Like startWrite, but a write asked for while another runs waits its turn instead of
        being dropped: writes the user asked for run in the order asked, each after the one
        before has completed. Message thread.
    */
    void queueWrite (Frame frame, Write write, BackgroundWriter::Done done, const juce::File& folder = {});

    /** Queues a job that needs no snapshot (a copy of a written file, say) behind the writes,
        then done on the message thread. Message thread.
    */
    void queueJob (BackgroundWriter::Job job, BackgroundWriter::Done done);

    /** True from a start until its completion, and that of every queued write, has run.
        Message thread.
    */
    bool isBusy() const noexcept { return writer.isBusy() || ! queued.empty(); }

    /** Waits for the busy write and every queued one, running each completion in turn. Message
        thread.
    */
    void finish();

    /** True when folder holds what a save of the running engine with frame writes: the last
        write this snapshotter finished there (or noteHeld) left exactly that, the folder's
        project.xml is still the one it left, and no track records or overdubs. What the audio
        thread changed since (a take that closed, a stop, a clear, an undo) makes it false, at
        whatever moment it happened. A write still running counts once it has finished. Message
        thread.
    */
    bool holds (const juce::File& folder, const Frame& frame) const;

    /** Notes that folder holds the running engine with frame, as a load that has just filled
        the engine from it leaves it. Message thread.
    */
    void noteHeld (const juce::File& folder, const Frame& frame);

    /** What this snapshotter knows of folder follows it to its new place. Message thread. */
    void folderMoved (const juce::File& from, const juce::File& to);

private:
    struct Queued
    {
        BackgroundWriter::Job job;
        BackgroundWriter::Done done;
    };

    /** A track file a write left in a folder, and what it holds. */
    struct WrittenTrack
    {
        TrackAudioIdentity identity;
        double sampleRate = 0.0;
        juce::String fileName;
        FileStamp stamp;
    };

    /** What a folder holds, as far as the last write or load there tells. */
    struct Held
    {
        EngineContentMark content;
        Frame frame;
        std::optional<FileStamp> projectFile;
    };

    BackgroundWriter::Job snapshotJob (Frame frame, Write write, juce::File folder);
    void rememberHeld (const juce::File& folder, std::optional<Held> held);
    std::optional<EngineSession::Reusable> reusableFile (const juce::File& folder, const TrackAudioIdentity& identity, double sampleRate);
    void remember (const juce::File& folder, const ProjectPersistence::ProjectSnapshot& snapshot, bool written);
    bool begin (BackgroundWriter::Job job, BackgroundWriter::Done done);
    void startNextQueued();

    LoopEngine& engine;
    BackgroundWriter writer;
    std::deque<Queued> queued;

    // The files of the last write to each folder: the writer thread's, one job at a time.
    mutable std::mutex writtenLock;
    std::map<juce::String, std::vector<WrittenTrack>> written;

    // Written by the writer thread (one job at a time) and the message thread, under writtenLock.
    std::map<juce::String, Held> held;

    JUCE_DECLARE_NON_COPYABLE (ProjectSnapshotter)
};

} // namespace bramble
