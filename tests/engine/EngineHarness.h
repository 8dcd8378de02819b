#pragma once

#include "engine/LoopEngine.h"

#include <functional>
#include <vector>

namespace bramble::test
{

//==============================================================================
/**
    Drives a LoopEngine offline: block by block with generated input, collecting every output
    sample, so that a test can check positions sample by sample.
*/
class EngineHarness
{
public:
    using Signal = std::function<float (int channel, long long sample)>;

    EngineHarness (double rate = 1000.0, int blockSize = 64, int numTracks = 2, int numInputs = 2, int numOutputs = 2);

    /** A signal whose every sample tells its position: channel c, sample n. */
    static float stepCode (int channel, long long sample) noexcept;

    /** Like stepCode, but repeating only every 65521 samples (a prime), so that no loop length
        of a test is a whole number of its periods.
    */
    static float longCode (int channel, long long sample) noexcept;

    /** Runs one block of numSamples and appends its output. */
    void process (int numSamples);

    /** Runs total samples in blocks whose sizes cycle through blockSizes. */
    void run (long long total, const std::vector<int>& blockSizes);

    /** Makes track index hold a loop of length samples given by content, in state, its buffers
        grown first where the loop does not fit, as a recording grows them.
    */
    void fillLoop (int index, int length, const Signal& content, LoopStateMachine::State state = LoopStateMachine::State::Playing);

    LoopTrack& track (int index) { return *engine.getTrack (index); }

    /** Output channel c at the absolute sample n since the harness started. */
    float output (int channel, long long n) const { return outputs[(size_t) channel][(size_t) n]; }
    long long samplesProcessed() const noexcept { return processed; }

    LoopEngine engine;

    /** Heap allocations made inside processAudioBlock so far (0 where the counter is unavailable). */
    size_t engineAllocations = 0;

    /** Heap blocks released inside processAudioBlock so far (0 where the counter is unavailable). */
    size_t engineReleases = 0;

    /** Serves the grow requests after every block, as the window's tick does between blocks. */
    bool servesGrowth = false;

    Signal input = [] (int, long long) { return 0.0f; };
    int numInputs, numOutputs;

private:
    std::vector<std::vector<float>> outputs;
    std::vector<std::vector<float>> inputBlock, outputBlock;
    std::vector<const float*> inputPointers;
    std::vector<float*> outputPointers;
    long long processed = 0;
};

} // namespace bramble::test
