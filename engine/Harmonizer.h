#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

//==============================================================================
/**
    Turns one sung (monophonic) input into up to eight voices, each singing the pitch of one
    held key.

    The input's pitch is tracked continuously on a decimated copy of the signal. Pitch marks
    follow the voice's own pulses period by period, each found where the waveform of the period
    before repeats; each voice re-spaces two-period grains of the input, centred on those marks
    and as long as the period at their mark, at the period of its own note, so it keeps the
    singer's timbre and only changes pitch. Unpitched input fades the voices over to the delayed
    dry input.

    Keys and the pedal are lock-free bitsets written by the MIDI input and message threads;
    the parameters are atomics written by the message thread and read once per block;
    everything else belongs to the audio thread (prepare runs while no block is running).
*/
class Harmonizer
{
public:
    static constexpr int kNumVoices = 8;

    struct Voice
    {
        int note = -1;
        bool released = false;
        bool outOfReach = false;
        float level = 0.0f;
        double phase = 0.0;
        double period = 0.0;
        double detuneCents = 0.0;
    };

    /** A pitch mark: the position of a pulse in the input (absolute sample index, with a
        fraction) and the period that ends at it, which is the half-length of its grain.
    */
    struct Mark
    {
        double position = 0.0;
        double period = 0.0;
    };

    Harmonizer();

    //==============================================================================
    /** Sizes every buffer for the rate (48000 for a rate that is not a positive number),
        then resets. Call while no block is running.
    */
    void prepare (double newSampleRate);

    /** Clears all audio state and frees the voices; keys, pedal and parameters stay.
        Audio thread, or while no block is running.
    */
    void reset();

    /** Writes numSamples output samples (unscaled) for numSamples input samples; silence
        before prepare. Audio thread; never allocates or locks.
    */
    void process (const float* input, float* output, int numSamples) noexcept;

    //==============================================================================
    /** Key and pedal state; any thread. Notes outside 0..127 are ignored. */
    void noteOn (int note) noexcept;
    void noteOff (int note) noexcept;
    void setSustainPedal (bool down) noexcept;
    void allNotesOff() noexcept;

    /** True when any key is held or sustained by the pedal. */
    bool hasHeldNotes() const noexcept;
    bool isNoteHeld (int note) const noexcept;

    //==============================================================================
    /** Message thread. Non-finite values are refused; attack and release below 1 ms count
        as 1 ms, natural is clamped to 0..1 and a negative reach (maxDistance) to 0.
    */
    void setAttackMs (float ms) noexcept;
    void setReleaseMs (float ms) noexcept;
    void setNatural (float amount) noexcept;
    void setMaxDistance (int semitones) noexcept;

    //==============================================================================
    static double noteToFrequency (int note) noexcept;

    /** The input sample with this absolute index; 0 when it is not (or no longer) held. */
    float inputAt (int64_t index) const noexcept;

    double getSampleRate() const noexcept { return sampleRate; }

    /** The voice in slot index (0..7). Audio thread, or while no block is running. */
    const Voice& getVoice (int index) const noexcept { return voices[(size_t) index]; }

    /** The newest pitch mark, or none (period 0) while the marks have not found the voice.
        Audio thread, or while no block is running.
    */
    Mark getNewestMark() const noexcept
    {
        return markCount > 0 ? marks[(size_t) ((markCount - 1) & (kMarkSlots - 1))] : Mark {};
    }

    //==============================================================================
    /** The last detected input frequency in Hz, 0 when there is none. Written by the audio
        thread; read by the status line and the engine's voice-note tracker.
    */
    std::atomic<float> detectedHz { 0.0f };

    /** Parameters: written through the setters above (which apply the limits), read by the
        audio thread once per block. maxDistance is the reach in semitones, 0 = no limit.
    */
    std::atomic<float> attackMs { 200.0f };
    std::atomic<float> releaseMs { 200.0f };
    std::atomic<float> natural { 0.4f };
    std::atomic<int> maxDistance { 0 };

private:
    //==============================================================================
    void syncVoicesToHeldNotes() noexcept;
    void detectPitch() noexcept;
    void markUnvoiced() noexcept;

    /** The best whole lag in lo..hi at which the waveform around `from` repeats, refined by a
        parabola; its normalised correlation goes to score (-1 when the lags cannot be read).
    */
    double matchPeriod (double from, double templatePeriod, int lo, int hi, float& score) const noexcept;
    void placeMarks() noexcept;
    bool acquireMark() noexcept;
    void addMark (double position, double markPeriod) noexcept;
    void addGrain (const Voice& voice, double centre, const Mark& mark) noexcept;

    /** One second-order low-pass section (transposed direct form II). */
    struct LowPassSection
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
        double z1 = 0.0, z2 = 0.0;

        double process (double x) noexcept
        {
            const double y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            return y;
        }
    };

    //==============================================================================
    double sampleRate = 48000.0;

    std::vector<float> history;
    std::vector<float> outputRing;
    std::vector<float> window;
    int64_t historyCount = 0;
    int outputReadIndex = 0;

    std::array<LowPassSection, 2> analysisFilter;
    int decimation = 1;
    int decimationCount = 0;
    float decimationSum = 0.0f;
    std::vector<float> decimatedHistory;
    std::vector<float> analysisFrame;
    std::vector<float> difference;
    int64_t decimatedCount = 0;
    int analysisHop = 1;
    int hopCounter = 0;
    int minLag = 2;
    int maxLag = 2;

    double period = 240.0;
    bool voiced = false;
    int unvoicedCount = 0;
    float gateTarget = 0.0f;
    float gate = 0.0f;
    float gateStep = 0.0f;
    int64_t dryDelay = 0;

    double pitchCentre = 0.0;
    bool pitchCentreSet = false;
    double deviation = 0.0;

    uint32_t randomSeed = 625341585u;

    static constexpr int kMarkSlots = 8;
    std::array<Mark, kMarkSlots> marks {};
    int64_t markCount = 0; // marks placed since the marker last lost the voice
    bool locked = false; // the newest mark continues the pulses of the periods before it
    int64_t nextAcquireAt = 0;
    Mark grainMark; // the newest mark whose grain lies wholly in the history
    bool haveGrainMark = false;
    bool matchFailed = false; // the newest mark found no continuation near its period
    int shortestMarkPeriod = 2;
    int longestMarkPeriod = 2;
    std::vector<float> matchSpan; // the input a match reads, unwrapped from the history ring
    std::vector<float> matchScores; // correlation by lag
    double deviationScale = 1.0; // 2^(-deviation x natural), the singer's part of every spacing
    std::array<double, kNumVoices> detuneScales {};

    std::array<Voice, kNumVoices> voices;

    float attackStep = 0.0f;
    float releaseStep = 0.0f;

    std::array<std::atomic<uint64_t>, 2> heldKeys {};
    std::array<std::atomic<uint64_t>, 2> sustainedKeys {};
    std::atomic<bool> sustainPedal { false };
};
