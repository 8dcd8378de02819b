/*
 * Checks how a project's track files are named, written and read, using real files in scratch
 * folders. Input is made in two ways: the framework's own writers for ordinary audio, and WavBytes
 * and MidiBytes, which put files together byte by byte so that a header can state something
 * untrue. Output is judged from outside, by soxi, mido and the framework's readers, or by loading
 * it again and comparing samples and bytes. The refusal tests compare whole error messages, so a
 * change of wording in the readers shows up here. Tests whose reader could hang run it in a child
 * process under an alarm.
 */
#include "ProjectTestTools.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

using namespace bramble::ProjectPersistence;
using bramble::test::makeAudio;
using bramble::test::makeScratchFolder;
using bramble::test::runTool;

// 2 to the power -23, about 1.19e-7. It is the tolerance for files made by the framework's writer,
// whose rounding may differ from the reader's by a step; files made by writeWavToStream are held
// to half a step or to equality instead.
constexpr float kTwentyFourBitStep = 1.0f / 8388608.0f;

// Goes through the framework's writer and not writeWavToStream, so that a fault shared by the
// project's writer and reader cannot hide. The writer fills in the header sizes when it is
// destroyed, which has happened by the time the caller gets the file back.
juce::File writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate, int bits = 24)
{
    // A FileOutputStream on an existing file carries on at its end, so an old file has to go first
    // or the new WAV would be written after it.
    file.deleteFile();
    juce::WavAudioFormat wav;
    // The writer takes over the raw stream and deletes it, which also closes the file.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), rate, (unsigned int) audio.getNumChannels(), bits, {}, 0));
    EXPECT_NE (writer, nullptr);
    EXPECT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
    return file;
}

/** The offset of a WAV file's data chunk size field. */
size_t dataSizeOffset (const juce::MemoryBlock& bytes)
{
    // The view is given its length, because the bytes hold zeros that would end a C string. The
    // first "data" found is taken for the chunk id, so the text must not occur earlier in the
    // header; the size field follows the four letters.
    const auto text = std::string_view (static_cast<const char*> (bytes.getData()), bytes.getSize());
    return text.find ("data") + 4;
}

/** A WAV file put together chunk by chunk; the RIFF size is filled in when it is saved. */
struct WavBytes
{
    juce::MemoryOutputStream out;

    // Writes the 12 bytes that open the file, with 0 as the size until save() knows the total.
    // Passing "RF64" gives the variant whose true sizes stand in a ds64 chunk.
    explicit WavBytes (const char* kind = "RIFF")
    {
        out.write (kind, 4);
        out.writeInt (0);
        out.write ("WAVE", 4);
    }

    /** A chunk holding size bytes of body (zeros unless given), stating statedSize when given. */
    WavBytes& chunk (const char* id, size_t size, const void* body = nullptr, juce::int64 statedSize = -1)
    {
        out.write (id, 4);
        // The size passes through an unsigned 32-bit value, so that a stated 0xfffffff0 reaches
        // the file bit for bit. The default of -1 means that the true size is stated.
        out.writeInt ((int) (juce::uint32) (statedSize >= 0 ? statedSize : (juce::int64) size));

        if (body != nullptr)
            out.write (body, size);
        else
            out.writeRepeatedByte (0, size);

        // RIFF chunks start at even offsets: an odd body is followed by one byte that its size
        // does not count. Without it a reader would look for the next chunk id one byte too far
        // on.
        if ((size & 1) != 0)
            out.writeByte (0);

        // Returned so that chunks can be chained; they land in the file in the order of the calls,
        // which is how the case with audio before its format is made.
        return *this;
    }

    // Writes a plain format chunk from whatever it is given, sensible or not. A size of 14 cuts
    // the chunk just before its bit depth, since the tag, channels, rate, byte rate and frame size
    // take 2 + 2 + 4 + 4 + 2 bytes.
    WavBytes& format (int tag, int channels, juce::uint32 rate, int bits, size_t size = 16)
    {
        juce::MemoryOutputStream f;
        f.writeShort ((short) tag);
        f.writeShort ((short) channels);
        f.writeInt ((int) rate);
        // Bytes per second are the rate times the frame size: 48000 * (2 * 24 / 8) = 288000. The
        // product is unsigned, so that the 0xffffffff rate case wraps instead of overflowing a
        // signed int.
        f.writeInt ((int) (rate * (juce::uint32) (channels * bits / 8)));
        f.writeShort ((short) (channels * bits / 8));
        f.writeShort ((short) bits);
        // Zeros behind the 16 real bytes, so that chunk() can copy a size larger than 16 without
        // reading past the buffer, up to 80 bytes.
        f.writeRepeatedByte (0, 64);
        return chunk ("fmt ", size, f.getData());
    }

    /** An extensible format chunk whose sub-format GUID is that of tag, or a foreign one. */
    WavBytes& extensible (int tag, int channels, juce::uint32 rate, int bits, bool knownGuid = true)
    {
        // Lays out the 40-byte form: the 16 common bytes, a 2-byte count, and the 22 bytes it
        // counts, which are the valid bits, the speaker mask and the 16-byte sub-format GUID.
        juce::MemoryOutputStream f;
        f.writeShort ((short) 0xfffe);
        f.writeShort ((short) channels);
        f.writeInt ((int) rate);
        f.writeInt ((int) (rate * (juce::uint32) (channels * bits / 8)));
        f.writeShort ((short) (channels * bits / 8));
        f.writeShort ((short) bits);
        f.writeShort (22);
        f.writeShort ((short) bits);
        // The speaker mask: bits 1 and 2 for front left and right with two channels, bit 4 for
        // front centre otherwise.
        f.writeInt (channels == 2 ? 3 : 4);
        f.writeShort ((short) tag);
        // The tag just written and these 14 bytes make up the GUID. A foreign one differs in its
        // last byte alone, so a reader that looks at the tag and skips the rest would wrongly
        // accept it.
        const juce::uint8 tail[14] = { 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, (juce::uint8) (knownGuid ? 0x71 : 0x72) };
        f.write (tail, sizeof (tail));
        return chunk ("fmt ", 40, f.getData());
    }

    /** A data chunk of 24-bit frames holding the codes given, channel by channel within a frame. */
    WavBytes& codes (const std::vector<int>& values, juce::int64 statedSize = -1)
    {
        juce::MemoryOutputStream d;

        for (const auto v : values)
        {
            // Low byte first, in two's complement: -1 becomes ff ff ff, 4194304 becomes 00 00 40
            // and -8388608 becomes 00 00 80.
            d.writeByte ((char) (v & 0xff));
            d.writeByte ((char) ((v >> 8) & 0xff));
            d.writeByte ((char) ((v >> 16) & 0xff));
        }

        return chunk ("data", d.getDataSize(), d.getData(), statedSize);
    }

    // Writes the first cutTo bytes, or everything when it is 0. The sizes inside still describe
    // the whole file, as in one that was cut short: 12 opening bytes and a 24-byte format chunk
    // end at 36, so a cut at 30 falls inside the format chunk and one at 36 just behind it.
    juce::File save (const juce::File& file, size_t cutTo = 0)
    {
        juce::MemoryBlock bytes (out.getData(), out.getDataSize());
        // The RIFF size leaves out the first 8 bytes, which are the id and the size field itself.
        // It is patched into a copy, so the stream stays as it was built.
        const auto riffSize = (juce::uint32) (bytes.getSize() - 8);
        std::memcpy (static_cast<char*> (bytes.getData()) + 4, &riffSize, 4);
        // Clears the path whether a file or a folder is there.
        file.deleteRecursively();
        file.replaceWithData (bytes.getData(), cutTo > 0 ? cutTo : bytes.getSize());
        return file;
    }
};

/** The framework's reading of a WAV file's sample format: bits and whether they are floats. */
std::pair<int, bool> frameworkSampleFormat (const juce::File& file)
{
    juce::WavAudioFormat wav;
    // The reader takes over the released stream; the true has the framework delete it when the
    // file cannot be opened.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    // An unreadable file gives 0 bits, which equals neither expected format, so the comparison
    // fails instead of crashing.
    return reader != nullptr ? std::pair { (int) reader->bitsPerSample, reader->usesFloatingPointData } : std::pair { 0, false };
}

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

//==============================================================================
/** A standard MIDI file put together byte by byte. */
struct MidiBytes
{
    std::vector<juce::uint8> data;

    // Writes the header of a format 1 file, with its numbers high byte first: a division of 960
    // becomes 03 c0. The track count is merely stated, in one byte, and nothing ties it to the
    // tracks added later, so a file can hold more chunks than it admits to.
    MidiBytes (int division, int numTracks)
    {
        append ({ 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, (juce::uint8) numTracks, (juce::uint8) (division >> 8), (juce::uint8) division });
    }

    void append (std::initializer_list<juce::uint8> bytes) { data.insert (data.end(), bytes); }

    /** Events as (delta ticks, bytes); an end-of-track event is added. */
    void addTrack (const std::vector<std::pair<int, std::vector<juce::uint8>>>& events)
    {
        // The chunk's length stands in front of its events, so they are gathered here first.
        std::vector<juce::uint8> body;

        for (const auto& [delta, bytes] : events)
        {
            // Delta times are written seven bits to a byte, high part first, with the top bit set
            // on all but the last. Built from the low end: 960 gives 0x40 and leaves 7, which is
            // put in front as 0x87, so the bytes are 87 40.
            std::vector<juce::uint8> vlq { (juce::uint8) (delta & 0x7f) };

            for (auto rest = delta >> 7; rest > 0; rest >>= 7)
                vlq.insert (vlq.begin(), (juce::uint8) (0x80 | (rest & 0x7f)));

            body.insert (body.end(), vlq.begin(), vlq.end());
            body.insert (body.end(), bytes.begin(), bytes.end());
        }

        // The end-of-track event comes 0 ticks after the last one, and its four bytes count
        // towards the chunk's length.
        body.insert (body.end(), { 0, 0xff, 0x2f, 0 });
        const auto size = (juce::uint32) body.size();
        append ({ 'M', 'T', 'r', 'k', (juce::uint8) (size >> 24), (juce::uint8) (size >> 16), (juce::uint8) (size >> 8), (juce::uint8) size });
        data.insert (data.end(), body.begin(), body.end());
    }

    /** A track chunk holding exactly these bytes. */
    void addRawTrack (const std::vector<juce::uint8>& body)
    {
        // Nothing is added, not even an end-of-track event, so a track can stop in the middle of a
        // message. The stated length still matches the bytes given.
        const auto size = (juce::uint32) body.size();
        append ({ 'M', 'T', 'r', 'k', (juce::uint8) (size >> 24), (juce::uint8) (size >> 16), (juce::uint8) (size >> 8), (juce::uint8) size });
        data.insert (data.end(), body.begin(), body.end());
    }

    juce::File save (const juce::File& file) const
    {
        file.replaceWithData (data.data(), data.size());
        return file;
    }
};

// A set-tempo event without its delta: three bytes of microseconds per quarter note, high byte
// first. 500000 is 07 a1 20 and means 120 beats a minute.
std::vector<juce::uint8> tempo (int micros)
{
    return { 0xff, 0x51, 3, (juce::uint8) (micros >> 16), (juce::uint8) (micros >> 8), (juce::uint8) micros };
}

/** mido's view of a file: header, then each track's messages with absolute ticks. */
juce::String readWithMido (const juce::File& file)
{
    // mido gives each message the time since the one before it, so the script adds them up per
    // track. Messages of other types move the tick on but print nothing, which keeps track names
    // and end-of-track events out of the expected text.
    const char* script = R"(
import sys, mido
f = mido.MidiFile(sys.argv[1])
print('type', f.type, 'tpq', f.ticks_per_beat, 'tracks', len(f.tracks))
for i, track in enumerate(f.tracks):
    tick = 0
    for m in track:
        tick += m.time
        if m.type == 'set_tempo': print(i, tick, 'tempo', m.tempo)
        elif m.type == 'time_signature': print(i, tick, 'ts', m.numerator, m.denominator, m.clocks_per_click, m.notated_32nd_notes_per_beat)
        elif m.type in ('note_on', 'note_off'): print(i, tick, m.type, m.note)
)";
    // Trimmed and freed of carriage returns, so that it can be compared with literals joined by
    // plain newlines. If the script fails, its output does not match and the test fails.
    return runTool ({ "/usr/bin/python3", "-c", script, file.getFullPathName() }).output.trim().replace ("\r", "");
}

bool hasMido()
{
    return runTool ({ "/usr/bin/python3", "-c", "import mido" }).exitCode == 0;
}

//==============================================================================
TEST (TrackFiles, NamesFilesByTrackNumber)
{
    // Indices count from 0 and names from 1. The number is padded to two digits and grows beyond
    // them, so index 99 gives track-100.
    const std::tuple<int, const char*, const char*> cases[] = {
        { 0, "track-01.wav", "track-01.mid" },
        { 8, "track-09.wav", "track-09.mid" },
        { 11, "track-12.wav", "track-12.mid" },
        { 99, "track-100.wav", "track-100.mid" },
    };

    for (const auto& [index, wav, mid] : cases)
    {
        EXPECT_EQ (trackAudioFileName (index), wav);
        EXPECT_EQ (trackMidiFileName (index), mid);
    }
}

// A loop past full scale is written as floats, so that it keeps its samples.
TEST (TrackFiles, WritesWavsThatSoxReads)
{
    BRAMBLE_REQUIRE_TOOL ("soxi");
    const auto folder = makeScratchFolder ("wav");
    auto loud = makeAudio (2, 4800);
    loud.applyGain (1.6f);

    const std::tuple<juce::AudioBuffer<float>, double, const char*, const char*> cases[] = {
        { makeAudio (1, 1000), 44100.0, "24", "Signed Integer PCM" },
        { makeAudio (2, 48001), 48000.0, "24", "Signed Integer PCM" },
        { loud, 48000.0, "32", "Floating Point PCM" },
    };

    for (const auto& [audio, rate, bits, encoding] : cases)
    {
        // The three sample counts differ, so each case gets a file of its own and no stream is
        // opened on an earlier one.
        const auto file = folder.getChildFile ("t" + juce::String (audio.getNumSamples()) + ".wav");
        std::unique_ptr<juce::OutputStream> stream = std::make_unique<juce::FileOutputStream> (file);
        ASSERT_TRUE (writeWavToStream (stream, audio, rate));
        // The function takes the stream over and leaves the caller's pointer empty, so a caller
        // that writes again needs a new stream.
        EXPECT_EQ (stream, nullptr);

        const auto soxi = [&] (const char* option) { return runTool ({ "soxi", option, file.getFullPathName() }).output.trim(); };
        EXPECT_EQ (soxi ("-t"), "wav");
        EXPECT_EQ (soxi ("-b"), juce::String (bits));
        EXPECT_EQ (soxi ("-e"), juce::String (encoding));
        EXPECT_EQ (soxi ("-c"), juce::String (audio.getNumChannels()));
        EXPECT_EQ (soxi ("-r"), juce::String ((int) rate));
        EXPECT_EQ (soxi ("-s"), juce::String (audio.getNumSamples()));
    }

    // A missing stream, as when a file could not be opened, is answered with false.
    std::unique_ptr<juce::OutputStream> none;
    EXPECT_FALSE (writeWavToStream (none, makeAudio (1, 10), 48000.0));
}

TEST (TrackFiles, ReadsAudioCappedByTheLimitAndTheHint)
{
    const auto folder = makeScratchFolder ("read");
    const auto stereo = writeWav (folder.getChildFile ("stereo.wav"), makeAudio (2, 100000), 48000.0);
    const auto mono = writeWav (folder.getChildFile ("mono.wav"), makeAudio (1, 5000, 3), 44100.0);

    // File, limit, hint, samples expected. The result is the smallest of the file's length, the
    // limit and the hint, where a hint of 0 counts as none: 100000 samples with limit 48000 and
    // hint 30000 give 30000, while a hint of 200000 cannot lift the limit.
    const std::tuple<juce::File, int, int, int> cases[] = {
        { stereo, 48000, 0, 48000 },
        { stereo, 48000, 30000, 30000 },
        { stereo, 48000, 200000, 48000 },
        { stereo, 200000, 0, 100000 },
        { mono, 48000, 0, 5000 }, // another rate keeps its sample count
    };

    for (const auto& [file, maxSamples, hint, expected] : cases)
    {
        SCOPED_TRACE (file.getFileName() + " " + juce::String (maxSamples) + " " + juce::String (hint));
        // Starts with the wrong shape, one channel of 7 samples, so the reader has to set both the
        // channel count and the length.
        juce::AudioBuffer<float> dest (1, 7);
        juce::String error;
        double rate = 0.0;
        ASSERT_TRUE (readTrackAudio (file, 2, maxSamples, hint, dest, error, &rate)) << error;
        EXPECT_EQ (rate, file == mono ? 44100.0 : 48000.0); // for the caller to say so when it is not the project's
        EXPECT_EQ (dest.getNumChannels(), 2);
        ASSERT_EQ (dest.getNumSamples(), expected);

        // Made again at the expected length, which works as long as makeAudio's samples do not
        // depend on how many are asked for. The mono file was written with seed 3 and must be
        // compared with seed 3.
        const auto source = makeAudio (file == mono ? 1 : 2, expected, file == mono ? 3 : 1);

        // Both channels of a mono file are compared with its single source channel. Every 997th
        // sample is enough here to notice a shift or a wrong scale.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < expected; i += 997)
                EXPECT_NEAR (dest.getSample (c, i), source.getSample (file == mono ? 0 : c, i), kTwentyFourBitStep) << c << " " << i;
    }
}

TEST (TrackFiles, ReadsOddAudioFilesAsFarAsTheyHoldSamples)
{
    const auto folder = makeScratchFolder ("odd");
    const auto full = writeWav (folder.getChildFile ("full.wav"), makeAudio (2, 1000), 48000.0);
    juce::MemoryBlock bytes;
    full.loadFileAsData (bytes);

    auto zeroHeader = bytes;
    // A data size of 0 in front of real samples, as a recorder leaves it when it stops before
    // finishing its header. The stated size is believed, so the file counts as empty although its
    // samples are there.
    std::memset (static_cast<char*> (zeroHeader.getData()) + dataSizeOffset (zeroHeader), 0, 4);
    folder.getChildFile ("zero-header.wav").replaceWithData (zeroHeader.getData(), zeroHeader.getSize());

    // Cut 400 frames off the end: the header still claims 1000.
    folder.getChildFile ("cut.wav").replaceWithData (bytes.getData(), bytes.getSize() - 400 * 2 * 3);
    // The name says WAV and the content does not, so the failure has to come from the bytes.
    folder.getChildFile ("noise.wav").replaceWithText ("this is not audio at all, only words");

    writeWav (folder.getChildFile ("empty.wav"), juce::AudioBuffer<float> (2, 0), 48000.0);
    writeWav (folder.getChildFile ("float.wav"), makeAudio (2, 300, 6), 48000.0, 32);
    writeWav (folder.getChildFile ("8-bit.wav"), makeAudio (2, 300, 7), 48000.0, 8);
    writeWav (folder.getChildFile ("16-bit.wav"), makeAudio (1, 300, 8), 48000.0, 16);

    // Other programs write 32-bit integers too; the framework's writer does not.
    const auto ints = makeAudio (2, 300, 9);
    // The samples are interleaved by hand, frame by frame. They are scaled by 2 to the power 31,
    // which asks for input below 1.0, since 2147483648 itself does not fit an int.
    juce::MemoryOutputStream int32;

    for (int i = 0; i < 300; ++i)
        for (int c = 0; c < 2; ++c)
            int32.writeInt ((int) std::lrint (ints.getSample (c, i) * 2147483648.0));

    WavBytes().format (1, 2, 48000, 32).chunk ("data", int32.getDataSize(), int32.getData()).save (folder.getChildFile ("32-bit.wav"));

    // name, samples, error, seed of the audio (-1: refused), channels written, tolerance
    const std::tuple<const char*, int, const char*, int, int, float> cases[] = {
        { "empty.wav", 0, "empty audio in ", -1, 2, 0.0f },
        { "zero-header.wav", 0, "empty audio in ", -1, 2, 0.0f },
        { "cut.wav", 600, "", 1, 2, kTwentyFourBitStep },
        { "float.wav", 300, "", 6, 2, 0.0f },
        { "8-bit.wav", 300, "", 7, 2, 2.0f / 128.0f },
        { "16-bit.wav", 300, "", 8, 1, 2.0f / 32768.0f },
        { "32-bit.wav", 300, "", 9, 2, 1.0e-7f },
        { "noise.wav", 0, "could not read ", -1, 2, 0.0f },
        { "absent.wav", 0, "missing ", -1, 2, 0.0f },
    };

    // The tolerances follow the sample format: floats must come back exactly, 8-bit and 16-bit
    // samples may be two of their own steps off, and 32-bit integers may lose what a float cannot
    // hold.
    for (const auto& [name, samples, error, seed, channels, tolerance] : cases)
    {
        SCOPED_TRACE (name);
        const auto file = folder.getChildFile (name);
        juce::AudioBuffer<float> dest;
        juce::String message;
        const auto ok = readTrackAudio (file, 2, 48000, 0, dest, message);
        EXPECT_EQ (ok, seed >= 0);

        if (! ok)
        {
            // The path completes the message, so a refusal names the file it is about.
            EXPECT_EQ (message, error + file.getFullPathName());
            continue;
        }

        ASSERT_EQ (dest.getNumSamples(), samples);
        // For a file written with one channel, the comparison below holds both output channels
        // against channel 0.
        const auto source = makeAudio (channels, samples, seed);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < samples; ++i)
                ASSERT_NEAR (dest.getSample (c, i), source.getSample (std::min (c, channels - 1), i), tolerance) << c << " " << i;
    }
}

// Each header field is checked before anything is read by it; what cannot be read is refused
// with its reason at once. A reader that loops is stopped by the alarm.
TEST (TrackFiles, RefusesDamagedWavHeadersWithTheirReason)
{
    const auto folder = makeScratchFolder ("headers");
    // The two ends of the range, the smallest steps around zero, and values at and just past half
    // scale. A wrong sign, byte order or scale changes at least one of them.
    const std::vector<int> frames { 8388607, -8388608, 1, -1, 4194304, -4194305 }; // three stereo frames

    // Puts count chunks between the format and the audio. 1.6 million chunks of 2 bytes take 16
    // MB, enough to make a reader that walks them all slow; the 1,000 of the readable case stay
    // under the limit of 1024.
    const auto manyChunks = [&] (int count, size_t size, const juce::File& file) {
        WavBytes wav;
        wav.format (1, 2, 48000, 24);

        for (int i = 0; i < count; ++i)
            wav.chunk ("junk", size);

        return wav.codes (frames).save (file);
    };

    // The framework's AIFF reader walks every chunk of the file as it opens it.
    const auto manyAiffChunks = [] (int count, const juce::File& file) {
        // AIFF numbers are written high byte first. The body is gathered before the FORM header,
        // because that states the body's size, with the AIFF type included.
        juce::MemoryOutputStream body;
        const juce::uint8 rate48k[10] { 0x40, 0x0e, 0xbb, 0x80, 0, 0, 0, 0, 0, 0 };
        body.write ("AIFFCOMM", 8);
        // The 18 bytes are 2 for the channels, 4 for the frames, 2 for the bits and 10 for the
        // rate.
        body.writeIntBigEndian (18);
        body.writeShortBigEndian (2);
        body.writeIntBigEndian (3);
        body.writeShortBigEndian (16);
        body.write (rate48k, sizeof (rate48k));

        for (int i = 0; i < count; ++i)
        {
            body.write ("junk", 4);
            body.writeIntBigEndian (2);
            body.writeShortBigEndian (0);
        }

        body.write ("SSND", 4);
        // Eight bytes of offset and block size come before the samples, and three stereo frames of
        // 16 bits take 3 * 2 * 2 = 12.
        body.writeIntBigEndian (8 + 12);
        body.writeRepeatedByte (0, 8 + 12);

        juce::MemoryOutputStream whole;
        whole.write ("FORM", 4);
        whole.writeIntBigEndian ((int) body.getDataSize());
        whole << body.getMemoryBlock();
        file.replaceWithData (whole.getData(), whole.getDataSize());
        return file;
    };

    // make builds the file at the path it is given and returns it. The builders capture the frames
    // and helpers above by reference, so those have to outlive the table.
    struct Case
    {
        const char* name;
        std::function<juce::File (const juce::File&)> make;
        juce::String reason; // empty: read, three frames
    };

    // The reasons are the text after the path in the reader's message. The readable cases at the
    // end matter as much as the refusals: many chunks below the limit, or a stated size far beyond
    // the file's end, must not keep three good frames from being read.
    const Case cases[] = {
        { "2,050 channels", [&] (const juce::File& f) { return WavBytes().format (1, 2050, 48000, 24).codes (std::vector<int> (2050 * 4)).save (f); },
          "unsupported channel count: 2050" },
        { "eight channels", [&] (const juce::File& f) { return writeWav (f, makeAudio (8, 300, 5), 48000.0); }, "unsupported channel count: 8" },
        { "no channels", [&] (const juce::File& f) { return WavBytes().format (1, 0, 48000, 24).codes (frames).save (f); }, "unsupported channel count: 0" },
        { "7-bit samples", [&] (const juce::File& f) { return WavBytes().format (1, 2, 48000, 7).codes (frames).save (f); }, "unsupported bit depth: 7" },
        { "64-bit floats", [&] (const juce::File& f) { return WavBytes().format (3, 1, 48000, 64).codes (frames).save (f); },
          "unsupported bit depth: 64-bit float" },
        { "ADPCM", [&] (const juce::File& f) { return WavBytes().format (2, 2, 48000, 4).codes (frames).save (f); }, "unsupported sample format: format tag 2" },
        { "an extensible format of another kind",
          [&] (const juce::File& f) { return WavBytes().extensible (1, 2, 48000, 24, false).codes (frames).save (f); },
          "unsupported sample format (extensible, not PCM or float)" },
        { "sample rate 0", [&] (const juce::File& f) { return WavBytes().format (1, 2, 0, 24).codes (frames).save (f); }, "unsupported sample rate: 0 Hz" },
        { "sample rate 4 GHz", [&] (const juce::File& f) { return WavBytes().format (1, 2, 0xffffffff, 24).codes (frames).save (f); },
          "unsupported sample rate: 4294967295 Hz" },
        { "a format chunk of 14 bytes", [&] (const juce::File& f) { return WavBytes().format (1, 2, 48000, 24, 14).codes (frames).save (f); },
          "damaged format chunk" },
        { "audio before its format", [&] (const juce::File& f) { return WavBytes().codes (frames).format (1, 2, 48000, 24).save (f); },
          "no format chunk before the audio" },
        { "cut inside the format chunk", [&] (const juce::File& f) { return WavBytes().format (1, 2, 48000, 24).codes (frames).save (f, 30); },
          "chunk \"fmt \" runs past the end of the file" },
        { "cut before the audio", [&] (const juce::File& f) { return WavBytes().format (1, 2, 48000, 24).codes (frames).save (f, 36); },
          "the file ends before its audio" },
        { "1.6 million 2-byte chunks before the audio", [&] (const juce::File& f) { return manyChunks (1600000, 2, f); },
          "more than 1024 chunks before the audio" },
        { "1.6 million empty chunks before the audio", [&] (const juce::File& f) { return manyChunks (1600000, 0, f); },
          "more than 1024 chunks before the audio" },
        { "an AIFF of 1.6 million 2-byte chunks", [&] (const juce::File& f) { return manyAiffChunks (1600000, f); }, "more than 1024 chunks" },
        { "a folder", [&] (const juce::File& f) { f.deleteFile(); f.createDirectory(); return f; }, "It is a folder." },
        { "1,000 small chunks before the audio", [&] (const juce::File& f) { return manyChunks (1000, 2, f); }, {} },
        { "a data size of 4 GB", [&] (const juce::File& f) { return WavBytes().format (1, 2, 48000, 24).codes (frames, 0xfffffff0).save (f); }, {} },
        { "extensible 24-bit PCM", [&] (const juce::File& f) { return WavBytes().extensible (1, 2, 48000, 24).codes (frames).save (f); }, {} },
        { "RF64", [&] (const juce::File& f) {
             // The 28 bytes are a RIFF size left at 0, a data size of 6 * 3 = 18, and 12 zeros for
             // the sample count and an empty table. The data chunk states 0xffffffff, which in
             // RF64 sends the reader here for its size.
             juce::MemoryOutputStream ds64;
             ds64.writeInt64 (0);
             ds64.writeInt64 ((juce::int64) frames.size() * 3);
             ds64.writeRepeatedByte (0, 12);
             return WavBytes ("RF64").chunk ("ds64", 28, ds64.getData()).format (1, 2, 48000, 24).codes (frames, 0xffffffff).save (f);
         },
          {} },
    };

    // The files are made outside run, so that the alarm times the reading and not the writing of
    // the large ones. Spaces, commas and dots become underscores, so "2,050 channels" is
    // 2_050_channels.wav, and run has to build the names in the same way.
    for (const auto& c : cases)
        c.make (folder.getChildFile (juce::String (c.name).replaceCharacters (" ,.", "___") + ".wav"));

    // Runs in a child process, where a failed expectation would not reach the parent. Mismatches
    // are therefore printed to stderr and counted, and the count becomes the exit code. A reader
    // still busy after 20 seconds is killed by the signal, which is not an exit with code 0
    // either.
    const auto run = [&] {
        alarm (20);
        int wrong = 0;

        for (const auto& c : cases)
        {
            const auto file = folder.getChildFile (juce::String (c.name).replaceCharacters (" ,.", "___") + ".wav");
            juce::AudioBuffer<float> audio;
            juce::String error;
            const auto ok = readTrackAudio (file, 2, 48000, 0, audio, error);
            const auto expected = "could not read " + file.getFullPathName() + ": " + c.reason;
            // A case without a reason must be read and give three frames; the others must fail
            // with the exact text.
            auto right = c.reason.isEmpty() ? ok && audio.getNumSamples() == 3 : ! ok && error == expected;

            // Value i belongs to channel i % 2 of frame i / 2, so the fourth value is the right
            // channel of the second frame. The comparison is exact, which works because the
            // readable files all hold 24-bit codes.
            for (int i = 0; right && c.reason.isEmpty() && i < 6; ++i)
                right = audio.getSample (i % 2, i / 2) == (float) frames[(size_t) i] / 8388607.0f;

            if (! right)
            {
                std::fprintf (stderr, "%s: %s, %d samples\n", c.name, ok ? "read" : error.toRawUTF8(), audio.getNumSamples());
                ++wrong;
            }
        }

        std::exit (wrong);
    };

    EXPECT_EXIT (run(), ::testing::ExitedWithCode (0), "");
}

TEST (TrackFiles, EveryTwentyFourBitCodeComesBackFromItsSample)
{
    int wrong = 0;

    // Walks all 16,777,216 codes. The count goes up with each failure, but just the first four are
    // reported, so a broken conversion does not flood the log.
    for (int code = -8388608; code <= 8388607; ++code)
        if (sampleToTwentyFourBits (twentyFourBitsToSample (code)) != code && ++wrong < 5)
            ADD_FAILURE() << code;

    EXPECT_EQ (wrong, 0);
    // The scale is 8388607, not 8388608, so both +1 and -1 have a code of their own and -8388608
    // lies one step below -1.
    EXPECT_EQ (twentyFourBitsToSample (8388607), 1.0f);
    EXPECT_EQ (twentyFourBitsToSample (-8388607), -1.0f);

    // Rounded to the nearest code, the same on both sides of zero, held to the range.
    juce::Random random (11);

    // Half a step is the most that rounding to the nearest code can lose; the 1.0e-12 leaves room
    // for the arithmetic of the check itself.
    for (int i = 0; i < 100000; ++i)
    {
        const auto x = random.nextFloat() * 2.0f - 1.0f;
        const auto code = sampleToTwentyFourBits (x);
        EXPECT_EQ (sampleToTwentyFourBits (-x), -code) << x;
        ASSERT_LE (std::abs ((double) x - (double) twentyFourBitsToSample (code)), 0.5 / 8388607.0 + 1.0e-12) << x;
    }

    // Values out of range stop at the ends, which are not mirror images of each other, and a NaN
    // becomes silence.
    EXPECT_EQ (sampleToTwentyFourBits (1.5f), 8388607);
    EXPECT_EQ (sampleToTwentyFourBits (-1.5f), -8388608);
    EXPECT_EQ (sampleToTwentyFourBits (std::numeric_limits<float>::quiet_NaN()), 0);
}

// A take saved and loaded again is the take that played, and saving it again changes no byte.
TEST (TrackFiles, ASavedTakeLoadsAsTheSamplesThatPlayedAndSavesAgainUnchanged)
{
    const auto folder = makeScratchFolder ("roundtrip");
    juce::Random random (50);

    // Fills one channel completely before the next. The generators draw from one seeded random
    // source, so this order and the order of the fills decide which samples each case gets.
    const auto fill = [] (int channels, int samples, auto&& sampleAt) {
        juce::AudioBuffer<float> audio (channels, samples);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < samples; ++i)
                audio.setSample (c, i, sampleAt (c, i));

        return audio;
    };

    // Codes of every size, most of them loud: above half scale, where the framework's own
    // conversion loses a step each round.
    const auto grid = fill (2, 20000, [&] (int, int i) {
        // The first eight samples of each channel are the edge codes; the rest have sizes from
        // 4194304 to 8388607 with either sign. Being whole codes divided by the scale, they have
        // to survive the file exactly.
        const int edges[] = { 8388607, -8388607, -8388608, 1, -1, 0, 4194304, 4194305 };
        const auto code = i < 8 ? edges[i] : (random.nextBool() ? 1 : -1) * (4194304 + random.nextInt (4194304));
        return (float) code / 8388607.0f;
    });

    const auto randomFloats = fill (2, 20000, [&] (int, int) { return random.nextFloat() * 2.0f - 1.0f; });

    // Neighbours of full scale, and 0.5, which falls midway between codes 4194303 and 4194304. The
    // value just below -1 still has a code, -8388608, so this audio is expected to stay in 24
    // bits.
    const float nearFull[] = { 1.0f, -1.0f, 0.99999994f, -0.99999994f, 0.9999999f, -1.0000001f, 0.5f, -0.5f };
    const auto nearFullScale = fill (1, 800, [&] (int, int i) { return nearFull[i % 8]; });

    // A loud overdub: peaks of 1.545 among quieter samples.
    const auto loud = fill (2, 20000, [&] (int c, int i) { return (float) std::sin (i * 0.01 + c) * 1.545f; });
    // Just above +1 there is no code left, so a single such sample among a hundred turns the whole
    // file into floats.
    const auto oneStepOver = fill (1, 100, [&] (int, int i) { return i == 50 ? 1.0000001f : 0.25f; });

    const std::tuple<const char*, const juce::AudioBuffer<float>*, bool, bool> cases[] = {
        // name, audio, written exactly (else within half a 24-bit step), as float
        { "24-bit grid values", &grid, true, false },
        { "random floats within full scale", &randomFloats, false, false },
        { "near full scale", &nearFullScale, false, false },
        { "past full scale", &loud, true, true },
        { "one sample a step past full scale", &oneStepOver, true, true },
    };

    for (const auto& [name, audio, exact, asFloat] : cases)
    {
        SCOPED_TRACE (name);
        const auto file = folder.getChildFile ("track-01.wav");
        file.deleteFile();
        std::unique_ptr<juce::OutputStream> stream = std::make_unique<juce::FileOutputStream> (file);
        ASSERT_TRUE (writeWavToStream (stream, *audio, 48000.0));
        // Asks the framework and not the project's reader, so the choice of format is checked
        // independently of the code that made it.
        EXPECT_EQ (frameworkSampleFormat (file), (std::pair { asFloat ? 32 : 24, asFloat }));
        const auto firstBytes = bytesOf (file);

        // The limit of 1 << 20 is 1048576 samples, well above the longest case, so nothing is cut.
        // The file's own channel count is asked for, so no channel is duplicated.
        juce::AudioBuffer<float> loaded;
        juce::String error;
        ASSERT_TRUE (readTrackAudio (file, audio->getNumChannels(), 1 << 20, 0, loaded, error)) << error;
        ASSERT_EQ (loaded.getNumSamples(), audio->getNumSamples());
        int differing = 0;

        for (int c = 0; c < audio->getNumChannels(); ++c)
            for (int i = 0; i < audio->getNumSamples(); ++i)
            {
                const auto played = audio->getSample (c, i), read = loaded.getSample (c, i);

                // Where exactness is promised any difference counts; elsewhere up to half a 24-bit
                // step may be lost, and only in this first save.
                if (exact ? read != played : std::abs ((double) read - played) > 0.5 / 8388607.0 + 1.0e-12)
                    if (++differing < 4)
                        ADD_FAILURE() << "channel " << c << " sample " << i << ": " << played << " read as " << read;
            }

        EXPECT_EQ (differing, 0);

        // Three rounds of load and save: the same bytes, the same samples.
        for (int round = 0; round < 3; ++round)
        {
            // Deleted before each round, since the new stream would otherwise add to the old file
            // and the bytes would differ for that reason alone.
            file.deleteFile();
            stream = std::make_unique<juce::FileOutputStream> (file);
            ASSERT_TRUE (writeWavToStream (stream, loaded, 48000.0));

            if (bytesOf (file) != firstBytes)
            {
                ADD_FAILURE() << "round " << round << " wrote other bytes";
                break;
            }

            juce::AudioBuffer<float> again;
            ASSERT_TRUE (readTrackAudio (file, audio->getNumChannels(), 1 << 20, 0, again, error)) << error;

            // Compares bits, which is stricter than comparing values: 0.0 and -0.0 are equal as
            // floats but not here.
            for (int c = 0; c < audio->getNumChannels(); ++c)
                ASSERT_EQ (std::memcmp (again.getReadPointer (c), loaded.getReadPointer (c), sizeof (float) * (size_t) loaded.getNumSamples()), 0);
        }
    }
}

//==============================================================================
TEST (TrackFiles, WritesMidiFilesThatMidoReads)
{
    if (! hasMido())
        GTEST_SKIP() << "python3-mido is not installed (scripts/install-deps installs it)";

    const auto folder = makeScratchFolder ("mid");
    juce::MidiMessageSequence events;
    // Event times are in samples. At 48 kHz and 120 beats a minute, a beat is 24000 samples or 960
    // ticks, so 24000 and 36000 are expected at ticks 960 and 1440.
    events.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 24000.0);
    events.addEvent (juce::MidiMessage::noteOff (1, 60), 36000.0);

    juce::MidiMessageSequence locked;
    locked.addEvent (juce::MidiMessage::noteOn (2, 64, 0.8f), 12345.0);

    // A tempo of 0 makes the file sample-locked: one tick is one sample, and the tempo written is
    // the length of 960 samples, 960 / 48000 s = 20000 microseconds, or 21769 after rounding at
    // 44.1 kHz. 0 beats per bar leaves the time signature out.
    const std::tuple<const char*, const juce::MidiMessageSequence*, double, double, int, const char*> cases[] = {
        { "tempo with a time signature", &events, 48000.0, 120.0, 4,
          "type 1 tpq 960 tracks 2\n0 0 tempo 500000\n0 0 ts 4 4 24 8\n1 960 note_on 60\n1 1440 note_off 60" },
        { "tempo without a time signature", &events, 48000.0, 120.0, 0, "type 1 tpq 960 tracks 2\n0 0 tempo 500000\n1 960 note_on 60\n1 1440 note_off 60" },
        { "sample-locked", &locked, 48000.0, 0.0, 4, "type 1 tpq 960 tracks 2\n0 0 tempo 20000\n0 0 ts 4 4 24 8\n1 12345 note_on 64" },
        { "sample-locked at 44.1 kHz", &locked, 44100.0, 0.0, 0, "type 1 tpq 960 tracks 2\n0 0 tempo 21769\n1 12345 note_on 64" },
    };

    for (const auto& [name, sequence, rate, bpm, beatsPerBar, expected] : cases)
    {
        SCOPED_TRACE (name);
        // The same name for each case, so the writer must also replace a file that is already
        // there.
        const auto file = folder.getChildFile ("track-01.mid");
        ASSERT_TRUE (writeMidiSidecar (file, *sequence, rate, bpm, beatsPerBar));
        EXPECT_EQ (readWithMido (file), expected);
    }

    // Sample-locked, the sample positions come back exactly.
    const auto file = folder.getChildFile ("locked.mid");
    // At 48 kHz the sample-locked tempo is a whole 20000 microseconds, so the position can be
    // expected back without any tolerance.
    ASSERT_TRUE (writeMidiSidecar (file, locked, 48000.0, 0.0, 0));
    juce::MidiMessageSequence back;
    juce::String error;
    ASSERT_TRUE (readTrackMidi (file, 48000.0, back, error)) << error;
    ASSERT_EQ (back.getNumEvents(), 1);
    EXPECT_EQ (back.getEventTime (0), 12345.0);
    EXPECT_EQ (back.getEventPointer (0)->message.getChannel(), 2);

    // No sample rate: false, and the file already there is left alone.
    const auto before = file.loadFileAsString();
    EXPECT_FALSE (writeMidiSidecar (file, events, 0.0, 120.0, 4));
    EXPECT_EQ (file.loadFileAsString(), before);
    // track-01.mid and locked.mid, and nothing else: neither the writes nor the refused one may
    // leave a temporary file behind.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 2);
}

TEST (TrackFiles, ReadsMidiThroughTheFilesOwnTimeBase)
{
    const auto folder = makeScratchFolder ("midread");
    const std::vector<juce::uint8> noteOn { 0x90, 60, 100 };

    // The tempo changes stand in the first track and the note in the second, so they have to apply
    // across tracks. 0.75 s at 48 kHz is sample 36000.
    MidiBytes changes (960, 2);
    changes.addTrack ({ { 0, tempo (500000) }, { 960, tempo (250000) } });
    changes.addTrack ({ { 1920, noteOn } }); // 0.5 s + 0.25 s

    // The high byte holds the frame rate as a negative number, which marks the division as SMPTE
    // time. 500 ticks are then half a second, sample 24000, whatever the tempo.
    MidiBytes smpte ((juce::uint8) -25 << 8 | 40, 1); // 25 frames of 40 ticks: 1000 ticks a second
    smpte.addTrack ({ { 500, noteOn } });

    // No tempo is given, so the MIDI default of 120 beats a minute applies and tick 480 is a
    // quarter of a second, sample 12000. The note-off added there must come before the new
    // note-on, or it would silence the note that has just begun.
    MidiBytes repeated (960, 1);
    repeated.addTrack ({ { 0, noteOn }, { 480, noteOn } });

    // Tempo and time signature are used for timing but not handed on; a file with nothing else is
    // read successfully as an empty sequence.
    MidiBytes onlyMeta (960, 1);
    onlyMeta.addTrack ({ { 0, tempo (400000) }, { 10, { 0xff, 0x58, 4, 3, 2, 24, 8 } } });

    const std::tuple<const char*, MidiBytes, std::vector<std::pair<double, bool>>> cases[] = {
        { "tempo change", changes, { { 36000.0, true } } },
        { "SMPTE", smpte, { { 24000.0, true } } },
        { "a repeated note gets its note-off", repeated, { { 0.0, true }, { 12000.0, false }, { 12000.0, true } } },
        { "only meta events", onlyMeta, {} },
    };

    for (const auto& [name, bytes, expected] : cases)
    {
        SCOPED_TRACE (name);
        juce::MidiMessageSequence dest;
        // An event left over from before, which the reader has to clear: the count checked below
        // would be one too high otherwise.
        dest.addEvent (juce::MidiMessage::noteOn (1, 1, 1.0f), 5.0);
        juce::String error;
        ASSERT_TRUE (readTrackMidi (bytes.save (folder.getChildFile ("in.mid")), 48000.0, dest, error)) << error;
        ASSERT_EQ ((size_t) dest.getNumEvents(), expected.size());

        for (int i = 0; i < dest.getNumEvents(); ++i)
        {
            EXPECT_NEAR (dest.getEventTime (i), expected[(size_t) i].first, 1.0e-6) << i;
            EXPECT_EQ (dest.getEventPointer (i)->message.isNoteOn(), expected[(size_t) i].second) << i;
        }
    }
}

TEST (TrackFiles, ReadsMidiLikeTheFrameworkOnTempoMapsAndUnmatchedNotes)
{
    // The fixed seed gives the same file on each run, so a failure can be repeated.
    juce::Random random (29);
    MidiBytes bytes (480, 3);
    std::vector<std::pair<int, std::vector<juce::uint8>>> tempos, notesA, notesB;

    // Two hundred tempo changes, up to 299 ticks apart, from 200000 to 799999 microseconds a beat,
    // so an error in adding up the stretches between them would build up over the file.
    for (int i = 0; i < 200; ++i)
        tempos.push_back ({ random.nextInt (300), tempo (200000 + random.nextInt (600000)) });

    // Track B leaves out a repeated status byte (running status).
    for (auto* notes : { &notesA, &notesB })
    {
        // 0 is no status byte, so the first message of each track keeps its own.
        juce::uint8 lastStatus = 0;

        for (int i = 0; i < 500; ++i)
        {
            // Two channels and four notes make repeated note-ons and note-offs without a note
            // common, and a velocity of 0 turns some note-ons into note-offs. Deltas of 0, 40 or
            // 80 ticks give many events at the same time, so their order is tested too.
            const auto status = (juce::uint8) ((random.nextBool() ? 0x90 : 0x80) | random.nextInt (2));
            std::vector<juce::uint8> message { status, (juce::uint8) (60 + random.nextInt (4)), (juce::uint8) random.nextInt (128) };

            if (notes == &notesB && status == lastStatus)
                message.erase (message.begin());

            lastStatus = status;
            notes->push_back ({ random.nextInt (3) * 40, message });
        }
    }

    bytes.addTrack (tempos);
    bytes.addTrack (notesA);
    bytes.addTrack (notesB);
    const auto file = bytes.save (makeScratchFolder ("oracle").getChildFile ("in.mid"));

    juce::MidiMessageSequence ours;
    juce::String error;
    ASSERT_TRUE (readTrackMidi (file, 44100.0, ours, error)) << error;

    juce::MidiFile midi;
    juce::FileInputStream in (file);
    // The true asks the framework to add missing note-offs when a note is struck again, which the
    // project's reader does as well; the counts would differ without it.
    ASSERT_TRUE (midi.readFrom (in, true));
    midi.convertTimestampTicksToSeconds();
    juce::MidiMessageSequence theirs;

    // The tracks are merged in file order. addEvent sorts by time and puts an event behind those
    // already at that time, which settles the order of ties between tracks. Meta events are left
    // out, as the project's reader leaves them out.
    for (int t = 0; t < midi.getNumTracks(); ++t)
        for (const auto* holder : *midi.getTrack (t))
            if (! holder->message.isMetaEvent())
                theirs.addEvent (holder->message, 0.0);

    ASSERT_EQ (ours.getNumEvents(), theirs.getNumEvents());

    for (int i = 0; i < ours.getNumEvents(); ++i)
    {
        const auto& a = ours.getEventPointer (i)->message;
        const auto& b = theirs.getEventPointer (i)->message;
        // The framework's times are in seconds and the project's in samples, so one side is scaled
        // by the rate.
        ASSERT_NEAR (a.getTimeStamp(), b.getTimeStamp() * 44100.0, 1.0e-6) << i;
        ASSERT_EQ (a.getDescription(), b.getDescription()) << i;
    }
}

TEST (TrackFiles, RefusesMidiFilesItCannotConvert)
{
    const auto folder = makeScratchFolder ("badmid");
    const std::vector<juce::uint8> noteOn { 0x90, 60, 100 };

    // With no ticks to a beat, a delta time has no length, and dividing by it would give no usable
    // time.
    MidiBytes timeBaseZero (0, 1);
    timeBaseZero.addTrack ({ { 10, noteOn } });

    MidiBytes smpteZero ((juce::uint8) -30 << 8, 1);
    smpteZero.addTrack ({ { 10, noteOn } });

    // A valid track followed by zeros to one byte over the limit. Bytes after the last track are
    // ignored elsewhere, so the size must be the reason for refusing it.
    MidiBytes huge (960, 1);
    huge.addTrack ({ { 10, noteOn } });
    huge.data.resize ((size_t) kMaxMidiFileBytes + 1);

    MidiBytes notMidi (960, 1);
    notMidi.data = { 'R', 'I', 'F', 'F', 1, 2, 3 };

    // The case without a sample rate uses a file that is not MIDI either, which shows that the
    // rate is checked first. Its message names no file, because the fault lies with the caller.
    const std::tuple<const char*, const MidiBytes*, double, juce::String> cases[] = {
        { "time base 0", &timeBaseZero, 48000.0, "could not parse " },
        { "SMPTE with 0 ticks per frame", &smpteZero, 48000.0, "could not parse " },
        { "over 16 MiB", &huge, 48000.0, "could not parse " },
        { "not MIDI", &notMidi, 48000.0, "could not parse " },
        { "no sample rate", &notMidi, 0.0, "invalid sample rate for MIDI load" },
        { "absent", nullptr, 48000.0, "missing " },
    };

    for (const auto& [name, bytes, rate, error] : cases)
    {
        SCOPED_TRACE (name);
        const auto file = folder.getChildFile ("in.mid");
        // Removes the previous case's file; the case without bytes writes nothing and depends on
        // the path being empty.
        file.deleteFile();

        if (bytes != nullptr)
            bytes->save (file);

        juce::MidiMessageSequence dest;
        dest.addEvent (juce::MidiMessage::noteOn (1, 1, 1.0f), 5.0);
        juce::String message;
        EXPECT_FALSE (readTrackMidi (file, rate, dest, message));
        EXPECT_EQ (message, rate > 0 ? error + file.getFullPathName() : error);
        // A refusal empties the destination too, so events from an earlier load cannot be taken
        // for this file's.
        EXPECT_EQ (dest.getNumEvents(), 0);
    }
}

TEST (TrackFiles, MidiMessagesWithoutTheirDataBytesAreDroppedAndBytesAfterTheLastTrackIgnored)
{
    const auto folder = makeScratchFolder ("middata");
    // Raw tracks get no delta times added, so the leading 0 here and in end is the delta itself.
    const std::vector<juce::uint8> noteOn { 0, 0x90, 60, 100 };
    const std::vector<juce::uint8> end { 0, 0xff, 0x2f, 0 };

    // One complete note followed by the bytes under test. Each case must succeed with exactly that
    // note, so damage at the end does not cost what was read before it.
    const auto withTail = [&] (std::vector<juce::uint8> tail) {
        MidiBytes bytes (960, 1);
        auto body = noteOn;
        body.insert (body.end(), tail.begin(), tail.end());
        bytes.addRawTrack (body);
        return bytes;
    };

    auto trailing = withTail (end);
    trailing.append ({ 'j', 'u', 'n', 'k', 0 });

    // The header states one track, so the second chunk is well formed but not counted, and its
    // note 61 must not appear.
    auto extraChunk = withTail (end);
    extraChunk.addRawTrack ({ 0, 0x90, 61, 100, 0, 0xff, 0x2f, 0 });

    const std::pair<const char*, MidiBytes> cases[] = {
        { "a note-on that ends the track without data bytes", withTail ({ 0, 0x90 }) },
        { "a note-on with one of its two data bytes", withTail ({ 0, 0x90, 61 }) },
        { "running status with one of two data bytes", withTail ({ 0, 61 }) },
        { "a status byte where a data byte belongs", withTail ({ 0, 0x90, 0x80, 61, 0, 0, 0xff, 0x2f, 0 }) },
        { "a program change without its data byte", withTail ({ 0, 0xc0 }) },
        { "bytes after the last track", trailing },
        { "a chunk after the last track", extraChunk },
    };

    for (const auto& [name, bytes] : cases)
    {
        SCOPED_TRACE (name);
        juce::MidiMessageSequence dest;
        juce::String error;
        EXPECT_TRUE (readTrackMidi (bytes.save (folder.getChildFile ("in.mid")), 48000.0, dest, error)) << error;
        EXPECT_EQ (dest.getNumEvents(), 1);

        if (dest.getNumEvents() > 0)
        {
            EXPECT_EQ (dest.getEventPointer (0)->message.getDescription(), juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100).getDescription());
        }
    }
}

TEST (TrackFiles, RefusesMidiFilesWithMoreEventsThanTheCap)
{
    const auto folder = makeScratchFolder ("midcount");

    // Running-status note-ons and offs, 3 bytes each; the end of the track is an event too.
    for (const auto events : { kMaxMidiEvents, kMaxMidiEvents + 1 })
    {
        // Runs once at the limit and once just over it, so an error of one in the count shows on
        // one side or the other.
        SCOPED_TRACE (events);
        std::vector<juce::uint8> body { 0, 0x90, 60, 100 };

        // The first note, events - 2 messages here and the end of the track add up to events. Odd
        // messages have velocity 0 and so release the note that the one before struck, which
        // leaves no repeated note for which the reader would add a note-off and upset the count.
        for (int i = 1; i < events - 1; ++i)
            body.insert (body.end(), { 1, 60, (juce::uint8) (i % 2 == 0 ? 100 : 0) });

        body.insert (body.end(), { 0, 0xff, 0x2f, 0 });
        MidiBytes bytes (960, 1);
        bytes.addRawTrack (body);
        const auto file = bytes.save (folder.getChildFile ("in.mid"));

        juce::MidiMessageSequence dest;
        juce::String error;

        if (events <= kMaxMidiEvents)
        {
            ASSERT_TRUE (readTrackMidi (file, 48000.0, dest, error)) << error;
            // One less than the file holds, since the end of the track counts towards the limit
            // but is not handed on.
            EXPECT_EQ (dest.getNumEvents(), events - 1);
        }
        else
        {
            EXPECT_FALSE (readTrackMidi (file, 48000.0, dest, error));
            EXPECT_EQ (error, "more than " + juce::String (kMaxMidiEvents) + " events in " + file.getFullPathName());
            EXPECT_EQ (dest.getNumEvents(), 0);
        }
    }
}

TEST (TrackFiles, TrackFilesAreReadOnlyWhenRegular)
{
    const auto folder = makeScratchFolder ("special");
    // Named as a project names its track files: the audio reader picks its format by the name.
    const auto fifo = folder.getChildFile ("track-01.wav");
    // Opening a named pipe for reading waits until someone opens it for writing, and here nobody
    // does, so a reader must find out what it is before it opens it.
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    const auto linkToZero = folder.getChildFile ("track-02.wav");
    const auto linkToFifo = folder.getChildFile ("track-03.wav");
    // /dev/zero delivers bytes without end, so a reader that loads a file until it stops would
    // never return.
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (linkToZero, true));
    ASSERT_TRUE (fifo.createSymbolicLink (linkToFifo, true));

    // The links must be judged by what they point to, not by being links. The last case has no
    // .wav name, so the refusal must not depend on the name.
    const std::pair<const char*, juce::File> cases[] = {
        { "a named pipe", fifo },
        { "a link to a named pipe", linkToFifo },
        { "a link to /dev/zero", linkToZero },
        { "a device", juce::File ("/dev/zero") },
    };

    // A reader that waits in open() or reads without end is stopped by the alarm.
    const auto run = [&] {
        alarm (20);
        int wrong = 0;

        for (const auto& [name, file] : cases)
        {
            // One text for both readers: each has to turn the file away for what it is, before
            // looking for audio or MIDI in it.
            const auto expected = "could not read " + file.getFullPathName() + ": It is not a regular file.";
            juce::AudioBuffer<float> audio;
            juce::MidiMessageSequence midi;
            juce::String audioError, midiError;

            if (readTrackAudio (file, 2, 48000, 0, audio, audioError) || audioError != expected)
            {
                std::fprintf (stderr, "audio, %s: %s\n", name, audioError.toRawUTF8());
                ++wrong;
            }

            if (readTrackMidi (file, 48000.0, midi, midiError) || midiError != expected)
            {
                std::fprintf (stderr, "MIDI, %s: %s\n", name, midiError.toRawUTF8());
                ++wrong;
            }
        }

        std::exit (wrong);
    };

    // The parent sees nothing but how the child ended, so code 0 means that every case was refused
    // by both readers in time.
    EXPECT_EXIT (run(), ::testing::ExitedWithCode (0), "");
}

} // namespace
