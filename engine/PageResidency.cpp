#include "engine/PageResidency.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace bramble
{
void clearResident (juce::AudioBuffer<float>& buffer) noexcept
{
    const int channels = buffer.getNumChannels();
    const int samples = buffer.getNumSamples();

    if (channels <= 0 || samples <= 0)
    {
        buffer.clear();
        return;
    }

    static const auto pageSize = (std::uintptr_t) std::max (4096L, sysconf (_SC_PAGESIZE));

    for (int ch = 0; ch < channels; ++ch)
    {
        auto* data = buffer.getWritePointer (ch);
        const auto begin = (std::uintptr_t) data;
        const auto end = begin + (std::uintptr_t) samples * sizeof (float);

        // Only whole pages inside the channel's samples: the pages at its ends may hold other data.
        const auto first = (begin + pageSize - 1) & ~(pageSize - 1);
        const auto last = end & ~(pageSize - 1);

        if (last > first)
            madvise ((void*) first, last - first, MADV_POPULATE_WRITE);
    }

    buffer.clear();
}

} // namespace bramble
