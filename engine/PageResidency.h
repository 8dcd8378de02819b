#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace bramble
{
/** Clears a buffer after making every page of its samples resident in one request to the
    kernel, so that neither the clearing nor the audio thread's first write into a page takes a
    page fault (on a virtual machine each costs tens of microseconds, and a 30-second stereo
    buffer has thousands of pages). Where the kernel lacks the request the clearing faults the
    pages in as before. Message thread, before the buffer is handed to the audio thread.
*/
void clearResident (juce::AudioBuffer<float>& buffer) noexcept;

} // namespace bramble
