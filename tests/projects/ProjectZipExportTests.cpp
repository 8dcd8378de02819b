/*
 * Tests packing a project folder into a zip, and the in-memory zip blob that holds a whole
 * snapshot. The folder tests build a project on disk, call exportProjectToZip and look at the
 * outcome with outside tools, with juce::ZipFile or by importing it again. The blob tests go from
 * a snapshot through writeSnapshotToZipBlob to openZipBlobToFolder. Failures are checked for their
 * exact message and for what they leave behind, such as an earlier zip that must still be there.
 */
#include "ProjectZipTestTools.h"

#include <atomic>
#include <fcntl.h>
#include <functional>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{

using namespace bramble::ProjectPersistence;
using bramble::test::folderContents;
using bramble::test::makeScratchFolder;
using bramble::test::makeTrack;
using bramble::test::runTool;

/** A project folder "Jam" with a track, a Live set, analysis files, a sub-folder, a hidden
    file and a link to a file outside it (which stays out of the zip).
*/
juce::File makeProject (const juce::File& root)
{
    const auto jam = root.getChildFile ("Jam");
    // Creating sub creates Jam as well, so the files below have a folder to go into.
    jam.getChildFile ("sub").createDirectory();
    jam.getChildFile ("project.xml").replaceWithText ("<brambletune-project version=\"1\"><tracks/></brambletune-project>");

    juce::MemoryBlock wav;
    std::unique_ptr<juce::OutputStream> stream = std::make_unique<juce::MemoryOutputStream> (wav, false);
    EXPECT_TRUE (writeWavToStream (stream, makeTrack (0, 2, 4800).audio, 48000.0));
    jam.getChildFile ("track-01.wav").replaceWithData (wav.getData(), wav.getSize());

    jam.getChildFile ("Jam.als").replaceWithText ("set");
    jam.getChildFile ("a.asd").replaceWithText ("analysis");
    // Upper case, so leaving out the analysis files has to ignore case.
    jam.getChildFile ("b.ASD").replaceWithText ("analysis");
    jam.getChildFile ("sub/notes.txt").replaceWithText ("notes");
    jam.getChildFile (".hidden").replaceWithText ("hidden");
    jam.getChildFile (".track-02.wav.part-5e21a0").replaceWithText ("what a killed save left");

    root.getChildFile ("outside.txt").replaceWithText ("linked content");
    root.getChildFile ("outside.txt").createSymbolicLink (jam.getChildFile ("link.txt"), true);
    return jam;
}

juce::StringArray lines (const juce::String& text)
{
    auto result = juce::StringArray::fromLines (text.trim());
    result.sort (false);
    return result;
}

//==============================================================================
TEST (ProjectZipExport, PacksTheProjectAsTheToolsExpect)
{
    BRAMBLE_REQUIRE_TOOL ("unzip");
    BRAMBLE_REQUIRE_TOOL ("zipinfo");

    const auto root = makeScratchFolder ("export");
    const auto jam = makeProject (root);
    const auto zip = root.getChildFile ("Jam.zip");

    const auto result = exportProjectToZip (jam, zip);
    ASSERT_TRUE (result.ok) << result.error;
    EXPECT_EQ (result.zipFile, zip);

    EXPECT_EQ (runTool ({ "unzip", "-tq", zip.getFullPathName() }).exitCode, 0);

    // Every name starts with the project folder's own name, and the sub-folder has no entry of its
    // own. The hidden file is in; both analysis files, the leftover part file and the link are
    // not.
    const auto names = runTool ({ "unzip", "-Z1", zip.getFullPathName() });
    EXPECT_EQ (lines (names.output).joinIntoString (" "), "Jam/.hidden Jam/Jam.als Jam/project.xml Jam/sub/notes.txt Jam/track-01.wav");

    // The audio is stored, the rest deflated; nothing is a link.
    const auto listing = runTool ({ "zipinfo", zip.getFullPathName() });
    // Counted so that an empty listing, on which the loop would check nothing, cannot pass.
    int entries = 0;

    for (const auto& line : juce::StringArray::fromLines (listing.output))
    {
        if (! line.contains ("Jam/"))
            continue;

        ++entries;
        // zipinfo starts a line with the entry's type and permissions, with l for a symbolic link.
        EXPECT_FALSE (line.startsWithChar ('l')) << line;
        EXPECT_TRUE (line.contains (line.endsWith (".wav") ? " stor " : " defN ")) << line;
    }

    EXPECT_EQ (entries, 5);

    // Its own import gives the same folder back under a free name.
    const auto library = root.getChildFile ("library");
    // Jam and Jam_2 are taken, so the import has to go on to Jam_3.
    library.getChildFile ("Jam").createDirectory();
    library.getChildFile ("Jam_2").createDirectory();

    const auto imported = importProjectFromZip (zip, library);
    ASSERT_TRUE (imported.ok) << imported.error;
    EXPECT_EQ (imported.projectFolder, library.getChildFile ("Jam_3"));

    // All but the Live set, which the import points at its new folder: the fixture's stand-in
    // for one cannot be read, so it is not kept (the next save writes a set).
    auto expected = folderContents (jam);
    // The first four were left out by the export, so the import cannot bring them back.
    expected.erase ("a.asd");
    expected.erase ("b.ASD");
    expected.erase (".track-02.wav.part-5e21a0");
    expected.erase ("link.txt");
    expected.erase ("Jam.als");
    EXPECT_EQ (folderContents (imported.projectFolder), expected);
}

TEST (ProjectZipExport, PacksOnlyRegularFilesOfTheFolderAndFollowsNoLink)
{
    const auto root = makeScratchFolder ("export-links");
    const auto outside = root.getChildFile ("outside");
    outside.getChildFile ("private").createDirectory();
    outside.getChildFile ("private/key.txt").replaceWithText ("secret");
    outside.getChildFile ("take.wav").replaceWithText ("someone else's take");

    struct Case
    {
        const char* description;
        // Returns whether the link or FIFO could be made, so that a setup that failed is not taken
        // for an export that left it out.
        std::function<bool (const juce::File& jam)> make;
    };

    const Case cases[] = {
        { "linked folder", [&] (const juce::File& jam) { return outside.getChildFile ("private").createSymbolicLink (jam.getChildFile ("samples"), true); } },
        { "linked file", [&] (const juce::File& jam) { return outside.getChildFile ("take.wav").createSymbolicLink (jam.getChildFile ("track-02.wav"), true); } },
        { "link inside the project",
          [] (const juce::File& jam) { return jam.getChildFile ("project.xml").createSymbolicLink (jam.getChildFile ("sub/copy.xml"), true); } },
        { "FIFO", [] (const juce::File& jam) { return ::mkfifo (jam.getChildFile ("pipe").getFullPathName().toRawUTF8(), 0644) == 0; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        const auto jam = root.getChildFile ("Jam");
        // Clears what the last case made. deleteRecursively does not follow links by default, so
        // the files in outside survive for the next case.
        jam.deleteRecursively();
        jam.getChildFile ("sub").createDirectory();
        jam.getChildFile ("project.xml").replaceWithText ("<brambletune-project version=\"1\"><tracks/></brambletune-project>");
        ASSERT_TRUE (c.make (jam));

        // Opening a FIFO to read waits for a writer: a writer set free after the deadline ends
        // an export that hangs on one.
        const auto zip = root.getChildFile ("Jam.zip");
        ExportResult result;
        // Atomic because the test thread polls it. result is a plain object and must not be read
        // before the join.
        std::atomic<bool> done { false };
        std::thread exporter ([&] {
            result = exportProjectToZip (jam, zip);
            done = true;
        });

        bramble::test::waitUntil ([&] { return done.load(); }, 10000);

        EXPECT_TRUE (done) << "the export hangs on a FIFO";

        // O_NONBLOCK keeps this open from waiting itself. If the exporter is blocked opening the
        // pipe, the open lets it go on, and the close then gives it end of file, so the join can
        // return.
        if (const auto pipe = jam.getChildFile ("pipe"); ! done && pipe.exists())
            ::close (::open (pipe.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK));

        exporter.join();
        ASSERT_TRUE (result.ok) << result.error;

        juce::ZipFile packed (zip);
        juce::StringArray names;

        for (int i = 0; i < packed.getNumEntries(); ++i)
            names.add (packed.getEntry (i)->filename);

        // The empty sub folder leaves no entry, and the link to project.xml is left out even
        // though its target is inside the project.
        EXPECT_EQ (names, juce::StringArray ("Jam/project.xml"));
    }
}

TEST (ProjectZipExport, RefusesWhatItCannotPackAndKeepsAnEarlierZip)
{
    const auto root = makeScratchFolder ("export-errors");
    const auto jam = makeProject (root);
    const auto notAProject = root.getChildFile ("plain");
    notAProject.createDirectory();

    const auto zip = root.getChildFile ("Jam.zip");
    // Plain text and not a zip, so a write to it shows when it is read back after the failures.
    ASSERT_TRUE (zip.replaceWithText ("an earlier zip"));

    struct Case
    {
        juce::File folder, zip;
        juce::String error;
    };

    const auto noFolder = root.getChildFile ("missing/Jam.zip");

    const Case cases[] = {
        { root.getChildFile ("absent"), zip, "Project folder does not exist: " + root.getChildFile ("absent").getFullPathName() },
        { notAProject, zip, "Folder is not a project (no project.xml): " + notAProject.getFullPathName() },
        { jam, noFolder, "Could not open output: " + noFolder.getFullPathName() },
    };

    for (const auto& c : cases)
    {
        const auto result = exportProjectToZip (c.folder, c.zip);
        EXPECT_FALSE (result.ok);
        EXPECT_EQ (result.error, c.error);
        EXPECT_EQ (result.zipFile, juce::File());
    }

    // Declared outside the block so that the results are checked with the limit lifted; the export
    // at the end of the test also needs to write past 8192 bytes.
    ExportResult failed;

    {
        // The WAV entry alone is larger: the write fails part-way.
        const bramble::test::ScopedFileSizeLimit limit (8192);
        failed = exportProjectToZip (jam, zip);
    }

    EXPECT_FALSE (failed.ok);
    EXPECT_EQ (failed.error, "Failed to write zip: " + zip.getFullPathName());
    EXPECT_EQ (zip.loadFileAsString(), "an earlier zip");
    // Looks for hidden files named after the zip, which a failed export must not leave beside it.
    EXPECT_EQ (root.findChildFiles (juce::File::findFiles, false, ".Jam.zip*").size(), 0);

    // A successful export replaces the earlier zip.
    ASSERT_TRUE (exportProjectToZip (jam, zip).ok);
    EXPECT_EQ (juce::ZipFile (zip).getNumEntries(), 5);
}

TEST (ProjectZipExport, RefusesAProjectBeyondTheZipLimits)
{
    const auto root = makeScratchFolder ("export-limits");

    const auto big = root.getChildFile ("Big");
    big.createDirectory();
    big.getChildFile ("project.xml").replaceWithText ("<brambletune-project/>");
    const auto wav = big.getChildFile ("track-01.wav");
    ASSERT_TRUE (wav.create());
    // 4294967297 bytes, past what a 32-bit size field can hold. Extending with truncate writes no
    // data, so the file takes hardly any disk space.
    ASSERT_EQ (::truncate (wav.getFullPathName().toRawUTF8(), (off_t) (4LL << 30) + 1), 0); // sparse

    const auto many = root.getChildFile ("Many");
    many.createDirectory();
    many.getChildFile ("project.xml").replaceWithText ("<brambletune-project/>");

    // 65535 files and project.xml make 65536, one over the limit in the message.
    for (int i = 0; i < 65535; ++i)
        ASSERT_TRUE (many.getChildFile ("f" + juce::String (i)).create());

    for (const auto& folder : { big, many })
    {
        const auto zip = root.getChildFile (folder.getFileName() + ".zip");
        const auto result = exportProjectToZip (folder, zip);
        EXPECT_FALSE (result.ok);
        EXPECT_EQ (result.error, "Project is too large for a zip (over 4 GiB or 65535 files): " + folder.getFullPathName());
        EXPECT_FALSE (zip.exists());
    }
}

//==============================================================================
ProjectSnapshot blobSnapshot()
{
    ProjectSnapshot s;
    s.sampleRate = 48000.0;
    // Tracks 0 and 2 with a count of 3 leave a gap at 1, so names and indices must come from a
    // track's index and not from its place in the list.
    s.trackCount = 3;
    s.tracks.push_back (makeTrack (0, 2, 4800, 1));
    s.tracks.push_back (makeTrack (2, 1, 2400, 2));
    // Goes to the track just added, the one with index 2, so the blob holds a single MIDI file.
    s.tracks.back().midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 10.0);
    return s;
}

TEST (ProjectZipBlob, HoldsTheProjectUncompressedAndOpensIntoAFolder)
{
    juce::MemoryBlock blob;
    juce::String error;
    ASSERT_TRUE (writeSnapshotToZipBlob (blobSnapshot(), blob, error)) << error;

    juce::MemoryInputStream in (blob, false);
    juce::ZipFile zip (in);
    juce::StringArray names;

    for (int i = 0; i < zip.getNumEntries(); ++i)
        names.add (zip.getEntry (i)->filename);

    // Here the order counts: the project file, then the audio, then the MIDI. Index 2 gives the
    // number 03.
    EXPECT_EQ (names.joinIntoString (" "), "project/project.xml project/track-01.wav project/track-03.wav project/track-03.mid");

    // A plain if and not a skip, so opening the blob is still tested without zipinfo.
    if (bramble::test::hasTool ("zipinfo"))
    {
        const auto file = makeScratchFolder ("blob").getChildFile ("blob.zip");
        file.replaceWithData (blob.getData(), blob.getSize());
        // Shows that zipinfo could read the file; a failed run would have no defN in its output
        // either.
        EXPECT_EQ (runTool ({ "zipinfo", "-1", file.getFullPathName() }).exitCode, 0);
        EXPECT_FALSE (runTool ({ "zipinfo", file.getFullPathName() }).output.contains ("defN"));
    }

    const auto work = makeScratchFolder ("blob-work").getChildFile ("w");
    ProjectMetadata metadata;
    juce::File folder;
    ASSERT_TRUE (openZipBlobToFolder (blob.getData(), (int) blob.getSize(), work, metadata, folder, error)) << error;
    EXPECT_EQ (folder, work.getChildFile ("project"));
    ASSERT_EQ (metadata.tracks.size(), 2u);
    EXPECT_EQ (metadata.tracks[0].index, 0);
    EXPECT_EQ (metadata.tracks[1].index, 2);
    EXPECT_GE (metadata.trackCount, 3);
    EXPECT_TRUE (work.getChildFile ("state.zip").existsAsFile());
}

TEST (ProjectZipBlob, RefusesWhatItCannotHoldOrOpen)
{
    // Nine bytes without the terminating zero. They must stay in place when the write is refused
    // for want of a sample rate.
    juce::MemoryBlock blob ("untouched", 9);
    juce::String error;

    auto noRate = blobSnapshot();
    noRate.sampleRate = 0.0;
    EXPECT_FALSE (writeSnapshotToZipBlob (noRate, blob, error));
    EXPECT_EQ (error, "no sample rate; nothing to persist");
    EXPECT_EQ (blob.toString(), "untouched");

    // Audio whose WAV passes 2 GiB, in address space that is never touched.
    constexpr int kSamples = 800000000;
    // 3200000000 bytes, beyond an int, so the cast has to come before the multiplication.
    const auto bytes = (size_t) kSamples * sizeof (float);
    auto* memory = ::mmap (nullptr, bytes, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE (memory, MAP_FAILED);
    float* channels[] = { static_cast<float*> (memory) };

    auto huge = blobSnapshot();
    // This constructor refers to the given memory and does not own it, so the mapping has to last
    // until the write below has returned.
    huge.tracks[0].audio = juce::AudioBuffer<float> (channels, 1, kSamples);
    huge.tracks[0].lengthSamples = kSamples;
    EXPECT_FALSE (writeSnapshotToZipBlob (huge, blob, error));
    EXPECT_EQ (error, "could not assemble state zip");
    ::munmap (memory, bytes);

    const auto work = makeScratchFolder ("blob-refused").getChildFile ("w");
    ProjectMetadata metadata;
    juce::File folder;
    // A size of 0 is refused before the work folder is made.
    EXPECT_FALSE (openZipBlobToFolder (blob.getData(), 0, work, metadata, folder, error));
    EXPECT_EQ (error, "empty state blob");
    EXPECT_FALSE (work.exists());
}

} // namespace
