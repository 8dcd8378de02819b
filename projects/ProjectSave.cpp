#include "projects/ProjectSave.h"

#include "core/AppDataFolder.h"
#include "projects/AbletonExport.h"
#include "projects/DurableFile.h"
#include "projects/TrackFiles.h"

#include <cmath>
#include <fcntl.h>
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

bool writeTrackWav (const juce::File& target, const TrackSnapshot& track, double sampleRate, const SaveStepHook& onStep)
{
    DurableFile file (target);
    auto stream = file.openStream();

    if (stream == nullptr)
        return false;

    std::unique_ptr<juce::OutputStream> forward = std::make_unique<ForwardingStream> (*stream, file.getTemporaryFile());

    if (! writeWavToStream (forward, track.audio, sampleRate))
        return false;

    stream->flush();

    if (stream->getStatus().failed())
        return false;

    stream.reset();

    if (file.sync().failed() || ! wavHeaderMatches (file.getTemporaryFile(), track.audio.getNumChannels(), track.audio.getNumSamples()))
        return false;

    onStep ("wrote " + target.getFileName());

    if (file.commit().failed())
        return false;

    onStep ("renamed " + target.getFileName());
    return true;
}

/** Puts the file an earlier save wrote for this take in place of the samples, when it still
    has the stamp it was offered with: a save in place finds it where it stands; another folder
    gets a hard link (the samples are on the disk already, and the link shares the stamp), or a
    synced copy where the file system has no links. The header is checked either way.
*/
bool placeReusedWav (const juce::File& target, const TrackSnapshot& track, const SaveStepHook& onStep)
{
    const auto& source = track.reuseAudioFile;
    const auto& stamp = track.reuseAudioStamp;

    if (source == target)
        return FileStamp::of (target) == stamp && wavHeaderMatches (target, track.getNumChannels(), track.lengthSamples);

    // The temporary file's fresh name is taken by opening it; the link then takes its place.
    DurableFile file (target);

    if (file.openStream() == nullptr)
        return false;

    const auto& temporary = file.getTemporaryFile();
    temporary.deleteFile();

    const bool linked = ::link (source.getFullPathName().toRawUTF8(), temporary.getFullPathName().toRawUTF8()) == 0;

    if (linked ? FileStamp::of (temporary) != stamp
               : (! source.copyFileTo (temporary) || FileStamp::of (source) != stamp || temporary.getSize() != stamp.size
                  || file.sync().failed()))
        return false;

    if (! wavHeaderMatches (temporary, track.getNumChannels(), track.lengthSamples))
        return false;

    onStep ((linked ? "linked " : "copied ") + target.getFileName());

    if (file.commit().failed())
        return false;

    onStep ("renamed " + target.getFileName());
    return true;
}

bool writeTrackMidi (const juce::File& target, const TrackSnapshot& track, const ProjectSnapshot& snapshot, const SaveStepHook& onStep)
{
    const auto tagged = track.beats > 0;
    juce::MidiFile midi;

    if (! buildLoopMidiFile (midi, track.midi, snapshot.sampleRate, tagged ? snapshot.projectBpm : 0.0, tagged ? snapshot.beatsPerBar : 0))
        return false;

    juce::MemoryOutputStream bytes;

    if (! midi.writeTo (bytes, 1))
        return false;

    const auto written = DurableFile::replaceWithData (target, bytes.getData(), bytes.getDataSize(),
                                                       [&] { onStep ("wrote " + target.getFileName()); });

    if (written.failed())
        return false;

    onStep ("renamed " + target.getFileName());
    return true;
}

/** Track files that this save did not write, and temporary files left by killed saves. */
void removeStaleFiles (const juce::File& folder, const juce::StringArray& written)
{
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
    {
        const auto name = entry.getFile().getFileName();
        const auto isTrackFile = name.matchesWildcard ("track-*.wav", false) || name.matchesWildcard ("track-*.mid", false);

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

    for (const auto& track : snapshot.tracks)
    {
        const auto wav = folder.getChildFile (trackAudioFileName (track.index));

        if (track.reuseAudioFile != juce::File())
        {
            if (! placeReusedWav (wav, track, step))
            {
                result.error = "could not reuse " + track.reuseAudioFile.getFullPathName() + " as " + wav.getFullPathName();
                result.reuseFailed = true;
                return result;
            }
        }
        else if (! writeTrackWav (wav, track, snapshot.sampleRate, step))
        {
            result.error = "could not write " + wav.getFullPathName();
            return result;
        }

        written.add (wav.getFileName());
        auto* element = trackElements->getChildElement (result.tracksWritten);
        element->setAttribute ("fileBytes", juce::String (wav.getSize()));

        if (track.midi.getNumEvents() > 0)
        {
            const auto mid = folder.getChildFile (trackMidiFileName (track.index));

            if (! writeTrackMidi (mid, track, snapshot, step))
            {
                result.error = "could not write " + mid.getFullPathName();
                return result;
            }

            written.add (mid.getFileName());
            element->setAttribute ("midiFileBytes", juce::String (mid.getSize()));
        }

        ++result.tracksWritten;
    }

    result.liveSetWritten = AbletonExport::writeLiveSet (snapshot, folder, finalFolder);
    step ("wrote the Live set");

    result.projectFile = folder.getChildFile ("project.xml");
    const auto text = xml->toString();
    const auto committed = DurableFile::replaceWithData (result.projectFile, text.toRawUTF8(), text.getNumBytesAsUTF8(),
                                                         [&] { step ("wrote project.xml"); });

    if (committed.failed())
    {
        result.error = "could not write " + result.projectFile.getFullPathName();
        return result;
    }

    step ("renamed project.xml");
    removeStaleFiles (folder, written);
    DurableFile::syncFolder (folder);
    step ("removed stale files");

    result.ok = true;
    return result;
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
