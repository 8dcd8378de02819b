#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace bramble
{

/** Decodes one compiled-in drum recording (Ogg Vorbis when it begins with "OggS", else WAV)
    straight from its bytes, without copying them, and resamples it to targetRate when its own
    rate differs. Gives an empty buffer for null data, a size or rate not above 0, data that
    does not decode, or a stream without frames. Message thread (or any thread that may
    allocate and take time). */
juce::AudioBuffer<float> loadDrumSample (const char* data, int size, double targetRate);

} // namespace bramble
