/*
 * These tests run real saves in a temporary data folder and check what is on disk after a folder
 * is swapped, repaired or cleared of leftovers. Each copy of a project is written with its own
 * sample count, so the length read back tells which copy survived. Most interrupted states are
 * laid out by hand, with a failing write callback, a truncated WAV or stray files. The in-place
 * write test instead forks a second process and uses a pipe to fix the order in which the two
 * writers start.
 */
#include "ProjectTestTools.h"

#include "projects/LockFileClaim.h"
#include "projects/ProjectSave.h"
#include "projects/ScratchFolderSwap.h"

#include <sys/wait.h>
#include <unistd.h>

namespace bramble::test
{
namespace
{
//==============================================================================
/** A data folder holding "scratch" and its swap siblings, each written by a real save. */
struct SwapFixture : public ::testing::Test
{
    // Members are initialised in the order they are declared, and both scratch and swap are built
    // from data, so data has to stay first.
    juce::File data = makeScratchFolder ("swap-data");
    juce::File scratch = data.getChildFile ("scratch");
    ScratchFolderSwap swap { data };

    /** A whole project folder with one track of the given length. */
    static void writeProject (const juce::File& folder, int samples)
    {
        ProjectPersistence::ProjectSnapshot snapshot;
        snapshot.sampleRate = 48000.0;
        snapshot.trackCount = 2;
        snapshot.tracks.push_back (makeTrack (0, 2, samples));
        // A fatal assertion inside a helper returns from the helper alone. The calling test
        // carries on after a failed save and then also fails at its own length checks.
        ASSERT_TRUE (ProjectPersistence::saveProject (snapshot, folder, folder).ok);
    }

    /** The recorded length of the folder's first track, or -1. */
    static int lengthIn (const juce::File& folder)
    {
        // A load that fails and a project without tracks both give -1. No test here writes a track
        // of negative length, so -1 cannot be mistaken for a real result.
        const auto metadata = ProjectPersistence::loadProjectMetadata (folder.getChildFile ("project.xml"), 0);
        return metadata.ok && ! metadata.tracks.empty() ? metadata.tracks.front().lengthSamples : -1;
    }

    /** Cuts the first track's WAV short, as a write killed half way leaves it. */
    static void truncateTrack (const juce::File& folder)
    {
        // The name is that of the track written at index 0, the one track writeProject saves.
        const auto wav = folder.getChildFile ("track-01.wav");
        juce::FileOutputStream out (wav);
        // The stream opens the existing file without clearing it, and truncate() cuts at the
        // current position. Without this seek the position would be the end of the file and
        // nothing would be cut.
        out.setPosition (wav.getSize() / 2);
        out.truncate();
    }
};

//==============================================================================
TEST_F (SwapFixture, WriteAndSwapReplacesTheFolderWholeAndLeavesNoSibling)
{
    writeProject (scratch, 100);

    // The callback gets the folder it has to fill and reports through its Result. It writes 200
    // samples against the 100 already in scratch, so reading 200 afterwards proves that the new
    // copy took the old one's place.
    const auto result = swap.writeAndSwap (scratch, [] (const juce::File& fresh) {
        writeProject (fresh, 200);
        return juce::Result::ok();
    });

    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_EQ (lengthIn (scratch), 200);
    EXPECT_TRUE (ScratchFolderSwap::isComplete (scratch));
    EXPECT_FALSE (ScratchFolderSwap::newFolderFor (scratch).exists());
    EXPECT_FALSE (ScratchFolderSwap::oldFolderFor (scratch).exists());
}

TEST_F (SwapFixture, AFailedWriteKeepsTheOldFolderAndDropsThePartialOne)
{
    writeProject (scratch, 100);
    // File::create() also makes the missing parent directories, so this one call leaves a .new
    // folder with a stray file in it.
    ScratchFolderSwap::newFolderFor (scratch).getChildFile ("stale").create();

    const auto result = swap.writeAndSwap (scratch, [] (const juce::File& fresh) {
        // This check runs in the middle of the swap, the only moment at which the emptied .new
        // folder can be seen. After the call the folder is gone either way.
        EXPECT_FALSE (fresh.getChildFile ("stale").exists()) << "a leftover .new is cleared before the write";
        fresh.getChildFile ("half").create();
        return juce::Result::fail ("disk full");
    });

    // The callback's own message has to come through unchanged, without any text added by the
    // swap.
    EXPECT_EQ (result.getErrorMessage(), "disk full");
    // Length 100 is the project written before the failed attempt, so the failure cost the user
    // nothing already saved.
    EXPECT_EQ (lengthIn (scratch), 100);
    EXPECT_FALSE (ScratchFolderSwap::newFolderFor (scratch).exists());
}

TEST_F (SwapFixture, AFailedMoveIntoPlacePutsTheOldFolderBack)
{
    writeProject (scratch, 100);

    // A write that reports success but leaves no folder: the move into place finds nothing.
    const auto result = swap.writeAndSwap (scratch, [] (const juce::File& fresh) {
        // The project is saved in full and then deleted, so the callback's ok() is the only sign
        // of success and the fault shows up at the later move.
        writeProject (fresh, 200);
        fresh.deleteRecursively();
        return juce::Result::ok();
    });

    EXPECT_EQ (result.getErrorMessage(), "could not move " + ScratchFolderSwap::newFolderFor (scratch).getFullPathName() + " into place");
    EXPECT_EQ (lengthIn (scratch), 100);
    EXPECT_TRUE (ScratchFolderSwap::isComplete (scratch));
    // The .old sibling must be gone as well: the 100-sample project is back under its own name
    // rather than lying on disk twice.
    EXPECT_FALSE (ScratchFolderSwap::oldFolderFor (scratch).exists());
}

TEST_F (SwapFixture, AFirstWriteNeedsNoOldFolder)
{
    // getChildFile only builds a path, so scratch does not exist yet and there is nothing to set
    // aside before the new folder moves in.
    const auto result = swap.writeAndSwap (scratch, [] (const juce::File& fresh) {
        writeProject (fresh, 50);
        return juce::Result::ok();
    });

    ASSERT_TRUE (result.wasOk());
    EXPECT_EQ (lengthIn (scratch), 50);
}

//==============================================================================
// Each row lays out what a killed write can leave, then repairs at start.
struct Leftovers
{
    // The name also becomes the suffix of the generated test name, so it must be unique in the
    // table and hold only letters, digits and underscores.
    const char* name;
    // These flags say which folders exist before the repair. freshComplete is read only when fresh
    // is set. The lengths identify the source: 100 for the current folder, 300 for the .new one
    // and 200 for the .old one.
    bool current, fresh, freshComplete, old;
    int expectedLength; // -1: no folder afterwards
};

class SwapRepair : public SwapFixture, public ::testing::WithParamInterface<Leftovers>
{
};

TEST_P (SwapRepair, LeavesOneCompleteFolderAndNoLeftovers)
{
    const auto& row = GetParam();

    // Each row is played twice, once for a folder directly under data and once for one nested a
    // level deeper. The second needs its parent made first, which is why createDirectory() runs at
    // the top of the loop.
    for (const auto& folder : { scratch, data.getChildFile ("recovery").getChildFile ("snapshot") })
    {
        folder.getParentDirectory().createDirectory();

        if (row.current)
            writeProject (folder, 100);

        if (row.fresh)
        {
            writeProject (ScratchFolderSwap::newFolderFor (folder), 300);

            // The cut comes after a full save, so project.xml is in place and only the audio is
            // short. A repair that looked for project.xml alone would take this folder for a good
            // one.
            if (! row.freshComplete)
                truncateTrack (ScratchFolderSwap::newFolderFor (folder));
        }

        if (row.old)
            writeProject (ScratchFolderSwap::oldFolderFor (folder), 200);

        // Repair gets only the folder's final path and has to find the .new and .old siblings from
        // it.
        swap.repair (folder);

        EXPECT_EQ (lengthIn (folder), row.expectedLength) << folder.getFullPathName();
        EXPECT_FALSE (ScratchFolderSwap::newFolderFor (folder).exists());
        EXPECT_FALSE (ScratchFolderSwap::oldFolderFor (folder).exists());

        // In the rows that expect -1 no folder is left, so there is nothing whose completeness
        // could be checked.
        if (row.expectedLength >= 0)
        {
            EXPECT_TRUE (ScratchFolderSwap::isComplete (folder));
        }
    }
}

// The rows fix an order of preference. An existing current folder stays at 100 beside a partial
// .new or an .old one. Without it a complete .new wins, so completeNewAndOld gives 300. A partial
// .new loses to .old, so partialNewAndOld gives 200, and with no .old beside it nothing is kept.
INSTANTIATE_TEST_SUITE_P (
    Table, SwapRepair,
    ::testing::Values (Leftovers { "nothing", false, false, false, false, -1 },
                       Leftovers { "partialNewOnly", false, true, false, false, -1 },
                       Leftovers { "partialNewBesideCurrent", true, true, false, false, 100 },
                       Leftovers { "completeNewOnly", false, true, true, false, 300 },
                       Leftovers { "oldOnly", false, false, false, true, 200 },
                       Leftovers { "completeNewAndOld", false, true, true, true, 300 },
                       Leftovers { "partialNewAndOld", false, true, false, true, 200 },
                       Leftovers { "oldBesideCurrent", true, false, false, true, 100 }),
    [] (const ::testing::TestParamInfo<Leftovers>& row) { return std::string (row.param.name); });

TEST_F (SwapFixture, IsCompleteNeedsProjectXmlAndEveryRecordedSize)
{
    EXPECT_FALSE (ScratchFolderSwap::isComplete (scratch));
    writeProject (scratch, 100);
    EXPECT_TRUE (ScratchFolderSwap::isComplete (scratch));
    // Only the WAV changes between the two checks, so the answer can turn to false only because a
    // size no longer matches.
    truncateTrack (scratch);
    EXPECT_FALSE (ScratchFolderSwap::isComplete (scratch));
}

TEST_F (SwapFixture, ImportStagingLeftInTheLibraryGoesAndProjectsStay)
{
    const auto library = data.getChildFile ("Loops");
    const auto prefix = juce::String (ProjectPersistence::kImportStagingPrefix);
    // An ordinary project whose name lacks the staging prefix, which the clean-up has to pass
    // over.
    writeProject (library.getChildFile ("Jam"), 10);

    enum class Holds
    {
        // The default for a row: a saved project of 20 samples, so that wrongly removing the
        // folder would mean losing real content.
        project,
        nothing,
        markerTemporary, // the marker's temporary file, as a kill before its rename leaves it
        bigHiddenFile,
    };

    struct Folder
    {
        juce::String name;
        const char* marker; // what its marker holds; null for none, "=" for its own name
        bool removed;
        bool importRunning = false; // its import holds the marker's lock (another copy's)
        Holds holds = Holds::project;
    };

    // Builds a name with the prefix followed by an id in the 8-4-4-4-12 form. The rows using it
    // differ only in the last group.
    const auto id = [&prefix] (const char* last) { return prefix + "0f6c2a7e-5b1d-4c3e-9a8f-" + last; };

    // With a marker, the folder goes only if the marker holds the folder's own name and nobody has
    // it locked: "1234" goes, while "other" and "running" stay. Without one, it goes only if its
    // name has the id form and it holds nothing but a marker's temporary file at most. So "empty"
    // stays for its name, and the last two id rows stay for their content.
    const Folder folders[] = {
        { prefix + "1234", "=", true },
        { prefix + "mine", nullptr, false },
        { prefix + "other", "__bramble_import_staging_1234", false },
        { prefix + "running", "=", false, true },
        // Killed before its marker was in place: only a folder named by a fresh id goes.
        { id ("000000000001"), nullptr, true, false, Holds::nothing },
        { id ("000000000002"), nullptr, true, false, Holds::markerTemporary },
        { id ("000000000003"), nullptr, false, false, Holds::project },
        { id ("000000000004"), nullptr, false, false, Holds::bigHiddenFile },
        { prefix + "empty", nullptr, false, false, Holds::nothing },
    };

    // The claims live until the end of the test, so the "running" folder is locked during both
    // clean-up calls.
    std::vector<LockFileClaim> running;

    for (const auto& f : folders)
    {
        const auto folder = library.getChildFile (f.name);

        if (f.holds == Holds::project)
            writeProject (folder, 20);
        else
            ASSERT_TRUE (folder.createDirectory());

        // The text is the first ten characters of the folder's name, a marker whose writing was
        // cut off.
        if (f.holds == Holds::markerTemporary)
            folder.getChildFile ("._temp1a2b3c.bramble-import-staging").replaceWithText (f.name.substring (0, 10));

        // A hidden file of 300 bytes that is not a marker's temporary file. Being hidden is not
        // enough for the folder to count as empty.
        if (f.holds == Holds::bigHiddenFile)
            folder.getChildFile (".notes").replaceWithText (juce::String::repeatedString ("x", 300));

        if (f.marker != nullptr)
            folder.getChildFile (ProjectPersistence::kImportStagingMarker).replaceWithText (juce::String (f.marker) == "=" ? f.name : f.marker);

        // The claim is taken after the marker is written, because the false argument means that
        // the lock file is not created if it is missing.
        if (f.importRunning)
            running.push_back (LockFileClaim::take (folder.getChildFile (ProjectPersistence::kImportStagingMarker), false));
    }

    // Three is the number of rows with removed set: "1234" and the first two id rows.
    EXPECT_EQ (swap.removeImportStaging (library), "Removed 3 unfinished import(s) from the library");

    for (const auto& f : folders)
        EXPECT_EQ (library.getChildFile (f.name).exists(), ! f.removed) << f.name;

    EXPECT_EQ (lengthIn (library.getChildFile ("Jam")), 10);
    EXPECT_EQ (lengthIn (library.getChildFile (prefix + "mine")), 20);
    // A second run has nothing left to remove and returns an empty string instead of a message
    // with a count of zero.
    EXPECT_TRUE (swap.removeImportStaging (library).isEmpty());
}

TEST_F (SwapFixture, PartialFilesOfKilledSavesGoAndEverythingElseStays)
{
    const auto library = data.getChildFile ("Loops");
    writeProject (scratch, 10);
    writeProject (library.getChildFile ("Jam"), 20);
    const auto deep = library.getChildFile ("Jam/sub");
    ASSERT_TRUE (deep.createDirectory());

    struct File
    {
        juce::File file;
        bool removed;
    };

    // To be removed, a file needs the leading dot, the ".part-" piece in its name and a place
    // directly in a given folder or in a project folder inside it. Each of the last three rows
    // breaks one of these conditions.
    const File files[] = {
        { scratch.getChildFile (".track-01.wav.part-3f9a1c"), true },
        { library.getChildFile ("Jam/.track-02.wav.part-77aa01"), true },
        { library.getChildFile ("Jam/.project.xml.part-0b1c2d"), true },
        { library.getChildFile (".Loops-index.part-1"), true },
        // Not the temporary files of a save: a user's own, and one level too deep.
        { library.getChildFile ("Jam/track-02.wav.part-77aa01"), false },
        { library.getChildFile ("Jam/.notes"), false },
        { deep.getChildFile (".track-01.wav.part-1"), false },
    };

    for (const auto& f : files)
        ASSERT_TRUE (f.file.replaceWithText ("partial"));

    // A link named like one is not followed, and its target stays.
    const auto target = data.getChildFile ("kept.txt");
    ASSERT_TRUE (target.replaceWithText ("kept"));
    // createSymbolicLink is called on the target and takes the place of the link as its argument,
    // so the link is what lies in Jam under a partial file's name.
    ASSERT_TRUE (target.createSymbolicLink (library.getChildFile ("Jam/.track-03.wav.part-9"), true));

    // The count of 4 matches the rows marked as removed, so the link is not part of it. The
    // "absent" folder does not exist and must neither fail the call nor change the count.
    EXPECT_EQ (swap.removePartialFiles ({ scratch, library, data.getChildFile ("absent") }),
               "Removed 4 partial file(s) that an interrupted save left");

    for (const auto& f : files)
        EXPECT_EQ (f.file.exists(), ! f.removed) << f.file.getFullPathName();

    EXPECT_EQ (target.loadFileAsString(), "kept");
    EXPECT_EQ (lengthIn (scratch), 10);
    EXPECT_EQ (lengthIn (library.getChildFile ("Jam")), 20);
    EXPECT_TRUE (swap.removePartialFiles ({ scratch, library }).isEmpty());
}

TEST_F (SwapFixture, AWriteInPlaceWaitsForAnotherCopysWriteToEnd)
{
    // Another copy of the program writes the named folder in two steps, holding the lock.
    const auto named = data.getChildFile ("Loops").getChildFile ("Jam");
    ASSERT_TRUE (named.createDirectory());
    // The pipe lets the parent wait until the child is inside its write. Without it the parent
    // could take the lock first, and the test would prove nothing.
    int ready[2];
    ASSERT_EQ (::pipe (ready), 0);
    const auto child = ::fork();
    ASSERT_GE (child, 0);

    if (child == 0)
    {
        // The child builds its own swap object on the same data folder. The lock name is derived
        // from that folder, so both processes compete for the same lock.
        const auto written = ScratchFolderSwap (data).writeInPlace (named, [&] (const juce::File& folder) {
            folder.getChildFile ("first").replaceWithText ("1");
            // The byte goes out after "first" and before "second", so the parent wakes while the
            // child's write is half done.
            [[maybe_unused]] const auto sent = ::write (ready[1], "x", 1);
            // The pause keeps the folder half written long enough for a parent that did not wait
            // for the lock to find "second" missing.
            juce::Thread::sleep (300);
            folder.getChildFile ("second").replaceWithText ("2");
            return juce::Result::ok();
        });
        ::_exit (written.wasOk() ? 0 : 1);
    }

    char byte = 0;
    // Blocks until the child has sent its byte from inside the callback.
    ASSERT_EQ (::read (ready[0], &byte, 1), 1);
    bool sawTheWholeWrite = false;
    const auto written = swap.writeInPlace (named, [&] (const juce::File& folder) {
        // Recorded inside the callback, at the moment the parent's write begins. Looking after the
        // call would prove nothing, as the child may have finished by then.
        sawTheWholeWrite = folder.getChildFile ("second").existsAsFile();
        return juce::Result::fail ("refused here");
    });

    int status = 0;
    // The child is reaped before the expectations, so a failed one does not leave a zombie process
    // behind.
    ASSERT_EQ (::waitpid (child, &status, 0), child);
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0);
    EXPECT_TRUE (sawTheWholeWrite) << "the write began while the other copy's ran";
    EXPECT_EQ (written.getErrorMessage(), "refused here");
    ::close (ready[0]);
    ::close (ready[1]);
}

TEST (ScratchFolderSwapLock, NamesDifferPerDataFolderAndAreFileNames)
{
    // Both paths end in the same folder name and differ only higher up, so a lock name made from
    // the last part alone would be the same for two users.
    const auto a = ScratchFolderSwap::lockNameFor (juce::File ("/home/a/.config/Brambletune"));
    const auto b = ScratchFolderSwap::lockNameFor (juce::File ("/home/b/.config/Brambletune"));

    EXPECT_NE (a, b);
    // createLegalFileName strips characters such as slashes. An unchanged result means the name
    // can be used as a single file name.
    EXPECT_EQ (juce::File::createLegalFileName (a), a);
}

} // namespace
} // namespace bramble::test
