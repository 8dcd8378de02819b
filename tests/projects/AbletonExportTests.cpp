/*
 * Checks the export of a recorded project to a gzip-compressed Ableton set by writing real sets
 * into a temporary folder and reading them back. A test fills a ProjectSnapshot, in some cases
 * writes matching WAV files, calls AbletonExport, then compares values found in the parsed XML
 * with numbers worked out by hand or read from the files. Parsing goes through readSet, which
 * first runs gzip and xmllint, so tests that use it skip themselves when the tools are missing.
 * The value checks are a table of build and check pairs run by one test. Other tests cover moving
 * a set with its folder, removing stale or unusable sets, and what is left on disk after a failed
 * write.
 */
#include "projects/AbletonExport.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <csignal>
#include <functional>
#include <set>
#include <sys/resource.h>

namespace bramble
{
namespace
{
using ProjectPersistence::ProjectSnapshot;
using ProjectPersistence::TrackSnapshot;

//==============================================================================
struct ToolResult
{
    // Stays -1 when the shell could not be started, so a caller testing for 0 sees a failure.
    int exitCode = -1;
    juce::String output;
};

// Makes one shell word of the text. An inner quote closes the string, adds an escaped quote and
// opens it again, so a'b becomes 'a'\''b'. The test folder's name holds spaces, an ampersand and
// quotes, which the shell would otherwise interpret.
juce::String quoted (const juce::String& text)
{
    return "'" + text.replace ("'", "'\\''") + "'";
}

// The command goes to the shell as it stands, so paths in it must pass through quoted() first. For
// a pipeline the exit code is that of its last command.
ToolResult runShell (const juce::String& command)
{
    juce::ChildProcess process;

    if (! process.start (juce::StringArray { "/bin/sh", "-c", command + " 2>&1" }))
        return {};

    ToolResult result;
    // Reading comes before waiting: a child that fills its output pipe would block until someone
    // reads it, and the wait would then run out. Trimming drops the final newline, so a number
    // printed by soxi can be compared directly with an attribute.
    result.output = process.readAllProcessOutput().trim();
    process.waitForProcessToFinish (30000);
    result.exitCode = (int) process.getExitCode();
    return result;
}

// The && chain ends in 0 when all three tools are found; one missing tool is enough to return
// false.
bool haveTools()
{
    return runShell ("command -v gzip && command -v xmllint && command -v soxi").exitCode == 0;
}

//==============================================================================
TrackSnapshot makeTrack (int index, int lengthSamples, int inputSource = 0)
{
    TrackSnapshot track;
    track.index = index;
    track.lengthSamples = lengthSamples;
    track.inputSource = inputSource;
    return track;
}

// Times are sample positions in the loop, not seconds or beats. A negative off leaves the note
// without a note-off, which is how the cases build an unended note.
void addNote (TrackSnapshot& track, int note, double on, double off, int velocity = 100)
{
    track.midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity), on);

    if (off >= 0.0)
        track.midi.addEvent (juce::MidiMessage::noteOff (1, note), off);
}

/** Follows child names and returns the last one's Value, or "<missing>". */
juce::String valueAt (const juce::XmlElement* element, const juce::String& path)
{
    // A missing step turns the pointer to null and the remaining steps keep it null, so a wrong
    // path gives "<missing>" instead of a crash. An element that exists but has no Value attribute
    // gives the same text.
    for (const auto& name : juce::StringArray::fromTokens (path, "/", {}))
        element = element != nullptr ? element->getChildByName (name) : nullptr;

    return element != nullptr ? element->getStringAttribute ("Value", "<missing>") : juce::String ("<missing>");
}

// The same walk as valueAt, but returning the element itself, or null when a step is missing.
// Where siblings share a name the first one is taken.
const juce::XmlElement* childAt (const juce::XmlElement* element, const juce::String& path)
{
    for (const auto& name : juce::StringArray::fromTokens (path, "/", {}))
        element = element != nullptr ? element->getChildByName (name) : nullptr;

    return element;
}

// Walks depth first and appends in document order. The starting element is not tested itself, and
// a match is still searched for further matches inside it. The pointers belong to the parsed tree
// and are valid as long as it lives.
void collect (const juce::XmlElement& element, const std::function<bool (const juce::XmlElement&)>& wanted,
              std::vector<const juce::XmlElement*>& found)
{
    for (const auto* child : element.getChildIterator())
    {
        if (wanted (*child))
            found.push_back (child);

        collect (*child, wanted, found);
    }
}

// Callers index the result, as in markers[1] or clips[1], and so rely on document order.
std::vector<const juce::XmlElement*> collectTagged (const juce::XmlElement& element, const juce::String& tag)
{
    std::vector<const juce::XmlElement*> found;
    collect (
        element, [&tag] (const auto& e) { return e.hasTagName (tag); }, found);
    return found;
}

// ClipSlot appears twice because one element of that name is nested in another. The walk takes the
// first slot of the list, and gives null for a track without an audio clip there.
const juce::XmlElement* audioClipOf (const juce::XmlElement& track)
{
    return childAt (&track, "DeviceChain/MainSequencer/ClipSlotList/ClipSlot/ClipSlot/Value/AudioClip");
}

const juce::XmlElement* midiClipOf (const juce::XmlElement& track)
{
    return childAt (&track, "DeviceChain/MainSequencer/ClipSlotList/ClipSlot/ClipSlot/Value/MidiClip");
}

/** The decoded path of a clip's FileRef/Data: UTF-16LE hex ending in a zero unit. */
juce::String decodePathData (const juce::String& hex)
{
    // Whitespace is dropped so that hex broken over several lines decodes as one run. For example
    // 2F000000 becomes the unit 002F, a slash, followed by the zero unit.
    const auto digits = hex.removeCharacters (" \t\r\n");
    juce::MemoryBlock bytes;
    bytes.loadFromHexString (digits);

    // Whole 16-bit units need an even number of bytes, and the terminator alone takes two. The
    // bracketed results cannot equal an absolute path, so a comparison fails and shows the reason.
    if (bytes.getSize() < 2 || bytes.getSize() % 2 != 0)
        return "<odd>";

    const auto* units = static_cast<const juce::uint8*> (bytes.getData());

    // Has to come before the string is built, since CharPointer_UTF16 reads on until it meets a
    // zero unit and would run past the block without one.
    if (units[bytes.getSize() - 2] != 0 || units[bytes.getSize() - 1] != 0)
        return "<unterminated>";

    // The cast reads units in the machine's own byte order, which matches UTF-16LE on a
    // little-endian host.
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (units)));
}

//==============================================================================
class AbletonExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // createTempFile just picks an unused name. The directory appears when createDirectory
        // below makes the folder together with its missing parent.
        root = juce::File::createTempFile ("set-export");
        // The name is awkward on purpose of the checks: the space and quotes need shell quoting,
        // the ampersand needs XML escaping, and the four-byte UTF-8 character takes two units in
        // UTF-16 path data.
        folder = root.getChildFile (juce::CharPointer_UTF8 ("My Loop \xc3\xbc & 'co' \xf0\x9f\x8e\xb5"));
        ASSERT_TRUE (folder.createDirectory().wasOk());
    }

    void TearDown() override { root.deleteRecursively(); }

    // Builds the expected name without asking AbletonExport, so liveSetFileFor can be checked
    // against it.
    juce::File setFile() const { return folder.getChildFile (folder.getFileName() + ".als"); }

    /** Writes a 24-bit WAV where the save puts the track's file. */
    void writeWav (int index, int channels, int samples, double sampleRate) const { writeWav (folder, index, channels, samples, sampleRate); }

    // Takes the target folder so that a test can fill a staging folder too. An ASSERT in here ends
    // this helper but not the calling test.
    static void writeWav (const juce::File& into, int index, int channels, int samples, double sampleRate)
    {
        juce::AudioBuffer<float> buffer (channels, samples);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < samples; ++i)
                buffer.setSample (c, i, 0.25f * std::sin ((float) i * 0.01f * (float) (c + 1)));

        // File numbers start at 1 and have at least two digits: index 0 gives track-01.wav and
        // index 4 gives track-05.wav.
        const auto file = into.getChildFile ("track-" + juce::String (index + 1).paddedLeft ('0', 2) + ".wav");
        auto stream = std::make_unique<juce::FileOutputStream> (file);
        ASSERT_TRUE (stream->openedOk());

        juce::WavAudioFormat wav;
        // The writer takes over the stream only if it is created. The release therefore waits
        // until the writer is known to exist: earlier, a failure would leak the stream; without
        // it, the stream would be deleted twice. The writer's destructor completes the WAV header,
        // so the file is finished when this function returns.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), sampleRate, (unsigned int) channels, 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        stream.release();
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (buffer, 0, samples));
    }

    /** The set's XML, checked with gzip and xmllint first. */
    std::unique_ptr<juce::XmlElement> readSet() const { return readSet (setFile()); }

    // A failed check is recorded as a test failure and null is returned, so callers assert that
    // the result is not null before using it.
    static std::unique_ptr<juce::XmlElement> readSet (const juce::File& file)
    {
        const auto path = quoted (file.getFullPathName());

        // Tested separately because the pipeline below reports the exit code of xmllint, not that
        // of gunzip.
        if (const auto gzip = runShell ("gzip -t " + path); gzip.exitCode != 0)
        {
            ADD_FAILURE() << "gzip -t: " << gzip.output;
            return {};
        }

        if (const auto lint = runShell ("gunzip -c " + path + " | xmllint --noout -"); lint.exitCode != 0)
        {
            ADD_FAILURE() << "xmllint: " << lint.output;
            return {};
        }

        juce::FileInputStream in (file);
        // The false means the decompressor does not own the file stream, so the stream is declared
        // first and outlives it. The gzip format is named because the default expects zlib data.
        juce::GZIPDecompressorInputStream gunzip (&in, false, juce::GZIPDecompressorInputStream::gzipFormat);
        return juce::parseXML (gunzip.readEntireStreamAsString());
    }

    // The folder is the project under test and lies inside root, which leaves room beside it for
    // staging folders and outside files. Deleting root in TearDown removes them all.
    juce::File root, folder;
};

// Audio and MIDI tracks come back in one list in set order, so a MIDI track shifts the positions
// after it. The pointers refer to the given tree; a set without a track list gives an empty
// vector.
std::vector<const juce::XmlElement*> tracksOf (const juce::XmlElement& set)
{
    std::vector<const juce::XmlElement*> tracks;

    if (const auto* list = childAt (&set, "LiveSet/Tracks"))
        for (const auto* track : list->getChildIterator())
            tracks.push_back (track);

    return tracks;
}

//==============================================================================
TEST_F (AbletonExportTest, SetMatchesTheWavFilesAndTheToolsReadIt)
{
    if (! haveTools())
        GTEST_SKIP() << "gzip, xmllint or soxi missing (scripts/install-deps installs them)";

    // The engine indices are 0, 1 and 4. The gap shows that file names follow the index while the
    // order in the set follows the snapshot.
    ProjectSnapshot snapshot;
    snapshot.sampleRate = 44100.0;
    snapshot.projectBpm = 96.0;

    snapshot.tracks.push_back (makeTrack (0, 44100, 0));
    auto second = makeTrack (1, 30000, -1);
    second.inputSourceName = "In 1+2";
    addNote (second, 60, 0.0, 1000.0);
    snapshot.tracks.push_back (std::move (second));
    auto drums = makeTrack (4, 22050, -4000000);
    addNote (drums, 36, 10.0, 20.0);
    snapshot.tracks.push_back (std::move (drums));

    // Written before the set, because the export takes file size and modification time from the
    // WAV files. The lengths equal lengthSamples, so soxi can confirm the duration in the set.
    writeWav (0, 1, 44100, 44100.0);
    writeWav (1, 2, 30000, 44100.0);
    writeWav (4, 2, 22050, 44100.0);

    ASSERT_TRUE (AbletonExport::writeLiveSet (snapshot, folder));
    EXPECT_EQ (AbletonExport::liveSetFileFor (folder), setFile());

    const auto set = readSet();
    ASSERT_NE (set, nullptr);
    EXPECT_TRUE (set->hasTagName ("Ableton"));

    const auto tracks = tracksOf (*set);
    // A track with notes yields an audio track followed directly by a MIDI track. Index 0 has no
    // notes and gives one entry, while 1 and 4 give two each, five in all.
    const std::vector<juce::String> expectedTags { "AudioTrack", "AudioTrack", "MidiTrack", "AudioTrack", "MidiTrack" };
    ASSERT_EQ (tracks.size(), expectedTags.size());

    for (size_t i = 0; i < tracks.size(); ++i)
    {
        EXPECT_EQ (tracks[i]->getTagName(), expectedTags[i]) << i;
        EXPECT_EQ (tracks[i]->getIntAttribute ("Id"), 100 + (int) i) << i;
    }

    const auto nextId = valueAt (set.get(), "LiveSet/NextPointeeId").getIntValue();
    // Three audio tracks use 69 ids and two MIDI tracks 298, so the next free id is 17182 + 69 +
    // 298 = 17549.
    EXPECT_EQ (nextId, 17182 + 23 * 3 + 149 * 2);

    std::vector<const juce::XmlElement*> targets;
    // Gathers the elements whose Id is a pointee id. Track ids are a separate series starting at
    // 100 and are not included.
    collect (
        *childAt (set.get(), "LiveSet/Tracks"),
        [] (const juce::XmlElement& e) {
            const auto tag = e.getTagName();
            return tag == "AutomationTarget" || tag.endsWith ("ModulationTarget") || tag.startsWith ("ControllerTargets.");
        },
        targets);

    std::set<int> ids;

    for (const auto* target : targets)
    {
        const auto id = target->getIntAttribute ("Id", -1);
        EXPECT_GE (id, 17182) << target->getTagName();
        EXPECT_LT (id, nextId) << target->getTagName();
        ids.insert (id);
    }

    // Equal sizes rule out repeats. Together with the range check above and the count below, 367
    // distinct ids in a range of 367 means that none is skipped either.
    EXPECT_EQ (ids.size(), targets.size()) << "pointee ids repeat";
    EXPECT_EQ ((int) ids.size(), nextId - 17182);

    // Engine index and the position of its audio track in the set.
    for (const auto& [index, position] : { std::pair { 0, 0 }, std::pair { 1, 1 }, std::pair { 4, 3 } })
    {
        // Index 4 pairs track-05.wav with position 3, since the MIDI track of index 1 occupies
        // position 2.
        const auto wav = folder.getChildFile ("track-" + juce::String (index + 1).paddedLeft ('0', 2) + ".wav");
        const auto& track = *tracks[(size_t) position];
        const auto* clip = audioClipOf (track);
        ASSERT_NE (clip, nullptr) << index;

        const auto* fileRef = childAt (clip, "SampleRef/FileRef");
        ASSERT_NE (fileRef, nullptr);
        EXPECT_EQ (decodePathData (fileRef->getChildByName ("Data")->getAllSubText()), wav.getFullPathName());
        EXPECT_EQ (valueAt (fileRef, "Name"), wav.getFileName());
        EXPECT_EQ (valueAt (fileRef, "SearchHint/FileSize"), juce::String (wav.getSize()));

        // soxi reads the WAV header independently of the exporter: -s prints the samples per
        // channel and -r the sample rate.
        const auto soxi = [&wav] (const char* option) { return runShell (juce::String ("soxi ") + option + " " + quoted (wav.getFullPathName())).output; };
        EXPECT_EQ (valueAt (clip, "SampleRef/DefaultDuration"), soxi ("-s"));
        EXPECT_EQ (valueAt (clip, "SampleRef/DefaultSampleRate"), soxi ("-r"));
        // The set holds whole seconds, so the milliseconds are divided as integers and the
        // fraction is dropped.
        EXPECT_EQ (valueAt (clip, "SampleRef/LastModDate"), juce::String (wav.getLastModificationTime().toMilliseconds() / 1000));
    }

    juce::StringArray hintDirs;

    for (const auto* element : collectTagged (*audioClipOf (*tracks[0]), "RelativePathElement"))
        hintDirs.add (element->getStringAttribute ("Dir"));

    // The hint lists the directories from the file system root down to the project folder. The
    // leading slash of the path yields an empty token, which must go before the lists can match.
    auto folderParts = juce::StringArray::fromTokens (folder.getFullPathName(), "/", {});
    folderParts.removeEmptyStrings();
    EXPECT_EQ (hintDirs, folderParts);

    // The tempo is stored twice, as the mixer's manual value and as the single event of the master
    // track's automation. Both have to carry the same number.
    EXPECT_EQ (valueAt (set.get(), "LiveSet/MasterTrack/DeviceChain/Mixer/Tempo/Manual"), "96");
    const auto events = collectTagged (*childAt (set.get(), "LiveSet/MasterTrack/AutomationEnvelopes"), "FloatEvent");
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0]->getStringAttribute ("Value"), "96");
}

TEST_F (AbletonExportTest, AFolderToBeRenamedGetsTheSetOfItsFinalName)
{
    if (! haveTools())
        GTEST_SKIP() << "gzip or xmllint missing (scripts/install-deps installs them)";

    const auto staging = root.getChildFile ("staging");
    ASSERT_TRUE (staging.createDirectory());
    writeWav (staging, 0, 1, 1000, 48000.0);

    ProjectSnapshot snapshot;
    snapshot.sampleRate = 48000.0;
    snapshot.tracks.push_back (makeTrack (0, 1000));

    // The second argument says where to write and where the WAV files are now; the third gives the
    // set its name and the paths it will need after the rename.
    ASSERT_TRUE (AbletonExport::writeLiveSet (snapshot, staging, folder));
    EXPECT_FALSE (setFile().exists());
    EXPECT_EQ (staging.getNumberOfChildFiles (juce::File::findFiles, "*.als"), 1);

    const auto set = readSet (staging.getChildFile (setFile().getFileName()));
    ASSERT_NE (set, nullptr);
    // at() throws on an empty list instead of reading past it. The vector is a temporary, but the
    // element it points to belongs to the set and stays valid.
    const auto* clip = audioClipOf (*tracksOf (*set).at (0));
    ASSERT_NE (clip, nullptr);

    EXPECT_EQ (decodePathData (childAt (clip, "SampleRef/FileRef/Data")->getAllSubText()),
               folder.getChildFile ("track-01.wav").getFullPathName());
    // The path names the final folder, where no WAV exists yet, so the size can only come from the
    // file in staging.
    EXPECT_EQ (valueAt (clip, "SampleRef/FileRef/SearchHint/FileSize"), juce::String (staging.getChildFile ("track-01.wav").getSize()));

    const auto hint = collectTagged (*clip, "RelativePathElement");
    ASSERT_FALSE (hint.empty());
    EXPECT_EQ (hint.back()->getStringAttribute ("Dir"), folder.getFileName());
}

/** Every sample path the set names (FileRef/Data), with the folder its hint names. */
struct SamplePaths
{
    // Parallel arrays: the same position in both describes the same FileRef.
    juce::StringArray paths, hintFolders;
};

// Joins the hint's directories with a leading slash so that the result can be compared with a full
// path name. A FileRef is expected to have a Data child.
SamplePaths samplePathsOf (const juce::XmlElement& set)
{
    SamplePaths found;

    for (const auto* fileRef : collectTagged (set, "FileRef"))
    {
        found.paths.add (decodePathData (fileRef->getChildByName ("Data")->getAllSubText()));
        juce::StringArray dirs;

        for (const auto* element : collectTagged (*fileRef, "RelativePathElement"))
            dirs.add (element->getStringAttribute ("Dir"));

        found.hintFolders.add ("/" + dirs.joinIntoString ("/"));
    }

    return found;
}

// The old file is deleted first because FileOutputStream appends to an existing one. The
// compressor is declared after the file stream and so destroyed before it, which lets it flush its
// last bytes while the file is still open.
void writeGzipText (const juce::File& file, const juce::String& text)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::GZIPCompressorOutputStream gzip (out, 6, juce::GZIPCompressorOutputStream::windowBitsGZIP);
    gzip.writeString (text);
}

// Unlike readSet this returns the raw text and runs no tools, so a test can edit the XML and write
// it back.
juce::String gunzipText (const juce::File& file)
{
    juce::FileInputStream in (file);
    juce::GZIPDecompressorInputStream gunzip (&in, false, juce::GZIPDecompressorInputStream::gzipFormat);
    return gunzip.readEntireStreamAsString();
}

TEST_F (AbletonExportTest, ASetMovedWithItsFolderNamesTheFolderAndNoOtherSetStays)
{
    if (! haveTools())
        GTEST_SKIP() << "gzip or xmllint missing (scripts/install-deps installs them)";

    // Written in a staging folder of another name, as a shared zip's set is, then moved in.
    const auto staging = root.getChildFile ("bramble_export_1").getChildFile ("Old name");
    ASSERT_TRUE (staging.createDirectory());
    writeWav (staging, 0, 1, 1000, 48000.0);
    // Index 2 gives track-03.wav, leaving a gap in the numbering that the relocated paths must
    // keep.
    writeWav (staging, 2, 2, 500, 48000.0);

    ProjectSnapshot snapshot;
    snapshot.sampleRate = 48000.0;
    snapshot.tracks.push_back (makeTrack (0, 1000));
    snapshot.tracks.push_back (makeTrack (2, 500));
    ASSERT_TRUE (AbletonExport::writeLiveSet (snapshot, staging));
    // The moved folder thus holds two sets, neither named after it. Relocating has to leave one
    // set under the folder's new name and drop the other.
    ASSERT_TRUE (AbletonExport::liveSetFileFor (staging).copyFileTo (staging.getChildFile ("Older name.als")));

    // SetUp already made this folder. It is removed so that the staging directory itself can take
    // its place.
    ASSERT_TRUE (folder.deleteRecursively());
    ASSERT_TRUE (staging.moveFileTo (folder));
    // With the old location gone, a path still naming it fails the existsAsFile check below.
    staging.getParentDirectory().deleteRecursively();

    ASSERT_TRUE (AbletonExport::relocateLiveSet (folder));

    juce::StringArray sets;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*.als"))
        sets.add (entry.getFile().getFileName());

    // Comparing the whole list checks the new name and the absence of other sets at once.
    EXPECT_EQ (sets, juce::StringArray (setFile().getFileName()));

    const auto set = readSet();
    ASSERT_NE (set, nullptr);
    const auto found = samplePathsOf (*set);
    ASSERT_EQ (found.paths.size(), 2);

    for (int i = 0; i < found.paths.size(); ++i)
    {
        const juce::File sample (found.paths[i]);
        EXPECT_TRUE (sample.existsAsFile()) << found.paths[i];
        EXPECT_EQ (sample.getParentDirectory(), folder) << found.paths[i];
        EXPECT_EQ (found.hintFolders[i], folder.getFullPathName());
    }

    const auto clips = collectTagged (*set, "FileRef");
    // The second reference in document order belongs to track-03.wav. Moving the files does not
    // change their sizes, so the hint must still match.
    EXPECT_EQ (valueAt (clips[1], "SearchHint/FileSize"), juce::String (folder.getChildFile ("track-03.wav").getSize()));
}

TEST_F (AbletonExportTest, ASaveRemovesASetLeftUnderAnEarlierName)
{
    writeWav (0, 1, 1000, 48000.0);
    // A well-formed set under another name, so its removal during a save does not depend on it
    // being broken. Counting files needs no command line tools, hence no skip here.
    writeGzipText (folder.getChildFile ("Before the import.als"), "<Ableton/>");

    ProjectSnapshot snapshot;
    snapshot.sampleRate = 48000.0;
    snapshot.tracks.push_back (makeTrack (0, 1000));
    ASSERT_TRUE (AbletonExport::writeLiveSet (snapshot, folder));

    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, "*.als"), 1);
    EXPECT_TRUE (setFile().existsAsFile());
}

TEST_F (AbletonExportTest, ASetThatCannotBePointedAtTheFolderIsRemoved)
{
    writeWav (0, 1, 1000, 48000.0);
    ProjectSnapshot snapshot;
    snapshot.sampleRate = 48000.0;
    snapshot.tracks.push_back (makeTrack (0, 1000));
    ASSERT_TRUE (AbletonExport::writeLiveSet (snapshot, folder));
    // The text serves the cases that alter the XML, the compressed bytes the one that cuts the
    // gzip stream.
    const auto good = gunzipText (setFile());
    juce::MemoryBlock goodBytes;
    ASSERT_TRUE (setFile().loadFileAsData (goodBytes));
    // Guards the replacements below. If the exporter wrote this element differently they would
    // find nothing, and the cases would hand over an undamaged set.
    ASSERT_TRUE (good.contains ("<Name Value=\"track-01.wav\" />"));

    struct Case
    {
        const char* name;
        std::function<void (const juce::File&)> write;
    };

    // Each case damages the set in one way. The first two change the sample name, the third ends
    // the XML inside a reference, the fourth is plain text, and the last keeps nine tenths of the
    // compressed bytes, for instance 900 of 1000.
    const Case cases[] = {
        { "a sample outside the folder",
          [&good] (const juce::File& f) { writeGzipText (f, good.replace ("<Name Value=\"track-01.wav\"", "<Name Value=\"../track-01.wav\"")); } },
        { "an escaped name", [&good] (const juce::File& f) { writeGzipText (f, good.replace ("\"track-01.wav\"", "\"a&amp;b.wav\"")); } },
        { "a reference cut short", [&good] (const juce::File& f) { writeGzipText (f, good.upToLastOccurrenceOf ("</Data>", false, false)); } },
        { "no gzip", [] (const juce::File& f) { f.replaceWithText ("<Ableton/>"); } },
        { "a cut gzip",
          [&goodBytes] (const juce::File& f) { f.replaceWithData (goodBytes.getData(), goodBytes.getSize() * 9 / 10); } },
    };

    for (const auto& c : cases)
    {
        // The damaged set gets another name and the regular one is deleted, leaving the damaged
        // file as the sole candidate. A count of 0 afterwards then proves that it was removed
        // rather than left beside a valid set.
        const auto file = folder.getChildFile ("Imported.als");
        c.write (file);
        setFile().deleteFile();

        EXPECT_FALSE (AbletonExport::relocateLiveSet (folder)) << c.name;
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, "*.als"), 0) << c.name;
    }
}

//==============================================================================
struct SetCase
{
    // The text is shown when a check fails. build fills a fresh snapshot, and check receives the
    // parsed set with its tracks already listed.
    const char* what;
    std::function<void (ProjectSnapshot&)> build;
    std::function<void (const juce::XmlElement& set, const std::vector<const juce::XmlElement*>& tracks)> check;
};

juce::String tempoOf (const juce::XmlElement& set)
{
    return valueAt (&set, "LiveSet/MasterTrack/DeviceChain/Mixer/Tempo/Manual");
}

juce::String volumeOf (const juce::XmlElement* track)
{
    return valueAt (track, "DeviceChain/Mixer/Volume/Manual");
}

// Values come in document order, which is by key rather than by time. The track must hold a MIDI
// clip, since the result of midiClipOf is used directly.
std::vector<juce::String> noteAttributes (const juce::XmlElement& midiTrack, const char* attributeName)
{
    std::vector<juce::String> values;

    for (const auto* note : collectTagged (*midiClipOf (midiTrack), "MidiNoteEvent"))
        values.push_back (note->getStringAttribute (attributeName));

    return values;
}

// Returns the snapshot itself so that a case can go on setting fields in the same expression. The
// default length is one second at 48000 samples per second.
ProjectSnapshot& withOneTrack (ProjectSnapshot& s, int length = 48000)
{
    s.sampleRate = 48000.0;
    s.tracks.push_back (makeTrack (0, length));
    return s;
}

using Strings = std::vector<juce::String>;

// Built once on the first call, so the returned reference stays valid for the rest of the run.
const std::vector<SetCase>& setCases()
{
    static const std::vector<SetCase> cases {
        { "no tempo gives 120", [] (auto& s) { withOneTrack (s); },
          [] (auto& set, auto&) { EXPECT_EQ (tempoOf (set), "120"); } },
        { "a derived tempo of 1500 gives 999", [] (auto& s) { withOneTrack (s).projectBpm = 1500.0; },
          [] (auto& set, auto&) { EXPECT_EQ (tempoOf (set), "999"); } },
        { "a clock tempo of 12 gives 20", [] (auto& s) { withOneTrack (s).tempoBpm = 12.0; },
          [] (auto& set, auto&) { EXPECT_EQ (tempoOf (set), "20"); } },
        { "a derived tempo of 128.5 stays", [] (auto& s) { withOneTrack (s).projectBpm = 128.5; },
          [] (auto& set, auto&) { EXPECT_EQ (tempoOf (set), "128.5"); } },
        { "a derived tempo that is not a number falls back to the clock's",
          [] (auto& s) {
              // NaN gets past a simple range clamp, as comparisons with it are false. It has to be
              // recognised as unusable for the clock tempo of 100 to be used instead of the
              // default 120.
              withOneTrack (s).projectBpm = std::numeric_limits<double>::quiet_NaN();
              s.tempoBpm = 100.0;
          },
          [] (auto& set, auto&) { EXPECT_EQ (tempoOf (set), "100"); } },
        { "a 2 s untagged loop at 90 lasts 3 beats",
          [] (auto& s) { withOneTrack (s, 96000).tempoBpm = 90.0; },
          [] (auto&, auto& tracks) {
              // 96000 samples at 48000 are 2 s, and 2 * 90 / 60 = 3 beats.
              EXPECT_EQ (valueAt (audioClipOf (*tracks[0]), "Loop/LoopEnd"), "3");
              EXPECT_EQ (valueAt (audioClipOf (*tracks[0]), "CurrentEnd"), "3");
          } },
        { "a loop tagged with 16 beats lasts the half beat it holds at 90, and a third of a second is written in ten decimals",
          [] (auto& s) {
              // 16000 / 48000 is a third of a second, and at 90 that holds 1/3 * 90 / 60 = 0.5
              // beats. The recorded length decides here, not the tag of 16.
              withOneTrack (s, 16000).tempoBpm = 90.0;
              s.tracks[0].beats = 16;
          },
          [] (auto&, auto& tracks) {
              const auto* clip = audioClipOf (*tracks[0]);
              EXPECT_EQ (valueAt (clip, "Loop/OutMarker"), "0.5");
              const auto markers = collectTagged (*clip, "WarpMarker");
              ASSERT_EQ (markers.size(), 2u);
              // The second warp marker ties the end of the audio to its beat: a third of a second
              // to beat 0.5.
              EXPECT_EQ (markers[1]->getStringAttribute ("SecTime"), "0.3333333333");
              EXPECT_EQ (markers[1]->getStringAttribute ("BeatTime"), "0.5");
          } },
        { "a loop of two and a half beats that its tag rounds to 3 lasts 2.5; the loop that sets the tempo keeps its 4",
          [] (auto& s) {
              // 38196 samples a beat: 4 beats in the first loop, 2.5 in the second.
              withOneTrack (s, 152784).projectBpm = 48000.0 * 60.0 / 38196.0;
              // The tempo comes to about 75.4 with no short decimal form, so the plain "4" and
              // "2.5" below also show that no rounding residue reaches the text. The second loop
              // has 95490 / 38196 = 2.5 beats, against its tag of 3.
              s.tracks[0].beats = 4;
              s.tracks.push_back (makeTrack (1, 95490));
              s.tracks[1].beats = 3;
          },
          [] (auto&, auto& tracks) {
              ASSERT_EQ (tracks.size(), 2u);
              EXPECT_EQ (valueAt (audioClipOf (*tracks[0]), "Loop/LoopEnd"), "4");
              EXPECT_EQ (valueAt (audioClipOf (*tracks[1]), "Loop/LoopEnd"), "2.5");
              EXPECT_EQ (valueAt (audioClipOf (*tracks[1]), "CurrentEnd"), "2.5");
          } },
        { "two tracks on input 1 count their name, and the MIDI track carries the count",
          [] (auto& s) {
              withOneTrack (s);
              s.tracks.push_back (makeTrack (1, 48000));
              // Both tracks have input source 0 and would be called "Input 1". The count is added
              // to the audio name first, and the MIDI track then appends its suffix to the counted
              // name.
              addNote (s.tracks[1], 60, 0.0, 100.0);
          },
          [] (auto&, auto& tracks) {
              ASSERT_EQ (tracks.size(), 3u);
              EXPECT_EQ (valueAt (tracks[0], "Name/EffectiveName"), "Input 1");
              EXPECT_EQ (valueAt (tracks[1], "Name/UserName"), "Input 1 (2)");
              EXPECT_EQ (valueAt (tracks[2], "Name/EffectiveName"), "Input 1 (2) MIDI");
              EXPECT_EQ (valueAt (midiClipOf (*tracks[2]), "Name"), "Input 1 (2) MIDI");
          } },
        { "gain 0, 1 and 3 clamp the volume; a muted track is silent but its MIDI track plays",
          [] (auto& s) {
              withOneTrack (s).tracks[0].gain = 0.0f;
              s.tracks.push_back (makeTrack (1, 48000));
              s.tracks.push_back (makeTrack (2, 48000));
              s.tracks[2].gain = 3.0f;
              s.tracks[2].muted = true;
              addNote (s.tracks[2], 60, 0.0, 100.0);
          },
          [] (auto&, auto& tracks) {
              ASSERT_EQ (tracks.size(), 4u);
              // Gain 0 is raised to the lower bound instead of being written as 0, and 3 is cut to
              // the upper bound. The last value belongs to the MIDI track, which stays at 1
              // whatever the gain of its audio track.
              EXPECT_EQ ((Strings { volumeOf (tracks[0]), volumeOf (tracks[1]), volumeOf (tracks[2]), volumeOf (tracks[3]) }),
                         (Strings { "0.0003162278", "1", "1.99526238", "1" }));
              EXPECT_EQ (valueAt (tracks[1], "DeviceChain/Mixer/Speaker/Manual"), "true");
              // Muting switches off the speaker of the audio track and leaves the volume as it is.
              // The MIDI track made from the same source keeps its speaker on.
              EXPECT_EQ (valueAt (tracks[2], "DeviceChain/Mixer/Speaker/Manual"), "false");
              EXPECT_EQ (valueAt (tracks[3], "DeviceChain/Mixer/Speaker/Manual"), "true");
          } },
        { "a gain that is not a number plays at 1", [] (auto& s) { withOneTrack (s).tracks[0].gain = std::numeric_limits<float>::infinity(); },
          [] (auto&, auto& tracks) { EXPECT_EQ (volumeOf (tracks[0]), "1"); } },
        { "one audio track takes id 100 and 23 pointee ids", [] (auto& s) { withOneTrack (s); },
          [] (auto& set, auto& tracks) {
              ASSERT_EQ (tracks.size(), 1u);
              EXPECT_EQ (tracks[0]->getStringAttribute ("Id"), "100");
              // 17182 + 23 = 17205, the first id not in use.
              EXPECT_EQ (valueAt (&set, "LiveSet/NextPointeeId"), "17205");
          } },
        { "a MIDI track takes the next id and 149 pointee ids",
          [] (auto& s) {
              addNote (withOneTrack (s).tracks[0], 60, 0.0, 100.0);
              s.tracks.push_back (makeTrack (1, 48000));
          },
          [] (auto& set, auto& tracks) {
              ASSERT_EQ (tracks.size(), 3u);
              EXPECT_EQ ((Strings { tracks[1]->getTagName(), tracks[1]->getStringAttribute ("Id"), tracks[2]->getStringAttribute ("Id") }),
                         (Strings { "MidiTrack", "101", "102" }));
              // The first audio track and its MIDI track end at 17182 + 23 + 149 = 17354, and the
              // second audio track adds 23 for 17377.
              EXPECT_EQ (valueAt (&set, "LiveSet/NextPointeeId"), juce::String (17354 + 23));
          } },
        { "notes at the loop's edges, unended, very short and ended at their own start",
          [] (auto& s) {
              // 1 s at 120: 2 beats, 24000 samples a beat.
              auto& track = withOneTrack (s).tracks[0];
              s.projectBpm = 120.0;
              addNote (track, 60, 0.0, 12000.0);
              // Starts exactly at the loop's end of 48000 samples and is left out, since the end
              // no longer belongs to the loop.
              addNote (track, 61, 48000.0, 48010.0);
              addNote (track, 62, 24000.0, -1.0);
              addNote (track, 63, 100.0, 102.0);
              // The note-off falls on the note's own start and does not end it, so the note runs
              // to the loop's end: from beat 1.5 to 2, a duration of 0.5.
              addNote (track, 64, 36000.0, 36000.0);
              // A note-on with velocity 0 is a note-off in MIDI, so no note comes of it.
              addNote (track, 65, 40000.0, 90000.0, 0);
          },
          [] (auto&, auto& tracks) {
              ASSERT_EQ (tracks.size(), 2u);
              // Listed by key 60, 62, 63 and 64, although 63 starts before 62. Its start is 100 /
              // 24000 = 0.0041666667.
              EXPECT_EQ (noteAttributes (*tracks[1], "Time"), (Strings { "0", "1", "0.0041666667", "1.5" }));
              // Key 62 has no note-off and lasts from beat 1 to the end at 2. Key 63 holds just 2
              // samples, about 0.00008 beats, and is raised to the minimum of 0.01.
              EXPECT_EQ (noteAttributes (*tracks[1], "Duration"), (Strings { "0.5", "1", "0.01", "0.5" }));
              // Ids start at 1, so four kept notes leave 5 as the next. The dropped notes use up
              // none.
              EXPECT_EQ (valueAt (midiClipOf (*tracks[1]), "Notes/NoteIdGenerator/NextId"), "5");
          } },
        { "a repeated note-on ends the earlier note; velocities clamp",
          [] (auto& s) {
              auto& track = withOneTrack (s).tracks[0];
              s.projectBpm = 120.0;
              track.midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0.0);
              // Arrives while the same key is still sounding. The first note ends here after 12000
              // samples, or 0.5 beats, and the note-off at 24000 ends the second after another
              // 0.5.
              track.midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1), 12000.0);
              track.midi.addEvent (juce::MidiMessage::noteOff (1, 60), 24000.0);
          },
          [] (auto&, auto& tracks) {
              EXPECT_EQ (noteAttributes (*tracks[1], "Duration"), (Strings { "0.5", "0.5" }));
              // 127 and 1 are the ends of the range for a sounding note and must come through
              // unchanged.
              EXPECT_EQ (noteAttributes (*tracks[1], "Velocity"), (Strings { "127", "1" }));
          } },
        { "notes 60, 64, 60 form two key tracks",
          [] (auto& s) {
              auto& track = withOneTrack (s).tracks[0];
              addNote (track, 60, 0.0, 10.0);
              addNote (track, 64, 100.0, 110.0);
              addNote (track, 60, 200.0, 210.0);
          },
          [] (auto&, auto& tracks) {
              const auto keys = collectTagged (*midiClipOf (*tracks[1]), "KeyTrack");
              ASSERT_EQ (keys.size(), 2u);
              // Key tracks are numbered from 0, whereas the note ids below count from 1 and run on
              // across both key tracks.
              EXPECT_EQ ((Strings { keys[0]->getStringAttribute ("Id"), valueAt (keys[0], "MidiKey"),
                                    keys[1]->getStringAttribute ("Id"), valueAt (keys[1], "MidiKey") }),
                         (Strings { "0", "60", "1", "64" }));
              EXPECT_EQ (noteAttributes (*tracks[1], "NoteId"), (Strings { "1", "2", "3" }));
              EXPECT_EQ (valueAt (midiClipOf (*tracks[1]), "Notes/NoteIdGenerator/NextId"), "4");
          } },
        { "a name with markup, control characters and a placeholder stays a name",
          [] (auto& s) {
              // A non-negative source would be named after its input number; a negative one
              // without a fixed name uses the given text.
              withOneTrack (s).tracks[0].inputSource = -7;
              // Markup characters must survive escaping, and text that looks like a placeholder
              // must not be filled in. The three control characters and the tab are dropped, so
              // "end" follows directly in the expected name.
              s.tracks[0].inputSourceName = juce::String ("A&B \"<x>\" it's @@ID@@ @@COLOR@@") + juce::String::charToString (1)
                                            + "\x1f" + juce::String::charToString (0x7f) + "\tend";
              addNote (s.tracks[0], 60, 0.0, 10.0);
          },
          [] (auto& set, auto& tracks) {
              const juce::String name ("A&B \"<x>\" it's @@ID@@ @@COLOR@@end");
              EXPECT_EQ (valueAt (tracks[0], "Name/EffectiveName"), name);
              EXPECT_EQ (valueAt (tracks[0], "Name/UserName"), name);
              EXPECT_EQ (valueAt (audioClipOf (*tracks[0]), "Name"), name);
              EXPECT_EQ (valueAt (tracks[1], "Name/EffectiveName"), name + " MIDI");
              // 17354 is the usual total for an audio and a MIDI track, which shows that the
              // @@ID@@ inside the name did not draw an id of its own.
              EXPECT_EQ (valueAt (&set, "LiveSet/NextPointeeId"), juce::String (17182 + 23 + 149));
          } },
        { "track 61 takes colour 1; an empty track is left out",
          [] (auto& s) {
              s.sampleRate = 48000.0;
              s.tracks.push_back (makeTrack (3, 0));
              s.tracks.push_back (makeTrack (61, 100));
              addNote (s.tracks[1], 60, 0.0, 10.0);
          },
          [] (auto&, auto& tracks) {
              ASSERT_EQ (tracks.size(), 2u);
              // The track of length 0 before it takes no id, so numbering still begins at 100.
              EXPECT_EQ (tracks[0]->getStringAttribute ("Id"), "100");
              // Colours wrap round while file numbers do not: index 61 gives colour 1 on both
              // tracks and both clips, but the file is track-62.wav.
              EXPECT_EQ ((Strings { valueAt (tracks[0], "ColorIndex"), valueAt (audioClipOf (*tracks[0]), "ColorIndex"),
                                    valueAt (tracks[1], "ColorIndex"), valueAt (midiClipOf (*tracks[1]), "ColorIndex") }),
                         (Strings { "1", "1", "1", "1" }));
              EXPECT_EQ (valueAt (audioClipOf (*tracks[0]), "SampleRef/FileRef/Name"), "track-62.wav");
          } },
        { "a missing WAV file gives size and time 0", [] (auto& s) { withOneTrack (s); },
          [] (auto&, auto& tracks) {
              // No WAV is written for these cases. A missing file does not stop the export; its
              // size and time become 0.
              EXPECT_EQ (valueAt (audioClipOf (*tracks[0]), "SampleRef/FileRef/SearchHint/FileSize"), "0");
              EXPECT_EQ (valueAt (audioClipOf (*tracks[0]), "SampleRef/LastModDate"), "0");
          } },
    };

    return cases;
}

TEST_F (AbletonExportTest, SetValuesFollowTheSnapshot)
{
    if (! haveTools())
        GTEST_SKIP() << "gzip or xmllint missing (scripts/install-deps installs them)";

    for (const auto& c : setCases())
    {
        SCOPED_TRACE (c.what);
        // The snapshot is new for each case while the folder is shared, so every write also
        // replaces the set of the case before it.
        ProjectSnapshot snapshot;
        c.build (snapshot);

        ASSERT_TRUE (AbletonExport::writeLiveSet (snapshot, folder));
        const auto set = readSet();
        ASSERT_NE (set, nullptr);
        c.check (*set, tracksOf (*set));
    }
}

//==============================================================================
TEST_F (AbletonExportTest, NothingToExportDeletesAnOlderSet)
{
    const std::vector<std::pair<const char*, std::function<void (ProjectSnapshot&)>>> cases {
        { "all tracks empty",
          [] (auto& s) {
              s.sampleRate = 48000.0;
              s.tracks.push_back (makeTrack (0, 0));
              // A negative length counts as empty, like 0.
              s.tracks.push_back (makeTrack (1, -5));
          } },
        { "no tracks", [] (auto& s) { s.sampleRate = 48000.0; } },
        { "no sample rate", [] (auto& s) { s.tracks.push_back (makeTrack (0, 100)); } },
        { "a sample rate that is not a number",
          [] (auto& s) {
              // NaN also needs rejecting by the export: a test such as "not above zero" catches
              // it, while "zero or less" would let it pass.
              s.sampleRate = std::numeric_limits<double>::quiet_NaN();
              s.tracks.push_back (makeTrack (0, 100));
          } },
    };

    for (const auto& [what, build] : cases)
    {
        SCOPED_TRACE (what);
        // Gives the export something to delete, so that the absence checked below means removal
        // and not merely that nothing was written.
        ASSERT_TRUE (setFile().replaceWithText ("old"));

        ProjectSnapshot snapshot;
        build (snapshot);

        EXPECT_TRUE (AbletonExport::buildLiveSetXml (snapshot, folder).isEmpty());
        // False here goes with the old set being deleted, because it no longer matches the
        // project. After a failed write false is returned as well, but the old set stays.
        EXPECT_FALSE (AbletonExport::writeLiveSet (snapshot, folder));
        EXPECT_FALSE (setFile().exists());
    }
}

/** Limits the size of files this process writes; writes past it fail as on a full disk. */
struct ScopedFileSizeLimit
{
    explicit ScopedFileSizeLimit (rlim_t bytes)
    {
        // The limit covers the whole process, so the object should live just around the call being
        // tested. The current values are read first for the destructor to put back.
        getrlimit (RLIMIT_FSIZE, &saved);
        // Exceeding the limit raises SIGXFSZ, which by default ends the process. With the signal
        // ignored the write returns an error instead, so this has to happen before the limit is
        // lowered.
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        // Lowers the soft limit and keeps the hard one, since a process may raise its soft limit
        // again up to the hard limit without special rights.
        limit.rlim_cur = bytes;
        setrlimit (RLIMIT_FSIZE, &limit);
    }

    ~ScopedFileSizeLimit()
    {
        // The limit is lifted before the signal handler returns, so no write can meet the low
        // limit with the default handler in place.
        setrlimit (RLIMIT_FSIZE, &saved);
        std::signal (SIGXFSZ, previousHandler);
    }

    rlimit saved {};
    void (*previousHandler) (int) = nullptr;
};

TEST_F (AbletonExportTest, AFailedWriteKeepsTheOlderSetAndLeavesNoTemporaryFile)
{
    ProjectSnapshot snapshot;
    withOneTrack (snapshot);

    // The last note ends at 199 * 200 + 150 = 39950, inside the loop of 48000 samples, so all 200
    // notes add to the size of the set.
    for (int i = 0; i < 200; ++i)
        addNote (snapshot.tracks[0], 40 + i % 40, i * 200.0, i * 200.0 + 150.0);

    const std::vector<std::pair<const char*, std::function<bool()>>> cases {
        { "the disk fills at the final flush",
          [&] {
              // With a limit of 0 not a single byte reaches a file. The limit ends with the
              // lambda, so the checks and the next setup run without it.
              const ScopedFileSizeLimit limit (0);
              return AbletonExport::writeLiveSet (snapshot, folder);
          } },
        { "the disk fills part-way through a write",
          [&] {
              // The first 100 bytes can be written and later ones fail, which leaves a partial
              // file for the export to clean up.
              const ScopedFileSizeLimit limit (100);
              return AbletonExport::writeLiveSet (snapshot, folder);
          } },
    };

    for (const auto& [what, write] : cases)
    {
        SCOPED_TRACE (what);
        ASSERT_TRUE (setFile().replaceWithText ("old"));

        EXPECT_FALSE (write());
        // The old text surviving whole shows that the failed output never went into the set's own
        // file.
        EXPECT_EQ (setFile().loadFileAsString(), "old");
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, "*"), 1);
        // Counts hidden files as well, which the line above leaves out, so a leftover temporary
        // file with a dot name is found too.
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, "*"), 1) << "a temporary file is left";
    }

    ASSERT_TRUE (setFile().deleteFile());
    // A directory with the set's name cannot be replaced by a file. The earlier text file is
    // deleted first to free the name, and the count after the export looks at files, so it should
    // be 0.
    ASSERT_TRUE (setFile().createDirectory());
    EXPECT_FALSE (AbletonExport::writeLiveSet (snapshot, folder)) << "a folder in the set's place";
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, "*"), 0);

    EXPECT_FALSE (AbletonExport::writeLiveSet (snapshot, root.getChildFile ("missing"))) << "no folder";
}

TEST_F (AbletonExportTest, ReplacesALinkInsteadOfWritingThroughIt)
{
    const auto outside = root.getChildFile ("elsewhere.als");
    ASSERT_TRUE (outside.replaceWithText ("keep"));
    // Puts a link under the set's name that points outside the folder. Opening that name for
    // writing would overwrite the target.
    ASSERT_TRUE (outside.createSymbolicLink (setFile(), false));

    ProjectSnapshot snapshot;
    withOneTrack (snapshot);

    ASSERT_TRUE (AbletonExport::writeLiveSet (snapshot, folder));
    EXPECT_FALSE (setFile().isSymbolicLink());
    // The target holds four bytes, so a size above 100 shows that a real set now stands in place
    // of the link.
    EXPECT_GT (setFile().getSize(), 100);
    EXPECT_EQ (outside.loadFileAsString(), "keep");
}

TEST (AbletonExportNames, TrackNamesFollowTheSource)
{
    // Each row is source, given name and expected name. From 0 up the name is the source plus one
    // and the given text is ignored. Four negative values have fixed names; other negative ones
    // use the given text, or "Stereo" when it is empty. The last row needs arithmetic wider than
    // int, since 2147483647 + 1 would overflow.
    const std::vector<std::tuple<int, const char*, const char*>> cases {
        { 0, "", "Input 1" },
        { 9, "ignored", "Input 10" },
        { -1000000, "", "MIDI Only" },
        { -2000000, "", "Harmonies" },
        { -3000000, "", "Harmonizer Voice" },
        { -4000000, "", "Drum Machine" },
        { -1, "In 1+2", "In 1+2" },
        { -3, "", "Stereo" },
        { std::numeric_limits<int>::max(), "", "Input 2147483648" },
    };

    for (const auto& [source, sourceName, expected] : cases)
    {
        TrackSnapshot track;
        track.inputSource = source;
        track.inputSourceName = sourceName;
        EXPECT_EQ (AbletonExport::trackNameFor (track), expected) << source;
    }
}

} // namespace
} // namespace bramble
