/*
 * Fills buffers with 0.5, hands them to clearResident or makeResident and reads back each
 * channel's range, which must be exactly 0 after the first call and still exactly 0.5 after the
 * second.
 */
#include "engine/PageResidency.h"

#include <gtest/gtest.h>

TEST (PageResidency, clearsEverySampleOfBuffersOfAnyShape)
{
    // The 0 x 0 buffer only has to get through the call, as neither channel loop runs for it. 4097
    // floats take 16388 bytes, four more than 16 KiB, so that data ends just past a round size.
    for (const auto& [channels, samples] : std::initializer_list<std::pair<int, int>> { { 0, 0 }, { 1, 1 }, { 2, 1023 }, { 3, 4097 }, { 2, 1440000 } })
    {
        SCOPED_TRACE (juce::String (channels) + " x " + juce::String (samples));
        juce::AudioBuffer<float> buffer (channels, samples);

        for (int ch = 0; ch < channels; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.5f, samples);

        bramble::clearResident (buffer);

        for (int ch = 0; ch < channels; ++ch)
            EXPECT_EQ (buffer.findMinMax (ch, 0, samples), juce::Range<float> (0.0f, 0.0f));
    }
}

TEST (PageResidency, makingResidentKeepsEverySample)
{
    for (const auto& [channels, samples] : std::initializer_list<std::pair<int, int>> { { 0, 0 }, { 1, 1 }, { 3, 4097 }, { 2, 1440000 } })
    {
        SCOPED_TRACE (juce::String (channels) + " x " + juce::String (samples));
        juce::AudioBuffer<float> buffer (channels, samples);

        for (int ch = 0; ch < channels; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.5f, samples);

        bramble::makeResident (buffer);

        for (int ch = 0; ch < channels; ++ch)
            EXPECT_EQ (buffer.findMinMax (ch, 0, samples), juce::Range<float> (0.5f, 0.5f));
    }
}
