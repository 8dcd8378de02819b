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

/** Writes a snapshot as a project folder so that a save killed at any moment leaves every
    file whole: each file goes to a temporary file that is synced, checked and renamed into
    place; project.xml comes last with the sizes of the files it names, then stale track
    files and leftover temporary files are removed. finalFolder is where the folder will end
    up (the same folder, or the one an autosave renames it to); it names the Live set and
    forms its paths. A track whose reuseAudioFile is set gets that file instead (see
    TrackSnapshot). Message thread, or a writer thread.
*/
SaveResult saveProject (const ProjectSnapshot& snapshot, const juce::File& folder, const juce::File& finalFolder,
                        const SaveStepHook& onStep = {});

/** The library folder of named projects, AppDataFolder's "Loops". Neither makes nor checks it. */
juce::File getProjectsRootDirectory();

/** A child of the library folder named after the current local time, "20260131-235959".
    Neither makes it nor avoids an existing one.
*/
juce::File createTimestampedProjectDirectory();

} // namespace bramble::ProjectPersistence
