#pragma once

#include "drums/CompiledGroove.h"
#include "drums/GrooveHitSink.h"
#include "drums/GrooveSection.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace bramble
{

//==============================================================================
/**
    Plays a compiled groove on the audio thread, on a bar grid of four beats locked to the
    transport position of each block: starts on the next bar line, walks the events of the
    current variation, humanises their time and velocity, changes sections at bar lines and
    reports every hit to a GrooveHitSink.

    The requests (start, stop, section, fill, ending) may be posted from any thread; each is a
    single atomic exchange that process() takes by exchange. The published state (playing,
    starting, pendingStart, playingSection, mainSection, beatInBar) may be read from any
    thread. setGroove() must never overlap process(): the owner calls it under the lock that
    the audio thread try-locks around process().
*/
class GrooveSequencer
{
public:
    GrooveSequencer() = default;

    /** Takes over a compiled groove; playing state, section and grid are kept, and the next
        block re-seeks into the bar. Message thread, under the owner's lock. */
    void setGroove (CompiledGroove newGroove);

    /** setGroove without freeing: the previous groove comes back in newGroove, for the owner to
        release after its lock.
    */
    void exchangeGroove (CompiledGroove& newGroove) noexcept;

    /** Starts `section` at the next bar line (also while playing). A value outside the
        sections is ignored. Any thread. */
    void start (GrooveSection section) noexcept;

    /** Stops at once. Any thread. */
    void stop() noexcept;

    /** Chooses the main section (A, B or Lite; other sections are ignored). Any thread. */
    void requestSection (GrooveSection section) noexcept;

    /** A fill: the rest of this bar before three quarters of it, else the next bar. Any thread. */
    void requestFill() noexcept;

    /** The Ending plays as the next bar, then the sequencer stops. Any thread. */
    void requestEnding() noexcept;

    /** One audio block. blockStart is the transport position of its first sample, counted from
        a bar line; the bar is 4 x samplesPerBeat. Audio thread; allocates nothing, no locks. */
    void process (long long blockStart, int numSamples, double samplesPerBeat, double sampleRate, GrooveHitSink& sink) noexcept;

private:
    CompiledGroove groove;

public:
    //==============================================================================
    std::atomic<int> pendingStart { -1 };
    std::atomic<bool> stopRequested { false };
    std::atomic<int> requestedSection { -1 };
    std::atomic<bool> fillRequested { false };
    std::atomic<bool> endingRequested { false };

    std::atomic<bool> playing { false };
    std::atomic<bool> starting { false };
    std::atomic<int> playingSection { (int) GrooveSection::A };
    std::atomic<int> mainSection { (int) GrooveSection::A };
    std::atomic<int> beatInBar { 0 };

private:
    //==============================================================================
    float nextRandom() noexcept;
    void beginBar (long long bar, GrooveSection section) noexcept;
    void seekTo (double fraction) noexcept;
    void applyFillRule (long long time, double barLength) noexcept;
    void playEvents (double barStart, double barLength, std::int64_t blockStart, int numSamples, double samplesPerMs, GrooveHitSink& sink) noexcept;
    bool drawEvents (double barStart, double barLength, std::int64_t blockEnd, double samplesPerMs) noexcept;

    const std::vector<CompiledGroove::Variation>& variationsOf (int section) const noexcept;

    int startSection = 0;
    std::int64_t barIndex = 0;
    int variationCounter = 0;
    const CompiledGroove::Variation* currentVariation = nullptr;
    std::size_t nextEvent = 0;
    bool fillPending = false;
    bool endingPending = false;
    bool resyncPending = false;
    std::int64_t expectedBlockStart = -1;
    std::int64_t gridOffset = 0;
    double lastBarLength = 0.0;
    std::uint32_t randomState = 0x9e3779b9u;

    // Events drawn ahead of the cursor (in event order) whose humanised time lies beyond the
    // blocks so far. Humanising may move an event before one listed earlier; drawing ahead lets
    // it sound on its own time rather than wait behind the earlier one.
    struct DrawnHit
    {
        std::size_t event;
        double time;
        float velocity;
    };

    static constexpr int kMaxDrawnHits = 32;
    std::array<DrawnHit, kMaxDrawnHits> drawnHits {};
    int numDrawnHits = 0;
    float lowestNudgeMs = 0.0f; // of all events, bounds how early an event can fall

    GrooveSequencer (const GrooveSequencer&) = delete;
    GrooveSequencer& operator= (const GrooveSequencer&) = delete;
};

} // namespace bramble
