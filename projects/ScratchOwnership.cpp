#include "projects/ScratchOwnership.h"

#include "core/UntrustedText.h"
#include "projects/ProjectPersistence.h"
#include "projects/ScratchFolderSwap.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace bramble
{

namespace
{
constexpr auto kProjectFileName = "project.xml";
constexpr auto kMakingPrefix = ".making-";
constexpr auto kTimestampFormat = "%Y%m%d-%H%M%S";

// A folder being made holds its lock file within moments; one older than this never will.
constexpr juce::int64 kAbandonedMakingMs = 60 * 1000;

/** Renames a folder only when nothing has the new name. */
bool renameNoReplace (const juce::File& from, const juce::File& to)
{
    return ::renameat2 (AT_FDCWD, from.getFullPathName().toRawUTF8(), AT_FDCWD, to.getFullPathName().toRawUTF8(), RENAME_NOREPLACE) == 0;
}

/** A project folder worth keeping: it names a track, or its project.xml cannot be read. */
bool holdsAnything (const juce::File& folder)
{
    const auto xml = folder.getChildFile (kProjectFileName);

    if (folder.isSymbolicLink() || ! xml.existsAsFile())
        return false;

    const auto metadata = ProjectPersistence::loadProjectMetadata (xml, 0);
    return ! metadata.ok || ! metadata.tracks.empty();
}

juce::String lastWrittenStamp (const juce::File& folder)
{
    return folder.getChildFile (kProjectFileName).getLastModificationTime().formatted (kTimestampFormat);
}

/** The library folder a leftover moves into: the name, or the name with "_2", "_3" and so on. */
juce::File freeTarget (const juce::File& library, const juce::String& name)
{
    auto target = library.getChildFile (name);

    for (int suffix = 2; target.exists(); ++suffix)
        target = library.getChildFile (name + "_" + juce::String (suffix));

    return target;
}

/** The name of the project a recovery copy belongs to, from the file written beside it. */
juce::String recoveryTargetName (const juce::File& recoveryFolder)
{
    juce::String text;
    const auto file = recoveryFolder.getChildFile (ScratchOwnership::kRecoveryTargetName);

    if (UntrustedText::readFile (file, ScratchOwnership::kMaxTargetBytes, text).failed() || ! juce::File::isAbsolutePath (text.trim()))
        return "loop";

    // Short enough that the name with its suffix stays a legal folder name.
    constexpr int kMaxNameLength = 100;
    const auto name = juce::File::createLegalFileName (juce::File (text.trim()).getParentDirectory().getFileName()).substring (0, kMaxNameLength).trim();
    return name.isEmpty() ? juce::String ("loop") : name;
}
} // namespace

//==============================================================================
ScratchOwnership::ScratchOwnership (const juce::File& folder) : dataFolder (folder)
{
    dataFolder.createDirectory();
    auto shared = LockFileClaim::take (dataFolder.getChildFile (kSharedLockName));

    // Without a lock to be had at all, the shared folders are used as by a single copy.
    if (shared.isHeld() || ! shared.wasBusy() || ! claimOwnFolder())
        claim = std::move (shared);
}

bool ScratchOwnership::claimOwnFolder()
{
    const auto copies = dataFolder.getChildFile (kCopiesFolderName);

    if (! copies.createDirectory())
        return false;

    // Made under a hidden name and renamed once its lock is held, so that no start ever finds
    // the folder without its lock.
    const auto making = copies.getChildFile (kMakingPrefix + juce::Uuid().toDashedString());

    if (! making.createDirectory())
        return false;

    auto taken = LockFileClaim::take (making.getChildFile (kCopyLockName));

    if (! taken.isHeld())
    {
        making.deleteRecursively();
        return false;
    }

    const auto name = juce::Time::getCurrentTime().formatted (kTimestampFormat) + "-" + juce::String ((int) ::getpid());

    for (int suffix = 1; suffix < 100; ++suffix)
    {
        const auto target = copies.getChildFile (suffix == 1 ? name : name + "-" + juce::String (suffix));

        if (renameNoReplace (making, target))
        {
            claim = std::move (taken);
            ownFolder = target;
            return true;
        }

        if (errno != EEXIST)
            break;
    }

    making.deleteRecursively();
    return false;
}

void ScratchOwnership::release (bool keepScratch)
{
    if (! ownsSharedFolders())
    {
        if (! keepScratch)
            ScratchFolderSwap (dataFolder).remove (getScratchFolder());

        if (const auto recovery = getRecoveryFolder(); ! recovery.getChildFile ("snapshot").exists())
            recovery.deleteRecursively();

        if (ownFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles) <= 1)
            ownFolder.deleteRecursively();
    }

    claim.release();
}

juce::File ScratchOwnership::getScratchFolder() const
{
    return ownsSharedFolders() ? dataFolder.getChildFile ("scratch") : ownFolder.getChildFile ("scratch");
}

juce::File ScratchOwnership::getRecoveryFolder() const
{
    return ownsSharedFolders() ? dataFolder.getChildFile ("recovery") : ownFolder.getChildFile ("recovery");
}

void ScratchOwnership::noteRecoveryTarget (const juce::File& projectXml) const
{
    if (ownsSharedFolders())
        return;

    const auto folder = getRecoveryFolder();
    folder.createDirectory();
    folder.getChildFile (kRecoveryTargetName).replaceWithText (projectXml.getFullPathName());
}

//==============================================================================
juce::Array<juce::File> ScratchOwnership::adoptLeftovers (const juce::File& library, juce::StringArray& log) const
{
    juce::Array<juce::File> adopted;
    const auto copies = dataFolder.getChildFile (kCopiesFolderName);

    if (! copies.isDirectory() || copies.isSymbolicLink())
        return adopted;

    ScratchFolderSwap swap (dataFolder);

    for (const auto& folder : copies.findChildFiles (juce::File::findDirectories, false, "*", juce::File::FollowSymlinks::no))
    {
        if (folder == ownFolder || folder.isSymbolicLink())
            continue;

        const auto making = folder.getFileName().startsWith (kMakingPrefix);
        const auto held = LockFileClaim::take (folder.getChildFile (kCopyLockName), false);

        // Its copy still runs, or it is no folder this class made.
        if (! held.isHeld())
        {
            if (making && ! held.wasBusy()
                && juce::Time::getCurrentTime().toMilliseconds() - folder.getCreationTime().toMilliseconds() > kAbandonedMakingMs)
                folder.deleteRecursively();

            continue;
        }

        auto keep = false;
        const auto moveIntoLibrary = [&] (const juce::File& project, const juce::String& name) {
            swap.repair (project);

            if (making || ! holdsAnything (project))
                return;

            library.createDirectory();
            const auto target = freeTarget (library, name);

            if (renameNoReplace (project, target))
            {
                adopted.add (target);
                log.add ("Loops another copy left in " + project.getFullPathName() + " are kept in the library as " + target.getFileName());
            }
            else
            {
                keep = true;
                log.add ("Could not move the loops another copy left in " + project.getFullPathName() + " into the library");
            }
        };

        const auto scratch = folder.getChildFile ("scratch");
        moveIntoLibrary (scratch, kScratchPrefix + lastWrittenStamp (scratch));

        const auto recovery = folder.getChildFile ("recovery");
        const auto copy = recovery.getChildFile ("snapshot");
        moveIntoLibrary (copy, recoveryTargetName (recovery) + kAutosaveInfix + lastWrittenStamp (copy));

        if (! keep)
            folder.deleteRecursively();
    }

    return adopted;
}

} // namespace bramble
