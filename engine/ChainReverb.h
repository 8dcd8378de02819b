#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace bramble
{

//==============================================================================
/**
    The framework's stereo reverb (juce::Reverb) worked through in runs of samples rather than
    one sample at a time: the same lines, tunings, parameter smoothing and rounding steps in the
    same order, so that its output is the framework reverb's sample for sample.

    Within a run no line reads what the run writes, so the combs of both channels step side by
    side (one recursion each, vectorised across the combs) and the all-passes run stage by
    stage. The per-sample index wrap of the framework's lines becomes one check a run.

    setSampleRate allocates: engine lock held, or no block running. The rest runs on the audio
    thread and never allocates.
*/
class ChainReverb
{
public:
    /** Framework defaults at 44.1 kHz, as the framework's reverb starts. */
    ChainReverb();

    //==============================================================================
    /** Sizes and clears the lines for a sample rate and sets the smoothing ramps. */
    void setSampleRate (double sampleRate);

    /** Sets the targets the parameters glide to over 10 ms, as the framework's reverb does. */
    void setParameters (const juce::Reverb::Parameters& newParameters) noexcept;

    /** Clears the lines; the parameters and their glides stay. */
    void reset() noexcept;

    /** setSampleRate in constant time: takes the lines of a reverb already sized for sampleRate
        (leaving it this one's), so that one sized off the engine lock is swapped in under it.
    */
    void swapLinesWith (ChainReverb& sized, double sampleRate) noexcept;

    /** Processes a stereo block in place. */
    void processStereo (float* left, float* right, int numSamples) noexcept;

private:
    //==============================================================================
    static constexpr int kNumCombs = 8;
    static constexpr int kNumAllPasses = 4;
    static constexpr int kNumCombLanes = 2 * kNumCombs; // left combs, then right combs
    static constexpr int kMaxRun = 128;

    struct Line
    {
        int offset = 0;
        int size = 1;
        int index = 0;
    };

    void processRun (float* left, float* right, int numSamples) noexcept;
    void runCombFeedback (float* const* run, const float* input, const float* damp, const float* feedbackLevel,
                          int numSamples) noexcept;
    void runAllPasses (Line* lines, float* signal, int numSamples) noexcept;

    std::vector<float> storage;
    Line combs[kNumCombLanes];
    Line allPasses[2][kNumAllPasses];
    alignas (16) float combLast[kNumCombLanes] = {};
    int longestRun = 1;

    float gain = 0.0f;
    juce::SmoothedValue<float> damping, feedback, dryGain, wetGain1, wetGain2;

    JUCE_DECLARE_NON_COPYABLE (ChainReverb)
};

} // namespace bramble
