#pragma once

#include "drums/DrumEngine.h"
#include "drums/GrooveHitSink.h"
#include "drums/GrooveSequencer.h"
#include "drums/LatestJobThread.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

//==============================================================================
/**
    The drum machine: one built-in style compiled into a sequencer, its instruments loaded as
    the sixteen pads of a drum engine of its own, played in time with the loops (or on its own
    clock when the loops give no tempo) and rendered sample-accurately, mono, into the
    drum-machine bus.

    Threads: prepare and setStyle run on the message thread and load there; requestStyle loads on
    the style loader's thread; render, and reading
    the block's hits after it, run on the audio thread. A style swap holds styleLock only for
    the swap itself; the audio thread only try-locks it and skips the block when it is held.
    level, ownBpm and the sequencer's requests and published state are atomics, any thread.
*/
class GrooveMachine : private bramble::GrooveHitSink
{
public:
    /** Builds one pad: stem, velocity layers, round robins per layer, choke group, rate. */
    using PadLoader = std::function<DrumEngine::Pad (const char* stem, int numLayers, int numRoundRobins, int chokeGroup, double sampleRate)>;

    /** One hit of the current block. The note is the slot's General MIDI note when the hit was
        reported, so that a style swapped in before the hit is recorded cannot change it. */
    struct PendingHit
    {
        int slot = 0;
        float velocity = 0.0f;
        int sampleOffset = 0;
        int gmNote = 0;
    };

    static constexpr int kNumSlots = 16;
    static constexpr int kMaxPendingHits = 96;
    static constexpr int kRoundRobinsPerLayer = 3;
    static constexpr double kMinOwnBpm = 30.0;
    static constexpr double kMaxOwnBpm = 300.0;

    /** Nothing is loaded until the first prepare with a valid rate. Message thread. The loader
        defaults to the compiled-in recordings. */
    explicit GrooveMachine (PadLoader padLoader = {});
    ~GrooveMachine() override;

    /** Sizes the work buffer and loads the style when the rate changed or none is loaded.
        Message thread, while no block runs. */
    void prepare (double sampleRate, int maxBlockSize);

    /** Chooses a style (clamped to the table) and loads it at once when prepared, on the calling
        thread. Any thread but the audio thread, while no requestStyle is pending.
    */
    void setStyle (int index);

    /** Chooses a style (clamped) at once and has the style loader decode and compile it; the
        previous style plays until the new one is swapped in. Of requests made while one is still
        loading, the last wins. Message thread: it never decodes there.
    */
    void requestStyle (int index);

    /** The chosen style. Message thread. */
    int getStyleIndex() const noexcept { return styleIndex; }

    /** The style that plays, or -1 before the first. Any thread. */
    int getLoadedStyleIndex() const noexcept { return loadedStyle.load(); }

    /** True while the style loader works or has a request waiting. Any thread. */
    bool isStyleLoading() const noexcept { return styleLoader.isBusy(); }

    /** True once a style is loaded (the engine and the sequencer hold it). Any thread. */
    bool isStyleLoaded() const noexcept { return styleLoaded.load(); }

    /** One block: runs the sequencer and adds the mono mix x level to every non-null output.
        Never clears the outputs. Audio thread; allocates nothing, only try-locks. */
    void render (float* const* outputs, int numOutputs, int numSamples, bool hasTempo, long long transportPosition, double samplesPerBeat) noexcept;

    /** The hits of the last rendered block, sorted by offset. Audio thread, after render. */
    int getNumPendingHits() const noexcept { return numPendingHits; }
    const PendingHit& getPendingHit (int i) const noexcept { return pendingHits[(size_t) i]; }

    /** The General MIDI note of hit i of the last block, 0 for a slot without a pad or an i out
        of range. Audio thread, after render. */
    int getBlockHitMidiNote (int i) const noexcept;

    /** The sequencer is playing, waiting for its bar line or has a start posted. Any thread. */
    bool isActive() const noexcept;

    /** The own clock's transport position. Audio thread (or while no block runs). */
    long long getOwnClock() const noexcept { return ownClock; }

    //==============================================================================
    // The built-in style table. Any thread once the table is built (it is, by construction).
    static int getNumStyles();
    static juce::String styleName (int index);
    static juce::String styleId (int index);
    static double styleBpm (int index);

    /** The first style whose id equals id exactly, or -1. */
    static int findStyle (const juce::String& id);

    //==============================================================================
    bramble::GrooveSequencer sequencer;

    /** Gain of the mix into the bus (bounded to 0..kMaxLevel), read once per block. */
    static constexpr float kMaxLevel = 1.5f;
    std::atomic<float> level { 0.8f };

    /** Tempo of the own clock (clamped to 30..300), read once per block. */
    std::atomic<double> ownBpm { 120.0 };

private:
    //==============================================================================
    void grooveHit (int slot, float velocity, int sampleOffset) override;
    void loadStyle();

    /** Decodes and compiles style index at rate, then swaps it in under styleLock unless a later
        request made generation stale. The previous style is released after the lock.
    */
    void loadStyle (int index, double rate, uint64_t generation);

    bool loaderIsBuiltIn = true;
    PadLoader loadPad;
    DrumEngine engine;
    juce::SpinLock styleLock;
    juce::AudioBuffer<float> workBuffer;
    std::array<PendingHit, kMaxPendingHits> pendingHits {};
    int numPendingHits = 0;
    std::array<int, kNumSlots> slotGmNotes {};
    double sampleRate = 0.0;
    int styleIndex = 0;
    std::atomic<int> loadedStyle { -1 };
    std::atomic<bool> styleLoaded { false };
    std::int64_t ownClock = 0;

    // Last, so that it stops before anything its jobs touch goes.
    bramble::LatestJobThread styleLoader { "Bramble Style Loader" };

    JUCE_DECLARE_NON_COPYABLE (GrooveMachine)
};
