/*
 * Checks the drum machine from the outside: which pads it loads, which hits it reports for a block
 * and which samples it writes. Fake recordings replace the real ones, so the output can be
 * computed by hand, and a plain sequencer fed the same clock supplies the expected hits. The
 * block-driving helper keeps a running position, so hits from successive blocks share one time
 * line with the collected output. The later tests swap styles during loading, between blocks and
 * while another thread renders, and count allocations during rendering.
 */
#include "AllocationCounter.h"

#include "drums/GrooveInstrument.h"
#include "drums/GrooveMachine.h"
#include "drums/GrooveStyle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{

using bramble::GrooveSection;

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

// Throws on an unknown id, because the -1 from findStyle would become a huge index once cast to
// size_t.
int styleIndexOf (const char* id)
{
    const int index = GrooveMachine::findStyle (id);

    if (index < 0)
        throw std::runtime_error (id);

    return index;
}

// A slot is a position in the compiled groove, whose entry there is a row of the instrument table.
// The slot must exist in that style. The result refers to the table and not to the local groove,
// so it stays valid after the return.
const bramble::GrooveInstrument& instrumentOfSlot (int styleIndex, int slot)
{
    const auto groove = bramble::compileGroove (bramble::grooveStyles()[(size_t) styleIndex]);
    return bramble::grooveInstruments()[(size_t) groove.slots[(size_t) slot]];
}

//==============================================================================
/** Stands in for the compiled-in recordings: every pad plays a one-frame click of 1.0, never
    filtered, so that a hit of velocity v on a pad of gain g adds exactly g x v^1.5 at its frame.
    Remembers every pad it was asked for. */
struct FakeRecordings
{
    struct Request
    {
        std::string stem;
        int numLayers, numRoundRobins, chokeGroup;
        double sampleRate;
    };

    GrooveMachine::PadLoader loader()
    {
        // The lambda keeps a pointer to this object, so the recordings must outlive the machine
        // that holds the loader.
        return [this] (const char* stem, int numLayers, int numRoundRobins, int chokeGroup, double rate) {
            requests.push_back ({ stem, numLayers, numRoundRobins, chokeGroup, rate });

            DrumEngine::Layer layer;
            layer.brightnessRef = 0.05f;
            // One round robin is supplied whatever number was asked for, so a pad's repeated hits
            // all have the same sample to play.
            layer.roundRobins.emplace_back (1, 1);
            layer.roundRobins.back().setSample (0, 0, 1.0f);

            DrumEngine::Pad pad;
            pad.chokeGroup = chokeGroup;
            pad.layers.push_back (std::move (layer));
            return pad;
        };
    }

    std::vector<Request> requests;
};

struct Hit
{
    long long time;
    int slot;
    float velocity;
    int gmNote;

    // Velocities are compared exactly. That works because the expected and actual hits come from
    // the same sequencer code given the same input, so no rounding difference is expected.
    bool operator== (const Hit&) const = default;
};

std::ostream& operator<< (std::ostream& s, const Hit& h)
{
    return s << "{" << h.time << ", slot " << h.slot << ", " << h.velocity << ", note " << h.gmNote << "}";
}

/** The hits of a plain sequencer fed the same transport, sorted per block and capped as the
    machine must: the expected hits of each block. */
struct ReferenceSequencer : bramble::GrooveHitSink
{
    explicit ReferenceSequencer (int styleIndex)
        : groove (bramble::compileGroove (bramble::grooveStyles()[(size_t) styleIndex]))
    {
        // The groove is compiled a second time for the sequencer; the member copy stays here for
        // looking up notes in grooveHit.
        sequencer.setGroove (bramble::compileGroove (bramble::grooveStyles()[(size_t) styleIndex]));
    }

    /** One block; hit times are timeBase + offset. */
    std::vector<Hit> block (long long transport, int numSamples, double samplesPerBeat, long long timeBase)
    {
        reported.clear();
        sequencer.process (transport, numSamples, samplesPerBeat, kRate, *this);
        // The sort must be stable: hits on the same frame keep the order in which the sequencer
        // reported them.
        std::stable_sort (reported.begin(), reported.end(), [] (const Hit& a, const Hit& b) { return a.time < b.time; });

        // The cap comes after the sort, so the hits that fall away are the latest in time and not
        // the last ones reported.
        if (reported.size() > (size_t) GrooveMachine::kMaxPendingHits)
            reported.resize ((size_t) GrooveMachine::kMaxPendingHits);

        // Until here the times are offsets into the block, as grooveHit stored them.
        for (auto& h : reported)
            h.time += timeBase;

        return reported;
    }

    void grooveHit (int slot, float velocity, int sampleOffset) override
    {
        // Slots from 16 up have no pad in the machine, so their note is 0.
        const int note = slot < 16 ? bramble::grooveInstruments()[(size_t) groove.slots[(size_t) slot]].gmNote : 0;
        reported.push_back ({ sampleOffset, slot, velocity, note });
    }

    bramble::CompiledGroove groove;
    bramble::GrooveSequencer sequencer;
    std::vector<Hit> reported;
};

/** Drives a machine block by block into three outputs (the middle one null). */
struct MachineRun
{
    // The style is set before prepare, when nothing can be loaded yet, so the recordings see
    // requests for this one style only.
    explicit MachineRun (int styleIndex = 0, int maxBlock = kBlock)
        : machine (recordings.loader())
    {
        machine.setStyle (styleIndex);
        machine.prepare (kRate, maxBlock);
    }

    /** One block; hit times are counted from the run's first sample. */
    std::vector<Hit> block (int numSamples, bool hasTempo = false, long long transport = 0, double samplesPerBeat = 0.0)
    {
        // Both buffers start each block at zero, so whatever they hold afterwards came from this
        // render call.
        left.assign ((size_t) numSamples, 0.0f);
        right.assign ((size_t) numSamples, 0.0f);
        float* outs[] = { left.data(), nullptr, right.data() };
        machine.render (outs, 3, numSamples, hasTempo, transport, samplesPerBeat);

        std::vector<Hit> hits;

        for (int i = 0; i < machine.getNumPendingHits(); ++i)
        {
            const auto& h = machine.getPendingHit (i);
            // Offsets are relative to the block, so position must still be the block's start here;
            // it moves on only after the hits are collected.
            hits.push_back ({ position + h.sampleOffset, h.slot, h.velocity, machine.getBlockHitMidiNote (i) });
        }

        output.insert (output.end(), left.begin(), left.end());
        EXPECT_EQ (left, right); // mono: every output gets the same signal
        position += numSamples;
        return hits;
    }

    // Declared before machine because members are built in this order and machine's initialiser
    // calls recordings.loader(). Destruction runs the other way, so the recordings also outlive
    // the machine.
    FakeRecordings recordings;
    GrooveMachine machine;
    std::vector<float> left, right, output;
    long long position = 0;
};

//==============================================================================
TEST (GrooveMachine, DoesNothingBeforeItIsPrepared)
{
    FakeRecordings recordings;
    GrooveMachine machine (recordings.loader());
    machine.setStyle (5);
    machine.sequencer.start (GrooveSection::A);

    float out[kBlock] = {};
    float* outs[] = { out };
    // With nothing prepared, render must neither take the start nor move the clock, and the choice
    // of style is only remembered until a valid prepare loads it.
    machine.render (outs, 1, kBlock, false, 0, 0.0);

    EXPECT_EQ (machine.getStyleIndex(), 5);
    EXPECT_FALSE (machine.isStyleLoaded());
    EXPECT_TRUE (recordings.requests.empty());
    EXPECT_EQ (machine.getNumPendingHits(), 0);
    EXPECT_EQ (machine.getBlockHitMidiNote (0), 0);
    EXPECT_EQ (machine.getOwnClock(), 0);
    EXPECT_TRUE (std::all_of (std::begin (out), std::end (out), [] (float x) { return x == 0.0f; }));

    // A NaN rate is no rate: still nothing loaded.
    machine.prepare (std::numeric_limits<double>::quiet_NaN(), kBlock);
    EXPECT_FALSE (machine.isStyleLoaded());
    EXPECT_TRUE (recordings.requests.empty());

    machine.prepare (kRate, kBlock);
    EXPECT_TRUE (machine.isStyleLoaded());
}

TEST (GrooveMachine, OwnClockRunsAtTheClampedTempo)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();

    struct Case
    {
        double ownBpm;
        double playedBpm; // 0: does not play
    };

    // Finite tempos are limited to 30 to 300 bpm, so 20 plays as 30 and 400 as 300. A tempo that
    // is not finite is not clamped: the machine stays silent.
    const Case cases[] = { { 120.0, 120.0 }, { 97.5, 97.5 }, { 20.0, 30.0 }, { 400.0, 300.0 }, { nan, 0.0 }, { inf, 0.0 }, { -inf, 0.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("own tempo " + std::to_string (c.ownBpm));
        MachineRun run;
        ReferenceSequencer reference (0);
        run.machine.ownBpm = c.ownBpm;

        // The clock has run for a while before the start; the start resets it.
        for (int i = 0; i < 100; ++i)
            run.block (kBlock);

        run.machine.sequencer.start (GrooveSection::A);
        reference.sequencer.start (GrooveSection::A);
        const auto startedAt = run.position;
        std::vector<Hit> expected, actual;

        // At 120 bpm a beat is 60 x 48000 / 120 = 24000 samples, so this covers a little over four
        // bars. At 30 bpm a bar is 384000 samples and just over one fits.
        for (long long t = 0; t < 400000; t += kBlock)
        {
            const auto hits = run.block (kBlock);
            actual.insert (actual.end(), hits.begin(), hits.end());

            if (c.playedBpm > 0.0)
            {
                // The reference counts from 0 because the start resets the machine's clock, while
                // startedAt moves its hits to the run's time line.
                const auto ref = reference.block (t, kBlock, 60.0 * kRate / c.playedBpm, startedAt + t);
                expected.insert (expected.end(), ref.begin(), ref.end());
            }

            if (t == 0)
            {
                // Without the reset the clock would stand at 101 blocks, or 25856 samples.
                EXPECT_EQ (run.machine.getOwnClock(), kBlock);
            }
        }

        // For the tempos that do not play, expected is still empty, so this also proves that no
        // hit was reported.
        EXPECT_EQ (actual, expected);

        if (c.playedBpm > 0.0)
        {
            // The first bar begins at the start block's first frame; at 120 bpm a bar is 96000.
            ASSERT_FALSE (actual.empty());
            EXPECT_GE (actual.front().time, startedAt);
            EXPECT_GT (actual.size(), 10u);
        }
    }
}

TEST (GrooveMachine, FollowsTheTransportAndStartsOnItsNextBarLine)
{
    constexpr double samplesPerBeat = 60.0 * kRate / 116.0;
    const auto bar = 4.0 * samplesPerBeat;

    // A bar is about 99310.3 samples here. The cases start early in a bar, shortly before its end,
    // in a count-in before zero, and exactly on a line.
    for (const long long from : { 1000LL, 99000LL, -3000LL, 0LL })
    {
        SCOPED_TRACE ("transport from " + std::to_string (from));
        MachineRun run;
        ReferenceSequencer reference (0);
        run.machine.ownBpm = 60.0; // not used while the transport gives a tempo
        run.machine.sequencer.start (GrooveSection::A);
        reference.sequencer.start (GrooveSection::A);

        std::vector<Hit> expected, actual;

        for (long long t = from; t < from + 500000; t += kBlock)
        {
            // The reference has to run first: run.block moves run.position on, and both need the
            // position of the block's start.
            const auto ref = reference.block (t, kBlock, samplesPerBeat, run.position);
            const auto hits = run.block (kBlock, true, t, samplesPerBeat);
            expected.insert (expected.end(), ref.begin(), ref.end());
            actual.insert (actual.end(), hits.begin(), hits.end());
        }

        EXPECT_EQ (actual, expected);

        // In transport time: nothing before the next bar line, the first hit right on it.
        ASSERT_FALSE (actual.empty());
        // From 1000 the quotient is about 0.01, which rounds up to bar 1, so the line is 99310
        // after the cast. From -3000 or 0 the first line is 0.
        const auto line = from > 0 ? (long long) (std::ceil ((double) from / bar) * bar) : 0LL;
        // Hit times count from the run's first sample, so adding the starting position gives
        // transport time.
        const auto firstAt = actual.front().time + from;
        EXPECT_GE (firstAt, line);
        // 2.5 ms is 120 samples at 48 kHz, and 120 x 1.734 = 208.08, rounded up to 209.
        EXPECT_LE (firstAt, line + 209); // humanising: 2.5 ms x 1.734 at most
    }
}

TEST (GrooveMachine, RendersEveryHitAtItsFrameWithItsPadGainAndTheLevel)
{
    // Four bars of Sixteenths: hits of several slots, some on the same frame.
    const int style = styleIndexOf ("sixteenths");
    const auto groove = bramble::compileGroove (bramble::grooveStyles()[(size_t) style]);

    // Level 1.5 shows that the output is scaled without a ceiling. At level 0 the hits must still
    // be reported, although every sample is silent.
    for (const float level : { 0.8f, 1.5f, 0.0f })
    {
        SCOPED_TRACE ("level " + std::to_string (level));
        MachineRun run (style);
        run.machine.level = level;
        run.machine.sequencer.start (GrooveSection::A);
        std::vector<Hit> hits;

        while (run.position < 400000)
        {
            const auto h = run.block (kBlock);
            hits.insert (hits.end(), h.begin(), h.end());
        }

        ASSERT_GT (hits.size(), 50u);
        std::vector<float> expected (run.output.size(), 0.0f);

        for (const auto& h : hits)
        {
            const auto& instrument = bramble::grooveInstruments()[(size_t) groove.slots[(size_t) h.slot]];
            // Added and not assigned, since several hits may share a frame and their clicks sum.
            // The gain is the instrument's gain and not its altGain.
            expected[(size_t) h.time] += instrument.gain * DrumEngine::velocityToGain (h.velocity);
        }

        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_NEAR (run.output[i], expected[i] * level, 1.0e-5f) << "at frame " << i;
    }
}

TEST (GrooveMachine, KeepsAtMost96HitsABlockInTheirOrder)
{
    // Big Room B at 300 bpm in blocks of five bars: about 200 hits a block.
    const int style = styleIndexOf ("big-room");
    // At 300 bpm a beat is 9600 samples and a bar 38400, so five bars make 192000. The machine is
    // prepared for this length, as it skips longer blocks.
    constexpr int bigBlock = 192000;
    MachineRun run (style, bigBlock);
    ReferenceSequencer reference (style);
    run.machine.ownBpm = 300.0;
    run.machine.sequencer.start (GrooveSection::B);
    reference.sequencer.start (GrooveSection::B);

    for (int b = 0; b < 3; ++b)
    {
        // The reference keeps all of the block's hits in report order before the cap.
        const auto expected = reference.block ((long long) b * bigBlock, bigBlock, 60.0 * kRate / 300.0, run.position);
        ASSERT_GT (reference.reported.size(), 0u);
        const auto hits = run.block (bigBlock);

        EXPECT_EQ (run.machine.getNumPendingHits(), GrooveMachine::kMaxPendingHits);
        EXPECT_EQ (hits, expected);
        EXPECT_TRUE (std::is_sorted (hits.begin(), hits.end(), [] (const Hit& x, const Hit& y) { return x.time < y.time; }));

        // Nothing sounds after the last kept hit: the 97th and later are not played.
        const auto lastKept = (size_t) (hits.back().time - (run.position - bigBlock));
        // This points at the current block's first sample in the collected output. lastKept is an
        // index from the same point, taken from a position that has already moved past the block.
        // Clicks last one frame, so silence must begin right after it.
        const auto* block = run.output.data() + run.output.size() - bigBlock;
        EXPECT_TRUE (std::all_of (block + lastKept + 1, block + bigBlock, [] (float x) { return x == 0.0f; }));
    }
}

TEST (GrooveMachine, HitsOnOneFrameKeepTheSequencersOrder)
{
    // The closing line of an Ending: the kick, then the crash, both at the same frame.
    MachineRun run (0);
    run.machine.sequencer.start (GrooveSection::Ending);
    std::vector<Hit> hits;

    // The loop depends on isActive being true while the start is still waiting, before the first
    // block has been rendered. The position limit ends it if the Ending never stops.
    while (run.machine.isActive() && run.position < 300000)
    {
        const auto h = run.block (kBlock);
        hits.insert (hits.end(), h.begin(), h.end());
    }

    ASSERT_GE (hits.size(), 2u);
    const auto& kick = hits[hits.size() - 2];
    const auto& crash = hits.back();
    EXPECT_EQ (kick.slot, 0);
    EXPECT_EQ (crash.slot, 1);
    EXPECT_EQ (kick.time, crash.time);
    EXPECT_EQ (kick.velocity, 1.0f);
    EXPECT_EQ (crash.velocity, 0.9f);
}

TEST (GrooveMachine, LoadsEachSlotFromItsStylesKit)
{
    for (const char* id : { "pop-eighths", "bossa", "trap" })
    {
        SCOPED_TRACE (id);
        const int index = styleIndexOf (id);
        const auto& style = bramble::grooveStyles()[(size_t) index];
        const auto groove = bramble::compileGroove (style);
        MachineRun run (index);

        // One request is made for each slot, but pads stop at 16, so a groove with more slots
        // loads only its first 16.
        ASSERT_EQ (run.recordings.requests.size(), std::min<size_t> (16, groove.slots.size()));

        for (size_t b = 0; b < run.recordings.requests.size(); ++b)
        {
            const auto& instrument = bramble::grooveInstruments()[(size_t) groove.slots[b]];
            const auto& request = run.recordings.requests[b];
            // altKit switches stem and layer count together; the choke group is the same for both
            // kits.
            EXPECT_EQ (request.stem, style.altKit ? instrument.altStem : instrument.stem);
            EXPECT_EQ (request.numLayers, style.altKit ? instrument.altLayers : instrument.layers);
            EXPECT_EQ (request.numRoundRobins, 3);
            EXPECT_EQ (request.chokeGroup, instrument.chokeGroup);
            EXPECT_EQ (request.sampleRate, kRate);
        }

        // The alternate kit plays "pb_" drums where the normal one plays "tk_".
        EXPECT_EQ (run.recordings.requests[0].stem, style.altKit ? "pb_kick" : instrumentOfSlot (index, 0).stem);
    }
}

TEST (GrooveMachine, ReloadsOnlyForANewStyleOrRate)
{
    FakeRecordings recordings;
    GrooveMachine machine (recordings.loader());
    // The counts below use the full number of slots, so they hold only for styles with at most 16.
    const auto slotsOf = [] (int i) { return bramble::compileGroove (bramble::grooveStyles()[(size_t) i]).slots.size(); };

    machine.prepare (kRate, kBlock);
    EXPECT_EQ (recordings.requests.size(), slotsOf (0));

    machine.prepare (kRate, kBlock); // same rate: nothing
    machine.setStyle (0); // the loaded style: nothing
    EXPECT_EQ (recordings.requests.size(), slotsOf (0));

    machine.prepare (44100.0, 512); // a new rate reloads every pad at it
    // The requests pile up across calls, hence twice the count: once for the first prepare and
    // once for the new rate.
    EXPECT_EQ (recordings.requests.size(), 2 * slotsOf (0));
    EXPECT_EQ (recordings.requests.back().sampleRate, 44100.0);

    struct Case
    {
        int asked, chosen;
    };

    // Indices are clamped to 0 to 16. The order matters: -3 becomes 0 while style 0 is still the
    // loaded one, so it asks for no pads, whereas 99 becomes 16 and loads.
    for (const auto c : { Case { -3, 0 }, Case { 99, 16 }, Case { 7, 7 } })
    {
        recordings.requests.clear();
        machine.setStyle (c.asked);
        EXPECT_EQ (machine.getStyleIndex(), c.chosen);
        EXPECT_EQ (recordings.requests.size(), c.chosen == 0 ? 0u : slotsOf (c.chosen));
    }
}

// Styles asked for while one still loads: the loader runs off the asking thread, a request that
// waited behind another is dropped for the later one, and only the last is swapped in.
TEST (GrooveMachine, OfStylesRequestedWhileOneLoadsTheLastWins)
{
    const auto asking = std::this_thread::get_id();
    std::atomic<bool> gateOpen { false }, entered { false };
    std::atomic<int> loads { 0 };
    std::atomic<bool> loadedOnTheAskingThread { false };
    FakeRecordings recordings;

    GrooveMachine machine ([&] (const char* stem, int layers, int robins, int choke, double rate) {
        loadedOnTheAskingThread = loadedOnTheAskingThread || std::this_thread::get_id() == asking;
        entered = true;

        // Holds the load at its first pad until the test opens the gate, which gives the test time
        // to ask for more styles.
        while (! gateOpen)
            std::this_thread::yield();

        loads.fetch_add (1);
        return recordings.loader() (stem, layers, robins, choke, rate);
    });

    const auto slotsOf = [] (int i) { return (int) bramble::compileGroove (bramble::grooveStyles()[(size_t) i]).slots.size(); };

    // The gate must be open for this first load: prepare returns only once style 0 is loaded, so a
    // closed gate would block it forever.
    gateOpen = true;
    machine.prepare (kRate, kBlock);
    ASSERT_EQ (machine.getLoadedStyleIndex(), 0);
    // Forgets what the first load recorded. No load is running at this point, and the gate is
    // closed again before the next one is requested.
    loads = 0;
    gateOpen = false;
    entered = false;
    loadedOnTheAskingThread = false;

    machine.requestStyle (3);

    // Once style 3 is being loaded, two more are asked for.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (30);

    while (! entered && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();

    ASSERT_TRUE (entered.load());

    machine.requestStyle (5);
    machine.requestStyle (7);
    // The chosen index changes as soon as a style is requested, whereas the loaded index stays at
    // the old style until the new pads are swapped in.
    EXPECT_EQ (machine.getStyleIndex(), 7);
    EXPECT_EQ (machine.getLoadedStyleIndex(), 0);

    gateOpen = true;

    // Shares its deadline with the wait above, so both together take at most 30 seconds.
    while (machine.isStyleLoading() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();

    ASSERT_FALSE (machine.isStyleLoading());
    EXPECT_EQ (machine.getLoadedStyleIndex(), 7);
    EXPECT_FALSE (loadedOnTheAskingThread.load());
    // Each loader call counts one pad, so any pad loaded for style 5 would raise the sum.
    EXPECT_EQ (loads.load(), slotsOf (3) + slotsOf (7)); // style 5 waited and was dropped
}

TEST (GrooveMachine, StyleTable)
{
    // Valid indices are 0 to 16. Outside them the tempo falls back to 120 and the texts are empty.
    // findStyle matches the id exactly, including case, and does not accept the display name.
    EXPECT_EQ (GrooveMachine::getNumStyles(), 17);
    EXPECT_EQ (GrooveMachine::styleBpm (17), 120.0);
    EXPECT_EQ (GrooveMachine::styleBpm (-1), 120.0);
    EXPECT_EQ (GrooveMachine::styleBpm (0), 116.0);
    EXPECT_TRUE (GrooveMachine::styleName (-1).isEmpty());
    EXPECT_TRUE (GrooveMachine::styleId (17).isEmpty());
    EXPECT_EQ (GrooveMachine::styleName (0), "Pop");
    EXPECT_EQ (GrooveMachine::styleId (16), "big-room");
    EXPECT_EQ (GrooveMachine::findStyle ("Pop"), -1);
    EXPECT_EQ (GrooveMachine::findStyle ("pop-eighths"), 0);
    EXPECT_EQ (GrooveMachine::findStyle ("Pop-Eighths"), -1);
}

TEST (GrooveMachine, AHitKeepsTheNoteOfTheStyleThatPlayedIt)
{
    // A style swapped in between the block and the capture of its notes must not renote them.
    MachineRun run (0);
    run.machine.sequencer.start (GrooveSection::A);
    std::vector<Hit> hits;

    // Stops at the first block with hits, which leaves that block's hits pending in the machine
    // for the checks after the swap.
    while (hits.empty())
        hits = run.block (kBlock);

    const int other = styleIndexOf ("swing");
    bool anyNoteDiffers = false;

    run.machine.setStyle (other);

    for (int i = 0; i < run.machine.getNumPendingHits(); ++i)
    {
        const int slot = run.machine.getPendingHit (i).slot;
        EXPECT_EQ (run.machine.getBlockHitMidiNote (i), instrumentOfSlot (0, slot).gmNote);
        // The note check above proves something only if at least one slot has different notes in
        // the two styles, so that is recorded and required below.
        anyNoteDiffers = anyNoteDiffers || instrumentOfSlot (other, slot).gmNote != instrumentOfSlot (0, slot).gmNote;
    }

    EXPECT_TRUE (anyNoteDiffers) << "pick another style: this one shares every note of the block";
    EXPECT_EQ (run.machine.getBlockHitMidiNote (run.machine.getNumPendingHits()), 0);
}

TEST (GrooveMachine, ABlockLongerThanPreparedIsSkippedEntirely)
{
    MachineRun run (0, kBlock);
    run.machine.sequencer.start (GrooveSection::A);

    run.block (kBlock + 1);
    EXPECT_EQ (run.machine.getOwnClock(), 0);
    EXPECT_EQ (run.machine.getNumPendingHits(), 0);
    // Holds the section number while a start waits and -1 when none does.
    EXPECT_GE (run.machine.sequencer.pendingStart.load(), 0); // not even the start was taken

    run.block (kBlock);
    EXPECT_TRUE (run.machine.sequencer.playing.load());
    EXPECT_EQ (run.machine.getOwnClock(), kBlock);
}

TEST (GrooveMachine, AStyleSwapWhilePlayingCarriesOnInTheBar)
{
    MachineRun run (0);
    run.machine.sequencer.start (GrooveSection::B);

    while (run.position < 150000)
        run.block (kBlock);

    // The new style must be in place when setStyle returns, because the hits of the very next
    // block are already checked against its notes.
    run.machine.setStyle (styleIndexOf ("motown"));
    EXPECT_TRUE (run.machine.sequencer.playing.load());

    std::vector<Hit> hits;

    while (run.position < 300000)
    {
        const auto h = run.block (kBlock);
        hits.insert (hits.end(), h.begin(), h.end());
    }

    EXPECT_TRUE (run.machine.sequencer.playing.load());
    EXPECT_EQ (run.machine.sequencer.playingSection.load(), (int) GrooveSection::B);
    ASSERT_FALSE (hits.empty());

    for (const auto& h : hits)
        EXPECT_EQ (h.gmNote, instrumentOfSlot (styleIndexOf ("motown"), h.slot).gmNote);
}

TEST (GrooveMachine, StylesSwapWhileTheAudioThreadRenders)
{
    FakeRecordings recordings;
    GrooveMachine machine (recordings.loader());
    machine.prepare (kRate, kBlock);
    machine.sequencer.start (GrooveSection::A);
    std::atomic<bool> done { false };
    std::atomic<long long> hits { 0 };

    std::thread audio ([&] {
        std::vector<float> out (kBlock);
        float* outs[] = { out.data() };

        while (! done.load())
        {
            machine.render (outs, 1, kBlock, false, 0, 0.0);
            // Hits and notes are read on the rendering thread between two blocks, while the other
            // thread may be swapping styles. Each note must still be above 0.
            hits += machine.getNumPendingHits();

            for (int i = 0; i < machine.getNumPendingHits(); ++i)
                EXPECT_GT (machine.getBlockHitMidiNote (i), 0);
        }
    });

    // Forty steps over 17 styles go through the whole table twice and then six further. Step 0
    // asks for the style already loaded.
    for (int i = 0; i < 40; ++i)
        machine.setStyle (i % GrooveMachine::getNumStyles());

    // The swaps may finish before the audio thread has played anything, so the test waits for a
    // first hit; otherwise the note check could pass without having run.
    while (hits == 0)
        std::this_thread::yield();

    done = true;
    // The thread uses the machine and the counters by reference, so it must have ended before they
    // go out of scope.
    audio.join();
    EXPECT_TRUE (machine.sequencer.playing.load());
}

TEST (GrooveMachine, RendersWithoutAllocating)
{
    if (! bramble::test::ScopedAllocationCounter::isAvailable())
        GTEST_SKIP() << "no allocation counter under the sanitizers";

    // Long blocks full of hits to sort, and ordinary ones, with sections, fills and endings.
    constexpr int bigBlock = 16384;
    MachineRun run (styleIndexOf ("big-room"), bigBlock);
    run.machine.ownBpm = 300.0;
    run.machine.sequencer.start (GrooveSection::Intro);

    std::vector<float> out (bigBlock);
    float* outs[] = { out.data(), out.data() };
    size_t allocations = 0;
    long long hits = 0;

    for (int b = 0; b < 12000; ++b)
    {
        if (b % 500 == 100)
            run.machine.sequencer.requestFill();

        // Alternates the main section: A at blocks 1500, 5500 and 9500, B at 3500, 7500 and 11500.
        if (b % 2000 == 1500)
            run.machine.sequencer.requestSection (b % 4000 == 1500 ? GrooveSection::A : GrooveSection::B);

        if (b % 3000 == 2999)
            run.machine.sequencer.requestEnding();

        // Starts again one block after each ending request, so the machine keeps producing hits
        // for the rest of the run.
        if (b % 3000 == 0 && b > 0)
            run.machine.sequencer.start (GrooveSection::A);

        const int n = b % 10 == 0 ? bigBlock : kBlock;
        // Created after the requests and read straight after render, so only allocations made by
        // render are added up.
        const bramble::test::ScopedAllocationCounter counter;
        // Every seventh block follows a transport at 12000 samples a beat, which is 240 bpm, and
        // the others use the machine's own clock at 300 bpm. The frequent change of clock takes
        // the repositioning paths through the count as well.
        run.machine.render (outs, 2, n, b % 7 == 0, (long long) b * kBlock, 12000.0);
        allocations += counter.count();
        hits += run.machine.getNumPendingHits();
    }

    EXPECT_EQ (allocations, 0u);
    // Guards against a run that allocates nothing only because it plays nothing.
    EXPECT_GT (hits, 10000);
}

} // namespace
