#include "projects/ProjectSave.h"

#include "core/AppDataFolder.h"
#include "projects/AbletonExport.h"
#include "projects/DurableFile.h"
#include "projects/TrackFiles.h"

#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bramble::ProjectPersistence
{

namespace
{
constexpr size_t kWriteBehindBytes = 8 << 20;

/** Hands a stream to a writer that deletes what it is given, while the caller keeps the
    stream itself to flush it and read its status afterwards. Every few megabytes it has the
    disk start writing what the file holds so far, so that the sync after the last byte waits
    for little and the disk works while the samples are converted.
*/
class ForwardingStream final : public juce::OutputStream
{
public:
    ForwardingStream (juce::OutputStream& targetStream, const juce::File& file)
        : target (targetStream),
          fd (::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC))
    {
    }

    ~ForwardingStream() override
    {
        if (fd >= 0)
            ::close (fd);
    }

    void flush() override { target.flush(); }
    bool setPosition (juce::int64 newPosition) override { return target.setPosition (newPosition); }
    juce::int64 getPosition() override { return target.getPosition(); }

    bool write (const void* data, size_t numBytes) override
    {
        if (! target.write (data, numBytes))
            return false;

        sinceWriteBehind += numBytes;

        if (fd >= 0 && sinceWriteBehind >= kWriteBehindBytes)
        {
            // Only starts the writing: the durable sync stays the caller's.
            ::sync_file_range (fd, 0, 0, SYNC_FILE_RANGE_WRITE);
            sinceWriteBehind = 0;
        }

        return true;
    }

private:
    juce::OutputStream& target;
    const int fd;
    size_t sinceWriteBehind = 0;
};

/** The header read back: the channels, the sample count with the bytes there, and a sample
    format the writer makes (24-bit PCM, or 32-bit float for a loop past full scale).
*/
bool wavHeaderMatches (const juce::File& file, int numChannels, int numSamples)
{
    TrackAudioHeader header;
    juce::String error;

    return readTrackAudioHeader (file, header, error) && header.dataStart >= 0 && header.numChannels == numChannels
           && header.statedFrames == numSamples && header.numFrames == numSamples
           && header.bitsPerSample == (header.isFloat ? 32 : 24);
}

/** A file of a save written and synced beside its target, waiting to be renamed over it. */
using Staged = std::unique_ptr<DurableFile>;

/** Why target cannot be replaced by a rename, or ok: a folder stands there, or a file that
    forbids writing (DurableFile::commit refuses both).
*/
bool isReplaceable (const juce::File& target)
{
    struct stat info
    {};

    if (::lstat (target.getFullPathName().toRawUTF8(), &info) != 0)
        return true;

    return ! S_ISDIR (info.st_mode) && ! (S_ISREG (info.st_mode) && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0);
}

Staged stageTrackWav (const juce::File& target, const TrackSnapshot& track, double sampleRate, const SaveStepHook& onStep)
{
    auto file = std::make_unique<DurableFile> (target);
    auto stream = file->openStream();

    if (stream == nullptr)
        return {};

    std::unique_ptr<juce::OutputStream> forward = std::make_unique<ForwardingStream> (*stream, file->getTemporaryFile());

    if (! writeWavToStream (forward, track.audio, sampleRate, track.getNumFrames()))
        return {};

    stream->flush();

    if (stream->getStatus().failed())
        return {};

    stream.reset();

    if (file->sync().failed() || ! wavHeaderMatches (file->getTemporaryFile(), track.audio.getNumChannels(), track.getNumFrames()))
        return {};

    onStep ("wrote " + target.getFileName());
    return file;
}

/** Stages the file an earlier save wrote for this take in place of the samples, when it still
    has the stamp it was offered with: another folder gets a hard link (the samples are on the
    disk already, and the link shares the stamp), or a synced copy where the file system has no
    links. The header is checked either way. A file reused in place needs no staging: reused
    is set and nothing is returned.
*/
Staged stageReusedWav (const juce::File& target, const TrackSnapshot& track, const SaveStepHook& onStep, bool& reused)
{
    const auto& source = track.reuseAudioFile;
    const auto& stamp = track.reuseAudioStamp;

    if (source == target)
    {
        reused = FileStamp::of (target) == stamp && wavHeaderMatches (target, track.getNumChannels(), track.lengthSamples);
        return {};
    }

    // The temporary file's fresh name is taken by opening it; the link then takes its place.
    auto file = std::make_unique<DurableFile> (target);

    if (file->openStream() == nullptr)
        return {};

    const auto& temporary = file->getTemporaryFile();
    temporary.deleteFile();

    const bool linked = ::link (source.getFullPathName().toRawUTF8(), temporary.getFullPathName().toRawUTF8()) == 0;

    if (linked ? FileStamp::of (temporary) != stamp
               : (! source.copyFileTo (temporary) || FileStamp::of (source) != stamp || temporary.getSize() != stamp.size
                  || file->sync().failed()))
        return {};

    if (! wavHeaderMatches (temporary, track.getNumChannels(), track.lengthSamples))
        return {};

    onStep ((linked ? "linked " : "copied ") + target.getFileName());
    reused = true;
    return file;
}

Staged stageData (const juce::File& target, const void* data, size_t numBytes, const SaveStepHook& onStep)
{
    auto file = std::make_unique<DurableFile> (target);

    {
        auto stream = file->openStream();

        if (stream == nullptr)
            return {};

        stream->write (data, numBytes);
        stream->flush();

        if (stream->getStatus().failed())
            return {};
    }

    if (file->getTemporaryFile().getSize() != (juce::int64) numBytes || file->sync().failed())
        return {};

    onStep ("wrote " + target.getFileName());
    return file;
}

Staged stageTrackMidi (const juce::File& target, const TrackSnapshot& track, const ProjectSnapshot& snapshot, const SaveStepHook& onStep)
{
    const auto tagged = track.beats > 0;
    juce::MidiFile midi;

    if (! buildLoopMidiFile (midi, track.midi, snapshot.sampleRate, tagged ? snapshot.projectBpm : 0.0, tagged ? snapshot.beatsPerBar : 0))
        return {};

    juce::MemoryOutputStream bytes;

    if (! midi.writeTo (bytes, 1))
        return {};

    return stageData (target, bytes.getData(), bytes.getDataSize(), onStep);
}

//==============================================================================
/** Renames staged files over their targets so that the old project stays whole until the last
    of them, project.xml, is in place: each file it replaces is first kept under a hidden name
    (a hard link), and a rename that fails puts every kept file back.
*/
class Commit
{
public:
    explicit Commit (const SaveStepHook& onStep) : step (onStep) {}

    ~Commit()
    {
        if (! done)
            rollBack();
    }

    /** Renames file over its target, the old one kept; false, with all undone, on failure. */
    bool add (DurableFile& file)
    {
        const auto& target = file.getTarget();
        Replaced replaced { target, {} };

        if (struct stat info {}; ::lstat (target.getFullPathName().toRawUTF8(), &info) == 0)
        {
            replaced.kept = keptNameFor (target);

            if (::link (target.getFullPathName().toRawUTF8(), replaced.kept.getFullPathName().toRawUTF8()) != 0)
                return false;
        }

        if (file.commit().failed())
        {
            replaced.kept.deleteFile();
            return false;
        }

        replacedFiles.push_back (replaced);
        step ("renamed " + target.getFileName());
        return true;
    }

    /** The new project is in place: the kept old files go. */
    void finish()
    {
        done = true;

        for (const auto& r : replacedFiles)
            if (r.kept != juce::File())
                r.kept.deleteFile();
    }

private:
    struct Replaced
    {
        juce::File target, kept;
    };

    static juce::File keptNameFor (const juce::File& target)
    {
        return target.getSiblingFile ("." + target.getFileName() + ".part-replaced-" + juce::Uuid().toString());
    }

    void rollBack()
    {
        for (auto r = replacedFiles.rbegin(); r != replacedFiles.rend(); ++r)
        {
            if (r->kept == juce::File())
                ::unlink (r->target.getFullPathName().toRawUTF8());
            else
                ::rename (r->kept.getFullPathName().toRawUTF8(), r->target.getFullPathName().toRawUTF8());
        }

        if (! replacedFiles.empty())
            DurableFile::syncFolder (replacedFiles.front().target.getParentDirectory());
    }

    const SaveStepHook& step;
    std::vector<Replaced> replacedFiles;
    bool done = false;
};

/** Track files that this save did not write, and temporary files left by killed saves. A track
    file a load could not read keeps its ".unreadable" name and is never swept.
*/
void removeStaleFiles (const juce::File& folder, const juce::StringArray& written)
{
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
    {
        const auto name = entry.getFile().getFileName();
        const auto isTrackFile = (name.matchesWildcard ("track-*.wav", false) || name.matchesWildcard ("track-*.mid", false))
                                 && ! isUnreadableTrackFileName (name);

        if ((isTrackFile && ! written.contains (name, true)) || DurableFile::isTemporaryFileName (name))
            entry.getFile().deleteFile();
    }
}
} // namespace

//==============================================================================
SaveResult saveProject (const ProjectSnapshot& snapshot, const juce::File& folder, const juce::File& finalFolder,
                        const SaveStepHook& onStep)
{
    const SaveStepHook step = onStep ? onStep : [] (const juce::String&) {};
    SaveResult result;

    if (! (snapshot.sampleRate > 0) || ! std::isfinite (snapshot.sampleRate))
    {
        result.error = "audio device is not running";
        return result;
    }

    const auto isNewFolder = ! folder.isDirectory();

    if (! folder.createDirectory())
    {
        result.error = "could not create " + folder.getFullPathName();
        return result;
    }

    // A new folder's own entry must reach the disk before the files in it count.
    if (isNewFolder)
        DurableFile::syncFolder (folder.getParentDirectory());

    // A file reused in place must stay where it is: one that moves to another track's name
    // would be overwritten before it is read, so such a save is left to a full copy.
    for (const auto& track : snapshot.tracks)
    {
        const auto& source = track.reuseAudioFile;

        if (source != juce::File() && source.getParentDirectory() == folder && source != folder.getChildFile (trackAudioFileName (track.index)))
        {
            result.error = "track " + juce::String (track.index + 1) + " moved: its file is not reused in place";
            result.reuseFailed = true;
            return result;
        }
    }

    auto xml = buildProjectXml (snapshot);
    auto* trackElements = xml->getChildByName ("tracks");
    juce::StringArray written;
    std::vector<Staged> staged;

    // Every new file is written beside the old one first; none replaces it before all are.
    const auto stage = [&] (const juce::File& target, const std::function<Staged()>& write) {
        if (! isReplaceable (target))
            return false;

        auto file = write();

        if (file == nullptr)
            return false;

        staged.push_back (std::move (file));
        return true;
    };

    for (const auto& track : snapshot.tracks)
    {
        const auto wav = folder.getChildFile (trackAudioFileName (track.index));
        juce::int64 wavBytes = -1;

        if (track.reuseAudioFile != juce::File())
        {
            bool reused = false;
            auto file = isReplaceable (wav) ? stageReusedWav (wav, track, step, reused) : Staged {};

            if (! reused)
            {
                result.error = "could not reuse " + track.reuseAudioFile.getFullPathName() + " as " + wav.getFullPathName();
                result.reuseFailed = true;
                return result;
            }

            wavBytes = file != nullptr ? file->getTemporaryFile().getSize() : wav.getSize();

            if (file != nullptr)
                staged.push_back (std::move (file));
        }
        else if (! stage (wav, [&] { return stageTrackWav (wav, track, snapshot.sampleRate, step); }))
        {
            result.error = "could not write " + wav.getFullPathName();
            return result;
        }
        else
        {
            wavBytes = staged.back()->getTemporaryFile().getSize();
        }

        written.add (wav.getFileName());
        auto* element = trackElements->getChildElement (result.tracksWritten);
        element->setAttribute ("fileBytes", juce::String (wavBytes));

        if (track.midi.getNumEvents() > 0)
        {
            const auto mid = folder.getChildFile (trackMidiFileName (track.index));

            if (! stage (mid, [&] { return stageTrackMidi (mid, track, snapshot, step); }))
            {
                result.error = "could not write " + mid.getFullPathName();
                return result;
            }

            written.add (mid.getFileName());
            element->setAttribute ("midiFileBytes", juce::String (staged.back()->getTemporaryFile().getSize()));
        }

        ++result.tracksWritten;
    }

    result.projectFile = folder.getChildFile ("project.xml");
    const auto text = xml->toString();

    if (! stage (result.projectFile, [&] { return stageData (result.projectFile, text.toRawUTF8(), text.getNumBytesAsUTF8(), step); }))
    {
        result.error = "could not write " + result.projectFile.getFullPathName();
        return result;
    }

    // project.xml is renamed last: until then a failure puts back every file replaced.
    Commit commit (step);

    for (auto& file : staged)
    {
        if (! commit.add (*file))
        {
            result.error = "could not write " + file->getTarget().getFullPathName();
            return result;
        }
    }

    commit.finish();
    removeStaleFiles (folder, written);
    DurableFile::syncFolder (folder);
    step ("removed stale files");

    result.liveSetWritten = AbletonExport::writeLiveSet (snapshot, folder, finalFolder);
    step ("wrote the Live set");

    result.ok = true;
    return result;
}

bool isUnreadableTrackFileName (const juce::String& name)
{
    return name.startsWithIgnoreCase ("track-") && name.containsIgnoreCase (kUnreadableMarker);
}

juce::File unreadableNameFor (const juce::File& file)
{
    constexpr int kMaxKeptCopies = 100;
    const auto stem = file.getFileNameWithoutExtension();
    const auto extension = file.getFileExtension();

    for (int n = 1; n <= kMaxKeptCopies; ++n)
    {
        const auto candidate = file.getSiblingFile (stem + kUnreadableMarker + (n > 1 ? "-" + juce::String (n) : juce::String()) + extension);

        if (! candidate.exists() && ! candidate.isSymbolicLink())
            return candidate;
    }

    return {};
}

juce::File getProjectsRootDirectory()
{
    return AppDataFolder::get().getChildFile ("Loops");
}

juce::File createTimestampedProjectDirectory()
{
    return getProjectsRootDirectory().getChildFile (juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S"));
}

} // namespace bramble::ProjectPersistence
