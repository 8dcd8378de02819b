#include "projects/ProjectLoadPlan.h"

#include "core/UntrustedText.h"
#include "engine/LoopEngine.h"
#include "projects/ProjectSave.h"
#include "projects/TrackFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstring>
#include <limits>
#include <map>
#include <sys/resource.h>

namespace bramble::ProjectPersistence
{

namespace
{
/** A loaded track holds a loop buffer and an overdub layer of the same size. */
constexpr int kBuffersPerTrack = 2;

/** The fewest bytes a MIDI file spends on one event: a one-byte delay and one data byte under
    running status.
*/
constexpr juce::int64 kMinMidiEventBytes = 2;

/** What one event read from a MIDI file takes in memory at most: its holder and message, and
    the note-off a lone note-on gets.
*/
constexpr juce::int64 kMidiEventMemoryBytes = 2 * 64;

constexpr juce::int64 kBytesPerMegabyte = 1024 * 1024;

juce::int64 bytesPerFrameOf (const juce::AudioFormatReader& reader)
{
    return (juce::int64) reader.numChannels * (juce::int64) reader.bitsPerSample / 8;
}

/** The sample frames that really follow the start of an AIFF or AIFC file's samples (after
    the sound chunk's offset), which can be fewer than its header claims; -1 when the file is no
    such AIFF.
*/
juce::int64 aiffFramesPresent (juce::InputStream& in, juce::int64 fileSize, juce::int64 bytesPerFrame)
{
    char form[4] {}, kind[4] {};
    in.read (form, 4);
    in.readIntBigEndian();
    in.read (kind, 4);

    if (std::memcmp (form, "FORM", 4) != 0 || (std::memcmp (kind, "AIFF", 4) != 0 && std::memcmp (kind, "AIFC", 4) != 0))
        return -1;

    while (! in.isExhausted())
    {
        char id[4] {};

        if (in.read (id, 4) != 4)
            return -1;

        const auto size = (juce::int64) (juce::uint32) in.readIntBigEndian();

        if (std::memcmp (id, "SSND", 4) == 0)
        {
            const auto offset = (juce::int64) (juce::uint32) in.readIntBigEndian();
            in.readIntBigEndian();
            return std::max ((juce::int64) 0, fileSize - in.getPosition() - offset) / bytesPerFrame;
        }

        if (! in.setPosition (in.getPosition() + size + (size & 1)))
            return -1;
    }

    return -1;
}

/** The frames of a reader's file that it can give from samples the file holds. WAV files
    never come here: their own reader bounds their frames.
*/
juce::int64 framesPresent (const juce::File& file, const juce::AudioFormatReader& reader)
{
    const auto claimed = std::max ((juce::int64) 0, reader.lengthInSamples);
    const auto bytesPerFrame = bytesPerFrameOf (reader);

    // Compressed formats can hold long silence in few bytes: the budget bounds them.
    if (reader.getFormatName() != "AIFF file" || bytesPerFrame <= 0)
        return claimed;

    const auto fileSize = file.getSize();
    juce::FileInputStream in (file);

    if (! in.openedOk())
        return 0;

    auto present = aiffFramesPresent (in, fileSize, bytesPerFrame);

    if (present < 0)
        present = fileSize / bytesPerFrame;

    return std::min (claimed, present);
}

juce::int64 midiLoadBytes (const juce::File& file)
{
    if (! file.existsAsFile())
        return 0;

    const auto size = std::min (file.getSize(), kMaxMidiFileBytes);
    return std::min ((juce::int64) kMaxMidiEvents, size / kMinMidiEventBytes) * kMidiEventMemoryBytes + size;
}

/** A "Key: value kB" field of a file of /proc, or -1. Such files claim no size, so they are read
    whole as text; they are small.
*/
juce::int64 procFieldKb (const char* path, const char* key)
{
    for (const auto& line : juce::StringArray::fromLines (juce::File (path).loadFileAsString()))
        if (line.startsWith (key))
            return line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();

    return -1;
}

/** The first name a file that could not be read is kept under. */
juce::File keptNameOf (const juce::File& file)
{
    return file.getSiblingFile (file.getFileNameWithoutExtension() + kUnreadableMarker + file.getFileExtension());
}

juce::String trackName (int index)
{
    return "Track " + juce::String (index + 1);
}
} // namespace

//==============================================================================
juce::int64 trackLoadBytes (const LoadLimits& limits, int numSamples)
{
    const auto samples = (juce::int64) std::max (numSamples, limits.initialLoopSamples);
    return kBuffersPerTrack * (juce::int64) limits.channels * samples * (juce::int64) sizeof (float);
}

juce::int64 loadBudgetBytes (const LoadLimits& limits, juce::int64 freeBytes)
{
    const auto ceiling = (juce::int64) LoopEngine::kMaxTracks * trackLoadBytes (limits, limits.maxLoopSamples);
    return std::clamp (freeBytes / 2, (juce::int64) 0, ceiling);
}

juce::int64 availableMemoryBytes()
{
    auto available = (juce::int64) juce::SystemStats::getMemorySizeInMegabytes() * kBytesPerMegabyte / 2;

    if (const auto kb = procFieldKb ("/proc/meminfo", "MemAvailable:"); kb >= 0)
        available = kb * 1024;

    if (const auto headroom = processLimitHeadroomBytes(); headroom >= 0)
        available = std::min (available, headroom);

    return available;
}

juce::int64 processLimitHeadroomBytes()
{
    juce::int64 headroom = -1;

    for (const auto& [resource, key] : { std::pair { RLIMIT_AS, "VmSize:" }, std::pair { RLIMIT_DATA, "VmData:" } })
    {
        rlimit limit {};

        if (::getrlimit (resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
            continue;

        const auto left = std::max ((juce::int64) 0, (juce::int64) std::min (limit.rlim_cur, (rlim_t) std::numeric_limits<juce::int64>::max())
                                                         - std::max ((juce::int64) 0, procFieldKb ("/proc/self/status", key)) * 1024);
        headroom = headroom < 0 ? left : std::min (headroom, left);
    }

    return headroom;
}

juce::int64 audioFramesPresent (const juce::File& file, juce::String& error, double* sampleRate)
{
    TrackAudioHeader header;

    if (! readTrackAudioHeader (file, header, error))
        return -1;

    if (sampleRate != nullptr)
        *sampleRate = header.sampleRate;

    return header.numFrames;
}

juce::int64 framesReallyPresent (const juce::File& file, const juce::AudioFormatReader& reader)
{
    return framesPresent (file, reader);
}

LoadPlan planProjectLoad (const ProjectMetadata& metadata, const juce::File& projectFolder, const LoadLimits& limits,
                          const std::atomic<bool>* cancelled)
{
    LoadPlan plan;

    const auto givenUp = [&plan, cancelled] {
        if (cancelled == nullptr || ! cancelled->load())
            return false;

        plan.ok = false;
        plan.error = "the load was given up";
        return true;
    };
    plan.entries.resize (metadata.tracks.size());

    // The entry of each track that is read: the last one.
    std::map<int, size_t> last, lastMidi;

    for (size_t k = 0; k < metadata.tracks.size(); ++k)
    {
        last[metadata.tracks[k].index] = k;

        if (metadata.tracks[k].midiFile.isNotEmpty())
            lastMidi[metadata.tracks[k].index] = k;
    }

    const auto maxLoop = std::max (0, limits.maxLoopSamples);

    struct Header
    {
        bool read = false;
        juce::int64 frames = 0;
        juce::String error;
        double rate = 0.0;
    };

    std::map<juce::String, Header> headers;

    for (size_t k = 0; k < metadata.tracks.size(); ++k)
    {
        const auto& t = metadata.tracks[k];
        auto& e = plan.entries[k];
        e.installed = last[t.index] == k;
        e.readsMidi = t.midiFile.isNotEmpty() && lastMidi[t.index] == k;

        const auto file = projectFolder.getChildFile (t.file);

        if (t.file.isEmpty() || ! (file.exists() || file.isSymbolicLink()))
        {
            e.skipReason = "missing " + file.getFullPathName();

            // A file an earlier load could not read stays unreadable: no silence stands in.
            e.unreadable = t.file.isNotEmpty() && keptNameOf (file).exists();
            e.source = e.unreadable ? EntryLoad::Source::none : EntryLoad::Source::silence;
            continue;
        }

        // Tracks may name one file many times: its header is read once.
        auto& header = headers[file.getFullPathName()];

        if (! header.read)
        {
            if (givenUp())
                return plan;

            header.frames = audioFramesPresent (file, header.error, &header.rate);
            header.read = true;
        }

        const auto& error = header.error;
        const auto fileRate = header.rate;
        const auto present = header.frames;

        if (present <= 0)
        {
            e.skipReason = present < 0 ? error : "empty audio in " + file.getFullPathName();
            e.unreadable = true;
            continue;
        }

        // A file of another size than project.xml recorded was written by a save that stopped
        // after it: its audio is newer than the stated length, so it is taken as found.
        const auto asFound = t.fileBytes >= 0 && file.getSize() != t.fileBytes;
        auto n = std::min (present, (juce::int64) maxLoop);

        if (! asFound && t.lengthSamples > 0)
            n = std::min (n, (juce::int64) t.lengthSamples);

        e.source = EntryLoad::Source::audio;
        e.lengthSamples = (int) n;
        e.fileSampleRate = fileRate;

        if (asFound)
            e.note = trackName (t.index) + ": audio file does not match project.xml (interrupted save); loaded as found";
    }

    // Silence stands in for a missing file no longer than the longest loop that is there.
    int longestPresent = 0;

    for (const auto& e : plan.entries)
        if (e.installed && e.source == EntryLoad::Source::audio)
            longestPresent = std::max (longestPresent, e.lengthSamples);

    for (size_t k = 0; k < metadata.tracks.size(); ++k)
    {
        auto& e = plan.entries[k];
        const auto& t = metadata.tracks[k];

        if (e.source != EntryLoad::Source::silence)
            continue;

        e.lengthSamples = std::min ({ t.lengthSamples, maxLoop, longestPresent });

        if (e.lengthSamples < 1)
        {
            e.source = EntryLoad::Source::none;
            e.lengthSamples = 0;
            e.missing = t.lengthSamples > 0;

            if (e.missing)
                e.note = trackName (t.index) + ": audio missing, and no loop of the project is there to give it a length; left empty";

            continue;
        }

        e.note = trackName (t.index) + ": audio missing, restored as silent loop of " + juce::String (e.lengthSamples) + " samples";

        if (e.lengthSamples < t.lengthSamples)
            e.note << " (project.xml states " << t.lengthSamples << "; the longest loop there holds " << longestPresent << ")";
    }

    for (const auto& entry : juce::RangedDirectoryIterator (projectFolder, false, "track-*", juce::File::findFilesAndDirectories))
    {
        if (givenUp())
            return plan;

        const auto name = entry.getFile().getFileName();

        if (! isUnreadableTrackFileName (name))
            continue;

        if ((int) plan.kept.size() >= kMaxKeptFiles)
            break;

        const auto number = name.fromFirstOccurrenceOf ("track-", false, true).upToFirstOccurrenceOf (kUnreadableMarker, false, true);

        if (number.isNotEmpty() && number.length() <= 3 && number.containsOnly ("0123456789"))
            plan.kept.push_back ({ number.getIntValue() - 1, entry.getFile() });
    }

    juce::int64 largestRead = 0;

    for (size_t k = 0; k < metadata.tracks.size(); ++k)
    {
        const auto& e = plan.entries[k];

        // A silent loop holds what an empty track holds, whatever its length: it costs nothing.
        if (e.installed && e.source == EntryLoad::Source::audio)
        {
            plan.bytes += trackLoadBytes (limits, e.lengthSamples);
            largestRead = std::max (largestRead, (juce::int64) limits.channels * e.lengthSamples * (juce::int64) sizeof (float));
        }

        if (e.readsMidi)
            plan.bytes += midiLoadBytes (projectFolder.getChildFile (metadata.tracks[k].midiFile));
    }

    // A read waits while one read before it is installed: two read buffers at a time.
    plan.bytes += 2 * largestRead;

    if (plan.bytes > limits.budgetBytes)
    {
        plan.error = "its loops need " + describeBytes (plan.bytes) + " of memory, more than the " + describeBytes (limits.budgetBytes)
                     + " Brambletune may take now (half of the free memory)";
        return plan;
    }

    plan.ok = true;
    return plan;
}

juce::String describeBytes (juce::int64 bytes)
{
    constexpr juce::int64 kBytesPerGigabyte = 1024 * kBytesPerMegabyte;

    if (bytes >= kBytesPerGigabyte)
        return juce::String ((double) bytes / (double) kBytesPerGigabyte, 1) + " GB";

    return juce::String ((bytes + kBytesPerMegabyte - 1) / kBytesPerMegabyte) + " MB";
}

} // namespace bramble::ProjectPersistence
