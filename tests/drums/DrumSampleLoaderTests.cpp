/*
 * Sine tones are encoded as 24-bit WAV in memory and passed as raw bytes to loadDrumSample, whose
 * returned buffer is then checked for length, channels and content. makeWav builds the input and
 * toneHz measures the output, so pitch can be verified after resampling without comparing samples.
 * A buffer with no samples is how a refused input shows. No test touches the disk.
 */
#include "drums/DrumSampleLoader.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace
{

/** A 24-bit WAV file in memory, channel c holding a sine of freqs[c]. */
juce::MemoryBlock makeWav (int frames, double rate, std::initializer_list<double> freqs)
{
    const auto channels = static_cast<int> (freqs.size());
    juce::AudioBuffer<float> audio (channels, frames);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            audio.setSample (c, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * freqs.begin()[c] * i / rate));

    juce::MemoryBlock block;
    juce::WavAudioFormat wav;
    // The writer takes ownership of the stream, which in turn writes into block, so block has to
    // outlive the writer.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::MemoryOutputStream (block, false), rate, (unsigned int) channels, 24, {}, 0));
    EXPECT_NE (writer, nullptr);
    writer->writeFromAudioSampleBuffer (audio, 0, frames);
    // Destroying the writer completes the header and flushes the stream into block; returning
    // before this would hand out an unfinished file.
    writer.reset();
    return block;
}

/** Frequency of a tone played at rate, from its upward zero crossings. */
double toneHz (const juce::AudioBuffer<float>& b, int channel, double rate)
{
    int crossings = 0;
    const auto* x = b.getReadPointer (channel);

    // Starts at 1 because each step looks back one sample. A sine that begins at zero has no
    // negative sample before its first rise, so that rise is not counted and the result can be
    // about one crossing low.
    for (int i = 1; i < b.getNumSamples(); ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
            ++crossings;

    return crossings * rate / b.getNumSamples();
}

TEST (DrumSampleLoader, RefusesBadInput)
{
    // A valid file, so that in the cases using its bytes only the size or the rate can be the
    // reason for refusal.
    const auto wav = makeWav (100, 48000.0, { 1000.0 });
    const auto* bytes = static_cast<const char*> (wav.getData());
    const auto size = (int) wav.getSize();
    const char junk[] = "OggS but nothing like a Vorbis stream follows these bytes";
    const char text[] = "RIFX not a wave file at all, just some text of some length";

    struct Case
    {
        const char* what;
        const char* data;
        int size;
        double rate;
    };

    const Case cases[] = {
        { "null data", nullptr, 100, 48000.0 },
        { "size 0", bytes, 0, 48000.0 },
        { "negative size", bytes, -5, 48000.0 },
        { "rate 0", bytes, size, 0.0 },
        { "negative rate", bytes, size, -44100.0 },
        { "Ogg header only", junk, (int) sizeof (junk), 48000.0 },
        { "neither Ogg nor WAV", text, (int) sizeof (text), 48000.0 },
        { "three bytes of Ogg", "Ogg", 3, 48000.0 },
        { "truncated WAV header", bytes, 20, 48000.0 },
    };

    for (const auto& c : cases)
    {
        const auto buffer = bramble::loadDrumSample (c.data, c.size, c.rate);
        EXPECT_EQ (buffer.getNumSamples(), 0) << c.what;
    }
}

TEST (DrumSampleLoader, ReadsWavAtItsOwnRateUnchanged)
{
    const auto wav = makeWav (1000, 44100.0, { 441.0 });
    const auto buffer = bramble::loadDrumSample (static_cast<const char*> (wav.getData()), (int) wav.getSize(), 44100.0);

    ASSERT_EQ (buffer.getNumChannels(), 1);
    ASSERT_EQ (buffer.getNumSamples(), 1000);

    // One period is 44100 / 441 = 100 frames, and steps of 37 land on a different phase each time.
    for (int i = 0; i < 1000; i += 37)
        EXPECT_NEAR (buffer.getSample (0, i), 0.5 * std::sin (juce::MathConstants<double>::twoPi * 441.0 * i / 44100.0), 1.0e-5) << i;
}

TEST (DrumSampleLoader, ResamplesToTheTargetRate)
{
    struct Case
    {
        int frames;
        double rate, target;
        int expectedFrames;
    };

    // One second of input should give about one second at the target rate, and the counts are
    // pinned exactly: 48000 frames to 44.1 kHz come to 44099.
    const Case cases[] = {
        { 44100, 44100.0, 48000.0, 48000 },
        { 48000, 48000.0, 44100.0, 44099 },
        { 22050, 22050.0, 48000.0, 48000 },
        { 1, 48000.0, 44100.0, 1 }, // too short to resample: kept as read
    };

    for (const auto& c : cases)
    {
        const auto wav = makeWav (c.frames, c.rate, { 1000.0 });
        const auto buffer = bramble::loadDrumSample (static_cast<const char*> (wav.getData()), (int) wav.getSize(), c.target);
        EXPECT_EQ (buffer.getNumSamples(), c.expectedFrames) << c.frames << " at " << c.rate << " to " << c.target;

        // The tone keeps its pitch: 1 kHz at the new rate.
        if (c.frames > 1000)
        {
            // The tolerance is two crossings: one crossing in 48000 frames at 48 kHz is worth 1
            // Hz, so 2 Hz are allowed.
            EXPECT_NEAR (toneHz (buffer, 0, c.target), 1000.0, 2.0 * c.target / c.expectedFrames) << c.rate;
        }
    }
}

TEST (DrumSampleLoader, KeepsBothChannelsOfAStereoStream)
{
    // Different tones per channel make swapped, duplicated or mixed channels show up as a wrong
    // frequency.
    const auto wav = makeWav (4800, 48000.0, { 500.0, 2000.0 });

    // The first target equals the file's rate, the second needs resampling.
    for (auto target : { 48000.0, 44100.0 })
    {
        const auto buffer = bramble::loadDrumSample (static_cast<const char*> (wav.getData()), (int) wav.getSize(), target);
        ASSERT_EQ (buffer.getNumChannels(), 2) << target;
        // Two crossings again, but over a tenth of a second: 2 * 48000 / 4800 = 20 Hz.
        const auto tolerance = 2.0 * target / buffer.getNumSamples();
        EXPECT_NEAR (toneHz (buffer, 0, target), 500.0, tolerance) << target;
        EXPECT_NEAR (toneHz (buffer, 1, target), 2000.0, tolerance) << target;
    }
}

} // namespace
