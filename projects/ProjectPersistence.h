#pragma once

#include "projects/FileStamp.h"
#include "projects/TrackAudioIdentity.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <memory>
#include <optional>

#include <vector>

namespace bramble::ProjectPersistence
{

//==============================================================================
/** One track that holds a loop, ready to be saved with its audio and MIDI. Moved, never
    copied, into its snapshot.
*/
struct TrackSnapshot
{
    int index = 0;
    int lengthSamples = 0;
    int inputSource = -1;
    juce::String inputSourceName;
    float gain = 1.0f;
    bool muted = false;
    bool fxDriveOn = false;
    bool fxFilterOn = false;
    bool fxDelayOn = false;
    bool fxReverbOn = false;
    float fxDrive = 0.3f;
    float fxFilter = -0.5f;
    float fxDelayMix = 0.35f;
    float fxDelayFeedback = 0.35f;
    int fxDelayTime = 2;
    float fxReverbMix = 0.3f;
    float fxReverbSize = 0.5f;
    juce::String midiInDeviceId;
    int midiInChannel = 0;
    juce::String midiOutDeviceId;
    int midiOutChannel = 0;
    int beats = 0;
    /** The loop's first samples: all of them, or what the buffers of a loop longer than them
        held; the frames from there to lengthSamples are silence (see getNumFrames).
    */
    juce::AudioBuffer<float> audio;
    juce::MidiMessageSequence midi;

    /** What audio holds, when the track stood still while it was copied; empty otherwise. */
    std::optional<TrackAudioIdentity> audioIdentity;

    /** Set instead of audio (which then stays empty) when an earlier save of this take wrote
        this file, still as it left it: a folder save puts it in place rather than writing the
        samples again. Only saveProject takes such a track.
    */
    juce::File reuseAudioFile;

    /** reuseAudioFile's stamp when it was offered: a file that no longer has it is not used. */
    FileStamp reuseAudioStamp;

    /** The frames its audio file holds: audio's samples, then silence up to lengthSamples. */
    int getNumFrames() const noexcept { return std::max (audio.getNumSamples(), lengthSamples); }

    /** The audio's channels, also for a track whose audio is a reused file. */
    int getNumChannels() const noexcept
    {
        return reuseAudioFile != juce::File() && audioIdentity.has_value() ? audioIdentity->channels : audio.getNumChannels();
    }

    TrackSnapshot() = default;
    TrackSnapshot (TrackSnapshot&&) = default;
    TrackSnapshot& operator= (TrackSnapshot&&) = default;
    TrackSnapshot (const TrackSnapshot&) = delete;
    TrackSnapshot& operator= (const TrackSnapshot&) = delete;
};

/** A whole project ready to be saved: only the tracks that hold a loop, in engine order. */
struct ProjectSnapshot
{
    int trackCount = 0;
    double sampleRate = 0.0;
    double projectBpm = 0.0;
    int beatsPerBar = 0;
    double tempoBpm = 0.0;
    int loopBars = 0;
    juce::String rhythmStyle;
    bool rhythmOn = false;

    /** The engine index of the master loop's track, -1 for none. */
    int masterTrack = -1;

    std::vector<TrackSnapshot> tracks;
};

/** One "track" element of project.xml as read back, its values checked. */
struct TrackMetadata
{
    int index = -1;
    int lengthSamples = 0;
    int inputSource = -1;
    float gain = 1.0f;
    bool muted = false;
    bool fxDriveOn = false;
    bool fxFilterOn = false;
    bool fxDelayOn = false;
    bool fxReverbOn = false;
    float fxDrive = 0.3f;
    float fxFilter = -0.5f;
    float fxDelayMix = 0.35f;
    float fxDelayFeedback = 0.35f;
    int fxDelayTime = 2;
    float fxReverbMix = 0.3f;
    float fxReverbSize = 0.5f;
    juce::String midiInDeviceId;
    int midiInChannel = 0;
    juce::String midiOutDeviceId;
    int midiOutChannel = 0;
    int beats = 0;
    juce::String file;
    juce::String midiFile;

    /** The sizes the save wrote, -1 when the file does not say (older files). */
    juce::int64 fileBytes = -1;
    juce::int64 midiFileBytes = -1;
};

/** What project.xml says, as read back. */
struct ProjectMetadata
{
    bool ok = false;
    int trackCount = 0;
    double sampleRate = 0.0;
    int beatsPerBar = 0;
    double tempoBpm = 0.0;
    int loopBars = 0;
    juce::String rhythmStyle;
    bool rhythmOn = false;

    /** The track index the file names as the master's, -1 when it names none; kNoSuchTrack
        when its value can name no track.
    */
    int masterTrack = -1;
    static constexpr int kNoSuchTrack = 1 << 16;

    juce::File projectFile;
    std::vector<TrackMetadata> tracks;
    juce::String error;
};

//==============================================================================
/** A project file larger than this is refused unread. */
static constexpr juce::int64 kMaxProjectXmlBytes = 1 << 20;

/** Elements nested deeper than this are refused. */
static constexpr int kMaxProjectXmlDepth = 16;

/** The project.xml tree of a snapshot: root "brambletune-project" with its "tracks". Reads the
    clock for "saved". Message thread.
*/
std::unique_ptr<juce::XmlElement> buildProjectXml (const ProjectSnapshot& snapshot);

/** Reads and checks a project.xml: every value is clamped to its range, a device id longer
    than UntrustedText::kMaxNameLength is dropped, a file naming a track at or beyond
    LoopEngine::kMaxTracks is refused whole, and the file itself goes through the
    untrusted-XML reader. defaultTrackCount stands when the root has no "trackCount". The
    caller checks ok and shows or logs error. Any thread.
*/
ProjectMetadata loadProjectMetadata (const juce::File& projectXml, int defaultTrackCount);

/** True for a plain file name in the project folder: no folder part, not "." or "..", not
    starting with "~".
*/
bool isPlainFileName (const juce::String& name);

//==============================================================================
/** What a zip export did. */
struct ExportResult
{
    bool ok = false;

    /** The zip written; set on success only. */
    juce::File zipFile;

    juce::String error;
};

/** What a zip import did. */
struct ImportResult
{
    bool ok = false;

    /** The folder that now holds the imported project; set on success only. */
    juce::File projectFolder;

    juce::String error;
};

/** Shared by an import and the thread that watches it: how far the import is, and whether it
    is to give up. The import's thread writes the counts and reads cancelled; any other thread
    reads the counts and sets cancelled.
*/
struct ImportControl
{
    std::atomic<bool> cancelled { false };

    /** The bytes unpacked so far and in all, once the zip's entries were read (0 before). */
    std::atomic<juce::int64> bytesDone { 0 }, bytesTotal { 0 };
};

/** What a project can hold, which bounds what an import unpacks. */
struct ImportLimits
{
    /** The longest loop a track takes, in samples: the engine's, or 600 s at 48 kHz when no
        device ran yet.
    */
    juce::int64 maxLoopSamples = 600 * 48000;
};

/** The largest file a project holds: a track's WAV of maxLoopSamples frames in two channels of
    32-bit samples with room for its header and chunks, or a MIDI file at its cap.
*/
juce::int64 maxImportEntryBytes (const ImportLimits& limits);

/** What a whole project unpacks to at most: every track's WAV and MIDI file at their largest,
    with room for project.xml, the Live set and small files of the user's.
*/
juce::int64 maxImportProjectBytes (const ImportLimits& limits);

/** The largest zip an import reads: its offsets are of 32 bits. */
static constexpr juce::int64 kMaxImportZipBytes = 0xffffffffLL;

/** What an import keeps free on the library's disk. */
static constexpr juce::int64 kImportFreeSpaceReserve = 256LL << 20;

/** What an import that control cancelled fails with. */
static constexpr const char* kImportCancelled = "Import cancelled";

/** The start of the name of the folder an import unpacks into, inside the library. */
static constexpr const char* kImportStagingPrefix = "__bramble_import_staging_";

/** The file an import writes first into its staging folder, holding the folder's name: what
    tells a staging folder the program made from a folder that only has its name.
*/
static constexpr const char* kImportStagingMarker = ".bramble-import-staging";

/** Packs every regular file below a project folder, except ".asd" files, into a zip whose
    entries lie under the folder's name: WAV files stored, the rest deflated at level 9. Links
    inside the folder are not followed and, like special files, not packed, so that nothing from
    outside the folder travels. The zip is written beside zipFile and renamed over it, so a
    failure leaves an earlier zip whole. A project beyond the format's 32-bit limits is refused.
    Message thread.
*/
ExportResult exportProjectToZip (const juce::File& projectFolder, const juce::File& zipFile);

/** Unpacks a zip holding a project.xml (at its top or one folder down) into a new folder of
    destination under a free name; a name the program uses for its own folders gets the prefix
    "imported_". The entries are checked before anything is written (names that are no text,
    encryption, symbolic links, names leaving the folder, data shared between entries, sizes
    against what a project of limits holds, counts, a library that cannot be written, free
    space less kImportFreeSpaceReserve) and extracted one by one, each write checked and each
    entry held to its declared size and CRC-32; any failure leaves destination as it was. Names without the zip's UTF-8 flag are read as code
    page 437. A control, when given, follows the unpacking and may cancel it between two
    buffers. Any thread; one import at a time per zip.
*/
ImportResult importProjectFromZip (const juce::File& zipFile, const juce::File& destination, ImportControl* control = nullptr,
                                   const ImportLimits& limits = {});

/** Writes a snapshot as the state blob: an uncompressed zip in memory, one folder "project"
    holding project.xml and the track files. Refuses a blob that would not fit an int. On
    success out holds exactly the archive. Message thread.
*/
bool writeSnapshotToZipBlob (const ProjectSnapshot& snapshot, juce::MemoryBlock& out, juce::String& error);

/** Unpacks a state blob into workFolder (as "state.zip", then imported) and reads its
    project.xml; the caller deletes workFolder afterwards. Message thread.
*/
bool openZipBlobToFolder (const void* data, int size, const juce::File& workFolder, ProjectMetadata& metadata,
                          juce::File& projectFolder, juce::String& error);

} // namespace bramble::ProjectPersistence
