#pragma once

#include "projects/ProjectPersistence.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <vector>

namespace bramble::ProjectPersistence
{

//==============================================================================
/** What a load may build: the engine's loop sizes and the memory its loops may take. */
struct LoadLimits
{
    /** The longest loop the engine holds, in samples. */
    int maxLoopSamples = 0;

    /** The buffer size a track has before it grows: a shorter loop costs as much. */
    int initialLoopSamples = 0;

    /** Channels of the buffers a loaded track gets. */
    int channels = 2;

    /** The bytes the loaded tracks may take in all. */
    juce::int64 budgetBytes = 0;
};

/** What a load does with one "track" entry of project.xml. */
struct EntryLoad
{
    enum class Source
    {
        none,
        audio,
        silence
    };

    Source source = Source::none;

    /** The loop's length: what the audio file holds (bounded as the limits say), or the
        silent loop's.
    */
    int lengthSamples = 0;

    /** False when a later entry names the same track: its audio is then never read. */
    bool installed = true;

    /** False when a later entry of the same track names a MIDI file too. */
    bool readsMidi = true;

    /** Why its audio file is not read ("missing ...", "could not read ..."); empty when it is. */
    juce::String skipReason;

    /** Its audio file is there but gives no loop (damaged, truncated, not a file), or a file
        an earlier load could not read is kept beside its name: the load keeps it under a name
        no save removes (see unreadableNameFor) and names the track on screen.
    */
    bool unreadable = false;

    /** Its audio file is missing and no loop of the project is there to bound a silent one:
        the track stays empty and is named on screen.
    */
    bool missing = false;

    /** The rate the audio file was recorded at, 0 when it does not say; audio entries only. */
    double fileSampleRate = 0.0;

    /** A line for the log on what the entry gives instead of what it states; empty when none. */
    juce::String note;
};

/** A track file an earlier load could not read, kept in the project folder. */
struct KeptFile
{
    /** The track it was read for, from 0, as its name says. */
    int index = -1;
    juce::File file;
};

/** A project load, decided before any buffer is made. */
struct LoadPlan
{
    /** False when the project needs more memory than the limits allow; error says how much. */
    bool ok = false;

    /** One per entry of ProjectMetadata::tracks, in the same order. */
    std::vector<EntryLoad> entries;

    /** What the tracks whose audio is read and every MIDI file take at most, two reads of the
        largest included.
    */
    juce::int64 bytes = 0;

    /** The files earlier loads could not read, kept in the folder (at most kMaxKeptFiles). */
    std::vector<KeptFile> kept;

    juce::String error;
};

/** The most kept unreadable files a load lists. */
static constexpr int kMaxKeptFiles = 256;

//==============================================================================
/** The bytes a loaded track takes for a loop of numSamples: its loop buffer and its layer. */
juce::int64 trackLoadBytes (const LoadLimits& limits, int numSamples);

/** The memory loaded loops may take: half of freeBytes, never more than kMaxTracks loops of
    the maximum length.
*/
juce::int64 loadBudgetBytes (const LoadLimits& limits, juce::int64 freeBytes);

/** The memory the system can give without swapping (MemAvailable), or half its memory when
    that cannot be read; never more than the process's address-space and data limits leave
    (RLIMIT_AS, RLIMIT_DATA). Any thread.
*/
juce::int64 availableMemoryBytes();

/** What the process may still map under its soft address-space and data limits, or -1 when
    neither is set. Any thread.
*/
juce::int64 processLimitHeadroomBytes();

/** The sample frames a track's audio file really holds: its header's count, bounded for PCM
    files by the bytes that follow the start of their samples. -1, with the reason in error,
    for a file that is not a regular, readable audio file. sampleRate, when given, receives the
    rate the file was recorded at. Reads headers only. Any thread.
*/
juce::int64 audioFramesPresent (const juce::File& file, juce::String& error, double* sampleRate = nullptr);

/** The frames a reader made for file can give from samples the file holds: for a WAV or AIFF file, the frames
    its header claims bounded by the bytes that follow the start of its samples; for other
    formats, whose silence takes few bytes, the header's count. Any thread.
*/
juce::int64 framesReallyPresent (const juce::File& file, const juce::AudioFormatReader& reader);

/** Decides every track of a checked project: a readable audio file gives at most the frames
    it holds, the engine's maximum and its stated length (unless its size differs from the
    recorded one, an interrupted save: then it is taken as found); a missing file gives a
    silent loop of its stated length, no longer than the longest loop whose audio is there
    (none when there is none: the track is missing); an unreadable file gives nothing and is
    marked to be kept. Only the last entry of a track is read. The sum over the tracks whose audio
    is read, with every MIDI file at its most and two reads of the largest, must fit
    limits.budgetBytes; a silent loop counts nothing, as it holds no more than an empty track
    (see LoopEngine::installStoppedLoop). Reads headers only; once cancelled is set, gives up
    (not ok) before the next header or folder entry. Any thread.
*/
LoadPlan planProjectLoad (const ProjectMetadata& metadata, const juce::File& projectFolder, const LoadLimits& limits,
                          const std::atomic<bool>* cancelled = nullptr);

/** "1.5 GB", "230 MB": a size for a message. */
juce::String describeBytes (juce::int64 bytes);

} // namespace bramble::ProjectPersistence
