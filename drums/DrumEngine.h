#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>
#include <vector>

//==============================================================================
/**
    A 32-voice one-shot sample player over sixteen pads of velocity layers and round robins,
    with choke groups, a velocity gain law and a velocity-dependent one-pole low-pass.

    It has no lock of its own: its owner serialises every call. hit() and render() run on the
    audio thread only, inside the owner's successful try-lock; setSampleRate() and setPads()
    run on another thread while it holds that same lock. hit() and render() never allocate.
*/
class DrumEngine
{
public:
    static constexpr int kNumPads = 16;
    static constexpr int kNumVoices = 32;
    static constexpr int kRoundRobinWrap = 1024;
    static constexpr double kDefaultSampleRate = 48000.0;
    static constexpr double kChokeFadeSeconds = 0.012;
    static constexpr double kSelfChokeFadeSeconds = 0.008;

    //==============================================================================
    /** One velocity layer: alternative takes of the same stroke, already at the engine's rate. */
    struct Layer
    {
        float maxVelocity = 1.0f;
        float gainRef = 1.0f;
        float brightnessRef = 1.0f;
        std::vector<juce::AudioBuffer<float>> roundRobins;
    };

    /** One pad: layers in ascending order of maxVelocity. Choke group 0 chokes nothing. */
    struct Pad
    {
        std::vector<Layer> layers;
        int chokeGroup = 0;
        bool selfChoke = false;
        float gain = 1.0f;
    };

    using PadSet = std::array<Pad, kNumPads>;

    /** One playing recording; a null sample marks a free voice. */
    struct Voice
    {
        const juce::AudioBuffer<float>* sample = nullptr;
        int pad = -1;
        int chokeGroup = 0;
        int position = 0;
        float gain = 0.0f;
        float filterCoeff = 1.0f;
        float filterStateL = 0.0f;
        float filterStateR = 0.0f;
        float envelope = 1.0f;
        float fadeStep = 0.0f;
        std::uint64_t startSerial = 0;
    };

    //==============================================================================
    DrumEngine() = default;

    /** Stores the rate when it is above 0. Outside the audio thread, under the owner's lock. */
    void setSampleRate (double rate) noexcept;
    double getSampleRate() const noexcept { return sampleRate; }

    /** Frees every voice, then takes over the pads (releasing the previous ones) and restarts
        every round-robin counter, which wraps at a multiple of every take count of its pad so
        that no take ever plays twice in a row. Outside the audio thread, under the owner's lock.
    */
    void setPads (PadSet newPads);

    /** setPads in constant time: the pads change places with these, so that the previous ones
        are released by the caller after the owner's lock. Outside the audio thread, under the
        owner's lock.
    */
    void exchangePads (PadSet& newPads) noexcept;

    /** Starts one voice of pad at velocity (0..1). Audio thread. */
    void hit (int pad, float velocity) noexcept;

    /** Adds every sounding voice into output's frames startSample .. startSample + numSamples - 1.
        Never clears the output and leaves it untouched when nothing sounds. Audio thread.
    */
    void render (juce::AudioBuffer<float>& output, int startSample, int numSamples) noexcept;

    int getNumActiveVoices() const noexcept;

    /** Starts or shortens a linear fade; a running fade never gets slower. */
    void fadeOut (Voice& voice, double seconds) noexcept;

    /** The first free voice, else the oldest one (the lower index on equal serials). */
    Voice& claimVoice() noexcept;

    const Voice& getVoice (int index) const noexcept { return voices[(size_t) index]; }
    const Pad& getPad (int index) const noexcept { return pads[(size_t) index]; }

    //==============================================================================
    /** clamp (v, 0, 1) ^ 1.5 */
    static float velocityToGain (float v) noexcept;

    /** The low-pass corner for a brightness 0..1: 1250 Hz at 0 up to 20000 Hz at 1. */
    static float brightnessToCutoffHz (float b) noexcept;

private:
    //==============================================================================
    double sampleRate = kDefaultSampleRate;
    PadSet pads;
    std::array<int, kNumPads> roundRobinCounters {};
    std::array<int, kNumPads> roundRobinWraps {};
    std::array<Voice, kNumVoices> voices {};
    std::uint64_t voiceSerial = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrumEngine)
};
