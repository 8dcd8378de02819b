/*
 * Writes, swaps, repairs and deletes project folders, using the names on disk as the only record
 * of how far a swap got. Each operation that changes the disk first takes the inter-process lock
 * and holds it until it returns, giving up without touching anything if the wait runs out. A swap
 * passes through up to three siblings: the folder, its ".new" and its ".old". The order of its
 * renames and deletions is what lets repair tell, from which siblings exist, where an interrupted
 * swap stopped. The two cleanup sweeps remove what killed imports and killed file writes left
 * behind.
 */
#include "projects/ScratchFolderSwap.h"

#include "projects/DurableFile.h"
#include "projects/LockFileClaim.h"
#include "projects/ProjectPersistence.h"
#include "projects/ProjectSave.h"

#include <unistd.h>

namespace bramble
{

namespace
{
constexpr auto kProjectFileName = "project.xml";

// Calls rename directly, so the folder changes its name in one step or not at all. Callers here
// pass siblings, which keeps both names in one parent. A target folder that still has entries
// makes it fail.
bool renameFolder (const juce::File& from, const juce::File& to)
{
    return ::rename (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) == 0;
}

/** Holds the inter-process lock for a scope, when it could be had in time. */
struct HeldLock
{
    // Blocks for up to kLockTimeoutMs, 10 seconds, so callers must test entered before they touch
    // the disk.
    explicit HeldLock (const juce::String& name) : lock (name), entered (lock.enter (ScratchFolderSwap::kLockTimeoutMs)) {}

    ~HeldLock()
    {
        // Only a successful enter may be paired with an exit.
        if (entered)
            lock.exit();
    }

    // Must stay declared before entered: members are initialised in declaration order, and entered
    // gets its value by calling enter on this lock.
    juce::InterProcessLock lock;
    const bool entered;
};

constexpr juce::int64 kMaxMarkerBytes = 256;

// An import killed between making its folder and putting the marker in place leaves a folder
// named by a fresh id that holds nothing, or only the marker's half-written temporary file.
bool isStagingKilledBeforeItsMarker (const juce::File& folder)
{
    // Without the prefix this is empty and fails the length test below. An id passes with exactly
    // 36 characters, all lowercase hex digits or dashes.
    const auto id = folder.getFileName().fromFirstOccurrenceOf (ProjectPersistence::kImportStagingPrefix, false, false);

    if (! folder.getFileName().startsWith (ProjectPersistence::kImportStagingPrefix) || id.length() != 36
        || ! id.containsOnly ("0123456789abcdef-"))
        return false;

    // A fifth entry rules the folder out, as does a subfolder, a symbolic link, a name without a
    // leading dot or a file above 256 bytes. An empty folder passes.
    constexpr int kMaxEntries = 4;
    int entries = 0;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
    {
        const auto file = entry.getFile();

        if (++entries > kMaxEntries || entry.isDirectory() || file.isSymbolicLink() || ! file.getFileName().startsWith (".")
            || entry.getFileSize() > kMaxMarkerBytes)
            return false;
    }

    return true;
}

// Only a folder an import made holds the marker naming it; a folder that merely has the name
// (a project a zip brought in) stays, and so does one whose import still runs in another copy.
bool isUnfinishedImportStaging (const juce::File& folder)
{
    if (folder.isSymbolicLink())
        return false;

    const auto marker = folder.getChildFile (ProjectPersistence::kImportStagingMarker);

    if (! marker.existsAsFile())
        return isStagingKilledBeforeItsMarker (folder);

    // The size is checked before the marker is read, so a large file of that name is never loaded.
    // A marker that was copied along into a folder of another name fails the comparison. The claim
    // comes last, and a busy one means the import is still alive.
    return ! marker.isSymbolicLink() && marker.getSize() <= kMaxMarkerBytes && marker.loadFileAsString() == folder.getFileName()
           && ! LockFileClaim::take (marker, false).wasBusy();
}

/** Track files a load could not read go with the folder into its new version: hard links, or
    copies where the file system has none.
*/
juce::Result carryKeptFiles (const juce::File& folder, const juce::File& fresh)
{
    // On the first write there is no earlier folder, so nothing needs carrying.
    if (! folder.isDirectory())
        return juce::Result::ok();

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
    {
        const auto& file = entry.getFile();

        if (! ProjectPersistence::isUnreadableTrackFileName (file.getFileName()))
            continue;

        const auto target = fresh.getChildFile (file.getFileName());

        // What the writer already put under this name wins. The separate link test catches a
        // dangling link, for which exists returns false.
        if (target.exists() || target.isSymbolicLink())
            continue;

        // Folders cannot be hard linked, so they are copied. For other entries the copy runs only
        // when link fails.
        const auto carried = entry.isDirectory() && ! file.isSymbolicLink()
                                 ? file.copyDirectoryTo (target)
                                 : ::link (file.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0 || file.copyFileTo (target);

        if (! carried)
            return juce::Result::fail ("could not keep " + file.getFullPathName());
    }

    return juce::Result::ok();
}

bool hasSize (const juce::File& file, juce::int64 expected)
{
    // A negative size means none is known, so existence is enough; 0 demands an empty file.
    return expected < 0 ? file.existsAsFile() : (file.existsAsFile() && file.getSize() == expected);
}
} // namespace

//==============================================================================
ScratchFolderSwap::ScratchFolderSwap (const juce::File& dataFolder) : lockName (lockNameFor (dataFolder)) {}

juce::File ScratchFolderSwap::newFolderFor (const juce::File& folder)
{
    return folder.getSiblingFile (folder.getFileName() + ".new");
}

juce::File ScratchFolderSwap::oldFolderFor (const juce::File& folder)
{
    return folder.getSiblingFile (folder.getFileName() + ".old");
}

juce::String ScratchFolderSwap::lockNameFor (const juce::File& dataFolder)
{
    // The hash is taken from the path's text, so two spellings of one folder give two different
    // locks. User 1000 gets a name starting "Brambletune-1000-".
    return "Brambletune-" + juce::String ((juce::int64)::getuid()) + "-"
           + juce::String::toHexString (dataFolder.getFullPathName().hashCode64());
}

bool ScratchFolderSwap::isComplete (const juce::File& folder)
{
    const auto metadata = ProjectPersistence::loadProjectMetadata (folder.getChildFile (kProjectFileName), 0);

    if (! metadata.ok)
        return false;

    for (const auto& track : metadata.tracks)
    {
        // One missing or wrongly sized file makes the whole folder incomplete; a project without
        // tracks passes once its metadata loads.
        if (! hasSize (folder.getChildFile (track.file), track.fileBytes))
            return false;

        if (track.midiFile.isNotEmpty() && ! hasSize (folder.getChildFile (track.midiFile), track.midiFileBytes))
            return false;
    }

    return true;
}

//==============================================================================
juce::Result ScratchFolderSwap::writeAndSwap (const juce::File& folder, const Writer& write)
{
    const HeldLock held (lockName);

    if (! held.entered)
        return juce::Result::fail ("another copy of the program is saving");

    const auto fresh = newFolderFor (folder);
    const auto old = oldFolderFor (folder);

    if (fresh.exists() && ! fresh.deleteRecursively())
        return juce::Result::fail ("could not remove " + fresh.getFullPathName());

    // The writer sees only the ".new" folder, so up to the renames below a failure costs nothing
    // but that copy.
    if (const auto written = write (fresh); written.failed())
    {
        fresh.deleteRecursively();
        return written;
    }

    // Has to run before the renames, while the kept files are still found under the folder's own
    // name.
    if (const auto carried = carryKeptFiles (folder, fresh); carried.failed())
    {
        fresh.deleteRecursively();
        return carried;
    }

    // An earlier ".old" would block the rename that follows. It can go now because the current
    // folder is still in place.
    if (old.exists() && ! old.deleteRecursively())
        return juce::Result::fail ("could not remove " + old.getFullPathName());

    if (folder.exists() && ! renameFolder (folder, old))
        return juce::Result::fail ("could not move " + folder.getFullPathName() + " aside");

    // Between the two renames the folder's name is vacant, and a crash there leaves a finished
    // ".new" and the previous ".old" for repair to choose from. If this rename fails, the previous
    // version is moved back.
    if (! renameFolder (fresh, folder))
    {
        renameFolder (old, folder);
        return juce::Result::fail ("could not move " + fresh.getFullPathName() + " into place");
    }

    // The sync comes before the deletion, so the previous version is not given up until the
    // renames have been synced. A ".old" that cannot be deleted does not fail the save; the next
    // swap or repair tries again.
    DurableFile::syncFolder (folder.getParentDirectory());
    old.deleteRecursively();
    return juce::Result::ok();
}

juce::Result ScratchFolderSwap::writeInPlace (const juce::File& folder, const Writer& write)
{
    const HeldLock held (lockName);

    if (! held.entered)
        return juce::Result::fail ("another copy of the program is saving");

    // There is no second copy here, so a write that fails partway leaves the folder as the writer
    // left it.
    return write (folder);
}

juce::Result ScratchFolderSwap::remove (const juce::File& folder)
{
    const HeldLock held (lockName);

    if (! held.entered)
        return juce::Result::fail ("another copy of the program is saving");

    // Stops at the first folder that cannot be deleted, leaving the later ones untouched.
    for (const auto& each : { folder, newFolderFor (folder), oldFolderFor (folder) })
        if (each.exists() && ! each.deleteRecursively())
            return juce::Result::fail ("could not remove " + each.getFullPathName());

    return juce::Result::ok();
}

juce::String ScratchFolderSwap::repair (const juce::File& folder)
{
    const HeldLock held (lockName);

    if (! held.entered)
        return {};

    const auto fresh = newFolderFor (folder);
    const auto old = oldFolderFor (folder);
    juce::String done;

    // A folder that exists is kept even beside a complete ".new", which is then dropped as a
    // leftover.
    if (! folder.exists())
    {
        // The ".new" is tried first because it is the later write, but it may be half filled,
        // hence the check. The ".old" was a folder in use until it was renamed, so it is taken
        // unchecked.
        if (fresh.isDirectory() && isComplete (fresh) && renameFolder (fresh, folder))
            done = "Repaired " + folder.getFullPathName() + " from its last complete write";
        else if (old.isDirectory() && renameFolder (old, folder))
            done = "Repaired " + folder.getFullPathName() + " from its previous write";
    }

    // A sibling that was just renamed into place no longer exists under its old name and is
    // skipped. A repair message already set is not overwritten by the cleanup.
    for (const auto& leftover : { fresh, old })
    {
        if (leftover.exists())
        {
            leftover.deleteRecursively();

            if (done.isEmpty())
                done = "Removed the unfinished write beside " + folder.getFullPathName();
        }
    }

    if (done.isNotEmpty())
        DurableFile::syncFolder (folder.getParentDirectory());

    return done;
}

juce::String ScratchFolderSwap::removeImportStaging (const juce::File& library)
{
    const HeldLock held (lockName);
    int removed = 0;

    // Looks only at direct children of the library, and counts a folder only once its deletion
    // succeeded.
    if (held.entered)
        for (const auto& entry : juce::RangedDirectoryIterator (library, false, juce::String (ProjectPersistence::kImportStagingPrefix) + "*",
                                                                juce::File::findDirectories))
            if (isUnfinishedImportStaging (entry.getFile()) && entry.getFile().deleteRecursively())
                ++removed;

    return removed == 0 ? juce::String() : "Removed " + juce::String (removed) + " unfinished import(s) from the library";
}

juce::String ScratchFolderSwap::removePartialFiles (const juce::Array<juce::File>& folders)
{
    const HeldLock held (lockName);
    int removed = 0;

    const auto sweep = [&removed] (const juce::File& folder) {
        // The dot pattern narrows the search to hidden files; the name test then decides which are
        // temporary files.
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, ".*", juce::File::findFiles))
            if (DurableFile::isTemporaryFileName (entry.getFile().getFileName()) && ! entry.getFile().isSymbolicLink() && entry.getFile().deleteFile())
                ++removed;
    };

    if (held.entered)
    {
        for (const auto& folder : folders)
        {
            if (! folder.isDirectory() || folder.isSymbolicLink())
                continue;

            sweep (folder);

            // Linked folders are skipped at both levels, so the sweep does not follow a link out
            // of the given folders.
            for (const auto& child : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findDirectories))
                if (! child.getFile().isSymbolicLink())
                    sweep (child.getFile());
        }
    }

    return removed == 0 ? juce::String() : "Removed " + juce::String (removed) + " partial file(s) that an interrupted save left";
}

} // namespace bramble
