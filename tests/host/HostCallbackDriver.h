#pragma once

#include "FakeAudioDevice.h"

#include "engine/LoopEngine.h"
#include "host/StandaloneAudioHost.h"

#include <functional>
#include <vector>

namespace bramble::test
{

//==============================================================================
/**
    A StandaloneAudioHost whose device callback a test calls itself, block by block, with its
    own input signal; it keeps the host's log lines and every output sample.
*/
class HostCallbackDriver
{
public:
    using Signal = std::function<float (int channel, long long sample)>;

    HostCallbackDriver (double rate = 48000.0, int blockSize = 256, int numInputs = 2, int numOutputs = 2);

    /** Starts the fake device: the host's start notification runs. */
    void start();

    /** Runs one block of numSamples through the host's callback. */
    void process (int numSamples);

    void run (long long total);

    /** Lines the host logged so far, after writing what the audio thread posted. */
    const juce::StringArray& flushedLines();

    /** The log lines that start with prefix. */
    juce::StringArray linesStartingWith (const juce::String& prefix);

    float output (int channel, long long n) const { return outputs[(size_t) channel][(size_t) n]; }
    long long samplesProcessed() const noexcept { return processed; }

    LoopEngine engine;
    LatencyCalibrator calibrator;
    FakeAudioDevice device;
    StandaloneAudioHost host;
    juce::StringArray lines;

    Signal input = [] (int, long long) { return 0.0f; };

    /** When set, the block's input is the output of the previous block delayed by loopback samples. */
    int loopbackSamples = -1;

    /** Heap allocations made inside the callback so far (0 where the counter is unavailable). */
    size_t callbackAllocations = 0;

    int numInputs, numOutputs, blockSize;

private:
    std::vector<std::vector<float>> outputs;
    std::vector<std::vector<float>> inputBlock, outputBlock;
    std::vector<const float*> inputPointers;
    std::vector<float*> outputPointers;
    long long processed = 0;
};

} // namespace bramble::test
