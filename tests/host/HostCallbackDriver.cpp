/*
 * Plays the part of the audio device for a StandaloneAudioHost: it builds the input block, calls
 * the host's callback directly and appends the result to an output history. That history also
 * feeds the loopback input, and the running sample count ties both to absolute time. Log lines the
 * host holds back are flushed before they are read.
 */
#include "HostCallbackDriver.h"

#include "AllocationCounter.h"

namespace bramble::test
{

HostCallbackDriver::HostCallbackDriver (double rate, int block, int ins, int outs)
    : device (rate, block, outs, ins), host (engine, calibrator), numInputs (ins), numOutputs (outs), blockSize (block)
{
    host.onLog = [this] (const juce::String& line) { lines.add (line); };

    outputs.resize ((size_t) outs);
    // Room for four nominal blocks, which is the largest numSamples that process() can take. At
    // least one sample is kept so that the pointers below stay valid for a block size of 0; these
    // vectors must not be resized once the pointers are taken.
    inputBlock.assign ((size_t) ins, std::vector<float> ((size_t) std::max (1, 4 * block)));
    outputBlock.assign ((size_t) outs, std::vector<float> ((size_t) std::max (1, 4 * block)));

    for (auto& b : inputBlock)
        inputPointers.push_back (b.data());

    for (auto& b : outputBlock)
        outputPointers.push_back (b.data());
}

void HostCallbackDriver::start()
{
    device.start (&host);
}

void HostCallbackDriver::process (int numSamples)
{
    for (int c = 0; c < numInputs; ++c)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const long long n = processed + i;

            if (loopbackSamples >= 0)
            {
                // Only output of earlier blocks exists here, so loopbackSamples must be at least
                // numSamples. With both at 256, input sample 256 is output sample 0, and the first
                // 256 inputs are silent.
                const long long from = n - loopbackSamples;
                inputBlock[(size_t) c][(size_t) i] = from >= 0 && c < numOutputs ? outputs[(size_t) c][(size_t) from] : 0.0f;
            }
            else
            {
                inputBlock[(size_t) c][(size_t) i] = input (c, n);
            }
        }
    }

    // Garbage in the outputs: the host must clear them itself.
    for (auto& b : outputBlock)
        std::fill (b.begin(), b.end(), 0.75f);

    const juce::AudioIODeviceCallbackContext context {};

    {
        const bool counting = ScopedAllocationCounter::isAvailable();
        // The scope holds little but the callback, so the driver's own growing history below is
        // not counted.
        ScopedAllocationCounter counter;
        host.audioDeviceIOCallbackWithContext (inputPointers.data(), numInputs, outputPointers.data(), numOutputs, numSamples,
                                               context);

        if (counting)
            callbackAllocations += counter.count();
    }

    for (int c = 0; c < numOutputs; ++c)
        outputs[(size_t) c].insert (outputs[(size_t) c].end(), outputBlock[(size_t) c].begin(),
                                    outputBlock[(size_t) c].begin() + numSamples);

    // Advanced last, because the input positions above count from the start of this block.
    processed += numSamples;
}

void HostCallbackDriver::run (long long total)
{
    while (total > 0)
    {
        // The last block may be short: a total of 600 with blocks of 256 runs 256, 256 and 88. The
        // block size must be above 0 or the loop would not end.
        const int n = (int) std::min<long long> (total, blockSize);
        process (n);
        total -= n;
    }
}

const juce::StringArray& HostCallbackDriver::flushedLines()
{
    host.flushAudioThreadLog();
    return lines;
}

juce::StringArray HostCallbackDriver::linesStartingWith (const juce::String& prefix)
{
    juce::StringArray result;

    for (const auto& line : flushedLines())
        if (line.startsWith (prefix))
            result.add (line);

    return result;
}

} // namespace bramble::test
