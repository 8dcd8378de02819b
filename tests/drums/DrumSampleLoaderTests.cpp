#include "drums/DrumSampleLoader.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{

//==============================================================================
/** Channel c holds a constant 0.5 / (c + 1), or a 440 Hz sine when sine is set. */
juce::AudioBuffer<float> makeSignal (int channels, int frames, double rate, bool sine = false)
{
    juce::AudioBuffer<float> signal (channels, frames);

    for (int c = 0; c < channels; ++c)
        for (int j = 0; j < frames; ++j)
            signal.setSample (c, j, sine ? 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * j / rate) : 0.5f / (float) (c + 1));

    return signal;
}

juce::MemoryBlock encode (juce::AudioFormat&& format, const juce::AudioBuffer<float>& signal, double rate, int bits, int quality = 0)
{
    juce::MemoryBlock block;
    auto* stream = new juce::MemoryOutputStream (block, false);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream, rate, (unsigned int) signal.getNumChannels(), bits, {}, quality));

    if (writer == nullptr)
    {
        delete stream;
        return {};
    }

    writer->writeFromAudioSampleBuffer (signal, 0, signal.getNumSamples());
    writer.reset();
    return block;
}

juce::AudioBuffer<float> load (const juce::MemoryBlock& block, double targetRate)
{
    return bramble::loadDrumSample (static_cast<const char*> (block.getData()), (int) block.getSize(), targetRate);
}

//==============================================================================
TEST (DrumSampleLoader, WavFilesAreResampledToTheTargetRate)
{
    struct Case
    {
        double sourceRate;
        int channels, frames;
        double targetRate;
        int expectedFrames;
    };

    const Case cases[] = {
        { 44100.0, 1, 44100, 48000.0, 48000 }, // floor (44100 / 0.91875)
        { 48000.0, 1, 48000, 44100.0, 44099 }, // the division gives 44099.99999999999
        { 48000.0, 2, 1000, 48000.0, 1000 }, // same rate: as read
        { 22050.0, 1, 100, 48000.0, 217 },
        { 44100.0, 2, 4410, 96000.0, 9600 },
    };

    for (const auto& c : cases)
    {
        const auto wav = encode (juce::WavAudioFormat(), makeSignal (c.channels, c.frames, c.sourceRate), c.sourceRate, 24);
        const auto decoded = load (wav, c.targetRate);

        ASSERT_EQ (decoded.getNumChannels(), c.channels) << c.sourceRate << " " << c.targetRate;
        EXPECT_EQ (decoded.getNumSamples(), c.expectedFrames) << c.sourceRate << " " << c.targetRate;

        // Away from the interpolator's start-up the levels are those of the source.
        for (int ch = 0; ch < c.channels; ++ch)
            for (int j = 16; j < decoded.getNumSamples() - 8; ++j)
                ASSERT_NEAR (decoded.getSample (ch, j), 0.5f / (float) (ch + 1), 1.0e-4f) << ch << " " << j;
    }
}

TEST (DrumSampleLoader, OggVorbisStreamsAreDecodedAndResampled)
{
    const auto signal = makeSignal (1, 4410, 44100.0, true);
    const auto ogg = encode (juce::OggVorbisAudioFormat(), signal, 44100.0, 16, 8);
    ASSERT_GT (ogg.getSize(), 4u);
    ASSERT_EQ (std::memcmp (ogg.getData(), "OggS", 4), 0);

    const auto same = load (ogg, 44100.0);
    ASSERT_EQ (same.getNumChannels(), 1);
    ASSERT_EQ (same.getNumSamples(), 4410);

    // Lossy, but close to the sine it was made from.
    double error = 0.0;

    for (int j = 0; j < 4410; ++j)
        error += std::abs (same.getSample (0, j) - signal.getSample (0, j));

    EXPECT_LT (error / 4410.0, 0.02);

    const auto resampled = load (ogg, 48000.0);
    EXPECT_EQ (resampled.getNumSamples(), 4800);
    EXPECT_NEAR (resampled.getMagnitude (0, 0, 4800), 0.5f, 0.05f);
}

TEST (DrumSampleLoader, MissingOrBrokenDataGivesAnEmptyBuffer)
{
    const auto wav = encode (juce::WavAudioFormat(), makeSignal (1, 100, 48000.0), 48000.0, 16);
    const auto* data = static_cast<const char*> (wav.getData());
    const int size = (int) wav.getSize();

    const char garbage[] = "not a sound file at all, just some text";
    const char fakeOgg[] = "OggS and then nothing that decodes";

    struct Case
    {
        const char* name;
        const char* data;
        int size;
        double rate;
    };

    const Case cases[] = {
        { "null data", nullptr, 100, 48000.0 },
        { "no bytes", data, 0, 48000.0 },
        { "negative size", data, -1, 48000.0 },
        { "no target rate", data, size, 0.0 },
        { "negative target rate", data, size, -44100.0 },
        { "truncated wav", data, 20, 48000.0 },
        { "text", garbage, (int) sizeof (garbage), 48000.0 },
        { "Ogg marker only", fakeOgg, (int) sizeof (fakeOgg), 48000.0 },
        { "three bytes", "Ogg", 3, 48000.0 },
    };

    for (const auto& c : cases)
    {
        const auto decoded = bramble::loadDrumSample (c.data, c.size, c.rate);
        EXPECT_EQ (decoded.getNumSamples(), 0) << c.name;
    }

    EXPECT_EQ (bramble::loadDrumSample (data, size, 48000.0).getNumSamples(), 100);
}

} // namespace
