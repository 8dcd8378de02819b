/*
 * Turns the bytes of one recording into float samples at the rate the caller asks for: it picks a
 * decoder from the first four bytes, reads the whole stream into memory, then resamples channel by
 * channel when the rates differ.
 */
#include "drums/DrumSampleLoader.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace bramble
{

juce::AudioBuffer<float> loadDrumSample (const char* data, int size, double targetRate)
{
    if (data == nullptr || size <= 0 || targetRate <= 0.0)
        return {};

    // The size test comes first so that memcmp never reads past a shorter buffer.
    const auto isOgg = size > 3 && std::memcmp (data, "OggS", 4) == 0;
    std::unique_ptr<juce::AudioFormat> format;

    if (isOgg)
        format = std::make_unique<juce::OggVorbisAudioFormat>();
    else
        format = std::make_unique<juce::WavAudioFormat>();

    // The stream only points at data, which must stay readable until the reader is done; ownership
    // passes to the reader, or the stream is deleted if opening fails.
    auto stream = std::make_unique<juce::MemoryInputStream> (data, static_cast<size_t> (size), false);
    std::unique_ptr<juce::AudioFormatReader> reader (format->createReaderFor (stream.release(), true));

    if (reader == nullptr || reader->lengthInSamples <= 0
        || reader->lengthInSamples > std::numeric_limits<int>::max())
        return {};

    const auto frames = static_cast<int> (reader->lengthInSamples);
    const auto channels = juce::jmax (1, static_cast<int> (reader->numChannels));
    juce::AudioBuffer<float> buffer (channels, frames);
    reader->read (&buffer, 0, frames, 0, true, true);

    const auto sourceRate = reader->sampleRate;

    if (sourceRate <= 0.0 || juce::approximatelyEqual (sourceRate, targetRate))
        return buffer;

    const auto ratio = sourceRate / targetRate;
    // From 96000 Hz to 48000 Hz the ratio is 2, so 1001 frames give 500.
    const auto resampledFrames = std::floor (static_cast<double> (frames) / ratio);

    if (resampledFrames <= 0.0)
        return buffer;

    juce::AudioBuffer<float> resampled (channels, static_cast<int> (resampledFrames));

    for (int ch = 0; ch < channels; ++ch)
    {
        // A fresh interpolator per channel, because it carries sample history that must not run
        // from one channel into the next.
        juce::Interpolators::Lagrange interpolator;
        interpolator.process (ratio, buffer.getReadPointer (ch), resampled.getWritePointer (ch),
                              resampled.getNumSamples(), frames, 0);
    }

    return resampled;
}

} // namespace bramble
