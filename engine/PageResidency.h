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

/** Makes every page of a fresh buffer resident, in huge pages where the kernel allows, and
    leaves the samples as they are: for a buffer whose every sample is written next. A minute of
    stereo has over five thousand small pages against a dozen huge ones. Any thread but the
    audio thread.
*/
void makeResident (juce::AudioBuffer<float>& buffer) noexcept;

} // namespace bramble
