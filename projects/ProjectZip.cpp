/*
 * Packs a project folder into a zip, unpacks a zip into a new project folder, and does both for an
 * archive held in memory. Export gathers the regular files, reckons the archive's size against the
 * 32-bit limits and writes through a temporary file. Import judges the zip's listing first,
 * extracts into a staging folder inside the destination, and then moves the project it finds there
 * to a free name; a failure on the way deletes the staging folder. The blob writer encodes a
 * snapshot's tracks without touching the disk, while the blob opener saves the bytes as a zip and
 * goes through the same import.
 */
#include "engine/LoopEngine.h"
#include "projects/AbletonExport.h"
#include "projects/DurableFile.h"
#include "projects/LockFileClaim.h"
#include "projects/ProjectPersistence.h"
#include "projects/TrackFiles.h"
#include "projects/ZipArchiveReader.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace bramble::ProjectPersistence
{

namespace
{
constexpr auto kProjectFileName = "project.xml";
// Top folder of a blob's entries. findProjectRoot finds project.xml one level down, and the import
// takes the project's name from this folder.
constexpr auto kBlobFolder = "project";
constexpr int kTextCompression = 9;
constexpr int kStored = 0;

// The zip format without its 64-bit extension: sizes and offsets of 32 bits, 16-bit counts.
constexpr juce::int64 kMaxZipBytes = 0xffffffffLL;
constexpr int kMaxZipFiles = 65535;
// The fixed parts of the format's records, without the names. An entry's name is stored twice,
// after its local header and in the central directory.
constexpr int kLocalHeaderBytes = 30;
constexpr int kCentralHeaderBytes = 46;
constexpr int kEndRecordBytes = 22;

// What an import accepts.
constexpr int kMaxImportEntries = 4096;
// 1 MiB, which is also the most an extraction reads between two looks at the cancel flag.
constexpr int kCopyBufferBytes = 1 << 20;

// The largest track file a project holds: two channels of 32-bit samples, and chunks beside
// them; project.xml, the Live set and the user's own small files take room of their own.
constexpr juce::int64 kImportChannels = 2;
constexpr juce::int64 kImportBytesPerSample = 4;
constexpr juce::int64 kWavChunksAllowance = 1 << 20;
// 64 MiB for the project as a whole, not for each track.
constexpr juce::int64 kProjectExtrasAllowance = 64 << 20;

// Ties the default import limit to the engine's longest loop: changing one without the other stops
// the build, instead of letting an import refuse loops the engine can hold.
static_assert (ImportLimits {}.maxLoopSamples == (juce::int64) (LoopEngine::kMaxLoopSeconds * LoopEngine::kFallbackSampleRate));

// Room a WAV header may take beyond its samples, for the blob's size check.
constexpr juce::int64 kWavHeaderAllowance = 1024;
constexpr int kWavBytesPerSample = 4; // a loop past full scale is written as float

//==============================================================================
enum class NodeKind
{
    regularFile,
    folder,
    other
};

// What a path itself is, a link not followed.
NodeKind kindOf (const juce::File& file)
{
    struct stat info
    {};

    // A path that cannot be examined, or that vanished after it was listed, counts as other, so
    // the walk leaves it out.
    if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return NodeKind::other;

    return S_ISREG (info.st_mode) ? NodeKind::regularFile : (S_ISDIR (info.st_mode) ? NodeKind::folder : NodeKind::other);
}

// The regular files below folder, at every depth, walked without recursion. Links, and what
// lies behind them, are left out, as are FIFOs, devices and sockets.
juce::Array<juce::File> regularFilesBelow (const juce::File& folder)
{
    juce::Array<juce::File> files, pending { folder };

    while (! pending.isEmpty())
    {
        const auto next = pending.removeAndReturn (pending.size() - 1);

        // The iterator is told not to recurse, because kindOf has to judge a folder before it is
        // entered.
        for (const auto& entry : juce::RangedDirectoryIterator (next, false, "*", juce::File::findFilesAndDirectories))
        {
            const auto& file = entry.getFile();
            const auto kind = kindOf (file);

            if (kind == NodeKind::regularFile)
                files.add (file);
            else if (kind == NodeKind::folder)
                pending.add (file);
        }
    }

    return files;
}

// Room for data that does not compress, where deflate adds block headers to the bytes: 1,000,000
// bytes are reckoned as 1,001,064.
juce::int64 deflateBound (juce::int64 bytes)
{
    return bytes + bytes / 1000 + 64;
}

// An entry's name with backslashes as separators, checked: null when it is absolute or has a
// ".." part.
std::optional<juce::String> safeEntryPath (const juce::String& name)
{
    // Backslashes are turned first, so a ".." between them is found by the split below. Only a
    // whole part counts: "a..b" is an ordinary name.
    const auto path = name.replaceCharacter ('\\', '/');

    // The framework also takes a leading "~" for an absolute path (the home folder).
    if (path.startsWithChar ('/') || path.startsWithChar ('~'))
        return std::nullopt;

    for (const auto& part : juce::StringArray::fromTokens (path, "/", ""))
        if (part == "..")
            return std::nullopt;

    return path;
}

// Whether files can be made in folder, or in its nearest folder that exists: a read-only
// volume is not writable, for root too (the framework takes root for able to write anything).
bool canWriteInto (juce::File folder)
{
    // A root folder is its own parent, which ends the climb.
    while (! folder.exists() && folder.getParentDirectory() != folder)
        folder = folder.getParentDirectory();

    return ::access (folder.getFullPathName().toRawUTF8(), W_OK) == 0;
}

juce::String sizeText (juce::int64 bytes)
{
    return juce::File::descriptionOfSizeInBytes (bytes);
}

// Why the entries of a zip may not be extracted into destination, or empty when they may.
juce::String refuseEntries (const ZipArchiveReader& zip, const juce::File& destination, const ImportLimits& limits)
{
    // All of this is judged from the zip's listing, before anything is written. The sizes are only
    // declared ones here; extractEntry holds the real bytes to them.
    const auto entryCap = maxImportEntryBytes (limits);
    juce::int64 total = 0;

    for (const auto& entry : zip.getEntries())
    {
        if (entry.isSymbolicLink)
            return "Zip holds a symbolic link: " + entry.name;

        if (! safeEntryPath (entry.name).has_value())
            return "Zip entry outside the project: " + entry.name;

        if (entry.uncompressedSize > entryCap)
            return "Zip entry is larger than any file of a project (" + sizeText (entry.uncompressedSize) + "; at most " + sizeText (entryCap)
                   + "): " + entry.name;

        // Added only after the entry's own check, so a single oversized file is reported by its
        // name and not as a project that is too large.
        total += entry.uncompressedSize;
    }

    if (const auto projectCap = maxImportProjectBytes (limits); total > projectCap)
        return "Zip unpacks to " + sizeText (total) + ", more than a project holds (at most " + sizeText (projectCap) + ")";

    // Asked before the free space, so that a read-only volume is reported as such and not as a
    // full disk.
    if (! canWriteInto (destination))
        return "The library is read-only: " + destination.getFullPathName();

    // A total of exactly the free space less the reserve still passes.
    if (const auto free = destination.getBytesFreeOnVolume(); total > free - kImportFreeSpaceReserve)
        return "Zip needs " + sizeText (total) + ", and the library's disk has " + sizeText (free) + " free, of which the import leaves "
               + sizeText (kImportFreeSpaceReserve) + " untouched";

    return {};
}

// Writes one entry below folder, counting every byte against the declared size.
juce::Result extractEntry (const ZipArchiveReader& zip, const ZipArchiveReader::Entry& entry, const juce::File& folder,
                           juce::HeapBlock<char>& buffer, ImportControl* control)
{
    // Relies on refuseEntries having run first: it turns away every name for which this would be
    // null.
    const auto path = *safeEntryPath (entry.name);

    if (path.isEmpty())
        return juce::Result::ok();

    const auto target = folder.getChildFile (path);

    // The staging folder's own marker is not the zip's to write.
    if (target == folder.getChildFile (kImportStagingMarker))
        return juce::Result::ok();

    // A plain comparison of the paths: the name is checked, nothing walks it.
    if (! target.getFullPathName().startsWith (folder.getFullPathName() + juce::File::getSeparatorString()))
        return juce::Result::fail ("entry outside the project: " + entry.name);

    // A trailing slash marks a folder entry, which has no bytes to read.
    if (path.endsWithChar ('/'))
    {
        const auto made = target.createDirectory();
        return made.wasOk() ? made : juce::Result::fail ("could not create " + target.getFullPathName() + ": " + made.getErrorMessage());
    }

    // A zip may list a file before its folder, or not list the folder at all.
    if (const auto parent = target.getParentDirectory().createDirectory(); parent.failed())
        return juce::Result::fail ("could not create " + target.getParentDirectory().getFullPathName() + ": " + parent.getErrorMessage());

    // When two entries have the same path, the later one wins. A folder in the way is removed with
    // what it holds.
    if (target.exists() && ! target.deleteRecursively())
        return juce::Result::fail ("could not replace " + target.getFullPathName());

    const auto in = zip.createStream (entry);

    if (in == nullptr)
        return juce::Result::fail (juce::String (ZipArchiveReader::kTruncated) + ": could not read " + entry.name);

    juce::FileOutputStream out (target, kCopyBufferBytes);

    if (out.failedToOpen())
        return juce::Result::fail ("could not write " + target.getFullPathName() + ": " + out.getStatus().getErrorMessage());

    juce::int64 written = 0;
    juce::uint32 crc = 0;

    for (;;)
    {
        // Looked at before each read, so a cancel takes effect within one buffer. The half-written
        // file is left to the caller, which deletes the whole staging folder.
        if (control != nullptr && control->cancelled.load())
            return juce::Result::fail (kImportCancelled);

        const auto n = in->read (buffer.get(), kCopyBufferBytes);

        // The end of the data and a read error both leave the loop here. The size and CRC checks
        // below turn an entry that stopped early into a failure.
        if (n <= 0)
            break;

        written += n;

        if (control != nullptr)
            control->bytesDone.fetch_add (n);

        // Tested before the write, so no more than the declared size is passed on to the disk and
        // the limits checked in refuseEntries hold for the real bytes. An entry declared as 100
        // bytes that yields 150 fails here.
        if (written > entry.uncompressedSize)
            return juce::Result::fail ("entry inflates past its declared size: " + entry.name);

        // The checksum is carried from one buffer to the next, so it covers the entry in order,
        // whatever size each read returns.
        crc = ZipArchiveReader::updateCrc (crc, buffer.get(), (size_t) n);

        if (! out.write (buffer.get(), (size_t) n))
            return juce::Result::fail ("could not write " + target.getFullPathName() + ": " + out.getStatus().getErrorMessage());
    }

    // Flushed first, so that the status and the size on disk take in the buffered tail.
    out.flush();

    if (out.getStatus().failed())
        return juce::Result::fail ("could not write " + target.getFullPathName() + ": " + out.getStatus().getErrorMessage());

    // The stream does not report a short write (a full disk) of its buffer: the size tells.
    if (target.getSize() != written)
        return juce::Result::fail ("could not write " + target.getFullPathName() + ": the disk took " + juce::String (target.getSize())
                                   + " of " + juce::String (written) + " bytes");

    // Writing has been checked by now, so a mismatch here or in the CRC points to the zip and not
    // to the disk.
    if (written != entry.uncompressedSize)
        return juce::Result::fail ("entry ends before its declared size: " + entry.name);

    if (crc != entry.crc)
        return juce::Result::fail ("entry is damaged (its CRC-32 does not match its bytes): " + entry.name);

    // Set after the flush, because a later write would change the time again.
    target.setLastModificationTime (entry.fileTime);
    return juce::Result::ok();
}

// Looks in the staging folder itself and then one level down; a project.xml deeper than that is
// not found. With several candidates, the first one the iterator yields is taken. An empty File
// means there is none.
juce::File findProjectRoot (const juce::File& staging)
{
    if (staging.getChildFile (kProjectFileName).existsAsFile())
        return staging;

    for (const auto& child : juce::RangedDirectoryIterator (staging, false, "*", juce::File::findDirectories))
        if (child.getFile().getChildFile (kProjectFileName).existsAsFile())
            return child.getFile();

    return {};
}

// A name the program gives its own folders in the library, which a start-up sweep may remove.
bool isInternalFolderName (const juce::String& name)
{
    for (const auto* prefix : { kImportStagingPrefix, "bramble_import_", "bramble_export_" })
        if (name.startsWithIgnoreCase (prefix))
            return true;

    return DurableFile::isTemporaryFileName (name);
}

// Finds a name not yet in use by counting up from 2: with "Song" and "Song_2" taken, the result is
// "Song_3".
juce::File freeTarget (const juce::File& destination, const juce::String& name)
{
    auto target = destination.getChildFile (name);

    for (int n = 2; target.exists(); ++n)
        target = destination.getChildFile (name + "_" + juce::String (n));

    return target;
}

//==============================================================================
juce::MemoryBlock encodeMidi (const TrackSnapshot& track, const ProjectSnapshot& snapshot, bool& ok)
{
    // A track without a beat count passes zero for both the tempo and the beats per bar.
    const auto tagged = track.beats > 0;
    juce::MidiFile midi;
    juce::MemoryBlock bytes;
    ok = buildLoopMidiFile (midi, track.midi, snapshot.sampleRate, tagged ? snapshot.projectBpm : 0.0, tagged ? snapshot.beatsPerBar : 0);

    if (ok)
    {
        // The inner scope ends the stream before bytes is returned. The stream grows its block
        // ahead of need and trims it to the written size when it is destroyed.
        juce::MemoryOutputStream stream (bytes, false);
        ok = midi.writeTo (stream, 1);
    }

    return bytes;
}

// A bound on the blob's size taken before anything is encoded, so that one too large for an
// int is refused without building it.
juce::int64 estimateBlobBytes (const ProjectSnapshot& snapshot, juce::int64 xmlBytes)
{
    // Headers plus 64 bytes for each of the two copies of the name: 30 + 46 + 128 = 204 bytes.
    constexpr juce::int64 kEntryOverhead = kLocalHeaderBytes + kCentralHeaderBytes + 2 * 64;
    auto total = xmlBytes + kEntryOverhead + kEndRecordBytes;

    for (const auto& t : snapshot.tracks)
    {
        // The cast comes first so that the product is worked out in 64 bits. A stereo track of
        // 48,000 frames counts 384,000 + 1,024 + 204 = 385,228 bytes.
        total += (juce::int64) t.audio.getNumChannels() * t.getNumFrames() * kWavBytesPerSample + kWavHeaderAllowance + kEntryOverhead;

        if (t.midi.getNumEvents() > 0)
            total += kEntryOverhead;
    }

    return total;
}
} // namespace

//==============================================================================
juce::int64 maxImportEntryBytes (const ImportLimits& limits)
{
    // A negative limit counts as zero. For 1,000,000 samples this gives 8,000,000 bytes plus the
    // 1,048,576 for chunks, 9,048,576 in all.
    const auto wav = std::max ((juce::int64) 0, limits.maxLoopSamples) * kImportChannels * kImportBytesPerSample + kWavChunksAllowance;
    // A small loop limit must not shut out a MIDI file of the permitted size.
    return std::max (wav, kMaxMidiFileBytes);
}

juce::int64 maxImportProjectBytes (const ImportLimits& limits)
{
    // Room for one audio and one MIDI file per track, with every track at its largest, plus the
    // shared allowance.
    return (juce::int64) LoopEngine::kMaxTracks * (maxImportEntryBytes (limits) + kMaxMidiFileBytes) + kProjectExtrasAllowance;
}

//==============================================================================
ExportResult exportProjectToZip (const juce::File& projectFolder, const juce::File& zipFile)
{
    ExportResult result;

    if (! projectFolder.isDirectory())
    {
        result.error = "Project folder does not exist: " + projectFolder.getFullPathName();
        return result;
    }

    if (! projectFolder.getChildFile (kProjectFileName).existsAsFile())
    {
        result.error = "Folder is not a project (no project.xml): " + projectFolder.getFullPathName();
        return result;
    }

    // Listed before the output is opened, so the temporary file made for it is not in the list.
    const auto files = regularFilesBelow (projectFolder);
    const auto folderName = projectFolder.getFileName();
    juce::ZipFile::Builder builder;
    // The archive's size is reckoned while the entries are gathered, so a project too large for
    // the format is refused before any output exists.
    juce::int64 zipBytes = kEndRecordBytes;
    int entries = 0;

    for (const auto& file : files)
    {
        // What a killed save left is no part of the project.
        if (file.hasFileExtension ("asd") || DurableFile::isTemporaryFileName (file.getFileName()))
            continue;

        // Names start with the project's folder, as in "Song/project.xml", so that an import can
        // name the project after it.
        const auto name = folderName + "/" + file.getRelativePathFrom (projectFolder).replaceCharacter ('\\', '/');
        const auto isAudio = file.hasFileExtension ("wav");
        const auto bytes = file.getSize();
        const auto nameBytes = (juce::int64) name.getNumBytesAsUTF8();

        // WAV files are stored as they are, so their size is exact; the rest is estimated from
        // above. A 1,000-byte text file with a 16-byte name adds 30 + 46 + 32 + 1,065 = 1,173
        // bytes.
        zipBytes += kLocalHeaderBytes + kCentralHeaderBytes + 2 * nameBytes + (isAudio ? bytes : deflateBound (bytes));
        ++entries;

        if (bytes > kMaxZipBytes || zipBytes > kMaxZipBytes || entries > kMaxZipFiles)
        {
            result.error = "Project is too large for a zip (over 4 GiB or 65535 files): " + projectFolder.getFullPathName();
            return result;
        }

        builder.addFile (file, isAudio ? kStored : kTextCompression, name);
    }

    DurableFile output (zipFile);
    // A folder in the output's place gets no stream and is reported like any output that cannot be
    // opened.
    auto stream = zipFile.isDirectory() ? nullptr : output.openStream();

    if (stream == nullptr)
    {
        result.error = "Could not open output: " + zipFile.getFullPathName();
        return result;
    }

    auto written = builder.writeToStream (*stream, nullptr);
    stream->flush();

    // The stream does not report a short write (a full disk) of its buffer: the size tells.
    written = written && stream->getStatus().wasOk() && output.getTemporaryFile().getSize() == stream->getPosition();
    // Closed after the size check, which needs the stream's position, and before sync and commit
    // work on the file.
    stream.reset();

    // Evaluated left to right: commit is not reached when the write, the size check or the sync
    // has failed.
    if (! written || output.sync().failed() || output.commit().failed())
    {
        result.error = "Failed to write zip: " + zipFile.getFullPathName();
        return result;
    }

    result.zipFile = zipFile;
    result.ok = true;
    return result;
}

//==============================================================================
ImportResult importProjectFromZip (const juce::File& zipFile, const juce::File& destination, ImportControl* control, const ImportLimits& limits)
{
    ImportResult result;

    if (! zipFile.existsAsFile())
    {
        result.error = "Zip file does not exist: " + zipFile.getFullPathName();
        return result;
    }

    ZipArchiveReader zip;

    if (const auto opened = zip.open (zipFile, kMaxImportEntries); opened.failed())
    {
        result.error = opened.getErrorMessage();
        return result;
    }

    if (const auto refusal = refuseEntries (zip, destination, limits); refusal.isNotEmpty())
    {
        result.error = refusal;
        return result;
    }

    // Inside the destination, so that the final move stays within one folder tree and need not
    // copy across disks. The Uuid keeps imports that run at the same time apart.
    const auto staging = destination.getChildFile (kImportStagingPrefix + juce::Uuid().toDashedString());
    const auto marker = staging.getChildFile (kImportStagingMarker);

    if (! staging.createDirectory())
    {
        result.error = "Could not create staging folder: " + staging.getFullPathName();
        return result;
    }

    // Every failure from here on goes through this, so that nothing extracted so far stays in the
    // library.
    const auto fail = [&] (const juce::String& error) {
        staging.deleteRecursively();
        result.error = error;
        return result;
    };

    // The start-up sweep removes a staging folder only when this marker names it, and not while
    // the import holds the marker's lock (another copy of the program may start meanwhile).
    if (! marker.replaceWithText (staging.getFileName()))
        return fail ("Could not create staging folder: " + staging.getFullPathName());

    // Named, though not read again, so that the claim lasts until the function returns; an unnamed
    // result would be destroyed at once.
    [[maybe_unused]] const auto running = LockFileClaim::take (marker, false);

    juce::HeapBlock<char> buffer ((size_t) kCopyBufferBytes);

    if (control != nullptr)
    {
        juce::int64 total = 0;

        for (const auto& entry : zip.getEntries())
            total += entry.uncompressedSize;

        // Stored before the first entry is extracted, so a reader of bytesDone has a total to set
        // it against.
        control->bytesTotal.store (total);
    }

    // The first failure ends the import. A cancel keeps its message without the prefix, so a
    // caller can still compare it with kImportCancelled.
    for (const auto& entry : zip.getEntries())
        if (const auto extracted = extractEntry (zip, entry, staging, buffer, control); extracted.failed())
            return fail (extracted.getErrorMessage() == kImportCancelled ? extracted.getErrorMessage()
                                                                         : "Extraction failed: " + extracted.getErrorMessage());

    const auto root = findProjectRoot (staging);

    if (root == juce::File())
        return fail ("Zip does not contain a project.xml");

    // Files at the top of the zip give no folder name, so the zip's own serves: "Song.zip" becomes
    // "Song".
    auto name = root == staging ? zipFile.getFileNameWithoutExtension() : root.getFileName();

    // A name that looks like one of the program's own folders gets a prefix, or a start-up sweep
    // could remove the imported project.
    if (name.isEmpty())
        name = "imported_project";
    else if (isInternalFolderName (name))
        name = "imported_" + name;

    const auto target = freeTarget (destination, name);

    // When the staging folder itself becomes the project, the marker would move along with it.
    // Otherwise it stays behind and is deleted with the staging folder.
    if (root == staging && ! marker.deleteFile())
        return fail ("Could not move imported project into place: " + target.getFullPathName());

    if (! root.moveFileTo (target))
        return fail ("Could not move imported project into place: " + target.getFullPathName());

    // Removes the marker and whatever lay beside the project's folder. If the staging folder was
    // itself the project, it has already moved and nothing is left at this path.
    staging.deleteRecursively();

    // The zip's set names the folder it was made from.
    AbletonExport::relocateLiveSet (target);

    result.projectFolder = target;
    result.ok = true;
    return result;
}

//==============================================================================
bool writeSnapshotToZipBlob (const ProjectSnapshot& snapshot, juce::MemoryBlock& out, juce::String& error)
{
    // Written as a negated comparison so that a NaN rate is refused too, which a test for <= 0
    // would let through.
    if (! (snapshot.sampleRate > 0))
    {
        error = "no sample rate; nothing to persist";
        return false;
    }

    const auto xmlText = buildProjectXml (snapshot)->toString();
    const auto time = juce::Time::getCurrentTime();

    // The limit is that of an int because openZipBlobToFolder takes the blob's size as one.
    if (estimateBlobBytes (snapshot, (juce::int64) xmlText.getNumBytesAsUTF8()) > std::numeric_limits<int>::max())
    {
        error = "could not assemble state zip";
        return false;
    }

    // Every entry's bytes live in their own block until the archive is written.
    std::vector<std::unique_ptr<juce::MemoryBlock>> blocks;
    // Declared after blocks, so it is destroyed first, and the streams it owns do not outlive the
    // bytes they read.
    juce::ZipFile::Builder builder;

    // The input stream reads the block without copying it. Holding each block by pointer keeps its
    // address valid when the vector grows.
    const auto add = [&] (juce::MemoryBlock bytes, const juce::String& fileName) {
        blocks.push_back (std::make_unique<juce::MemoryBlock> (std::move (bytes)));
        builder.addEntry (new juce::MemoryInputStream (*blocks.back(), false), kStored, juce::String (kBlobFolder) + "/" + fileName, time);
    };

    add (juce::MemoryBlock (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8()), kProjectFileName);

    for (const auto& track : snapshot.tracks)
    {
        // Only a folder save takes a track whose audio is a file written before.
        if (track.reuseAudioFile != juce::File())
        {
            error = "track " + juce::String (track.index + 1) + " holds no samples to encode";
            return false;
        }

        juce::MemoryBlock wav;
        std::unique_ptr<juce::OutputStream> stream = std::make_unique<juce::MemoryOutputStream> (wav, false);

        if (! writeWavToStream (stream, track.audio, snapshot.sampleRate, track.getNumFrames()))
        {
            error = "could not encode audio for track " + juce::String (track.index + 1);
            return false;
        }

        add (std::move (wav), trackAudioFileName (track.index));

        if (track.midi.getNumEvents() > 0)
        {
            bool encoded = false;
            auto midi = encodeMidi (track, snapshot, encoded);

            if (! encoded)
            {
                error = "could not encode MIDI for track " + juce::String (track.index + 1);
                return false;
            }

            add (std::move (midi), trackMidiFileName (track.index));
        }
    }

    // out is untouched until here, so a track that cannot be encoded leaves the caller's block as
    // it was.
    out.reset();
    juce::MemoryOutputStream archive (out, false);

    // The estimate did not count the MIDI events' own bytes, so the finished archive is held to
    // the same limit. A failure here leaves out empty.
    if (! builder.writeToStream (archive, nullptr) || archive.getDataSize() > (size_t) std::numeric_limits<int>::max())
    {
        out.reset();
        error = "could not assemble state zip";
        return false;
    }

    // The stream may have made the block larger than what it wrote. Cutting it to the data size
    // makes the blob end with the archive's last record.
    archive.flush();
    out.setSize (archive.getDataSize());
    return true;
}

bool openZipBlobToFolder (const void* data, int size, const juce::File& workFolder, ProjectMetadata& metadata,
                          juce::File& projectFolder, juce::String& error)
{
    if (data == nullptr || size <= 0)
    {
        error = "empty state blob";
        return false;
    }

    if (! workFolder.createDirectory())
    {
        error = "could not create work folder " + workFolder.getFullPathName();
        return false;
    }

    // Both this file and the project extracted from it stay in workFolder; clearing them is left
    // to the caller.
    const auto zip = workFolder.getChildFile ("state.zip");

    if (DurableFile::replaceWithData (zip, data, (size_t) size).failed())
    {
        error = "could not write temp zip " + zip.getFullPathName();
        return false;
    }

    // A blob passes the same checks as a zip the user picks. If the project's name is already
    // taken in workFolder, it gets a numbered one.
    const auto imported = importProjectFromZip (zip, workFolder);

    if (! imported.ok)
    {
        error = imported.error;
        return false;
    }

    // metadata is filled in even when loading fails, whereas projectFolder is set only on success.
    metadata = loadProjectMetadata (imported.projectFolder.getChildFile (kProjectFileName), 1);

    if (! metadata.ok)
    {
        error = metadata.error;
        return false;
    }

    projectFolder = imported.projectFolder;
    return true;
}

} // namespace bramble::ProjectPersistence
