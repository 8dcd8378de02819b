#pragma once

#include "drums/DrumEngine.h"
#include "drums/LatestJobThread.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>

//==============================================================================
/**
    The sixteen one-shot drum pads over one of four built-in kits.

    Hits may come from any thread: each becomes a time-stamped note in a MIDI collector, and
    the audio thread plays it in the next block at the position that keeps its distance to
    the other hits. Kits are decoded on the kit loader's thread (or by prepare and setKit on the
    calling one) and swapped into the voice engine under kitLock, which the audio thread only
    try-locks: a block that meets a swap is silent.
*/
class DrumSampler
{
public:
    static constexpr int kNumPads = DrumEngine::kNumPads;
    static constexpr int kNumKits = 4;
    static constexpr int kPadNoteChannel = 10;

    /** Room for far more pad notes than can arrive in one block period, so that neither the
        collector nor the block's note buffer grows while the audio thread waits on it.
    */
    static constexpr size_t kNoteStorageBytes = 16384;

    DrumSampler();
    ~DrumSampler();

    //==============================================================================
    /** Sets the device rate and (re)builds the current kit when the rate changed or no kit is
        loaded yet. Drops every queued hit. Message thread, during device preparation.
    */
    void prepare (double newSampleRate);

    /** Chooses kit 0..3 (clamped) and builds it at once once prepared, on the calling thread.
        Any thread but the audio thread, while no requestKit is pending.
    */
    void setKit (int newKit);

    /** Chooses kit 0..3 (clamped) at once and has the kit loader decode it; the pads play the
        previous kit until the new one is swapped in. Of requests made while one still decodes,
        the last wins. Message thread: it never decodes there.
    */
    void requestKit (int newKit);

    /** The kit chosen last. Any thread. */
    int getKit() const noexcept { return kit.load(); }

    /** The kit the pads play, or -1 before the first. Any thread. */
    int getLoadedKit() const noexcept { return loadedKit.load(); }

    /** True while the kit loader decodes or has a request waiting. Any thread. */
    bool isKitLoading() const noexcept { return kitLoader.isBusy(); }

    /** Queues a hit of pad 0..15 at velocity (clamped to 1/127 .. 1). Any thread. */
    void trigger (int pad, float velocity);

    /** As trigger, stamped with a time in seconds on the high-resolution millisecond clock. */
    void trigger (int pad, float velocity, double timeStampSeconds);

    /** Replaces the first numSamples frames of every channel with the pads of this block.
        Audio thread; never blocks, never allocates.
    */
    void renderBlock (juce::AudioBuffer<float>& buffer, int numSamples);

    //==============================================================================
    /** The General MIDI note recorded for pad in the current kit; 0 out of range. Any thread. */
    int gmNoteForPad (int pad) const noexcept;

    /** The current kit's label of pad; empty out of range. Message thread. */
    juce::String labelForPad (int pad) const;

    /** The display name of kit; empty out of range. Any thread. */
    static juce::String kitName (int kitIndex);

    /** Builds one pad from the recordings stem_l<layer>_r<take>_ogg at sampleRate, missing
        takes and layers left out. Message thread (it decodes).
    */
    static DrumEngine::Pad loadLayeredPad (const char* stem, int numLayers, int numRoundRobins, int chokeGroup, double sampleRate);

    //==============================================================================
    /** Hands pads built at the prepared rate to the voice engine under kitLock, releasing the
        previous ones. Message thread. The kit builder uses it; so can a caller with pads of
        its own.
    */
    void swapInPads (DrumEngine::PadSet pads);

    double getSampleRate() const noexcept { return sampleRate; }
    bool isKitLoaded() const noexcept { return kitLoaded.load(); }

    /** How many kits were swapped in so far. Any thread. */
    int getNumKitBuilds() const noexcept { return numKitBuilds.load(); }

    /** The voice engine, for inspection while no block renders. */
    const DrumEngine& getEngine() const noexcept { return engine; }

private:
    //==============================================================================
    void rebuildKit();
    static DrumEngine::PadSet decodeKit (int kitIndex, double rate);

    /** Swaps the pads in under kitLock unless a later request made generation stale, and frees
        the previous ones after the lock.
    */
    void installKit (DrumEngine::PadSet pads, int kitIndex, double rate, uint64_t generation);

    double sampleRate = 0.0;
    std::atomic<int> kit { 0 };
    std::atomic<int> loadedKit { -1 };
    std::atomic<bool> kitLoaded { false };
    std::atomic<int> numKitBuilds { 0 };

    DrumEngine engine;
    juce::SpinLock kitLock;
    juce::MidiMessageCollector noteCollector;
    juce::MidiBuffer blockNotes;

    // Last, so that it stops before anything its jobs touch goes.
    bramble::LatestJobThread kitLoader { "Bramble Kit Loader" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrumSampler)
};
