#pragma once

#include "projects/ProjectPersistence.h"

#include <functional>

namespace bramble::ProjectPersistence
{

//==============================================================================
/** What a save did. */
struct SaveResult
{
    bool ok = false;

    /** Snapshot tracks whose files were written, in snapshot order. */
    int tracksWritten = 0;

    /** The folder's project.xml, set once the track files are written. */
    juce::File projectFile;

    juce::String error;

    /** False when the save wrote no Live set (nothing to export, or its write failed); the save
        succeeds all the same.
    */
    bool liveSetWritten = false;

    /** True when the save failed at putting a file written before in place of a track's
        samples: a save of a full copy may still succeed.
    */
    bool reuseFailed = false;
};

/** Called with a short description after each step of a save that changes the disk. */
using SaveStepHook = std::function<void (const juce::String& step)>;

/** Writes a snapshot as a project folder, whole or not at all: every file goes first to a
    temporary file beside its target that is synced and checked; only when all are written are
    they renamed into place, project.xml last with the sizes of the files it names. Until
    project.xml is in place each replaced file is kept under a hidden name, so that a failure
    at any step (a full disk, a file that cannot be replaced) leaves the old project whole, and
    a save killed at any moment leaves every file whole. Then stale track files and leftover
    temporary files are removed, and the Live set is written. finalFolder is where the folder will end
    up (the same folder, or the one an autosave renames it to); it names the Live set and
    forms its paths. A track whose reuseAudioFile is set gets that file instead (see
    TrackSnapshot). Message thread, or a writer thread.
*/
SaveResult saveProject (const ProjectSnapshot& snapshot, const juce::File& folder, const juce::File& finalFolder,
                        const SaveStepHook& onStep = {});

/** What a track file a load could not read is renamed with: "track-02.unreadable.wav". */
static constexpr const char* kUnreadableMarker = ".unreadable";

/** True for a track file kept because a load could not read it; no save removes it. */
bool isUnreadableTrackFileName (const juce::String& name);

/** The free name a track file that could not be read is kept under beside itself
    ("track-02.unreadable.wav", then "track-02.unreadable-2.wav"), or none when too many are
    kept already.
*/
juce::File unreadableNameFor (const juce::File& file);

/** The library folder of named projects, AppDataFolder's "Loops". Neither makes nor checks it. */
juce::File getProjectsRootDirectory();

/** A child of the library folder named after the current local time, "20260131-235959".
    Neither makes it nor avoids an existing one.
*/
juce::File createTimestampedProjectDirectory();

} // namespace bramble::ProjectPersistence
