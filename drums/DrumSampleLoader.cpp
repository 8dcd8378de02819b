#include "drums/DrumSampleLoader.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstring>
#include <limits>

namespace bramble
{
juce::AudioBuffer<float> loadDrumSample (const char* data, int size, double targetRate)
{
    if (data == nullptr || size <= 0 || ! (targetRate > 0.0))
        return {};

    auto* stream = new juce::MemoryInputStream (data, (size_t) size, false);
    const bool isOgg = size > 3 && std::memcmp (data, "OggS", 4) == 0;

    // The reader owns the stream; a format that cannot open it deletes it.
    std::unique_ptr<juce::AudioFormatReader> reader;

    if (isOgg)
        reader.reset (juce::OggVorbisAudioFormat().createReaderFor (stream, true));
    else
        reader.reset (juce::WavAudioFormat().createReaderFor (stream, true));

    if (reader == nullptr || reader->lengthInSamples <= 0 || reader->lengthInSamples > std::numeric_limits<int>::max())
        return {};

    const int frames = (int) reader->lengthInSamples;
    const int channels = std::max (1, (int) reader->numChannels);

    juce::AudioBuffer<float> decoded (channels, frames);
    reader->read (&decoded, 0, frames, 0, true, channels >= 2);

    const double sourceRate = reader->sampleRate;

    if (! (sourceRate > 0.0) || juce::approximatelyEqual (sourceRate, targetRate))
        return decoded;

    const double ratio = sourceRate / targetRate;
    const int resampledFrames = (int) std::floor ((double) frames / ratio);

    if (resampledFrames <= 0)
        return decoded;

    juce::AudioBuffer<float> resampled (channels, resampledFrames);

    for (int c = 0; c < channels; ++c)
    {
        juce::LagrangeInterpolator interpolator;
        interpolator.process (ratio, decoded.getReadPointer (c), resampled.getWritePointer (c), resampledFrames, frames, 0);
    }

    return resampled;
}
} // namespace bramble
