#pragma once

#include "projects/LockFileClaim.h"

namespace bramble
{

//==============================================================================
/**
    Which scratch project and recovery folder a copy of the program writes, so that no copy's
    autosave replaces another's. The first copy on a data folder claims its shared "scratch"
    and "recovery" (the lock file "scratch.lock" beside them) for as long as it runs; each copy
    that starts meanwhile claims a folder of its own in "second-copies", holding its scratch
    project, its recovery copy and the lock file that says it still runs. A copy that ends, or
    dies, holds nothing: the next start moves what its folder kept into the library under a
    name that says what it is (adoptLeftovers).

    Only the copy that owns the shared folders names the last project and the recovery copy in
    the settings; a second copy writes the recovery copy's project beside the copy.

    Message thread.
*/
class ScratchOwnership
{
public:
    /** Claims the shared folders of dataFolder, else a folder of this copy's own. When neither
        lock can be had (a folder that cannot be written) the shared folders are used, as by a
        single copy.
    */
    explicit ScratchOwnership (const juce::File& dataFolder);

    /** Removes what this copy's own folder holds that nothing needs: the scratch project unless
        keepScratch, an empty recovery folder, and the folder itself when nothing is left.
        Releases the claim. Nothing happens for the shared folders.
    */
    void release (bool keepScratch);

    bool ownsSharedFolders() const noexcept { return ownFolder == juce::File(); }

    /** This copy's own folder in "second-copies", or none for the shared folders. */
    const juce::File& getOwnFolder() const noexcept { return ownFolder; }

    juce::File getScratchFolder() const;
    juce::File getRecoveryFolder() const;

    /** A second copy writes the project its recovery copy belongs to beside the copy; nothing
        for the shared folders, whose target the settings name.
    */
    void noteRecoveryTarget (const juce::File& projectXml) const;

    /** Moves what the copies that no longer run left in "second-copies" into library: a scratch
        project holding a track as "scratch of a second copy <time>", a recovery copy holding
        one as "<project> autosave of a second copy <time>" (the time of its last write). A
        folder is removed once nothing of it is left to keep; one whose copy still runs is not
        touched. Returns the folders made in the library; each move, and each that failed, is
        added to log.
    */
    juce::Array<juce::File> adoptLeftovers (const juce::File& library, juce::StringArray& log) const;

    static constexpr auto kSharedLockName = "scratch.lock";
    static constexpr auto kCopiesFolderName = "second-copies";
    static constexpr auto kCopyLockName = "running.lock";
    static constexpr auto kRecoveryTargetName = "target";
    static constexpr auto kScratchPrefix = "scratch of a second copy ";
    static constexpr auto kAutosaveInfix = " autosave of a second copy ";

    /** A recovery target file longer than this is not read. */
    static constexpr juce::int64 kMaxTargetBytes = 4096;

private:
    juce::File dataFolder, ownFolder;
    LockFileClaim claim;

    bool claimOwnFolder();

    JUCE_DECLARE_NON_COPYABLE (ScratchOwnership)
};

} // namespace bramble
