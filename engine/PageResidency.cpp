/*
 * Asks the kernel to back a sample buffer with memory before it is used. Both functions go through
 * adviseChannels, which narrows each channel to its whole pages; one then clears the samples, the
 * other asks for huge pages and leaves the contents alone. The results of madvise are ignored, so
 * a refused request just leaves pages to be faulted in on first touch.
 */
#include "engine/PageResidency.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace bramble
{
namespace
{
/** Advises each channel's whole pages: the pages at its ends may hold other data. */
void adviseChannels (juce::AudioBuffer<float>& buffer, bool hugePages) noexcept
{
    // The lower bound also covers sysconf returning -1.
    static const auto pageSize = (std::uintptr_t) std::max (4096L, sysconf (_SC_PAGESIZE));

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        const auto begin = (std::uintptr_t) buffer.getWritePointer (ch);
        const auto end = begin + (std::uintptr_t) buffer.getNumSamples() * sizeof (float);
        // Rounds the start up and the end down. With 4096-byte pages, bytes 5000 to 20000 become
        // 8192 to 16384, two pages; a channel without a whole page is skipped.
        const auto first = (begin + pageSize - 1) & ~(pageSize - 1);
        const auto last = end & ~(pageSize - 1);

        if (last <= first)
            continue;

        // Has to come before populating, which would otherwise fill the range with small pages.
        if (hugePages)
            madvise ((void*) first, last - first, MADV_HUGEPAGE);

        madvise ((void*) first, last - first, MADV_POPULATE_WRITE);
    }
}
} // namespace

void clearResident (juce::AudioBuffer<float>& buffer) noexcept
{
    if (buffer.getNumChannels() > 0 && buffer.getNumSamples() > 0)
        adviseChannels (buffer, false);

    buffer.clear();
}

void makeResident (juce::AudioBuffer<float>& buffer) noexcept
{
    if (buffer.getNumChannels() > 0 && buffer.getNumSamples() > 0)
        adviseChannels (buffer, true);
}

} // namespace bramble
