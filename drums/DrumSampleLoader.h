#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace bramble
{
/** Decodes one compiled-in recording (Ogg Vorbis when it starts with "OggS", else WAV) and
    resamples it to targetRate. An empty buffer when the data is missing or does not decode.
    Reads the bytes in place without copying them. Message thread (it allocates).
*/
juce::AudioBuffer<float> loadDrumSample (const char* data, int size, double targetRate);
} // namespace bramble
