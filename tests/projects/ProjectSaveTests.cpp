/*
 * Saves projects with saveProject into scratch folders and checks what is on disk afterwards, by
 * file name, by bytes and by reading the files back. makeSnapshot builds the input, while
 * fileNames, wavSamples and folderContent describe the result. Failures are brought about with
 * file modes, a file size limit, a small tmpfs and the step callback, which can also kill a forked
 * child in the middle of a save. The rule behind most of the failure tests is that a save either
 * takes effect whole or leaves the old project readable. They rely on POSIX calls, and the
 * full-disk test needs root.
 */
#include "ProjectTestTools.h"
#include "core/AppDataFolder.h"
#include "projects/ProjectSave.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <csignal>
#include <map>
#include <regex>
#include <set>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

using namespace bramble::ProjectPersistence;
using bramble::test::makeAudio;
using bramble::test::makeScratchFolder;
using bramble::test::makeTrack;

// Each tuple is track index, channels, samples and number of MIDI events. Indices may have gaps
// and count from 0, while the file names count from 1: index 2 becomes track-03.wav.
ProjectSnapshot makeSnapshot (std::initializer_list<std::tuple<int, int, int, int>> tracks)
{
    ProjectSnapshot s;
    s.sampleRate = 48000.0;
    s.trackCount = 4;

    for (const auto& [index, channels, samples, midiEvents] : tracks)
    {
        // The last argument depends on index and length, so two generations of one track differ in
        // more than their length: track 0 gets 100 for 100 samples and 300 for 300.
        auto t = makeTrack (index, channels, samples, index * 10 + samples);

        for (int i = 0; i < midiEvents; ++i)
            t.midi.addEvent (juce::MidiMessage::noteOn (1, 40 + i, 0.5f), i * 100.0);

        s.tracks.push_back (std::move (t));
    }

    return s;
}

// Hidden files are listed too, so a forgotten temporary file shows up in the comparisons. The sort
// is case-sensitive, which puts "My Loop.als" and "TRACK-01.WAV" before the lower-case names; the
// expected strings depend on that order.
juce::StringArray fileNames (const juce::File& folder)
{
    juce::StringArray names;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
        names.add (entry.getFile().getFileName());

    names.sort (false);
    return names;
}

// Gives -1 when no reader can be made, which no real length can equal. The reader takes over the
// released stream, and the true makes the format delete it if opening fails.
juce::int64 wavSamples (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    return reader != nullptr ? reader->lengthInSamples : -1;
}

//==============================================================================
TEST (ProjectSave, WritesTheFolderWithSizesAndNoTemporaryFiles)
{
    // None of the folders below the scratch folder exist yet, so the save has to create the
    // parents as well.
    const auto folder = makeScratchFolder ("save").getChildFile ("deep/er/My Loop");
    auto snapshot = makeSnapshot ({ { 0, 2, 4800, 3 }, { 2, 1, 2400, 0 } });
    const auto result = saveProject (snapshot, folder, folder);

    ASSERT_TRUE (result.ok) << result.error;
    EXPECT_EQ (result.tracksWritten, 2);
    EXPECT_EQ (result.projectFile, folder.getChildFile ("project.xml"));
    EXPECT_TRUE (result.liveSetWritten);
    // The whole listing is compared, so an extra file fails the test just as a missing one does.
    // Track index 1 is not in the snapshot and leaves a gap at track-02.
    EXPECT_EQ (fileNames (folder).joinIntoString (" "), "My Loop.als project.xml track-01.mid track-01.wav track-03.wav");

    const auto m = loadProjectMetadata (result.projectFile, 2);
    ASSERT_TRUE (m.ok) << m.error;
    ASSERT_EQ (m.tracks.size(), 2u);
    EXPECT_EQ (m.tracks[0].fileBytes, folder.getChildFile ("track-01.wav").getSize());
    EXPECT_EQ (m.tracks[0].midiFileBytes, folder.getChildFile ("track-01.mid").getSize());
    EXPECT_EQ (m.tracks[1].fileBytes, folder.getChildFile ("track-03.wav").getSize());
    // The second track has no MIDI events, so no file is written for it and its size is recorded
    // as -1.
    EXPECT_EQ (m.tracks[1].midiFileBytes, -1);

    juce::AudioBuffer<float> audio;
    juce::String error;
    ASSERT_TRUE (readTrackAudio (folder.getChildFile ("track-03.wav"), 2, 48000, 0, audio, error)) << error;
    EXPECT_EQ (audio.getNumSamples(), 2400);
    // The track was saved in mono and is read back as two channels, so channel 1 must hold the
    // same signal as the original channel 0. Sample 2399 is the last of 2400, which would show a
    // cut-off end.
    EXPECT_NEAR (audio.getSample (1, 2399), snapshot.tracks[1].audio.getSample (0, 2399), 1.0e-6f);

    // Saved again, only the time of saving differs.
    const auto firstText = result.projectFile.loadFileAsString();
    juce::MemoryBlock firstWav;
    folder.getChildFile ("track-01.wav").loadFileAsData (firstWav);
    ASSERT_TRUE (saveProject (snapshot, folder, folder).ok);
    // The saved attribute is cut from both texts before they are compared, as it holds the time of
    // saving.
    const auto dropSaved = [] (const juce::String& text) { return std::regex_replace (text.toStdString(), std::regex ("saved=\"[^\"]*\""), ""); };
    EXPECT_EQ (dropSaved (result.projectFile.loadFileAsString()), dropSaved (firstText));
    juce::MemoryBlock secondWav;
    folder.getChildFile ("track-01.wav").loadFileAsData (secondWav);
    EXPECT_EQ (secondWav, firstWav);

    // A folder that is renamed afterwards holds the set named after its final name.
    const auto staging = folder.getSiblingFile ("My Loop.saving");
    ASSERT_TRUE (saveProject (snapshot, staging, folder).ok);
    EXPECT_TRUE (staging.getChildFile ("My Loop.als").existsAsFile());
    EXPECT_FALSE (staging.getChildFile ("My Loop.saving.als").exists());
}

// A loud overdub is saved as the loop that played, and the Live set names its float file as
// it names a 24-bit one.
TEST (ProjectSave, KeepsALoopPastFullScale)
{
    const auto folder = makeScratchFolder ("loud").getChildFile ("Loud");
    auto snapshot = makeSnapshot ({ { 0, 2, 4800, 0 }, { 1, 2, 4800, 0 } });
    // The gain takes the first track past full scale, while the second stays within it, so one
    // save covers both sample formats.
    snapshot.tracks[0].audio.applyGain (1.545f);
    const auto result = saveProject (snapshot, folder, folder);
    ASSERT_TRUE (result.ok) << result.error;

    // The loud track must come back exactly, with a tolerance of 0. The other may be off by half a
    // 24-bit step, 0.5 / 8388607, or about 0.00000006.
    for (const auto& track : snapshot.tracks)
    {
        const auto file = folder.getChildFile (trackAudioFileName (track.index));
        juce::AudioBuffer<float> audio;
        juce::String error;
        ASSERT_TRUE (readTrackAudio (file, 2, 48000, 0, audio, error)) << error;
        ASSERT_EQ (audio.getNumSamples(), 4800);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 4800; ++i)
                ASSERT_NEAR (audio.getSample (c, i), track.audio.getSample (c, i), track.index == 0 ? 0.0f : 0.5f / 8388607.0f) << c << " " << i;
    }

    juce::FileInputStream in (folder.getChildFile ("Loud.als"));
    // The Live set is gzipped XML. The false leaves ownership of the stream with the local
    // variable, which must outlive the decompressor.
    juce::GZIPDecompressorInputStream gunzip (&in, false, juce::GZIPDecompressorInputStream::gzipFormat);
    const auto set = juce::parseXML (gunzip.readEntireStreamAsString());
    ASSERT_NE (set, nullptr);
    juce::StringArray refs;

    // The lambda calls itself through the captured variable, so it needs a named std::function; an
    // auto variable cannot be used in its own initializer.
    std::function<void (const juce::XmlElement&)> walk = [&] (const juce::XmlElement& e) {
        if (e.hasTagName ("SampleRef"))
            refs.add (e.getChildByName ("FileRef")->getChildByName ("Name")->getStringAttribute ("Value") + " "
                      + e.getChildByName ("FileRef")->getChildByName ("SearchHint")->getChildByName ("FileSize")->getStringAttribute ("Value") + " "
                      + e.getChildByName ("DefaultDuration")->getStringAttribute ("Value"));

        for (const auto* child : e.getChildIterator())
            walk (*child);
    };

    walk (*set);
    const auto sizeOf = [&] (const char* name) { return juce::String (folder.getChildFile (name).getSize()); };
    // Each reference is joined as name, size in bytes and length in samples, so a wrong order of
    // tracks fails as well as a wrong value.
    EXPECT_EQ (refs.joinIntoString ("; "), "track-01.wav " + sizeOf ("track-01.wav") + " 4800; track-02.wav " + sizeOf ("track-02.wav") + " 4800");
    // Float samples take 4 bytes and 24-bit ones 3, so for 4800 stereo samples the audio data is
    // 38,400 bytes against 28,800.
    EXPECT_GT (folder.getChildFile ("track-01.wav").getSize(), folder.getChildFile ("track-02.wav").getSize());
}

TEST (ProjectSave, RefusesWithoutASampleRateAndTouchesNothing)
{
    const auto folder = makeScratchFolder ("norate").getChildFile ("new");
    auto snapshot = makeSnapshot ({ { 0, 2, 100, 0 } });

    // NaN is in the list because every ordered comparison with it is false: a check written as
    // rate <= 0 would let it through.
    for (const auto rate : { 0.0, -1.0, std::numeric_limits<double>::quiet_NaN() })
    {
        snapshot.sampleRate = rate;
        const auto result = saveProject (snapshot, folder, folder);
        EXPECT_FALSE (result.ok);
        EXPECT_EQ (result.error, "audio device is not running");
        EXPECT_FALSE (folder.exists());
    }

    const auto blocked = makeScratchFolder ("blocked").getChildFile ("file");
    blocked.replaceWithText ("a file where the folder should be");
    // The rate is made valid again so that the refusal below comes from the blocked folder and not
    // from the rate.
    snapshot.sampleRate = 48000.0;
    EXPECT_EQ (saveProject (snapshot, blocked, blocked).error, "could not create " + blocked.getFullPathName());
}

// Cleaning up goes by exact names: only files the save itself could have written are removed, and
// anything else in the folder is the user's.
TEST (ProjectSave, RemovesStaleTrackFilesAndLeftoversOnly)
{
    // TRACK-01.WAV differs from a track file only in case and must stay. With no tracks the old
    // Live set has to go too, since no new one replaces it.
    const std::tuple<const char*, ProjectSnapshot, const char*> cases[] = {
        { "one track left", makeSnapshot ({ { 0, 2, 64, 0 } }), ".notes TRACK-01.WAV notes.txt project.xml stale.als take.part-1 track-01.wav" },
        { "no tracks", makeSnapshot ({}), ".notes TRACK-01.WAV notes.txt project.xml take.part-1" },
    };

    for (const auto& [name, snapshot, expected] : cases)
    {
        SCOPED_TRACE (name);
        const auto folder = makeScratchFolder ("stale");

        // A user's hidden file and a name with the temporary marker but no leading dot stay.
        for (const auto* file : { "track-01.wav", "track-02.wav", "track-02.mid", "track-01.mid", "TRACK-01.WAV", "notes.txt", ".track-02.wav.part-1f",
                                  ".notes", "take.part-1" })
            folder.getChildFile (file).replaceWithText ("old");

        // A folder that bears a track file's name is not a stale track file and must survive with
        // whatever is in it.
        folder.getChildFile ("track-09.wav").createDirectory();
        const auto result = saveProject (snapshot, folder, folder);
        ASSERT_TRUE (result.ok) << result.error;
        EXPECT_EQ (result.tracksWritten, (int) snapshot.tracks.size());
        EXPECT_EQ (result.liveSetWritten, ! snapshot.tracks.empty());
        EXPECT_EQ (fileNames (folder).joinIntoString (" "), expected);
        EXPECT_TRUE (folder.getChildFile ("track-09.wav").isDirectory());
    }
}

// A track with a beat count gets the project's tempo and time signature. One without gets a fixed
// tempo and no signature, so its events keep their place in samples.
TEST (ProjectSave, WritesSampleLockedMidiForUntaggedTracks)
{
    const auto folder = makeScratchFolder ("midi");
    auto snapshot = makeSnapshot ({ { 0, 1, 64, 2 }, { 1, 1, 64, 2 } });
    snapshot.projectBpm = 120.0;
    snapshot.beatsPerBar = 3;
    // Only the second track is given beats. Its tempo follows projectBpm, 60 / 120 = 0.5 s or
    // 500,000 microseconds per quarter note, and not its length of 64 samples. The first gets
    // 20,000 microseconds, which is 960 samples at 48 kHz.
    snapshot.tracks[1].beats = 8;
    ASSERT_TRUE (saveProject (snapshot, folder, folder).ok);

    const std::tuple<const char*, double, int> cases[] = {
        { "track-01.mid", 20000.0, 0 },
        { "track-02.mid", 500000.0, 3 },
    };

    for (const auto& [name, micros, numerator] : cases)
    {
        SCOPED_TRACE (name);
        juce::FileInputStream in (folder.getChildFile (name));
        juce::MidiFile midi;
        ASSERT_TRUE (midi.readFrom (in));
        juce::MidiMessageSequence meta;
        midi.findAllTempoEvents (meta);
        ASSERT_EQ (meta.getNumEvents(), 1);
        EXPECT_NEAR (meta.getEventPointer (0)->message.getTempoSecondsPerQuarterNote() * 1.0e6, micros, 1.0e-6);
        juce::MidiMessageSequence signatures;
        midi.findAllTimeSigEvents (signatures);
        // The numerator of 0 in the table means that no time signature is expected at all.
        ASSERT_EQ (signatures.getNumEvents(), numerator > 0 ? 1 : 0);

        if (numerator > 0)
        {
            int n = 0, d = 0;
            signatures.getEventPointer (0)->message.getTimeSignatureInfo (n, d);
            EXPECT_EQ (n, numerator);
            EXPECT_EQ (d, 4);
        }
    }
}

TEST (ProjectSave, ReplacesALinkInsteadOfWritingThroughIt)
{
    const auto folder = makeScratchFolder ("link");
    const auto outside = makeScratchFolder ("outside").getChildFile ("precious.wav");
    outside.replaceWithText ("keep me");
    // Opening track-01.wav for writing would follow this link and overwrite the file outside the
    // project. The new file has to take the place of the link itself.
    ASSERT_EQ (::symlink (outside.getFullPathName().toRawUTF8(), folder.getChildFile ("track-01.wav").getFullPathName().toRawUTF8()), 0);

    ASSERT_TRUE (saveProject (makeSnapshot ({ { 0, 2, 100, 0 } }), folder, folder).ok);
    EXPECT_EQ (outside.loadFileAsString(), "keep me");
    EXPECT_FALSE (folder.getChildFile ("track-01.wav").isSymbolicLink());
    EXPECT_EQ (wavSamples (folder.getChildFile ("track-01.wav")), 100);
}

TEST (ProjectSave, StopsAtAReadOnlyWavAndKeepsTheOldProject)
{
    const auto folder = makeScratchFolder ("readonly");
    // Track index 4 is missing from the second save, so track-05.wav would be removed as stale if
    // that save got as far as cleaning up.
    ASSERT_TRUE (saveProject (makeSnapshot ({ { 0, 2, 100, 0 }, { 1, 2, 100, 0 }, { 4, 1, 10, 0 } }), folder, folder).ok);
    const auto oldXml = folder.getChildFile ("project.xml").loadFileAsString();
    const auto locked = folder.getChildFile ("track-02.wav");
    // Renaming over a file needs write access to the folder, not to the file, so the rename alone
    // would not respect this mode.
    ASSERT_EQ (::chmod (locked.getFullPathName().toRawUTF8(), 0444), 0);

    const auto result = saveProject (makeSnapshot ({ { 0, 2, 300, 0 }, { 1, 2, 300, 0 } }), folder, folder);
    EXPECT_FALSE (result.ok);
    EXPECT_EQ (result.error, "could not write " + locked.getFullPathName());
    // One track counts as written although track-01.wav still has its old 100 samples below: new
    // audio is written beside the old files and put in place later.
    EXPECT_EQ (result.tracksWritten, 1);
    EXPECT_EQ (folder.getChildFile ("project.xml").loadFileAsString(), oldXml);
    EXPECT_EQ (wavSamples (locked), 100);
    EXPECT_EQ (wavSamples (folder.getChildFile ("track-01.wav")), 100);
    EXPECT_EQ (fileNames (folder).joinIntoString (" "), "project.xml readonly.als track-01.wav track-02.wav track-05.wav");
}

/** Every file of a folder and its bytes. */
std::map<juce::String, juce::MemoryBlock> folderContent (const juce::File& folder)
{
    std::map<juce::String, juce::MemoryBlock> content;

    // Each file gets an entry, hidden ones included, so comparing the sizes of two maps reveals
    // leftovers as well as losses.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
        entry.getFile().loadFileAsData (content[entry.getFile().getFileName()]);

    return content;
}

TEST (ProjectSave, ASaveThatFailsAtTheThirdTrackLeavesTheOldProjectWhole)
{
    struct Case
    {
        const char* what;
        // The file that the error message must name.
        const char* failing;

        /** Arranges the failure in the old project; returns what undoes it. */
        std::function<std::function<void()> (const juce::File& folder)> arrange;

        /** Called at each step of the save. */
        std::function<void (const juce::File& folder, const juce::String& step)> onStep;
    };

    // Returns an undo that does nothing, because the loop calls undo in every case and calling an
    // empty std::function throws.
    const auto nothing = [] (const juce::File&) { return std::function<void()> ([] {}); };
    const auto noStep = [] (const juce::File&, const juce::String&) {};

    const Case cases[] = {
        { "the disk fills at the third track", "track-03.wav",
          [] (const juce::File&) -> std::function<void()> {
              // Files may grow no further than the first two tracks need: writes fail as on a full disk.
              constexpr rlim_t kLimit = 64 * 1024;
              // By default this signal ends the process when a write passes the limit. Once it is
              // ignored, the write fails with an error that the save can report.
              std::signal (SIGXFSZ, SIG_IGN);
              rlimit old {};
              ::getrlimit (RLIMIT_FSIZE, &old);
              // Only the soft limit is lowered. The hard limit stays as it was, so the undo can
              // raise the soft one again without privileges.
              rlimit limited = old;
              limited.rlim_cur = kLimit;
              ::setrlimit (RLIMIT_FSIZE, &limited);
              // The old limit is captured by value because the undo runs after this function has
              // returned.
              return [old] {
                  ::setrlimit (RLIMIT_FSIZE, &old);
                  std::signal (SIGXFSZ, SIG_DFL);
              };
          },
          noStep },
        { "the third track's file is read-only", "track-03.wav",
          [] (const juce::File& folder) -> std::function<void()> {
              const auto path = folder.getChildFile ("track-03.wav").getFullPathName();
              ::chmod (path.toRawUTF8(), 0444);
              return [path] { ::chmod (path.toRawUTF8(), 0644); };
          },
          noStep },
        { "project.xml cannot be replaced", "project.xml",
          [] (const juce::File& folder) -> std::function<void()> {
              const auto path = folder.getChildFile ("project.xml").getFullPathName();
              ::chmod (path.toRawUTF8(), 0444);
              return [path] { ::chmod (path.toRawUTF8(), 0644); };
          },
          noStep },
        { "a rename fails once two tracks are in place", "track-03.wav", nothing,
          [] (const juce::File& folder, const juce::String& step) {
              // A folder takes the third track's place after the checks: its rename fails.
              if (step == "renamed track-02.wav")
              {
                  // A file cannot be renamed over a folder, so the third rename fails when two new
                  // tracks are already in place and the save must bring the old ones back.
                  folder.getChildFile ("track-03.wav").deleteFile();
                  folder.getChildFile ("track-03.wav").createDirectory();
              }
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto folder = makeScratchFolder ("whole");
        ASSERT_TRUE (saveProject (makeSnapshot ({ { 0, 2, 100, 1 }, { 1, 2, 100, 0 }, { 2, 2, 100, 0 } }), folder, folder).ok);
        auto before = folderContent (folder);

        const auto undo = c.arrange (folder);
        // Every old track changes, in length and in one case in channels, and a fourth is added,
        // so any new file left behind shows. The third track needs at least 192,000 bytes even at
        // 16 bits, well past the 65,536 allowed in the first case.
        const auto result = saveProject (makeSnapshot ({ { 0, 2, 300, 2 }, { 1, 1, 300, 0 }, { 2, 2, 48000, 0 }, { 3, 2, 300, 0 } }), folder,
                                         folder, [&] (const juce::String& step) { c.onStep (folder, step); });
        // The limit holds for the whole process, so it is lifted before anything is checked. No
        // assertion may stand between arranging and undoing, since a failed one would return early
        // and leave the failure in force.
        undo();

        EXPECT_FALSE (result.ok);
        EXPECT_EQ (result.error, "could not write " + folder.getChildFile (c.failing).getFullPathName());

        // In the rename case the step callback itself deleted the old third track, so the save
        // cannot be asked to restore it. The file is dropped from the expectation and the folder
        // is cleared for the next save.
        if (folder.getChildFile ("track-03.wav").isDirectory())
        {
            before.erase ("track-03.wav");
            folder.getChildFile ("track-03.wav").deleteRecursively();
        }

        const auto after = folderContent (folder);
        EXPECT_EQ (after.size(), before.size());

        for (const auto& [name, bytes] : before)
            EXPECT_TRUE (after.count (name) && after.at (name) == bytes) << name << " is not the old file";

        // The next save that can goes through.
        EXPECT_TRUE (saveProject (makeSnapshot ({ { 0, 2, 300, 2 }, { 2, 2, 48000, 0 } }), folder, folder).ok);
        // The old second track is not in this snapshot, so its file is gone: the failed save has
        // not kept later ones from cleaning up.
        EXPECT_EQ (fileNames (folder).joinIntoString (" "), "project.xml track-01.mid track-01.wav track-03.wav whole.als");
    }
}

TEST (ProjectSave, AFullDiskFailsCleanlyAndKeepsTheOldProject)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a full disk needs a small tmpfs, which only root can mount";

    const auto mountPoint = makeScratchFolder ("tmpfs");

    // Even root may be refused a mount, for example in a container, so this skips the test instead
    // of failing it.
    if (::mount ("tmpfs", mountPoint.getFullPathName().toRawUTF8(), "tmpfs", 0, "size=256k") != 0)
        GTEST_SKIP() << "could not mount a tmpfs: " << std::strerror (errno);

    // Unmounts when the test ends, also when a failed ASSERT returns early. MNT_DETACH lets the
    // unmount go through even if something still holds a file open there.
    struct Unmount
    {
        juce::File point;
        ~Unmount() { ::umount2 (point.getFullPathName().toRawUTF8(), MNT_DETACH); }
    } unmount { mountPoint };

    const auto folder = mountPoint.getChildFile ("project");
    ASSERT_TRUE (saveProject (makeSnapshot ({ { 0, 2, 4000, 0 } }), folder, folder).ok);
    const auto oldXml = folder.getChildFile ("project.xml").loadFileAsString();

    // The second track alone needs 48000 * 2 * 3 = 288,000 bytes at 24 bits, more than the 262,144
    // of the whole disk, while the first fits easily beside its old version.
    const auto result = saveProject (makeSnapshot ({ { 0, 2, 4000, 0 }, { 1, 2, 48000, 0 } }), folder, folder);
    EXPECT_FALSE (result.ok);
    EXPECT_EQ (result.error, "could not write " + folder.getChildFile ("track-02.wav").getFullPathName());
    EXPECT_EQ (folder.getChildFile ("project.xml").loadFileAsString(), oldXml);
    EXPECT_EQ (fileNames (folder).joinIntoString (" "), "project.als project.xml track-01.wav");
    EXPECT_EQ (wavSamples (folder.getChildFile ("track-01.wav")), 4000);
}

TEST (ProjectSave, AKilledSaveLeavesOnlyWholeFiles)
{
    // The old generation has tracks 0 (with MIDI) and 1; the new one tracks 0 (other MIDI) and 2.
    const auto oldGeneration = [] { return makeSnapshot ({ { 0, 2, 3000, 2 }, { 1, 1, 2000, 0 } }); };
    const auto newGeneration = [] { return makeSnapshot ({ { 0, 2, 5000, 3 }, { 2, 1, 4000, 0 } }); };
    // The lengths each file may have after a kill. Only track-01.wav is in both generations;
    // track-02.wav can only be old and track-03.wav only new.
    const std::map<juce::String, std::set<juce::int64>> lengths {
        { "track-01.wav", { 3000, 5000 } }, { "track-02.wav", { 2000 } }, { "track-03.wav", { 4000 } }
    };
    const std::map<juce::String, std::set<int>> midiEvents { { "track-01.mid", { 2, 3 } } };
    // For each track index, the old and the new length, with 0 where that generation does not have
    // the track.
    const std::map<int, std::pair<int, int>> lengthByGeneration { { 0, { 3000, 5000 } }, { 1, { 2000, 0 } }, { 2, { 0, 4000 } } };

    // A complete save into an empty folder counts the steps. Saving over an old project must take
    // at least as many, or a child below would finish without being killed.
    int numSteps = 0;
    const auto counted = makeScratchFolder ("count");
    ASSERT_TRUE (saveProject (newGeneration(), counted, counted, [&] (const juce::String&) { ++numSteps; }).ok);
    // Without a lower bound, a callback that was never called would leave the loop below with
    // nothing to do and the test would pass.
    ASSERT_GE (numSteps, 8);

    for (int step = 1; step <= numSteps; ++step)
    {
        SCOPED_TRACE ("killed at step " + juce::String (step));
        const auto folder = makeScratchFolder ("killed");
        ASSERT_TRUE (saveProject (oldGeneration(), folder, folder).ok);
        const auto snapshot = newGeneration();

        // The child saves in its own process, so SIGKILL can end it at the exact step with no
        // destructor or cleanup run, while the parent lives on to inspect the folder.
        const auto child = ::fork();
        ASSERT_GE (child, 0);

        if (child == 0)
        {
            int count = 0;
            saveProject (snapshot, folder, folder, [&] (const juce::String&) {
                if (++count == step)
                    ::kill (::getpid(), SIGKILL);
            });
            ::_exit (0);
        }

        int status = 0;
        ASSERT_EQ (::waitpid (child, &status, 0), child);
        // Proves that the child died at its step; a normal exit would mean the save was over and
        // nothing had been interrupted.
        ASSERT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == SIGKILL);

        // Every file reads whole, as one generation or the other.
        for (const auto& name : fileNames (folder))
        {
            SCOPED_TRACE (name);
            const auto file = folder.getChildFile (name);

            if (name.endsWith (".wav"))
            {
                juce::AudioBuffer<float> audio;
                juce::String error;
                ASSERT_TRUE (readTrackAudio (file, 2, 1 << 20, 0, audio, error)) << error;
                // The length in the header must match the samples read, so a wav cut off while it
                // was being written would be caught.
                EXPECT_EQ (audio.getNumSamples(), wavSamples (file));
                EXPECT_TRUE (lengths.at (name).count (audio.getNumSamples()));
            }
            else if (name.endsWith (".mid"))
            {
                juce::MidiMessageSequence midi;
                juce::String error;
                ASSERT_TRUE (readTrackMidi (file, 48000.0, midi, error)) << error;
                EXPECT_TRUE (midiEvents.at (name).count (midi.getNumEvents()));
            }
            else if (name.endsWith (".als"))
            {
                // gzip -t unpacks the file and checks its checksum, so a half-written set fails.
                EXPECT_EQ (bramble::test::runTool ({ "gzip", "-t", file.getFullPathName() }).exitCode, 0);
            }
            else if (name != "project.xml")
            {
                EXPECT_TRUE (name.contains (".part-")) << "only hidden temporary files are left over";
            }
        }

        // project.xml names one generation; where a file's size differs from the recorded one,
        // the file is the newer one.
        const auto m = loadProjectMetadata (folder.getChildFile ("project.xml"), 2);
        ASSERT_TRUE (m.ok) << m.error;
        // The generations differ in their second track, index 1 in the old and 2 in the new. The
        // size is tested first so that tracks[1] exists.
        const auto isNew = m.tracks.size() == 2 && m.tracks[1].index == 2;

        for (const auto& t : m.tracks)
        {
            const auto file = folder.getChildFile (t.file);
            const auto [oldLength, newLength] = lengthByGeneration.at (t.index);
            EXPECT_EQ (t.lengthSamples, isNew ? newLength : oldLength);

            // A project.xml of the new generation may appear only once all of its track files are
            // in place, so here every size must match.
            if (isNew)
            {
                EXPECT_EQ (file.getSize(), t.fileBytes) << t.file;
            }

            // If the kill came after track-01.wav was replaced but before project.xml was, the XML
            // still says 3000 samples while the file has 5000. The differing size gives this away,
            // and the file must then be the whole new one.
            EXPECT_EQ (wavSamples (file), file.getSize() == t.fileBytes ? t.lengthSamples : newLength) << t.file;
        }

        // The next save goes through and clears what the killed one left.
        ASSERT_TRUE (saveProject (newGeneration(), folder, folder).ok);
        // The full listing shows that the hidden temporary files are gone, along with track-02,
        // which the new generation does not have.
        EXPECT_EQ (fileNames (folder).joinIntoString (" "), "killed.als project.xml track-01.mid track-01.wav track-03.wav");
    }
}

TEST (ProjectSave, NamesTheLibraryFolders)
{
    const auto root = getProjectsRootDirectory();
    EXPECT_EQ (root, bramble::AppDataFolder::get().getChildFile ("Loops"));
    // Asking for the folder must not create it. The test counts on a data folder in which Loops
    // has not been made yet.
    EXPECT_FALSE (root.exists());
    root.createDirectory();
    EXPECT_EQ (getProjectsRootDirectory(), root);

    const auto stamped = createTimestampedProjectDirectory();
    EXPECT_EQ (stamped.getParentDirectory(), root);
    // The name is eight digits, a hyphen and six digits. As with the root, only a path is
    // returned, and the folder is left for the save to create.
    EXPECT_TRUE (std::regex_match (stamped.getFileName().toStdString(), std::regex (R"(\d{8}-\d{6})")));
    EXPECT_FALSE (stamped.exists());
}

} // namespace
