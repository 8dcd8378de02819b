/*
 * Checks the order of steps that lets a file be replaced without losing its old content: write a
 * temporary file beside it, sync that, rename it over the target, then sync the folder. An
 * observer hooked into the sync call records each synced path with the content the watched file
 * had at that moment, which shows on which side of the rename a sync fell. The log lives in static
 * state, so one log may be in scope at a time. A last test cuts writes short and expects the old
 * file to survive.
 */
#include "ProjectZipTestTools.h"

#include "projects/DurableFile.h"
#include "projects/ProjectSave.h"

#include <vector>

namespace
{

using bramble::DurableFile;
using bramble::test::makeScratchFolder;

//==============================================================================
/** While in scope, writes down each path synced and what the watched file held at that moment. */
class SyncLog
{
public:
    struct Sync
    {
        juce::File path;
        juce::String watchedContent;
    };

    explicit SyncLog (const juce::File& fileToWatch = {})
    {
        // Empties the list an earlier log left before the observer is installed, so the counts
        // start at zero.
        watched() = fileToWatch;
        syncs().clear();
        DurableFile::setSyncObserver (&record);
    }

    ~SyncLog() { DurableFile::setSyncObserver (nullptr); }

    static std::vector<Sync>& syncs()
    {
        static std::vector<Sync> list;
        return list;
    }

private:
    static juce::File& watched()
    {
        static juce::File file;
        return file;
    }

    // Static, with no object to reach, hence the static list and file. Without a watched file the
    // content is recorded as empty.
    static void record (const juce::String& path)
    {
        syncs().push_back ({ juce::File (path), watched().existsAsFile() ? watched().loadFileAsString() : juce::String() });
    }
};

/** True when path is a temporary file of target's, beside it. */
bool isTemporaryOf (const juce::File& path, const juce::File& target)
{
    // For project.xml the name has to begin with ".project.xml.part-".
    return path.getParentDirectory() == target.getParentDirectory() && DurableFile::isTemporaryFileName (path.getFileName())
           && path.getFileName().startsWith ("." + target.getFileName() + ".part-");
}

//==============================================================================
TEST (DurableFile, TheDataReachesTheDiskBeforeItsRenameAndTheFolderAfterIt)
{
    const auto folder = makeScratchFolder ("durable-order");
    const auto target = folder.getChildFile ("project.xml");
    ASSERT_TRUE (target.replaceWithText ("old"));

    const SyncLog log (target);
    const auto result = DurableFile::replaceWithData (target, "new", 3);
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

    const auto& syncs = SyncLog::syncs();
    // One sync for the temporary file and one for the folder; a third or a missing one fails here.
    ASSERT_EQ (syncs.size(), 2u);
    EXPECT_TRUE (isTemporaryOf (syncs[0].path, target)) << syncs[0].path.getFullPathName();
    EXPECT_EQ (syncs[0].watchedContent, "old") << "the new data is synced while the old file is still in place";
    EXPECT_EQ (syncs[1].path, folder);
    EXPECT_EQ (syncs[1].watchedContent, "new");
    EXPECT_EQ (target.loadFileAsString(), "new");
}

TEST (DurableFile, ASaveSyncsEachOfItsFilesBeforeItsRename)
{
    const auto folder = makeScratchFolder ("durable-save").getChildFile ("Jam");
    bramble::ProjectPersistence::ProjectSnapshot snapshot;
    snapshot.sampleRate = 48000.0;
    snapshot.trackCount = 2;
    snapshot.tracks.push_back (bramble::test::makeTrack (0, 2, 480));
    snapshot.tracks.back().midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 10.0);

    const SyncLog log;
    const auto result = bramble::ProjectPersistence::saveProject (snapshot, folder, folder);
    ASSERT_TRUE (result.ok) << result.error;

    const auto files = folder.findChildFiles (juce::File::findFiles, false);
    // The snapshot's one track has both audio and a MIDI event, so it gives two of the four files.
    ASSERT_EQ (files.size(), 4) << "the set, project.xml, the WAV and the MIDI file";

    for (const auto& file : files)
    {
        const auto& syncs = SyncLog::syncs();
        // The order among the files is left open; each needs just one sync under a temporary name
        // of its own.
        EXPECT_TRUE (std::any_of (syncs.begin(), syncs.end(), [&] (const SyncLog::Sync& s) { return isTemporaryOf (s.path, file); }))
            << file.getFileName() << " was renamed into place unsynced";
    }
}

TEST (DurableFile, AShortWriteFailsAndKeepsTheOldFile)
{
    // Past the stream's buffer the data is written at once; below it, at the flush. Either
    // write stops short at the limit without an error from the stream.
    for (const size_t bytes : { (size_t) 1000, (size_t) 50000 })
    {
        SCOPED_TRACE ((int) bytes);
        const auto folder = makeScratchFolder ("durable-short");
        const auto target = folder.getChildFile ("track-01.mid");
        ASSERT_TRUE (target.replaceWithText ("old"));
        const std::vector<char> data (bytes, 'x');
        juce::Result result = juce::Result::ok();

        {
            // The limit of 100 bytes is below both sizes and ends with this block, so the checks
            // below run without it.
            const bramble::test::ScopedFileSizeLimit limit (100);
            result = DurableFile::replaceWithData (target, data.data(), data.size());
        }

        EXPECT_EQ (result.getErrorMessage(), "only part of " + target.getFullPathName() + " could be written");
        EXPECT_EQ (target.loadFileAsString(), "old");
        // The one file left is the target itself.
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1) << "a temporary file is left";
    }
}

} // namespace
