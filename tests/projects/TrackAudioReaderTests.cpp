#include "ProjectTestTools.h"
#include "projects/TrackAudioReader.h"

namespace
{

using bramble::test::makeAudio;
using bramble::test::makeScratchFolder;

juce::File writeTrack (const juce::File& file, int channels, int samples, double rate)
{
    std::unique_ptr<juce::OutputStream> stream = std::make_unique<juce::FileOutputStream> (file);
    EXPECT_TRUE (bramble::ProjectPersistence::writeWavToStream (stream, makeAudio (channels, samples), rate));
    return file;
}

// Each read comes back in the jobs' order with the rate its file states, so that the caller can
// say when it is not the project's; a file that cannot be read gives its reason and the reads
// after it go on.
TEST (TrackAudioReader, GivesEachReadInOrderWithItsFilesRate)
{
    const auto folder = makeScratchFolder ("reader");
    const auto wide = folder.getChildFile ("wide.wav");

    // A 24-bit stereo take with its channel count changed to 2,050.
    writeTrack (wide, 2, 4800, 48000.0);
    juce::MemoryBlock bytes;
    wide.loadFileAsData (bytes);
    const auto text = std::string_view (static_cast<const char*> (bytes.getData()), bytes.getSize());
    static_cast<juce::uint8*> (bytes.getData())[text.find ("fmt ") + 10] = 0x02;
    static_cast<juce::uint8*> (bytes.getData())[text.find ("fmt ") + 11] = 0x08;
    wide.replaceWithData (bytes.getData(), bytes.getSize());

    std::vector<bramble::TrackAudioReader::Job> jobs {
        { 0, writeTrack (folder.getChildFile ("a.wav"), 2, 4800, 48000.0), 48000 },
        { 3, wide, 48000 },
        { 5, writeTrack (folder.getChildFile ("b.wav"), 1, 9600, 96000.0), 48000 },
    };

    bramble::TrackAudioReader reader (jobs, 2);
    const std::tuple<size_t, bool, int, double, juce::String> expected[] = {
        { 0, true, 4800, 48000.0, {} },
        { 3, false, 0, 0.0, "could not read " + wide.getFullPathName() + ": unsupported channel count: 2050" },
        { 5, true, 9600, 96000.0, {} },
    };

    for (const auto& [entry, ok, samples, rate, error] : expected)
    {
        const auto read = reader.take (true);
        ASSERT_TRUE (read.has_value());
        EXPECT_EQ (read->entry, entry);
        EXPECT_EQ (read->ok, ok);
        EXPECT_EQ (read->error, error);

        if (ok)
        {
            EXPECT_EQ (read->audio.getNumSamples(), samples);
            EXPECT_EQ (read->sampleRate, rate);
        }
    }
}

// Given the engine, the reader makes each loop's buffers (a mono file fills both channels, the
// layer silent), so that installing it on the message thread is a swap of what was read.
TEST (TrackAudioReader, WithAnEngineMakesTheLoopsBuffersThatTheInstallSwapsIn)
{
    const auto folder = makeScratchFolder ("reader-prepared");
    const auto file = writeTrack (folder.getChildFile ("mono.wav"), 1, 9600, 48000.0);

    LoopEngine engine;
    engine.prepareForOfflineRender (48000.0, 256);
    engine.setTrackCount (1);

    std::optional<bramble::TrackAudioReader::Read> plain, prepared;
    {
        bramble::TrackAudioReader reader ({ { 0, file, 48000 } }, 2);
        plain = reader.take (true);
    }
    {
        bramble::TrackAudioReader reader ({ { 0, file, 48000 } }, 2, &engine);
        prepared = reader.take (true);
    }

    ASSERT_TRUE (plain.has_value() && plain->ok && ! plain->prepared.has_value());
    ASSERT_TRUE (prepared.has_value() && prepared->ok && prepared->prepared.has_value());
    EXPECT_EQ (prepared->audio.getNumSamples(), 0);

    auto& loop = *prepared->prepared;
    ASSERT_EQ (loop.length, 9600);
    ASSERT_EQ (loop.loop.getNumChannels(), 2);
    EXPECT_GE (loop.loop.getNumSamples(), 9600);
    EXPECT_EQ (loop.layer.getNumSamples(), loop.loop.getNumSamples());

    auto& track = *engine.getTrack (0);
    engine.installPreparedLoop (track, loop, 0);
    EXPECT_EQ (track.length.load(), 9600);
    EXPECT_EQ (track.state.load(), LoopStateMachine::State::Stopped);

    for (int ch = 0; ch < 2; ++ch)
    {
        for (int n = 0; n < 9600; ++n)
            ASSERT_EQ (track.loopBuffer.getSample (ch, n), plain->audio.getSample (0, n)) << ch << " " << n;

        EXPECT_EQ (track.overdubLayer.findMinMax (ch, 0, track.overdubLayer.getNumSamples()), juce::Range<float>());
    }
}

// A file of silence, as a missing track's stand-in is saved, comes back as a silent loop of its
// length that holds only an empty track's buffers.
TEST (TrackAudioReader, AFileOfSilenceComesBackAsALoopWithoutBuffersOfItsLength)
{
    const auto folder = makeScratchFolder ("reader-silence");
    const auto file = folder.getChildFile ("silence.wav");
    const int length = 4 * LoopEngine::initialCapacityFor (1000.0, 2);
    juce::AudioBuffer<float> silence (2, length);
    silence.clear();
    std::unique_ptr<juce::OutputStream> stream = std::make_unique<juce::FileOutputStream> (file);
    ASSERT_TRUE (bramble::ProjectPersistence::writeWavToStream (stream, silence, 1000.0));

    LoopEngine engine;
    engine.prepareForOfflineRender (1000.0, 64);
    engine.setTrackCount (1);

    bramble::TrackAudioReader reader ({ { 0, file, length } }, 2, &engine);
    auto read = reader.take (true);
    ASSERT_TRUE (read.has_value() && read->ok && read->prepared.has_value());
    EXPECT_EQ (read->prepared->length, length);
    EXPECT_LT (read->prepared->loop.getNumSamples(), length);

    auto& track = *engine.getTrack (0);
    engine.installPreparedLoop (track, *read->prepared, 0);
    EXPECT_EQ (track.length.load(), length);
    EXPECT_FALSE (track.buffersHoldLoop());
}

} // namespace
