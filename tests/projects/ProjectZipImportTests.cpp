/*
 * Checks what a zip import does to a project library: which zips it refuses and in what words,
 * where an accepted project lands, and that a refusal changes nothing on disk. A test builds a zip
 * in the fixture's scratch folder, passes it to importProjectFromZip and reads the error or the
 * project folder from the result. The fixture records the library's content beforehand, and
 * expectUntouched compares against that record. As that check also counts the children of the
 * scratch folder, a test must first delete its zip and the project it imported.
 */
#include "ProjectZipTestTools.h"

#include "projects/ProjectSave.h"
#include "projects/ScratchFolderSwap.h"
#include "projects/TrackFiles.h"

#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

namespace
{

using namespace bramble::ProjectPersistence;
using bramble::test::folderContents;
using bramble::test::makeScratchFolder;
using bramble::test::makeZip;

constexpr auto kXml = "<?xml version=\"1.0\"?><brambletune-project version=\"1\"><tracks/></brambletune-project>";

//==============================================================================
/** A library that already holds Jam and Jam_2, and a file beside it that no zip may reach. */
class ProjectZipImport : public ::testing::Test
{
protected:
    // The snapshot comes last, once both projects are written: a file added to the library after
    // it would count as damage done by the import.
    void SetUp() override
    {
        BRAMBLE_REQUIRE_TOOL ("/usr/bin/python3");

        root = makeScratchFolder ("import");
        library = root.getChildFile ("library");

        for (const auto* name : { "Jam", "Jam_2" })
        {
            library.getChildFile (name).createDirectory();
            library.getChildFile (name).getChildFile ("project.xml").replaceWithText (kXml);
            // The text is the folder's own name, so the two projects differ and writing over one
            // of them shows in the snapshot.
            library.getChildFile (name).getChildFile ("track-01.wav").replaceWithText (name);
        }

        // Lies where the link target ../../victim.txt leads from library/Loop: one step up is
        // library, two are root.
        victim = root.getChildFile ("victim.txt");
        victim.replaceWithText ("the user's own file");
        before = folderContents (library);
    }

    /** The library holds exactly what it held, no staging is left and the victim is whole. */
    void expectUntouched()
    {
        EXPECT_EQ (folderContents (library), before);
        EXPECT_EQ (victim.loadFileAsString(), "the user's own file");
        // The two are library and victim.txt. A zip still lying in root would make it three.
        EXPECT_EQ (root.findChildFiles (juce::File::findFilesAndDirectories, false).size(), 2);
    }

    juce::File zipNamed (const juce::String& name) const { return root.getChildFile (name); }

    juce::File root, library, victim;
    std::map<juce::String, juce::String> before;
};

//==============================================================================
TEST_F (ProjectZipImport, RefusesHostileZipsAndLeavesEverythingAsItWas)
{
    struct Case
    {
        const char* kind;
        juce::String arg;
        juce::String error;
        bool exact;
    };

    // The meaning of arg depends on kind. For declared it is the real size and the claimed one:
    // 1048576:1024 stores a MiB of zeros declared as 1 KiB, while 1024:4096 runs out of data
    // early. For many it is the number of entries besides project.xml, hence 4097 in the message
    // for 4096. In the files row project.xml lies two folders down, which counts as having none.
    const Case cases[] = {
        { "link", "link->../../victim.txt", "Zip holds a symbolic link: Loop/link", true },
        { "link", "dir->/tmp", "Zip holds a symbolic link: Loop/dir", true },
        { "name", "../x", "Zip entry outside the project: ../x", true },
        { "name", "/abs/x", "Zip entry outside the project: /abs/x", true },
        { "name", "a\\..\\..\\x", "Zip entry outside the project: a\\..\\..\\x", true },
        { "name", "~/x", "Zip entry outside the project: ~/x", true },
        { "declared", "1048576:1024", "Extraction failed: entry inflates past its declared size: Loop/track-01.wav", true },
        { "declared", "1024:4096", "Extraction failed: entry ends before its declared size: Loop/track-01.wav", true },
        { "many", "4096", "Zip holds too many entries (4097; at most 4096)", true },
        { "files", "a/b/project.xml,a/b/track-01.wav", "Zip does not contain a project.xml", true },
        { "encrypted", "Loop", "Zip is encrypted (password protected), which the import does not open: Loop/project.xml", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.kind) + " " + c.arg);
        const auto zip = zipNamed ("hostile.zip");
        ASSERT_EQ (makeZip (zip, c.kind, c.arg).exitCode, 0);

        const auto result = importProjectFromZip (zip, library);
        EXPECT_FALSE (result.ok);

        if (c.exact)
            EXPECT_EQ (result.error, c.error);
        else
            EXPECT_TRUE (result.error.startsWith (c.error)) << result.error;

        zip.deleteFile();
        expectUntouched();
    }
}

TEST_F (ProjectZipImport, RefusesZipsWhoseStructureLiesBeforeAnythingIsWritten)
{
    // Loops of at most a second: no file of the project is larger than a MIDI file's cap of
    // 16 MiB, and the whole holds 64 of each and 64 MiB more: 2,112 MiB.
    const ImportLimits oneSecond { 48000 };
    // Pins the sums the table rests on: 64 x 16 MiB twice is 2,048 MiB, and 64 more make 2,112. If
    // a cap changes, these lines fail first and show that the sizes below must move with it.
    ASSERT_EQ (maxImportEntryBytes (oneSecond), kMaxMidiFileBytes);
    ASSERT_EQ (maxImportProjectBytes (oneSecond), 2112LL << 20);

    struct Case
    {
        const char* kind;
        juce::String arg;
        juce::String error;
        // False compares only the beginning, for the row whose message goes on with a size the
        // test leaves open.
        bool exact;
    };

    // 17825792 is 17 x 1048576, one MiB over the cap for a file, and true on both sides. In the
    // spread row 140 x 16 MiB is 2,240 MiB, over the 2,112 allowed, though no entry passes 16 MiB.
    // The zip64-count file holds a single entry; only its end records claim 100000.
    const Case cases[] = {
        { "overlap", "100000", "Zip entries overlap (their data shares bytes of the file): Loop/track-01.wav and Loop/track-02.wav", true },
        { "declared", "16:" + juce::String ((1LL << 30) + 1), "Zip entry claims to unpack to more than its data can give (1.0 GB from ", false },
        { "stored", "declared=100", "Zip entry is damaged (it is stored, but its two sizes differ): Loop/track-01.wav", true },
        { "stored", "damaged", "Extraction failed: entry is damaged (its CRC-32 does not match its bytes): Loop/track-01.wav", true },
        { "zip64-count", "100000", "Zip holds too many entries (100000; at most 4096)", true },
        // Silence deflates a thousandfold: 17 MiB of it is a true stream, larger than any file.
        { "declared", "17825792:17825792", "Zip entry is larger than any file of a project (17.0 MB; at most 16.0 MB): Loop/track-01.wav", true },
        // 140 entries of 16 MiB, each within what 16 KiB of deflate can give.
        { "spread", "140:16384:16777216", "Zip unpacks to 2.2 GB, more than a project holds (at most 2.1 GB)", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.kind) + " " + c.arg);
        const auto zip = zipNamed ("lying.zip");
        ASSERT_EQ (makeZip (zip, c.kind, c.arg).exitCode, 0);

        const auto result = importProjectFromZip (zip, library, nullptr, oneSecond);
        EXPECT_FALSE (result.ok);

        if (c.exact)
            EXPECT_EQ (result.error, c.error);
        else
            EXPECT_TRUE (result.error.startsWith (c.error)) << result.error;

        zip.deleteFile();
        expectUntouched();
    }

    // The same stored entry whole imports, its CRC checked.
    const auto zip = zipNamed ("sound.zip");
    // The word whole matches neither patch in the zip maker, so the entry stays as written. This
    // shows that the stored rows above are refused for their patch and not for being stored.
    ASSERT_EQ (makeZip (zip, "stored", "whole").exitCode, 0);
    const auto result = importProjectFromZip (zip, library, nullptr, oneSecond);
    ASSERT_TRUE (result.ok) << result.error;
    EXPECT_EQ (result.projectFolder.getChildFile ("track-01.wav").loadFileAsString(), juce::String::repeatedString ("sample", 1000));
}

// Does without expectUntouched, because the mount point and the zip lie in root and would break
// its count; the last line checks the small library instead.
TEST_F (ProjectZipImport, ALibraryThatCannotTakeTheZipIsRefusedWithTheRealCause)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a small or read-only volume needs a tmpfs, which only root can mount";

    const auto mountPoint = root.getChildFile ("volume");
    ASSERT_TRUE (mountPoint.createDirectory());

    // 64 MiB free, less than the reserve the import keeps.
    if (::mount ("tmpfs", mountPoint.getFullPathName().toRawUTF8(), "tmpfs", 0, "size=64m") != 0)
        GTEST_SKIP() << "could not mount a tmpfs: " << std::strerror (errno);

    // Created only after the mount has succeeded, so the volume is detached on each way out from
    // here, including a failed ASSERT, which returns from the test. MNT_DETACH works even while
    // something on the volume is still open.
    struct Unmount
    {
        juce::File point;
        ~Unmount() { ::umount2 (point.getFullPathName().toRawUTF8(), MNT_DETACH); }
    } unmount { mountPoint };

    const auto small = mountPoint.getChildFile ("Loops");
    ASSERT_TRUE (small.createDirectory());
    const auto zip = zipNamed ("small.zip");
    ASSERT_EQ (makeZip (zip, "files", "Loop/project.xml,Loop/track-01.wav").exitCode, 0);

    const auto low = importProjectFromZip (zip, small);
    EXPECT_FALSE (low.ok);
    // Only the two ends are compared, which leaves out the size the import works out. The 64 MB
    // free lie below the 256 MB reserve, so even a zip of a few KB is refused.
    EXPECT_TRUE (low.error.startsWith ("Zip needs ")) << low.error;
    EXPECT_TRUE (low.error.endsWith (", and the library's disk has 64.0 MB free, of which the import leaves 256.0 MB untouched")) << low.error;

    // MS_REMOUNT changes the mounted volume in place, so Loops is still there. Without it a
    // second, empty tmpfs would cover the first.
    ASSERT_EQ (::mount ("tmpfs", mountPoint.getFullPathName().toRawUTF8(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64m"), 0) << std::strerror (errno);
    EXPECT_EQ (importProjectFromZip (zip, small).error, "The library is read-only: " + small.getFullPathName());
    EXPECT_EQ (small.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST_F (ProjectZipImport, RefusesALinkThatTheZipToolStored)
{
    BRAMBLE_REQUIRE_TOOL ("zip");

    const auto work = makeScratchFolder ("zip-tool");
    work.getChildFile ("Loop").createDirectory();
    work.getChildFile ("Loop/project.xml").replaceWithText (kXml);
    // The link is created at the path given and points to victim, so an import that wrote through
    // it would change the user's file.
    ASSERT_TRUE (victim.createSymbolicLink (work.getChildFile ("Loop/track-01.wav"), false));

    const auto zip = zipNamed ("linked.zip");
    juce::ChildProcess tool;
    // Runs inside the scratch folder so that entry names begin with Loop/. Without --symlinks, zip
    // would pack the content of victim.txt as an ordinary file and there would be no link to
    // refuse.
    ASSERT_TRUE (tool.start (juce::StringArray { "/bin/sh", "-c", "cd " + work.getFullPathName().quoted ('\'') + " && zip -qr --symlinks " + zip.getFullPathName().quoted ('\'') + " Loop" }));
    tool.waitForProcessToFinish (30000);
    ASSERT_EQ (tool.getExitCode(), 0u);

    EXPECT_EQ (importProjectFromZip (zip, library).error, "Zip holds a symbolic link: Loop/track-01.wav");
    zip.deleteFile();
    expectUntouched();
}

TEST_F (ProjectZipImport, RefusesFilesThatAreNoZips)
{
    // A whole zip in memory, from which the rows below make their damaged copies.
    juce::MemoryBlock valid;
    ASSERT_EQ (makeZip (zipNamed ("valid.zip"), "files", "Loop/project.xml,Loop/track-01.wav").exitCode, 0);
    zipNamed ("valid.zip").loadFileAsData (valid);
    zipNamed ("valid.zip").deleteFile();

    struct Case
    {
        const char* description;
        juce::MemoryBlock bytes;
        const char* error;
    };

    // 100 bytes of the first entry's data cut out: every offset after it is wrong.
    juce::MemoryBlock cut (valid);
    cut.removeSection (60, 100);

    // A zip is read from the end record at its tail. Half a file lacks that record, and the next
    // row leaves it a byte short. The cut row keeps it whole, but the directory offset it gives is
    // now 100 too large.
    const Case cases[] = {
        { "empty", {}, "Zip contains no entries" },
        { "text", juce::MemoryBlock ("just some notes\n", 16), "Zip contains no entries" },
        { "truncated", juce::MemoryBlock (valid.getData(), valid.getSize() / 2), "Zip is truncated or damaged" },
        { "last byte missing", juce::MemoryBlock (valid.getData(), valid.getSize() - 1), "Zip is truncated or damaged" },
        { "cut in the middle", cut, "Zip is truncated or damaged" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        const auto zip = zipNamed ("notes.zip");
        ASSERT_TRUE (zip.create());
        // An empty block must not go through replaceWithData, which deletes the file when given
        // zero bytes; create has already made the empty file that row needs.
        ASSERT_TRUE (c.bytes.isEmpty() || zip.replaceWithData (c.bytes.getData(), c.bytes.getSize()));

        const auto result = importProjectFromZip (zip, library);
        EXPECT_FALSE (result.ok);
        EXPECT_EQ (result.error, c.error);

        zip.deleteFile();
        expectUntouched();
    }

    const auto missing = zipNamed ("absent.zip");
    EXPECT_EQ (importProjectFromZip (missing, library).error, "Zip file does not exist: " + missing.getFullPathName());
}

TEST_F (ProjectZipImport, AFullDiskFailsAndRemovesTheStaging)
{
    const auto zip = zipNamed ("big.zip");
    ASSERT_EQ (makeZip (zip, "files", "Loop/project.xml,Loop/track-01.wav").exitCode, 0);

    // Declared outside the block so that the checks run after the limit is lifted, as it holds for
    // the whole process. The zip is built before it, since a child process would inherit the
    // limit.
    ImportResult result;

    {
        // track-01.wav unpacks to 17 KB: its writes fail at 4 KB.
        const bramble::test::ScopedFileSizeLimit limit (4096);
        result = importProjectFromZip (zip, library);
    }

    EXPECT_FALSE (result.ok);
    EXPECT_TRUE (result.error.startsWith ("Extraction failed: could not write ")) << result.error;

    zip.deleteFile();
    expectUntouched();
}

TEST_F (ProjectZipImport, LandsUnderAFreeNameWithTheFilesOfItsRoot)
{
    struct Case
    {
        const char* zipName;
        const char* entries;
        const char* folder;
        juce::StringArray files;
        // The entry that has to become track-01.wav. makeZip fills such a file with its entry name
        // 1000 times over, so the content tells which entry was unpacked.
        const char* wavEntry;
    };

    const Case cases[] = {
        // At the top: named after the zip, holding every file of it.
        { "take five.zip", "project.xml,track-01.wav,notes/a.txt", "take five", { "notes", "notes/a.txt", "project.xml", "track-01.wav" }, "track-01.wav" },
        // One folder down: that folder travels, the rest of the zip is dropped.
        { "x.zip", "Jam/project.xml,Jam/track-01.wav,stray.txt", "Jam_3", { "project.xml", "track-01.wav" }, "Jam/track-01.wav" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.zipName);
        const auto zip = zipNamed (c.zipName);
        ASSERT_EQ (makeZip (zip, "files", c.entries).exitCode, 0);

        const auto result = importProjectFromZip (zip, library);
        ASSERT_TRUE (result.ok) << result.error;
        EXPECT_EQ (result.projectFolder, library.getChildFile (c.folder));

        juce::StringArray files;

        // The map is sorted by path and lists folders too, so the expected names stand in that
        // order and include notes beside notes/a.txt.
        for (const auto& [path, digest] : folderContents (result.projectFolder))
            files.add (path);

        EXPECT_EQ (files, c.files);
        EXPECT_EQ (result.projectFolder.getChildFile ("track-01.wav").loadFileAsString(), juce::String::repeatedString (c.wavEntry, 1000));

        result.projectFolder.deleteRecursively();
        zip.deleteFile();
        expectUntouched();
    }
}

TEST_F (ProjectZipImport, ReadsNamesByTheirFlagAndRefusesNamesThatAreNoText)
{
    struct Case
    {
        const char* description;
        const char* rawFolder; // hex bytes of the folder's name in the zip
        const char* flag; // "utf8" sets the UTF-8 flag
        // A hex escape in these literals runs on through any hex digit after it. The letters s and
        // J end it; a letter from a to f would be swallowed.
        const char* folder; // UTF-8 of the imported folder's name; null when refused
        const char* error;
    };

    // With the flag clear, bytes are read as code page 437, where E9 is a Greek theta (CE 98 in
    // UTF-8) and FF a no-break space (C2 A0). With it set they must be valid UTF-8: E9 followed by
    // s is not, nor is C0 AF, a slash spread over two bytes. A refused name is quoted with its bad
    // bytes in hex.
    const Case cases[] = {
        { "Latin-1 without the flag", "436166e973", "cp", "Caf\xce\x98s", nullptr },
        { "0xFF first without the flag", "ff4a616d", "cp", "\xc2\xa0Jam", nullptr },
        { "UTF-8 with the flag", "436166c3a973", "utf8", "Caf\xc3\xa9s", nullptr },
        { "box characters without the flag", "c9cdbb", "cp", "\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97", nullptr },
        { "0xFF first with the flag", "ff4a616d", "utf8", nullptr, "Zip entry name is not valid text: \\xFFJam/project.xml" },
        { "Latin-1 with the flag", "436166e973", "utf8", nullptr, "Zip entry name is not valid text: Caf\\xE9s/project.xml" },
        { "overlong slash with the flag", "2e2ec0af2e2e", "utf8", nullptr, "Zip entry name is not valid text: ..\\xC0\\xAF../project.xml" },
        { "control character", "4a0a616d", "cp", nullptr, "Zip entry name is not valid text: J\\x0Aam/project.xml" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        const auto zip = zipNamed ("names.zip");
        ASSERT_EQ (makeZip (zip, "raw", juce::String (c.rawFolder) + ":" + c.flag).exitCode, 0);

        const auto result = importProjectFromZip (zip, library);
        zip.deleteFile();

        if (c.folder == nullptr)
        {
            EXPECT_FALSE (result.ok);
            EXPECT_EQ (result.error, c.error);
        }
        else
        {
            ASSERT_TRUE (result.ok) << result.error;
            // A juce::String built straight from a char pointer takes the bytes for ASCII, which
            // would turn the two bytes of an accented letter into two characters.
            EXPECT_EQ (result.projectFolder, library.getChildFile (juce::String::fromUTF8 (c.folder)));
            EXPECT_TRUE (result.projectFolder.getChildFile ("project.xml").existsAsFile());
            result.projectFolder.deleteRecursively();
        }

        expectUntouched();
    }
}

TEST_F (ProjectZipImport, AProjectNamedLikeTheProgramsOwnFoldersIsRenamedAndOutlivesTheSweep)
{
    const auto staging = juce::String (kImportStagingPrefix);

    struct Case
    {
        juce::String zipName, entries, folder;
    };

    // In the second row project.xml lies at the top, so the zip's name becomes the folder's, and
    // the zip carries a file with the marker's name that must not arrive. The last row shows that
    // bramble_ alone is not reserved: bramble_jam keeps its name.
    const Case cases[] = {
        { "x.zip", staging + "mine/project.xml", "imported_" + staging + "mine" },
        { staging + "top.zip", juce::String ("project.xml,") + kImportStagingMarker, "imported_" + staging + "top" },
        { "x.zip", "bramble_export_ab12/project.xml", "imported_bramble_export_ab12" },
        { "x.zip", "bramble_import_ab12/project.xml", "imported_bramble_import_ab12" },
        { "x.zip", ".Jam.part-1f2e/project.xml", "imported_.Jam.part-1f2e" },
        { "x.zip", "bramble_jam/project.xml", "bramble_jam" },
    };

    bramble::ScratchFolderSwap swap (root);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.entries);
        const auto zip = zipNamed (c.zipName);
        ASSERT_EQ (makeZip (zip, "files", c.entries).exitCode, 0);

        const auto result = importProjectFromZip (zip, library);
        zip.deleteFile();
        ASSERT_TRUE (result.ok) << result.error;
        EXPECT_EQ (result.projectFolder, library.getChildFile (c.folder));
        EXPECT_FALSE (result.projectFolder.getChildFile (kImportStagingMarker).exists());

        // Runs while the project still lies in the library. Had it kept a staging name or a
        // marker, the sweep could take it for a leftover and delete it.
        EXPECT_EQ (swap.removeImportStaging (library), "");
        EXPECT_TRUE (result.projectFolder.getChildFile ("project.xml").existsAsFile());
        result.projectFolder.deleteRecursively();
        expectUntouched();
    }
}

TEST_F (ProjectZipImport, TakesAZipOfExactlyTheEntryLimit)
{
    // 4,095 files and project.xml: the most entries an import accepts.
    const auto zip = zipNamed ("full.zip");
    // The maker adds project.xml to the number asked for: 4095 + 1 = 4096, one fewer than the 4097
    // refused in the first test.
    ASSERT_EQ (makeZip (zip, "many", "4095").exitCode, 0);

    const auto result = importProjectFromZip (zip, library);
    ASSERT_TRUE (result.ok) << result.error;
    EXPECT_EQ (result.projectFolder, library.getChildFile ("Loop"));
    EXPECT_EQ (result.projectFolder.getNumberOfChildFiles (juce::File::findFiles), 4096);

    result.projectFolder.deleteRecursively();
    zip.deleteFile();
    expectUntouched();
}

TEST_F (ProjectZipImport, AControlFollowsTheUnpackingAndACancelLeavesTheLibraryAsItWas)
{
    const auto zip = zipNamed ("big.zip");
    ASSERT_EQ (makeZip (zip, "declared", "1048576:1048576").exitCode, 0);

    ImportControl followed;
    const auto result = importProjectFromZip (zip, library, &followed);
    ASSERT_TRUE (result.ok) << result.error;
    // Greater, not equal, as the total takes in project.xml on top of the 1048576 bytes of
    // track-01.wav.
    EXPECT_GT (followed.bytesTotal.load(), 1048576);
    EXPECT_EQ (followed.bytesDone.load(), followed.bytesTotal.load());
    result.projectFolder.deleteRecursively();

    // A second control, because the first already holds the counts of a finished import. It is
    // cancelled before the call, so not a byte may be unpacked.
    ImportControl cancelled;
    cancelled.cancelled = true;
    const auto refused = importProjectFromZip (zip, library, &cancelled);
    EXPECT_FALSE (refused.ok);
    EXPECT_EQ (refused.error, kImportCancelled);
    EXPECT_EQ (cancelled.bytesDone.load(), 0);

    zip.deleteFile();
    expectUntouched();
}

} // namespace

//==============================================================================
TEST_F (ProjectZipImport, AnImportedProjectsLiveSetNamesItsOwnFiles)
{
    // Staged under the temporary folder as a share stages it, its set naming the library.
    ProjectSnapshot snapshot;
    snapshot.sampleRate = 48000.0;
    snapshot.tracks.push_back (bramble::test::makeTrack (0, 2, 1000));
    snapshot.tracks.push_back (bramble::test::makeTrack (1, 1, 700));
    const auto stage = root.getChildFile ("bramble_export_1").getChildFile ("Jam");
    // The files go to stage while the set names the library's Jam, so its paths start out wrong
    // for the imported copy.
    ASSERT_TRUE (saveProject (snapshot, stage, library.getChildFile ("Jam")).ok);
    const auto zip = zipNamed ("Jam.zip");
    ASSERT_TRUE (exportProjectToZip (stage, zip).ok);
    // With the staging gone, a path that still led there would fail the existence check below.
    stage.getParentDirectory().deleteRecursively();

    const auto result = importProjectFromZip (zip, library);
    ASSERT_TRUE (result.ok) << result.error;
    const auto folder = result.projectFolder;
    EXPECT_EQ (folder, library.getChildFile ("Jam_3"));

    const auto sets = folder.findChildFiles (juce::File::findFiles, false, "*.als");
    ASSERT_EQ (sets.size(), 1);
    EXPECT_EQ (sets[0].getFileName(), "Jam_3.als");

    const auto paths = bramble::test::liveSetSamplePaths (sets[0]);
    // Without this count, a set that names no samples would pass the loop unchecked.
    ASSERT_EQ (paths.size(), 2);

    for (const auto& path : paths)
    {
        EXPECT_TRUE (juce::File (path).existsAsFile()) << path;
        // Existence alone proves too little: SetUp put a track-01.wav into library/Jam, so a path
        // left on the old folder could exist too.
        EXPECT_EQ (juce::File (path).getParentDirectory(), folder) << path;
    }
}
