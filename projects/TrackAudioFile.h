#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <memory>

namespace bramble::ProjectPersistence
{

//==============================================================================
/** A track's audio file has one or two channels. */
static constexpr int kMaxTrackAudioChannels = 2;

/** The sample rates a track's audio file may state. */
static constexpr double kMinTrackAudioRate = 1000.0;
static constexpr double kMaxTrackAudioRate = 768000.0;

/** The most chunks a WAV file may hold before its audio; real files hold a handful. */
static constexpr int kMaxWavChunksBeforeData = 1024;

/** 24-bit samples are the sample times this, rounded: full scale is exactly plus or minus
    one, and the codes -8388608 to 8388607 all come back as the numbers they were read as.
*/
static constexpr double kTwentyFourBitScale = 8388607.0;

/** What a track's audio file holds, read from its header: checked against the bounds above
    before anything is read by it.
*/
struct TrackAudioHeader
{
    int numChannels = 0;
    int bitsPerSample = 0;
    bool isFloat = false;
    double sampleRate = 0.0;

    /** The frames the header states, and those of them the file holds. */
    juce::int64 statedFrames = 0;
    juce::int64 numFrames = 0;

    /** Where a WAV file's samples start; -1 for other formats, which the framework reads. */
    juce::int64 dataStart = -1;
};

/** Reads and checks the header of a track's audio file: WAV files by reading their chunk list
    (at most kMaxWavChunksBeforeData chunks, each within the file), other formats through the
    framework's readers. Fails with the reason in error ("missing " + path, or "could not
    read " + path + ": unsupported channel count: 2050"). Reads headers only. Any thread.
*/
bool readTrackAudioHeader (const juce::File& file, TrackAudioHeader& header, juce::String& error);

/** The 24-bit code of a sample: round (sample x kTwentyFourBitScale), held to the 24-bit
    range; 0 for a sample that is not a number.
*/
int sampleToTwentyFourBits (float sample) noexcept;

/** The sample of a 24-bit code, code / kTwentyFourBitScale: sampleToTwentyFourBits gives the
    code back.
*/
float twentyFourBitsToSample (int code) noexcept;

/** True when every finite sample of the buffer has a 24-bit code without being held to the
    range: such a buffer is written as 24-bit PCM, any other as 32-bit float. Samples that are
    not finite are written as silence either way.
*/
bool fitsTwentyFourBits (const juce::AudioBuffer<float>& audio);

/** Writes the buffer as a WAV file at sampleRate: 24-bit integer PCM when fitsTwentyFourBits,
    otherwise 32-bit float so that samples past full scale keep their values. The writer takes
    the stream once it is made and closes it; when none can be made the stream stays with the
    caller. numFrames above the buffer's samples are written as silence after them, a pass at a
    time, so that a long silent loop needs no buffer of its length. Message thread or a save's
    thread.
*/
bool writeWavToStream (std::unique_ptr<juce::OutputStream>& stream, const juce::AudioBuffer<float>& audio, double sampleRate,
                       int numFrames = -1);

/** Reads at most maxSamples (and at most lengthHint when above 0) of a track's audio file into
    dest as numChannels channels: a mono file fills every channel. Only samples present in the
    file count, and only a regular file is opened. The samples are read in passes, each of
    which gives at least one frame or ends the read; a stop flag that turns true ends it too,
    as a failure. Fails with the reason in error. On success, fileSampleRate (when given)
    receives the rate the file states. Any thread.
*/
bool readTrackAudio (const juce::File& file, int numChannels, int maxSamples, int lengthHint, juce::AudioBuffer<float>& dest,
                     juce::String& error, double* fileSampleRate = nullptr, const std::atomic<bool>* stop = nullptr);

} // namespace bramble::ProjectPersistence
