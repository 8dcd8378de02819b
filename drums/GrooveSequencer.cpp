/*
 * Turns a compiled groove into timed drum hits, block by block. The control calls only post
 * atomics; process() takes them, works out where the block lies on the bar timeline, enters or
 * re-enters a bar if needed, then alternates between playing the current bar and choosing the next
 * until the block is covered. Events pass through a small window of drawn hits, which holds each
 * with its humanised time until the block that contains it. The current variation is a pointer
 * into the groove, so swapping the groove must not overlap process().
 */
#include "drums/GrooveSequencer.h"

#include <algorithm>
#include <cmath>

namespace bramble
{

namespace
{

constexpr double kGridToleranceSamples = 8.0;
// Keeps the bar loop in process() finite: each pass advances by one bar, so a length of zero would
// never reach the end of the block.
constexpr double kMinBarLength = 16.0;
constexpr double kFillCutoff = 0.75;
constexpr double kHumaniseMs = 2.5;
// Three values of magnitude at most 1, divided by 1.73, stay within about 1.734. drawEvents()
// relies on this being a true upper bound; if it were too small, an event due in this block could
// be left undrawn and sound late.
constexpr double kLargestNoise = 3.0 / 1.73 + 1.0e-3; // of nextRandom(), with room for rounding
constexpr float kVelocitySpread = 0.05f;
constexpr float kMinVelocity = 0.05f;
constexpr float kEndingKickVelocity = 1.0f;
constexpr float kEndingCrashVelocity = 0.9f;
constexpr float kFillCrashVelocity = 0.8f;

bool isSection (int section) noexcept
{
    return section >= (int) GrooveSection::Intro && section <= (int) GrooveSection::Lite;
}

bool isMainSection (int section) noexcept
{
    return section == (int) GrooveSection::A || section == (int) GrooveSection::B || section == (int) GrooveSection::Lite;
}

/** A sample offset within the block: truncated towards zero, clamped to the block. */
int blockOffset (double samplesFromBlockStart, int numSamples) noexcept
{
    const auto offset = std::trunc (samplesFromBlockStart);

    // Written as a negation so that NaN also yields 0 instead of reaching the integer cast.
    if (! (offset > 0.0))
        return 0;

    return (int) std::min (offset, (double) (numSamples - 1));
}

} // namespace

//==============================================================================
void GrooveSequencer::setGroove (CompiledGroove newGroove)
{
    exchangeGroove (newGroove);
}

void GrooveSequencer::exchangeGroove (CompiledGroove& newGroove) noexcept
{
    std::swap (groove, newGroove);
    // The pointer and the drawn hits refer to events of the groove just swapped out, which the
    // owner may release. resyncPending makes the next playing block find its place again in the
    // new one.
    currentVariation = nullptr;
    nextEvent = 0;
    numDrawnHits = 0;
    resyncPending = true;

    // Starting from zero keeps the bound at or below zero, so a groove with only late nudges is
    // merely drawn a little sooner than necessary.
    lowestNudgeMs = 0.0f;

    for (const auto& variations : groove.sections)
        for (const auto& events : variations)
            for (const auto& event : events)
                lowestNudgeMs = std::min (lowestNudgeMs, event.nudgeMs);
}

void GrooveSequencer::start (GrooveSection section) noexcept
{
    if (! isSection ((int) section))
        return;

    stopRequested.exchange (false);
    pendingStart.exchange ((int) section);
}

void GrooveSequencer::stop() noexcept
{
    // Withdraws a start not yet taken. process() handles stop before start, so one left posted
    // would begin playing right after the stop.
    pendingStart.exchange (-1);
    stopRequested.exchange (true);
}

void GrooveSequencer::requestSection (GrooveSection section) noexcept
{
    if (isMainSection ((int) section))
        requestedSection.exchange ((int) section);
}

void GrooveSequencer::requestFill() noexcept
{
    fillRequested.exchange (true);
}

void GrooveSequencer::requestEnding() noexcept
{
    endingRequested.exchange (true);
}

//==============================================================================
const std::vector<CompiledGroove::Variation>& GrooveSequencer::variationsOf (int section) const noexcept
{
    // The index is not checked here; start() and requestSection() filter the values they post.
    return groove.sections[(std::size_t) section];
}

float GrooveSequencer::nextRandom() noexcept
{
    auto x = randomState;
    float u[3];

    for (auto& value : u)
    {
        // Shifts and xors of a nonzero state stay nonzero, so the seed must not be 0. The low 16
        // bits map to -1 up to just under 1; 0x8000 gives 0.
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        value = (float) (x & 0xffffu) * (1.0f / 32768.0f) - 1.0f;
    }

    randomState = x;
    return ((u[0] + u[1]) + u[2]) / 1.73f;
}

void GrooveSequencer::beginBar (long long bar, GrooveSection section) noexcept
{
    const auto s = (int) section;

    // Repeating a section steps through its variations: with two, the bars use 0, 1, 0, 1. Coming
    // from another section, or after a caller has nulled currentVariation, it begins at 0.
    if (s == playingSection.load() && currentVariation != nullptr)
        ++variationCounter;
    else
        variationCounter = 0;

    barIndex = bar;
    playingSection.exchange (s);

    const auto& variations = variationsOf (s);
    currentVariation = variations.empty() ? nullptr : &variations[(unsigned) variationCounter % variations.size()];
    nextEvent = 0;
    numDrawnHits = 0;
}

void GrooveSequencer::seekTo (double fraction) noexcept
{
    numDrawnHits = 0;
    nextEvent = 0;

    if (currentVariation == nullptr)
        return;

    // The strict comparison keeps an event lying exactly at the seek point.
    while (nextEvent < currentVariation->size() && fraction > (double) (*currentVariation)[nextEvent].position)
        ++nextEvent;
}

void GrooveSequencer::applyFillRule (long long time, double barLength) noexcept
{
    const auto section = playingSection.load();

    if (endingPending || section == (int) GrooveSection::Ending || section == (int) GrooveSection::Fill)
        return;

    const auto& fills = variationsOf ((int) GrooveSection::Fill);

    if (fills.empty())
        return;

    if (isMainSection (section))
    {
        const auto fraction = ((double) time - (double) barIndex * barLength) / barLength;

        // With bars of 96000 samples, a request 48000 samples in (0.5) switches to the Fill at
        // once, from its halfway point and in the same bar. At 72000 (0.75) it waits for the next
        // bar, as does a request during the Intro.
        if (fraction < kFillCutoff)
        {
            playingSection.exchange ((int) GrooveSection::Fill);
            currentVariation = &fills.front();
            seekTo (fraction);
            return;
        }
    }

    fillPending = true;
}

bool GrooveSequencer::drawEvents (double barStart, double barLength, std::int64_t blockEnd, double samplesPerMs) noexcept
{
    const auto& events = *currentVariation;
    const auto earliestMs = (double) lowestNudgeMs - kHumaniseMs * kLargestNoise;

    // Positions ascend, so the first event that cannot fall in this block ends the drawing.
    while (nextEvent < events.size() && numDrawnHits < kMaxDrawnHits)
    {
        const auto& event = events[nextEvent];
        const auto nominal = barStart + (double) event.position * barLength;

        // Stops only when even the earliest possible shift leaves the event past the block. With
        // no early nudges at 48 kHz, that looks ahead about 209 samples, including one for
        // rounding.
        if (nominal + earliestMs * samplesPerMs - 1.0 >= (double) blockEnd)
            return false;

        const auto timing = nextRandom();
        // Clamped to the bar line, so a downbeat can be late but not early.
        const auto time = std::max (barStart, nominal + (kHumaniseMs * (double) timing + (double) event.nudgeMs) * samplesPerMs);

        const auto spread = nextRandom();
        const auto velocity = event.velocity * (1.0f + kVelocitySpread * spread);

        drawnHits[(std::size_t) numDrawnHits++] = { nextEvent++, time, velocity > kMinVelocity ? std::min (velocity, 1.0f) : kMinVelocity };
    }

    return numDrawnHits == kMaxDrawnHits;
}

void GrooveSequencer::playEvents (double barStart, double barLength, std::int64_t blockStart, int numSamples, double samplesPerMs, GrooveHitSink& sink) noexcept
{
    if (currentVariation == nullptr)
        return;

    const auto& events = *currentVariation;
    const auto blockEnd = blockStart + numSamples;

    for (;;)
    {
        const auto full = drawEvents (barStart, barLength, blockEnd, samplesPerMs);
        auto kept = 0;

        for (auto i = 0; i < numDrawnHits; ++i)
        {
            // Hits due later are compacted to the front in event order, to be tested again next
            // block with the time and velocity already drawn.
            const auto hit = drawnHits[(std::size_t) i];

            if (hit.time < (double) blockEnd)
                sink.grooveHit (events[hit.event].slot, hit.velocity, blockOffset (hit.time - (double) blockStart, numSamples));
            else
                drawnHits[(std::size_t) kept++] = hit;
        }

        const auto reported = kept < numDrawnHits;
        numDrawnHits = kept;

        // Only a full window that made room can have more events due in this block.
        if (! (full && reported))
            return;
    }
}

//==============================================================================
void GrooveSequencer::process (long long blockStart, int numSamples, double samplesPerBeat, double sampleRate, GrooveHitSink& sink) noexcept
{
    if (stopRequested.exchange (false))
    {
        playing.exchange (false);
        starting.exchange (false);
        requestedSection.exchange (-1);
        fillRequested.exchange (false);
        endingRequested.exchange (false);
        fillPending = endingPending = false;
    }

    const auto startRequest = pendingStart.exchange (-1);

    if (startRequest >= 0)
    {
        startSection = startRequest;
        mainSection.exchange (isMainSection (startRequest) ? startRequest : (int) GrooveSection::A);
        // The old section falls silent at once, even though the new one waits for its bar line.
        playing.exchange (false);
        starting.exchange (true);
        fillPending = endingPending = false;
        requestedSection.exchange (-1);
        fillRequested.exchange (false);
        endingRequested.exchange (false);
    }

    // The grid. Non-finite lengths and rates count as invalid (a NaN fails every comparison).
    const auto barLength = 4.0 * samplesPerBeat;
    const auto barLengthValid = std::isfinite (barLength) && barLength >= kMinBarLength;
    auto t = (std::int64_t) blockStart;
    auto reseek = false;

    if (barLength == lastBarLength && expectedBlockStart >= 0)
    {
        if (expectedBlockStart == blockStart + gridOffset)
        {
            t = expectedBlockStart;
        }
        else if (barLengthValid)
        {
            // A jump by whole bars, give or take a few samples (a loop wrap), keeps the timeline.
            auto d = std::fmod ((double) (blockStart - expectedBlockStart), barLength);

            // For a bar of 96000, an expected 191997 and an actual 0 leave -95997, which becomes
            // 3. That is within tolerance, so gridOffset becomes 191997 and the next bar line
            // comes 3 samples later.
            if (d < 0.0)
                d += barLength;

            if (blockStart >= 0 && (d < kGridToleranceSamples || d > barLength - kGridToleranceSamples))
            {
                gridOffset = expectedBlockStart - blockStart;
                t = expectedBlockStart;
            }
            else
            {
                reseek = true;
            }
        }
        else
        {
            t = blockStart + gridOffset;
        }
    }
    else
    {
        reseek = true;
    }

    if (reseek)
    {
        gridOffset = 0;
        t = blockStart;
    }

    // Updated before the early return below, so the timeline is followed while stopped too.
    expectedBlockStart = t + numSamples;
    lastBarLength = barLength;

    if (numSamples <= 0 || ! barLengthValid || ! (sampleRate > 0.0 && std::isfinite (sampleRate))
        || ! (playing.load() || starting.load()))
        return;

    const auto blockEnd = t + numSamples;

    if (starting.load())
    {
        const auto line = t > 0 ? (std::int64_t) std::ceil ((double) t / barLength) : std::int64_t { 0 };

        if ((double) line * barLength >= (double) blockEnd)
            return;

        currentVariation = nullptr;
        beginBar (line, (GrooveSection) startSection);
        starting.exchange (false);
        playing.exchange (true);
    }
    else if (reseek || resyncPending)
    {
        // Into the bar at the new position, in the same section and variation.
        const auto position = (double) std::max<std::int64_t> (t, 0) / barLength;
        const auto bar = (std::int64_t) std::floor (position);
        // beginBar() resets the counter because the pointer is nulled, so it is saved here and
        // restored to stay in the same variation.
        const auto keep = variationCounter;

        currentVariation = nullptr;
        beginBar (bar, (GrooveSection) playingSection.load());
        variationCounter = keep;

        const auto& variations = variationsOf (playingSection.load());

        if (! variations.empty())
        {
            currentVariation = &variations[(unsigned) keep % variations.size()];
            seekTo (position - (double) bar);
        }
    }

    resyncPending = false;

    // Taken only once a bar is playing; requests posted while a start waits for its line remain
    // posted until then.
    const auto section = requestedSection.exchange (-1);
    const auto fill = fillRequested.exchange (false);

    if (endingRequested.exchange (false))
        endingPending = true;

    if (section >= 0 && section != mainSection.load())
    {
        mainSection.exchange (section);

        // A change to A or B brings a fill with it; a change to Lite does so only if one was
        // requested.
        if (fill || section != (int) GrooveSection::Lite)
            applyFillRule (t, barLength);
    }
    else if (fill)
    {
        applyFillRule (t, barLength);
    }

    const auto samplesPerMs = sampleRate / 1000.0;

    for (;;)
    {
        const auto barStart = (double) barIndex * barLength;

        playEvents (barStart, barLength, t, numSamples, samplesPerMs, sink);

        const auto beat = (std::max ((double) t, barStart) - barStart) / samplesPerBeat;
        beatInBar.exchange ((int) std::min (3.0, beat));

        const auto barEnd = barStart + barLength;

        // A bar line exactly at the block's end belongs to the next block.
        if (barEnd >= (double) blockEnd)
            return;

        const auto lineOffset = blockOffset (barEnd - (double) t, numSamples);

        // The Ending closes with a kick and crash on the line after its bar; a negative slot means
        // that hit is left out.
        if (playingSection.load() == (int) GrooveSection::Ending)
        {
            if (groove.kickSlot >= 0)
                sink.grooveHit (groove.kickSlot, kEndingKickVelocity, lineOffset);

            if (groove.crashSlot >= 0)
                sink.grooveHit (groove.crashSlot, kEndingCrashVelocity, lineOffset);

            playing.exchange (false);
            endingPending = false;
            return;
        }

        auto next = (GrooveSection) mainSection.load();
        auto crash = false;

        // An ending outranks a waiting fill and discards it. Otherwise the main section follows,
        // with a crash on its first beat if a Fill led into it.
        if (endingPending)
        {
            next = GrooveSection::Ending;
            fillPending = endingPending = false;
        }
        else if (fillPending)
        {
            next = GrooveSection::Fill;
            fillPending = false;
        }
        else
        {
            crash = playingSection.load() == (int) GrooveSection::Fill;
        }

        beginBar (barIndex + 1, next);

        if (crash && groove.crashSlot >= 0)
            sink.grooveHit (groove.crashSlot, kFillCrashVelocity, lineOffset);
    }
}

} // namespace bramble
