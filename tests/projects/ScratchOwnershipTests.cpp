/*
 * These tests check the file lock that marks a running copy of the program, and how several copies
 * share out their project folders and hand them on. Lock tests hold a file in this process or in a
 * forked child, and expect a claim to be refused until the holder lets go or dies. Ownership tests
 * build several ScratchOwnership objects on one data folder, each standing for a running copy, and
 * let one go out of scope to stand for its end. The order of construction matters: the first
 * object gets the shared folders and later ones get their own. Projects are told apart by their
 * number of tracks.
 */
#include "ProjectTestTools.h"
#include "TestEnvironment.h"

#include "projects/LockFileClaim.h"
#include "projects/ProjectSave.h"
#include "projects/ScratchFolderSwap.h"
#include "projects/ScratchOwnership.h"

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bramble::test
{
namespace
{
//==============================================================================
/** Writes a whole project with tracks of 480 samples into folder. */
void writeProject (const juce::File& folder, int tracks)
{
    ProjectPersistence::ProjectSnapshot snapshot;
    snapshot.sampleRate = 48000.0;
    // The snapshot's count is at least 2 even for a project with no tracks. tracksIn counts the
    // recorded tracks instead, so a project written with 0 tracks is not reported as 2.
    snapshot.trackCount = juce::jmax (2, tracks);

    for (int i = 0; i < tracks; ++i)
        snapshot.tracks.push_back (makeTrack (i, 2, 480, i + 1));

    ASSERT_TRUE (ProjectPersistence::saveProject (snapshot, folder, folder).ok);
}

int tracksIn (const juce::File& folder)
{
    const auto metadata = ProjectPersistence::loadProjectMetadata (folder.getChildFile ("project.xml"), 0);
    // A project that loads without tracks gives 0 and one that cannot be loaded gives -1, so an
    // empty project and a missing one stay distinct.
    return metadata.ok ? (int) metadata.tracks.size() : -1;
}

/** A process that takes the lock with plain system calls, says so on a pipe and waits to be killed. */
pid_t holdInChild (const juce::File& lockFile)
{
    // The path is turned into a string before the fork, so that the child has only system calls
    // left to make.
    const auto path = lockFile.getFullPathName().toStdString();
    int ready[2];
    EXPECT_EQ (::pipe (ready), 0);
    const auto child = ::fork();

    if (child == 0)
    {
        const auto fd = ::open (path.c_str(), O_RDWR | O_CREAT, 0600);
        // LOCK_NB makes a lock that is already taken fail at once, so the child can report 'n'
        // instead of hanging in flock().
        const char held = fd >= 0 && ::flock (fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
        // The byte is sent whether or not the lock was taken, so the parent's read returns in both
        // cases and the check on 'y' tells them apart.
        [[maybe_unused]] const auto written = ::write (ready[1], &held, 1);
        ::pause();
        ::_exit (0);
    }

    ::close (ready[1]);
    char held = 0;
    // Once this read returns, the child has tried for the lock, so callers can count on it being
    // held as soon as they have the process id.
    EXPECT_EQ (::read (ready[0], &held, 1), 1);
    ::close (ready[0]);
    EXPECT_EQ (held, 'y');
    return child;
}

void killAndReap (pid_t child)
{
    ::kill (child, SIGKILL);
    // Waiting for the child matters: the kernel drops its lock as its descriptors close, and only
    // after waitpid() is that sure to have happened. A claim tried straight after kill() could
    // still find the file busy.
    int status = 0;
    ::waitpid (child, &status, 0);
}

//==============================================================================
TEST (LockFileClaim, OneHolderAtATimeInAProcessOrAcrossThemAndNoneAfterTheHolderDies)
{
    const auto folder = makeScratchFolder ("lock-claim");
    const auto file = folder.getChildFile ("held.lock");

    {
        // The claim is not const, because release() is called on it before the scope ends.
        auto first = LockFileClaim::take (file);
        ASSERT_TRUE (first.isHeld());
        EXPECT_TRUE (file.existsAsFile());

        // The file is refused to a second claim in the same process too, not only to other
        // processes.
        const auto second = LockFileClaim::take (file);
        EXPECT_FALSE (second.isHeld());
        EXPECT_TRUE (second.wasBusy());

        first.release();
        // This claim is a temporary that ends with the statement, which leaves the file free for
        // the next block.
        EXPECT_TRUE (LockFileClaim::take (file).isHeld());
    }

    // A program the holder starts does not keep the lock after the holder lets it go.
    {
        auto held = LockFileClaim::take (file);
        ASSERT_TRUE (held.isHeld());
        juce::ChildProcess sleeper;
        // The program is started while the lock is held and sleeps far longer than the check
        // takes, so an inherited descriptor would keep the file busy. The 0 asks for none of its
        // output to be captured.
        ASSERT_TRUE (sleeper.start ("sleep 30", 0));
        held.release();

        // Until the program has replaced itself, the fork still holds the descriptor.
        EXPECT_TRUE (waitUntil ([&file] { return LockFileClaim::take (file).isHeld(); })) << "the started program inherited the lock";
        sleeper.kill();
    }

    // Another process holds it until it is killed.
    const auto child = holdInChild (file);
    const auto whileAlive = LockFileClaim::take (file);
    EXPECT_FALSE (whileAlive.isHeld());
    // Busy means that someone else holds the lock, which sets this refusal apart from a file that
    // cannot serve as a lock at all.
    EXPECT_TRUE (whileAlive.wasBusy());
    killAndReap (child);
    EXPECT_TRUE (LockFileClaim::take (file).isHeld());
}

TEST (LockFileClaim, ALinkAFolderOrAMissingFileIsNeverHeldNorBusy)
{
    const auto folder = makeScratchFolder ("lock-claim-bad");
    const auto target = folder.getChildFile ("target.lock");
    // The target exists, so the link is refused for being a link and not because it leads nowhere.
    target.create();
    const auto link = folder.getChildFile ("link.lock");
    ASSERT_TRUE (target.createSymbolicLink (link, true));
    folder.getChildFile ("dir.lock").createDirectory();

    // The flag is the create argument of take(). The link and the folder are refused even when
    // creating is allowed, while the missing file is tried without it.
    const std::pair<juce::File, bool> cases[] = {
        { link, true },
        { folder.getChildFile ("dir.lock"), true },
        { folder.getChildFile ("missing.lock"), false },
    };

    for (const auto& [file, create] : cases)
    {
        const auto claim = LockFileClaim::take (file, create);
        EXPECT_FALSE (claim.isHeld()) << file.getFileName();
        EXPECT_FALSE (claim.wasBusy()) << file.getFileName();
    }

    // A claim made without the create flag must leave no file behind.
    EXPECT_FALSE (folder.getChildFile ("missing.lock").exists());
}

//==============================================================================
TEST (ScratchOwnership, TheFirstCopyOwnsTheSharedFoldersAndEachFurtherOneAFolderOfItsOwn)
{
    const auto data = makeScratchFolder ("ownership-data");
    // Held by pointer so that this copy can be ended in the middle of the test while the other two
    // keep running.
    auto first = std::make_unique<ScratchOwnership> (data);
    ASSERT_TRUE (first->ownsSharedFolders());
    EXPECT_EQ (first->getScratchFolder(), data.getChildFile ("scratch"));
    EXPECT_EQ (first->getRecoveryFolder(), data.getChildFile ("recovery"));

    // Both are built while the first is alive, so each finds the shared folders taken. They live
    // to the end of the test, so they are still running when the first one ends.
    const ScratchOwnership second (data), third (data);

    for (const auto* copy : { &second, &third })
    {
        ASSERT_FALSE (copy->ownsSharedFolders());
        EXPECT_EQ (copy->getOwnFolder().getParentDirectory(), data.getChildFile (ScratchOwnership::kCopiesFolderName));
        EXPECT_EQ (copy->getScratchFolder(), copy->getOwnFolder().getChildFile ("scratch"));
        EXPECT_EQ (copy->getRecoveryFolder(), copy->getOwnFolder().getChildFile ("recovery"));
        EXPECT_TRUE (copy->getOwnFolder().getChildFile (ScratchOwnership::kCopyLockName).existsAsFile());
    }

    EXPECT_NE (second.getOwnFolder(), third.getOwnFolder());
    // The search matches names that start with a dot, directly inside the copies folder.
    EXPECT_TRUE (data.getChildFile (ScratchOwnership::kCopiesFolderName).findChildFiles (juce::File::findDirectories, false, ".*").isEmpty())
        << "no folder is left under its hidden name";

    // Once the first ends, the next start owns the shared folders though the others still run.
    first.reset();
    EXPECT_TRUE (ScratchOwnership (data).ownsSharedFolders());

    // A second copy that cannot make its folder writes the shared ones, as a single copy would.
    const auto blocked = makeScratchFolder ("ownership-blocked");
    // A plain file at this path makes it impossible to create a folder for a further copy.
    blocked.getChildFile (ScratchOwnership::kCopiesFolderName).replaceWithText ("a file in the folder's place");
    // Holding the shared lock by hand plays the part of a first copy that is already running.
    const auto otherHeld = LockFileClaim::take (blocked.getChildFile (ScratchOwnership::kSharedLockName));
    // The answer is true although the lock is held elsewhere, so ownsSharedFolders() tells which
    // folders a copy writes to and not whether it holds the lock.
    EXPECT_TRUE (ScratchOwnership (blocked).ownsSharedFolders());
}

TEST (ScratchOwnership, WhatEndedCopiesLeftMovesIntoTheLibraryAndARunningCopysFolderStays)
{
    const auto data = makeScratchFolder ("ownership-leftovers");
    const auto library = data.getChildFile ("Loops");
    // Built before the running copy, so this object has the shared folders and the next one gets a
    // folder of its own.
    const ScratchOwnership owner (data);
    const auto running = std::make_unique<ScratchOwnership> (data);
    writeProject (running->getScratchFolder(), 1);

    struct Leftover
    {
        const char* name;
        // Fills the folders of a copy that is about to end. It runs while that copy still holds
        // its claim.
        std::function<void (const ScratchOwnership&)> arrange;
        // Runs in step with tracks: entry i of both describes the i-th adopted folder. Empty lists
        // mean that nothing is adopted.
        juce::StringArray adoptedPrefixes;
        juce::Array<int> tracks;
    };

    const Leftover cases[] = {
        { "a scratch project with two loops",
          [] (const ScratchOwnership& c) { writeProject (c.getScratchFolder(), 2); },
          { ScratchOwnership::kScratchPrefix },
          { 2 } },
        { "a scratch write killed before its swap and a recovery copy of Jam",
          [library] (const ScratchOwnership& c) {
              // Only the .new sibling is written and scratch itself is missing, so adoption has to
              // finish the swap before there is a project to move.
              writeProject (ScratchFolderSwap::newFolderFor (c.getScratchFolder()), 1);
              writeProject (c.getRecoveryFolder().getChildFile ("snapshot"), 3);
              // Notes which project the recovery copy belongs to. The adopted folder's name starts
              // with "Jam", taken from the folder that holds this project.xml.
              c.noteRecoveryTarget (library.getChildFile ("Jam").getChildFile ("project.xml"));
          },
          { ScratchOwnership::kScratchPrefix, juce::String ("Jam") + ScratchOwnership::kAutosaveInfix },
          { 1, 3 } },
        { "an empty scratch project", [] (const ScratchOwnership& c) { writeProject (c.getScratchFolder(), 0); }, {}, {} },
        { "nothing written", [] (const ScratchOwnership&) {}, {}, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case starts with an empty library, so names taken by an earlier case cannot change
        // the ones checked here.
        library.deleteRecursively();
        juce::File leftFolder;

        {
            // Ends as a killed copy does: the claim goes, the folder stays.
            const ScratchOwnership ended (data);
            c.arrange (ended);
            // The path is saved while the object exists, because the checks on the folder come
            // after its end.
            leftFolder = ended.getOwnFolder();
        }

        juce::StringArray log;
        const auto adopted = owner.adoptLeftovers (library, log);

        // Fatal on purpose, as the loop below uses the same index for both lists.
        ASSERT_EQ (adopted.size(), c.adoptedPrefixes.size()) << log.joinIntoString ("\n");
        EXPECT_EQ (log.size(), adopted.size());

        for (int i = 0; i < adopted.size(); ++i)
        {
            EXPECT_EQ (adopted[i].getParentDirectory(), library);
            EXPECT_TRUE (adopted[i].getFileName().startsWith (c.adoptedPrefixes[i])) << adopted[i].getFileName();
            EXPECT_EQ (tracksIn (adopted[i]), c.tracks[i]);
            EXPECT_TRUE (ScratchFolderSwap::isComplete (adopted[i]));
            EXPECT_TRUE (log[i].contains (adopted[i].getFileName())) << log[i];
        }

        EXPECT_FALSE (leftFolder.exists()) << "the ended copy's folder goes once its loops are moved";
        EXPECT_EQ (tracksIn (running->getScratchFolder()), 1) << "the running copy's scratch is not touched";
    }

    // A leftover name already taken in the library gets a free one.
    for (int round = 0; round < 2; ++round)
    {
        const ScratchOwnership ended (data);
        writeProject (ended.getScratchFolder(), 1);
        // Both project files get the same modification time, so that the two leftovers want the
        // same name in the library.
        ended.getScratchFolder().getChildFile ("project.xml").setLastModificationTime (juce::Time (2026, 0, 1, 12, 0));
    }

    library.deleteRecursively();
    juce::StringArray log;
    const auto adopted = owner.adoptLeftovers (library, log);
    ASSERT_EQ (adopted.size(), 2);
    EXPECT_NE (adopted[0], adopted[1]);
    // Either of the two may have been moved first, so the "_2" suffix is accepted on both.
    EXPECT_TRUE (adopted[1].getFileName().endsWith ("_2") || adopted[0].getFileName().endsWith ("_2"));
}

TEST (ScratchOwnership, AnEndingSecondCopyKeepsOnlyWhatTheNextStartNeeds)
{
    const auto data = makeScratchFolder ("ownership-release");
    const ScratchOwnership owner (data);

    struct Case
    {
        const char* name;
        // The first flag is what release() is given, and the second says whether a snapshot is
        // written first. A recovery copy keeps the copy's folder even when its scratch goes, as
        // the last row shows.
        bool keepScratch, withRecoveryCopy;
        bool scratchKept, folderKept;
    };

    const Case cases[] = {
        { "the scratch project is current", true, false, true, true },
        { "a named project is current", false, false, false, false },
        { "a named project with its recovery copy", false, true, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScratchOwnership copy (data);
        writeProject (copy.getScratchFolder(), 1);
        // The recovery folder is made in every case, so the first two rows also prove that an
        // empty one is removed.
        copy.getRecoveryFolder().createDirectory();

        if (c.withRecoveryCopy)
            writeProject (copy.getRecoveryFolder().getChildFile ("snapshot"), 1);

        // Read before release(), since the folder and its lock file are looked up again
        // afterwards.
        const auto folder = copy.getOwnFolder();
        copy.release (c.keepScratch);

        EXPECT_EQ (copy.getScratchFolder().isDirectory(), c.scratchKept);
        EXPECT_EQ (folder.isDirectory(), c.folderKept);
        EXPECT_EQ (copy.getRecoveryFolder().isDirectory(), c.withRecoveryCopy);
        // The claim has to be free even when the folder stays. Passing false keeps this check from
        // creating a lock file.
        EXPECT_FALSE (LockFileClaim::take (folder.getChildFile (ScratchOwnership::kCopyLockName), false).wasBusy());
    }

    // The owner of the shared folders leaves them as they are.
    ScratchOwnership shared (makeScratchFolder ("ownership-release-shared"));
    writeProject (shared.getScratchFolder(), 1);
    // The same call removed the scratch project in two of the cases above. Here it must not,
    // because the folder is shared and not the copy's own.
    shared.release (false);
    EXPECT_EQ (tracksIn (shared.getScratchFolder()), 1);
}

} // namespace
} // namespace bramble::test
