#pragma once

#include "engine/ChainReverb.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <memory>
#include <vector>

//==============================================================================
/**
    The effects chain of one loop track or of the drum-machine bus: drive, a bipolar filter,
    a tempo-synced delay and a reverb, in that order.

    The settings are one atomic per field: the message thread writes them with setSettings,
    the audio thread reads each of them once per process call. Everything else belongs to the
    audio thread, or to prepare, which runs under the engine lock or while no block runs.
*/
class TrackEffects
{
public:
    /** A plain copy of the settings of one chain, as the popups, projects and settings keep it. */
    struct Settings
    {
        bool driveOn = false;
        bool filterOn = false;
        bool delayOn = false;
        bool reverbOn = false;
        float drive = 0.3f;
        float filter = -0.5f;
        float delayMix = 0.35f;
        float delayFeedback = 0.35f;
        int delayTime = 2;
        float reverbMix = 0.3f;
        float reverbSize = 0.5f;

        bool operator== (const Settings&) const = default;
    };

    static constexpr int kNumDelayTimes = 5;

    /** Blocks are worked through in chunks of at most this many samples. */
    static constexpr int kChunkSize = 256;

    TrackEffects();

    //==============================================================================
    /** Sizes the delay lines and the reverb for a sample rate (48000 when it is not above 0)
        and returns the chain to idle. Allocates: engine lock held, or no block running.
    */
    void prepare (double newSampleRate);

    /** The delay lines and reverb of one rate, made silent off the engine lock for adopt. */
    struct Resources
    {
        double sampleRate = 0.0;
        std::vector<float> delayLineLeft, delayLineRight;
        bramble::ChainReverb reverb;
    };

    /** Allocates silent resources for a rate (48000 when it is not above 0). Any thread. */
    static std::unique_ptr<Resources> makeResources (double newSampleRate);

    /** prepare in constant time: takes the resources and returns the chain to idle, leaving the
        old lines in resources to be freed after the lock. Engine lock held, or no block running.
    */
    void adopt (Resources& resources) noexcept;

    /** Stores the settings, clamped to their ranges; a value that is not a finite number is
        ignored and its field keeps its last value. Message thread.
    */
    void setSettings (const Settings& newSettings);

    /** The settings as stored. Any thread. */
    Settings getSettings() const;

    //==============================================================================
    /** Runs the chain in place on one block. Audio thread only; never allocates or locks.

        samplesPerBeat is the project tempo, 0 or less for none (a beat is then half a
        second). liveLeft and liveRight are the live input of the track for this block, used
        only when both are given: it goes through drive and filter into the delay and reverb.
        liveAlreadyMonitored says that the dry live signal is already mixed into left and
        right; it is then replaced there by the processed one.
    */
    void process (float* left, float* right, int numSamples, double samplesPerBeat,
                  const float* liveLeft, const float* liveRight, bool liveAlreadyMonitored);

    /** True when the settings switch at least one effect on with a level that does something
        (the filter at least 0.02 from the centre); tails do not count. Any thread.
    */
    bool hasEffectOn() const;

    /** Set once process did work, until the chain has cleared its state again. Audio thread. */
    bool isActive() const noexcept { return active; }

    /** How many more samples the delay or reverb may still sound after the input fell silent.
        Audio thread.
    */
    int getTailSamplesRemaining() const noexcept { return tailSamplesRemaining; }

    /** Whether the engine must run process for this block: an effect is on, a tail is still
        ringing, or the chain has state to clear. Audio thread.
    */
    bool needsProcessing() const { return hasEffectOn() || tailSamplesRemaining > 0 || active; }

    //==============================================================================
    /** The note value of a delay-time index in beats; the index is clamped to 0..4. */
    static double delayTimeBeats (int index);

    /** The label of a delay-time index 0..4 ("1/16" .. "1/2"); empty for any other index. */
    static const char* delayTimeName (int index);

private:
    //==============================================================================
    struct FilterState
    {
        float s1 = 0.0f;
        float s2 = 0.0f;
    };

    struct FilterCoefficients
    {
        float a1 = 0.0f;
        float a2 = 0.0f;
        float a3 = 0.0f;
        bool lowPass = true;
    };

    struct DriveShape
    {
        float gain = 1.0f;
        float makeUp = 1.0f;
    };

    FilterCoefficients makeFilterCoefficients (float position) const;
    static void applyDrive (float* samples, int numSamples, DriveShape shape) noexcept;
    static void applyFilter (float* left, float* right, int numSamples, const FilterCoefficients& c,
                             FilterState& stateLeft, FilterState& stateRight) noexcept;
    static void applyFilter (float* const (&channels)[4], FilterState* const (&states)[4], int numSamples,
                             const FilterCoefficients& c) noexcept;
    void runDelay (float* left, float* right, float* sendLeft, float* sendRight, int numSamples,
                   double targetDelay, float mix, float feedbackGain, bool writing) noexcept;
    void resetFilterStates() noexcept;
    void clearState() noexcept;
    void resetVoices() noexcept;

    //==============================================================================
    std::atomic<bool> driveOn { false };
    std::atomic<bool> filterOn { false };
    std::atomic<bool> delayOn { false };
    std::atomic<bool> reverbOn { false };
    std::atomic<float> drive { 0.3f };
    std::atomic<float> filter { -0.5f };
    std::atomic<float> delayMix { 0.35f };
    std::atomic<float> delayFeedback { 0.35f };
    std::atomic<int> delayTime { 2 };
    std::atomic<float> reverbMix { 0.3f };
    std::atomic<float> reverbSize { 0.5f };

    double sampleRate = 48000.0;

    std::vector<float> delayLineLeft, delayLineRight;
    int delayWriteIndex = 0;
    double currentDelaySamples = 0.0;
    float feedbackLeft = 0.0f, feedbackRight = 0.0f;
    float lastDelayMix = 0.0f;
    bool delayTail = false;
    int delayTailLength = 0;

    FilterState filterLeft, filterRight, liveFilterLeft, liveFilterRight;

    bramble::ChainReverb reverb;
    bool reverbInUse = false;

    int tailSamplesRemaining = 0;
    bool active = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackEffects)
};
