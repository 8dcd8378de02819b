/*
 * A fixed set of small WAV files is changed at random, written to disk and given to both the
 * header reader and the audio reader, whose answers must agree with each other and with the size
 * of the file. makeSeeds builds the starting files, and mutate applies a few changes to a copy of
 * one of them. A refused input must give a known reason that names the file, and an accepted one
 * must keep to the stated limits. One generator drives the whole run, so adding or reordering
 * random calls changes all the inputs that follow.
 */
#include "ProjectTestTools.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <string>

namespace
{

using namespace bramble::ProjectPersistence;

// The fixed seed gives the same sequence of inputs on each run, so the index printed by a failed
// assertion leads back to its input.
constexpr juce::int64 kSeed = 0x3a7e52;
constexpr int kInputs = 3000;
constexpr int kMaxInputBytes = 4096;
constexpr int kMaxSamples = 4096;

std::string bytesOf (const juce::MemoryOutputStream& out)
{
    // The length is passed along because the data holds zero bytes, at which a plain C string
    // would end.
    return std::string (static_cast<const char*> (out.getData()), out.getDataSize());
}

/** Track files as this program and others write them: 24-bit, float, 16-bit with a metadata
    chunk, extensible, RF64.
*/
std::vector<std::string> makeSeeds()
{
    std::vector<std::string> seeds;

    // Goes through the program's own writer: 64 frames at 48 kHz, with the channel count and gain
    // chosen by the caller.
    const auto ours = [&] (int channels, float gain) {
        juce::MemoryBlock block;
        auto audio = bramble::test::makeAudio (channels, 64, channels);
        audio.applyGain (gain);
        std::unique_ptr<juce::OutputStream> stream = std::make_unique<juce::MemoryOutputStream> (block, false);
        EXPECT_TRUE (writeWavToStream (stream, audio, 48000.0));
        seeds.emplace_back (static_cast<const char*> (block.getData()), block.getSize());
    };

    ours (2, 1.0f);
    ours (1, 1.5f);

    {
        juce::MemoryBlock block;
        juce::StringPairArray metadata;
        metadata.set (juce::WavAudioFormat::bwavDescription, "take");
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::MemoryOutputStream (block, false), 44100.0, 2, 16, metadata, 0));
        EXPECT_TRUE (writer->writeFromAudioSampleBuffer (bramble::test::makeAudio (2, 64, 3), 0, 64));
        // Destroying the writer completes the header and releases the stream, so the block must
        // not be copied before this.
        writer.reset();
        seeds.emplace_back (static_cast<const char*> (block.getData()), block.getSize());
    }

    // Writes the file field by field to get layouts that the two writers above are not asked for.
    // Each one is mono with 64 frames of 24 bits, or 192 bytes of audio.
    const auto handMade = [&] (const char* kind, bool extensible) {
        juce::MemoryOutputStream out;
        out.write (kind, 4);
        out.writeInt (0);
        out.write ("WAVE", 4);

        if (std::string (kind) == "RF64")
        {
            out.write ("ds64", 4);
            // The ds64 body is 28 bytes: two 8-byte sizes and 12 zero bytes. The second size
            // carries the real data length of 192, because the 32-bit field in the data chunk is
            // set to -1 for RF64.
            out.writeInt (28);
            out.writeInt64 (0);
            out.writeInt64 (64 * 3);
            out.writeRepeatedByte (0, 12);
        }

        out.write ("LIST", 4);
        // The body is 12 bytes, 8 of text and a 4-byte zero length. The chunk comes before "fmt ",
        // so a reader has to step over it to find the format.
        out.writeInt (12);
        out.write ("INFOINAM", 8);
        out.writeInt (0);
        out.write ("fmt ", 4);
        // The extensible form adds the 24 bytes of tail to the basic 16, which makes 40.
        out.writeInt (extensible ? 40 : 16);
        out.writeShort ((short) (extensible ? 0xfffe : 1));
        out.writeShort (1);
        out.writeInt (96000);
        // Bytes per second: 96000 frames of 3 bytes each. The next field repeats those 3 bytes as
        // the frame size.
        out.writeInt (96000 * 3);
        out.writeShort (3);
        out.writeShort (24);

        if (extensible)
        {
            const juce::uint8 tail[] = { 22, 0, 24, 0, 4, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71 };
            out.write (tail, sizeof (tail));
        }

        out.write ("data", 4);
        out.writeInt (std::string (kind) == "RF64" ? -1 : 64 * 3);

        for (int i = 0; i < 64 * 3; ++i)
            out.writeByte ((char) (i * 37));

        seeds.push_back (bytesOf (out));
    };

    handMade ("RIFF", true);
    handMade ("RF64", false);
    return seeds;
}

void putLittleEndian (std::string& input, size_t at, juce::uint32 value, int bytes)
{
    // The low byte goes first, so 0x802 in two bytes becomes 02 08. Writing stops at the end of
    // the input, and a start beyond it changes nothing.
    for (int b = 0; b < bytes && at + (size_t) b < input.size(); ++b)
        input[at + (size_t) b] = (char) ((value >> (8 * b)) & 0xff);
}

std::string mutate (juce::Random& random, const std::vector<std::string>& seeds)
{
    static const juce::uint32 kFieldValues[] = { 0, 1, 2, 3, 7, 8, 12, 0x7f, 0x80, 0xff, 0x802, 0x7fff, 0xfffe, 0xffff, 0x10000, 0x7fffffff, 0x80000000, 0xffffffff };
    static const char* const kChunkIds[] = { "fmt ", "data", "LIST", "junk", "ds64", "bext", "smpl", "cue ", "\0\0\0\0" };

    auto input = seeds[(size_t) random.nextInt ((int) seeds.size())];
    // Between one and five changes, each applied to the result of the one before.
    const int mutations = 1 + random.nextInt (5);

    for (int m = 0; m < mutations; ++m)
    {
        // Most changes land in the header, where the fields are.
        const auto header = std::min<size_t> (input.size(), 100);
        // The added 1 lets the position equal the size, meaning the very end, and keeps the
        // argument of nextInt above zero when an earlier change has emptied the input.
        const auto inHeader = (size_t) random.nextInt ((int) header + 1);
        const auto anywhere = (size_t) random.nextInt ((int) input.size() + 1);

        switch (random.nextInt (7))
        {
            case 0:
                // The position may be one past the last byte, where there is nothing to overwrite.
                if (inHeader < input.size())
                    input[inHeader] = (char) random.nextInt (256);
                break;
            case 1:
            {
                const auto value = random.nextBool() ? kFieldValues[random.nextInt ((int) std::size (kFieldValues))] : (juce::uint32) random.nextInt();
                // Clearing the lowest bit moves the position to an even offset, so 23 becomes 22.
                putLittleEndian (input, inHeader & ~(size_t) 1, value, random.nextBool() ? 2 : 4);
                break;
            }
            case 2:
                // The position is at most the current size, so this shortens the input or leaves
                // it as it is, and can empty it.
                input.resize (anywhere);
                break;
            case 3:
            {
                // The length is given because the last id consists of zero bytes, which would
                // otherwise make an empty string.
                std::string chunk (kChunkIds[random.nextInt ((int) std::size (kChunkIds))], 4);
                const auto body = (size_t) random.nextInt (24);
                // In about one of four chunks the stated size is drawn from the field values
                // instead of being the true body length.
                const auto stated = random.nextInt (4) == 0 ? kFieldValues[random.nextInt ((int) std::size (kFieldValues))] : (juce::uint32) body;
                chunk.resize (8 + body, '\x01');
                putLittleEndian (chunk, 4, stated, 4);
                // The chunk goes in after the first 12 bytes or, if the input is shorter, at its
                // end. With 5 bytes left, the position becomes min(12, 5) = 5.
                input.insert (std::min (std::max<size_t> (12, inHeader), input.size()), chunk);
                break;
            }
            case 4:
                // Copies up to 47 bytes from one place to another. Both positions are at most the
                // size, as substr and insert throw beyond it.
                input.insert (inHeader, input.substr (anywhere, (size_t) random.nextInt (48)));
                break;
            case 5:
                input.erase (inHeader, (size_t) random.nextInt (16));
                break;
            default:
            {
                // Many small chunks in a row.
                std::string chunks;

                // Up to 1099 chunks of 8 bytes, or 8792 bytes. The explicit 8 keeps the zero size
                // field, which a C string would drop.
                for (int n = random.nextInt (1100); --n >= 0;)
                    chunks.append ("junk\0\0\0\0", 8);

                input.insert (std::min<size_t> (12, input.size()), chunks);
                break;
            }
        }
    }

    return input;
}

bool hasKnownPrefix (const juce::String& error, const juce::String& path)
{
    // The path must follow the prefix directly, so an error has to give both the reason and the
    // file.
    for (const auto* prefix : { "missing ", "could not read ", "empty audio in ", "read failed for " })
        if (error.startsWith (prefix + path))
            return true;

    return false;
}

// Random mutations of track files: none may crash, hang or read out of bounds (run under the
// sanitizers too); what is read has one or two channels in range, finite samples and no more
// frames than the file holds, and what is refused says why.
TEST (TrackAudioFiles, SurviveRandomMutationsOfTheirHeaders)
{
    const auto seeds = makeSeeds();
    const auto file = bramble::test::makeScratchFolder ("wavfuzz").getChildFile ("track-01.wav");
    const auto path = file.getFullPathName();
    juce::Random random (kSeed);
    int accepted = 0;

    for (int i = 0; i < kInputs; ++i)
    {
        auto input = mutate (random, seeds);

        // Repeated insertions can grow an input well beyond this limit of 16384 bytes. The cut
        // comes before the write because input.size() later stands for the size of the file.
        if (input.size() > (size_t) kMaxInputBytes * 4)
            input.resize ((size_t) kMaxInputBytes * 4);

        ASSERT_TRUE (file.replaceWithData (input.data(), input.size()));

        TrackAudioHeader header;
        juce::String headerError;
        // The header is read separately first, so that the audio reader's verdict on the same file
        // can be compared with it.
        const auto headerRead = readTrackAudioHeader (file, header, headerError);

        juce::AudioBuffer<float> audio;
        juce::String error;
        double rate = 0.0;
        const auto read = readTrackAudio (file, 2, kMaxSamples, 0, audio, error, &rate);

        if (! read)
        {
            ASSERT_TRUE (hasKnownPrefix (error, path)) << i << ": " << error;
            // A header may be readable and still state no frames, which is a fair reason to refuse
            // the audio. With frames present, both readers have to accept the file.
            ASSERT_FALSE (headerRead && header.numFrames > 0) << i << ": " << error;
            continue;
        }

        ++accepted;
        ASSERT_TRUE (headerRead) << i << ": " << headerError;
        ASSERT_GE (header.numChannels, 1) << i;
        ASSERT_LE (header.numChannels, kMaxTrackAudioChannels) << i;
        ASSERT_EQ (rate, header.sampleRate) << i;
        ASSERT_TRUE (rate >= kMinTrackAudioRate && rate <= kMaxTrackAudioRate) << i;
        // Two channels were asked for, so the buffer has two even when the header states one.
        ASSERT_EQ (audio.getNumChannels(), 2) << i;
        ASSERT_GE (audio.getNumSamples(), 1) << i;
        // The bound is the smaller of the requested limit and the header's frame count, compared
        // in 64 bits because a header can state very large numbers.
        ASSERT_LE ((juce::int64) audio.getNumSamples(), std::min<juce::int64> (kMaxSamples, header.numFrames)) << i;
        if (header.dataStart >= 0)
        {
            // The audio has to end inside the file. For 64 mono frames of 24 bits, 64 * 1 * 24 / 8
            // = 192 bytes must fit after dataStart.
            ASSERT_LE (header.dataStart + header.numFrames * header.numChannels * header.bitsPerSample / 8, (juce::int64) input.size()) << i;
        }

        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < audio.getNumSamples(); ++s)
                ASSERT_TRUE (std::isfinite (audio.getSample (c, s))) << i << " " << c << " " << s;
    }

    // The mutations must leave enough intact to reach the sample reading.
    EXPECT_GT (accepted, kInputs / 20);
}

} // namespace
