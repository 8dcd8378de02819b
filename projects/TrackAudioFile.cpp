#include "projects/TrackAudioFile.h"

#include "core/UntrustedText.h"
#include "projects/ProjectLoadPlan.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstring>

namespace bramble::ProjectPersistence
{

namespace
{
/** Frames converted or read in one pass: a bounded buffer, and a stop flag looked at often. */
constexpr int kPassFrames = 16384;

/** The chunk list is read through a buffer of this size, so that small chunks cost no call each. */
constexpr int kHeaderBufferBytes = 64 * 1024;

// The chunk walks read 8 bytes a chunk: a small buffer keeps a walk over chunks that each
// pass a buffer from reading the whole file.
constexpr int kChunkWalkBufferBytes = 4096;

constexpr int kFormatPcm = 1;
constexpr int kFormatFloat = 3;
constexpr int kFormatExtensible = 0xfffe;

/** The 24-bit codes; the lowest has no positive twin but reads and writes back as itself. */
constexpr int kLowestCode = -8388608;
constexpr int kHighestCode = 8388607;

/** The GUID of an extensible format chunk after its first two bytes, which hold the format tag. */
constexpr juce::uint8 kSubFormatGuidTail[14] = { 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71 };

bool isChunk (const char* id, const char* name)
{
    return std::memcmp (id, name, 4) == 0;
}

/** A chunk id for a message: its four bytes, with anything unprintable as "?". */
juce::String chunkName (const char* id)
{
    juce::String name;

    for (int i = 0; i < 4; ++i)
        name += (id[i] >= 0x20 && id[i] < 0x7f) ? juce::String::charToString ((juce::juce_wchar) id[i]) : "?";

    return name;
}

/** True when a sample times kTwentyFourBitScale rounds to a 24-bit code. */
bool codeFits (double scaled) noexcept
{
    return scaled >= kLowestCode - 0.5 && scaled < kHighestCode + 0.5;
}

//==============================================================================
/** The format chunk's fields, checked: one or two channels, a bit depth the format defines,
    a sample rate in range.
*/
juce::Result readFormatChunk (juce::InputStream& in, juce::uint32 size, TrackAudioHeader& header)
{
    if (size < 16)
        return juce::Result::fail ("damaged format chunk");

    auto tag = (int) (juce::uint16) in.readShort();
    const auto channels = (int) (juce::uint16) in.readShort();
    const auto rate = (juce::uint32) in.readInt();
    in.readInt(); // bytes per second: follows from the rest
    in.readShort(); // block align: likewise
    const auto bits = (int) (juce::uint16) in.readShort();

    if (tag == kFormatExtensible)
    {
        if (size < 40)
            return juce::Result::fail ("damaged format chunk");

        in.readShort(); // extension size
        const auto validBits = (int) (juce::uint16) in.readShort();
        in.readInt(); // channel mask
        const auto subFormat = (int) (juce::uint16) in.readShort();
        juce::uint8 tail[sizeof (kSubFormatGuidTail)] {};

        if (in.read (tail, (int) sizeof (tail)) != (int) sizeof (tail) || validBits > bits)
            return juce::Result::fail ("damaged format chunk");

        tag = std::memcmp (tail, kSubFormatGuidTail, sizeof (tail)) == 0 ? subFormat : -1;

        if (tag < 0)
            return juce::Result::fail ("unsupported sample format (extensible, not PCM or float)");
    }

    if (tag != kFormatPcm && tag != kFormatFloat)
        return juce::Result::fail ("unsupported sample format: format tag " + juce::String (tag));

    if (channels < 1 || channels > kMaxTrackAudioChannels)
        return juce::Result::fail ("unsupported channel count: " + juce::String (channels));

    const auto isFloat = tag == kFormatFloat;

    if (isFloat ? bits != 32 : (bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return juce::Result::fail ("unsupported bit depth: " + juce::String (bits) + (isFloat ? "-bit float" : ""));

    if (rate < kMinTrackAudioRate || rate > kMaxTrackAudioRate)
        return juce::Result::fail ("unsupported sample rate: " + juce::String (rate) + " Hz");

    header.numChannels = channels;
    header.bitsPerSample = bits;
    header.isFloat = isFloat;
    header.sampleRate = (double) rate;
    return juce::Result::ok();
}

/** Walks a RIFF or RF64 WAVE file's chunks up to its data chunk: at most
    kMaxWavChunksBeforeData of them, each within the file, the format chunk before the data.
    The data's frames are bounded by the bytes that follow its start.
*/
juce::Result readWavChunks (juce::InputStream& in, juce::int64 fileSize, bool isRf64, TrackAudioHeader& header)
{
    const auto theEnd = juce::Result::fail ("the file ends before its audio");
    juce::int64 rf64DataSize = -1;
    auto haveFormat = false;

    if (! in.setPosition (12))
        return theEnd;

    for (int chunk = 0;; ++chunk)
    {
        if (chunk >= kMaxWavChunksBeforeData)
            return juce::Result::fail ("more than " + juce::String (kMaxWavChunksBeforeData) + " chunks before the audio");

        const auto start = in.getPosition();
        char id[4] {};

        if (fileSize - start < 8 || in.read (id, 4) != 4)
            return theEnd;

        const auto size = (juce::uint32) in.readInt();
        const auto body = start + 8;

        if (isChunk (id, "data"))
        {
            if (! haveFormat)
                return juce::Result::fail ("no format chunk before the audio");

            const auto stated = (isRf64 && size == 0xffffffff) ? std::max ((juce::int64) 0, rf64DataSize) : (juce::int64) size;
            const auto frameBytes = (juce::int64) header.numChannels * header.bitsPerSample / 8;
            header.dataStart = body;
            header.statedFrames = stated / frameBytes;
            header.numFrames = std::min (stated, fileSize - body) / frameBytes;
            return juce::Result::ok();
        }

        if ((juce::int64) size > fileSize - body)
            return juce::Result::fail ("chunk \"" + chunkName (id) + "\" runs past the end of the file");

        if (isChunk (id, "fmt "))
        {
            if (const auto format = readFormatChunk (in, size, header); format.failed())
                return format;

            haveFormat = true;
        }
        else if (isRf64 && isChunk (id, "ds64"))
        {
            if (size < 28)
                return juce::Result::fail ("damaged ds64 chunk");

            in.readInt64(); // the file's size
            rf64DataSize = in.readInt64();
        }

        if (! in.setPosition (body + size + (size & 1)))
            return theEnd;
    }
}

/** True for the first bytes of a RIFF or RF64 WAVE file. */
bool startsAsWav (juce::InputStream& in, bool& isRf64)
{
    char head[12] {};

    if (in.read (head, 12) != 12 || ! isChunk (head + 8, "WAVE"))
        return false;

    isRf64 = isChunk (head, "RF64");
    return isRf64 || isChunk (head, "RIFF");
}

/** Counts an AIFF or AIFC file's chunks, all of which the framework's reader walks when it
    opens the file: fails past kMaxWavChunksBeforeData of them. Other files pass untouched.
*/
juce::Result checkAiffChunks (juce::InputStream& in, juce::int64 fileSize)
{
    char head[12] {};

    if (! in.setPosition (0) || in.read (head, 12) != 12 || ! isChunk (head, "FORM") || ! (isChunk (head + 8, "AIFF") || isChunk (head + 8, "AIFC")))
        return juce::Result::ok();

    for (int chunk = 0; fileSize - in.getPosition() >= 8; ++chunk)
    {
        if (chunk >= kMaxWavChunksBeforeData)
            return juce::Result::fail ("more than " + juce::String (kMaxWavChunksBeforeData) + " chunks");

        const auto start = in.getPosition();
        in.readInt();
        const auto size = (juce::int64) (juce::uint32) in.readIntBigEndian();

        if (! in.setPosition (start + 8 + size + (size & 1)))
            break;
    }

    return juce::Result::ok();
}

/** Bits per sample the framework's reader of a format converts. */
bool frameworkReadsBits (const juce::AudioFormatReader& reader)
{
    const auto bits = (int) reader.bitsPerSample;

    if (reader.getFormatName() == "AIFF file")
        return bits == 8 || bits == 16 || bits == 24 || bits == 32;

    return bits >= 1 && bits <= 32;
}

//==============================================================================
/** A track's audio file, opened and its header checked: a WAV file is read here, any other
    format through the framework's reader.
*/
struct OpenedTrackAudio
{
    TrackAudioHeader header;
    std::unique_ptr<juce::FileInputStream> wav;
    std::unique_ptr<juce::AudioFormatReader> other;
};

bool openTrackAudio (const juce::File& file, OpenedTrackAudio& opened, juce::String& error)
{
    const auto path = file.getFullPathName();

    if (! file.exists())
    {
        error = "missing " + path;
        return false;
    }

    if (const auto regular = UntrustedText::checkRegularFile (file); regular.failed())
    {
        error = "could not read " + path + ": " + regular.getErrorMessage();
        return false;
    }

    auto stream = std::make_unique<juce::FileInputStream> (file);

    if (! stream->openedOk())
    {
        error = "could not read " + path;
        return false;
    }

    const auto fileSize = stream->getTotalLength();
    auto isRf64 = false;

    if (startsAsWav (*stream, isRf64))
    {
        juce::BufferedInputStream buffered (*stream, kChunkWalkBufferBytes);

        if (const auto chunks = readWavChunks (buffered, fileSize, isRf64, opened.header); chunks.failed())
        {
            error = "could not read " + path + ": " + chunks.getErrorMessage();
            return false;
        }

        opened.wav = std::move (stream);
        return true;
    }

    {
        juce::BufferedInputStream buffered (*stream, kChunkWalkBufferBytes);

        if (const auto chunks = checkAiffChunks (buffered, fileSize); chunks.failed())
        {
            error = "could not read " + path + ": " + chunks.getErrorMessage();
            return false;
        }
    }

    stream->setPosition (0);
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    opened.other.reset (formats.createReaderFor (std::make_unique<juce::BufferedInputStream> (stream.release(), kHeaderBufferBytes, true)));

    if (opened.other == nullptr)
    {
        error = "could not read " + path;
        return false;
    }

    const auto& reader = *opened.other;
    juce::String refused;

    if (reader.numChannels < 1 || reader.numChannels > (unsigned int) kMaxTrackAudioChannels)
        refused = "unsupported channel count: " + juce::String (reader.numChannels);
    else if (! frameworkReadsBits (reader))
        refused = "unsupported bit depth: " + juce::String (reader.bitsPerSample);
    else if (! (reader.sampleRate >= kMinTrackAudioRate && reader.sampleRate <= kMaxTrackAudioRate))
        refused = "unsupported sample rate: " + juce::String (reader.sampleRate) + " Hz";

    if (refused.isNotEmpty())
    {
        error = "could not read " + path + ": " + refused;
        return false;
    }

    opened.header.numChannels = (int) reader.numChannels;
    opened.header.bitsPerSample = (int) reader.bitsPerSample;
    opened.header.isFloat = reader.usesFloatingPointData;
    opened.header.sampleRate = reader.sampleRate;
    opened.header.statedFrames = std::max ((juce::int64) 0, reader.lengthInSamples);
    opened.header.numFrames = framesReallyPresent (file, reader);
    return true;
}

//==============================================================================
float sanitised (float sample) noexcept
{
    return std::isfinite (sample) ? sample : 0.0f;
}

/** One pass of a WAV file's frames into dest from start: every dest channel takes the file's
    channel of its number, or the file's last.
*/
void convertFrames (const juce::uint8* data, int frames, const TrackAudioHeader& header, juce::AudioBuffer<float>& dest, int start)
{
    const auto sampleBytes = header.bitsPerSample / 8;
    const auto stride = (size_t) (header.numChannels * sampleBytes);

    for (int c = 0; c < dest.getNumChannels(); ++c)
    {
        const auto* in = data + std::min (c, header.numChannels - 1) * sampleBytes;
        auto* out = dest.getWritePointer (c, start);

        const auto each = [&] (auto&& sampleAt) {
            for (int i = 0; i < frames; ++i)
                out[i] = sampleAt (in + (size_t) i * stride);
        };

        switch (header.bitsPerSample)
        {
            case 8:
                each ([] (const juce::uint8* p) { return (float) ((int) *p - 128) / 128.0f; });
                break;
            case 16:
                each ([] (const juce::uint8* p) { return (float) (juce::int16) juce::ByteOrder::littleEndianShort (p) / 32768.0f; });
                break;
            case 24:
                each ([] (const juce::uint8* p) { return twentyFourBitsToSample (juce::ByteOrder::littleEndian24Bit (p)); });
                break;
            default:
                if (header.isFloat)
                {
                    each ([] (const juce::uint8* p) {
                        float value = 0.0f;
                        const auto bits = juce::ByteOrder::littleEndianInt (p);
                        std::memcpy (&value, &bits, sizeof (value));
                        return sanitised (value);
                    });
                }
                else
                {
                    each ([] (const juce::uint8* p) { return (float) ((double) (juce::int32) juce::ByteOrder::littleEndianInt (p) / 2147483648.0); });
                }
                break;
        }
    }
}

bool stopped (const std::atomic<bool>* stop) noexcept
{
    return stop != nullptr && stop->load (std::memory_order_relaxed);
}

/** Reads frames 0 to n - 1 of an opened WAV file in passes; each pass must give a frame. */
bool readWavFrames (juce::FileInputStream& in, const TrackAudioHeader& header, juce::AudioBuffer<float>& dest, int n,
                    const std::atomic<bool>* stop)
{
    const auto frameBytes = header.numChannels * header.bitsPerSample / 8;
    std::vector<juce::uint8> pass ((size_t) (kPassFrames * frameBytes));

    for (int done = 0; done < n;)
    {
        if (stopped (stop) || ! in.setPosition (header.dataStart + (juce::int64) done * frameBytes))
            return false;

        const auto wanted = std::min (kPassFrames, n - done);
        const auto frames = std::max (0, in.read (pass.data(), wanted * frameBytes)) / frameBytes;

        if (frames == 0)
            return false;

        convertFrames (pass.data(), frames, header, dest, done);
        done += frames;
    }

    return true;
}

/** Reads frames 0 to n - 1 through the framework's reader in passes. */
bool readOtherFrames (juce::AudioFormatReader& reader, juce::AudioBuffer<float>& dest, int n, const std::atomic<bool>* stop)
{
    for (int done = 0; done < n;)
    {
        const auto frames = std::min (kPassFrames, n - done);

        if (stopped (stop) || ! reader.read (&dest, done, frames, done, true, true))
            return false;

        done += frames;
    }

    for (int c = 0; c < dest.getNumChannels(); ++c)
    {
        auto* samples = dest.getWritePointer (c);

        for (int i = 0; i < n; ++i)
            samples[i] = sanitised (samples[i]);
    }

    return true;
}
} // namespace

//==============================================================================
int sampleToTwentyFourBits (float sample) noexcept
{
    const auto scaled = (double) sample * kTwentyFourBitScale;

    if (std::isnan (scaled))
        return 0;

    return (int) std::lrint (std::clamp (scaled, (double) kLowestCode, (double) kHighestCode));
}

float twentyFourBitsToSample (int code) noexcept
{
    return (float) code / (float) kTwentyFourBitScale;
}

bool fitsTwentyFourBits (const juce::AudioBuffer<float>& audio)
{
    for (int c = 0; c < audio.getNumChannels(); ++c)
    {
        const auto* samples = audio.getReadPointer (c);
        const auto range = juce::FloatVectorOperations::findMinAndMax (samples, audio.getNumSamples());

        // A range that is not finite has samples that are not: they are looked at one by one.
        if (codeFits ((double) range.getStart() * kTwentyFourBitScale) && codeFits ((double) range.getEnd() * kTwentyFourBitScale))
            continue;

        for (int i = 0; i < audio.getNumSamples(); ++i)
            if (std::isfinite (samples[i]) && ! codeFits ((double) samples[i] * kTwentyFourBitScale))
                return false;
    }

    return true;
}

bool readTrackAudioHeader (const juce::File& file, TrackAudioHeader& header, juce::String& error)
{
    OpenedTrackAudio opened;

    if (! openTrackAudio (file, opened, error))
        return false;

    header = opened.header;
    return true;
}

bool writeWavToStream (std::unique_ptr<juce::OutputStream>& stream, const juce::AudioBuffer<float>& audio, double sampleRate, int numFrames)
{
    if (stream == nullptr)
        return false;

    const auto channels = audio.getNumChannels();
    const auto asFloat = ! fitsTwentyFourBits (audio);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int) channels, asFloat ? 32 : 24, {}, 0));

    if (writer == nullptr)
        return false;

    stream.release();

    // The framework's 24-bit writer keeps the top 24 bits of each 32-bit value it is given; its
    // float writer stores the bits as they are.
    std::vector<std::vector<juce::int32>> pass ((size_t) channels, std::vector<juce::int32> ((size_t) kPassFrames));
    std::vector<const int*> pointers;

    for (const auto& channel : pass)
        pointers.push_back (channel.data());

    const auto held = audio.getNumSamples();
    const auto total = std::max (numFrames, held);

    for (int done = 0; done < total;)
    {
        // A pass ends where the buffer does; past it the frames are silence, code 0 either way.
        const auto frames = std::min (kPassFrames, (done < held ? held : total) - done);

        for (int c = 0; c < channels; ++c)
        {
            auto* out = pass[(size_t) c].data();

            if (done >= held)
            {
                std::fill_n (out, frames, 0);
                continue;
            }

            const auto* in = audio.getReadPointer (c, done);

            for (int i = 0; i < frames; ++i)
            {
                if (asFloat)
                {
                    const auto value = sanitised (in[i]);
                    std::memcpy (out + i, &value, sizeof (value));
                }
                else
                {
                    out[i] = sampleToTwentyFourBits (in[i]) * 256;
                }
            }
        }

        if (! writer->write (pointers.data(), frames))
            return false;

        done += frames;
    }

    return true;
}

bool readTrackAudio (const juce::File& file, int numChannels, int maxSamples, int lengthHint, juce::AudioBuffer<float>& dest,
                     juce::String& error, double* fileSampleRate, const std::atomic<bool>* stop)
{
    const auto path = file.getFullPathName();
    OpenedTrackAudio opened;

    if (! openTrackAudio (file, opened, error))
        return false;

    auto n = std::min (opened.header.numFrames, (juce::int64) maxSamples);

    if (lengthHint > 0)
        n = std::min (n, (juce::int64) lengthHint);

    if (n <= 0 || numChannels < 1)
    {
        error = "empty audio in " + path;
        return false;
    }

    dest.setSize (numChannels, (int) n, false, true, false);
    dest.clear();

    const auto read = opened.wav != nullptr ? readWavFrames (*opened.wav, opened.header, dest, (int) n, stop)
                                            : readOtherFrames (*opened.other, dest, (int) n, stop);

    if (! read)
    {
        error = "read failed for " + path;
        return false;
    }

    if (fileSampleRate != nullptr)
        *fileSampleRate = opened.header.sampleRate;

    return true;
}

} // namespace bramble::ProjectPersistence
