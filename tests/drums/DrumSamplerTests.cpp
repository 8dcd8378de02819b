/*
 * Kits are chosen and loaded through setKit, requestKit and prepare, and hits go in through
 * trigger and come out through renderBlock; the tests check the audio and the engine's voices
 * after each stage. Most playing tests replace the recordings with impulse pads, where pad p at
 * full velocity sounds as a single sample of value p + 1, so a hit's pad and frame can be read
 * from the buffer. The pads must be swapped in after prepare, which builds the chosen kit. Tests
 * that compare or play the recordings are skipped when those are not in the build.
 */
#include "AllocationCounter.h"
#include "TextDigest.h"
#include "drums/DrumSampleLoader.h"
#include "drums/DrumSampler.h"
#include "drums/ImpulsePads.h"
#include "resources/BrambleResources.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

namespace
{

using bramble::test::fnv1a;
using bramble::test::nowSeconds;

DrumEngine::PadSet impulsePads (int frames = 4096)
{
    return bramble::test::impulsePads (frames);
}

//==============================================================================
/** Fresh impulse pads with every voice free, and one empty block that starts the collector's
    block clock, as a running device would.
*/
void restartWithImpulsePads (DrumSampler& sampler)
{
    sampler.swapInPads (impulsePads());
    juce::AudioBuffer<float> scratch (2, 64);
    sampler.renderBlock (scratch, 64);
}

// Prepares first and swaps the impulse pads in second; the other way round, the kit that prepare
// builds would replace them. Each call therefore costs a whole kit build.
std::unique_ptr<DrumSampler> preparedSampler (double rate = 48000.0)
{
    auto sampler = std::make_unique<DrumSampler>();
    sampler->prepare (rate);
    restartWithImpulsePads (*sampler);
    return sampler;
}

/** The frames of channel 0 that hold a non-zero sample, with their values. */
std::vector<std::pair<int, float>> impulses (const juce::AudioBuffer<float>& buffer, int numSamples)
{
    std::vector<std::pair<int, float>> found;

    // The comparison with zero is exact, so even the faintest residue in the block would be
    // reported as an impulse.
    for (int j = 0; j < numSamples; ++j)
        if (buffer.getSample (0, j) != 0.0f)
            found.emplace_back (j, buffer.getSample (0, j));

    return found;
}

// One recording is looked up and its presence is taken to mean that the whole set is there. The
// size is filled in by the lookup but not needed.
bool haveRealKits()
{
    int size = 0;
    return bramble::resources::getNamedResource ("tk_ks_l1_r1_ogg", size) != nullptr;
}

//==============================================================================
TEST (DrumSampler, KitTablesMatchTheirTranscription)
{
    // All the names, labels and notes are gathered into one text and compared by digest. Any
    // change to a kit's table changes the digest, and the failure message prints the full text so
    // that the difference can be read.
    std::string rows;

    for (int k = 0; k < DrumSampler::kNumKits; ++k)
    {
        // This sampler is never prepared, so setKit only stores the choice and nothing is decoded;
        // labels and notes follow the choice all the same.
        auto sampler = std::make_unique<DrumSampler>();
        sampler->setKit (k);
        rows += "kit " + DrumSampler::kitName (k).toStdString() + "\n";

        for (int p = 0; p < DrumSampler::kNumPads; ++p)
            rows += std::to_string (k) + " " + std::to_string (p) + " " + sampler->labelForPad (p).toStdString() + " "
                    + std::to_string (sampler->gmNoteForPad (p)) + "\n";
    }

    // Digest of "kit <name>" and "<kit> <pad> <label> <gmNote>" lines.
    EXPECT_EQ (fnv1a (rows), 0x3d8772bdu) << rows;

    EXPECT_EQ (DrumSampler::kitName (0), "Dry 70s");
    EXPECT_EQ (DrumSampler::kitName (3), "Brushes");

    for (const int outside : { -1, 4, 100 })
        EXPECT_TRUE (DrumSampler::kitName (outside).isEmpty()) << outside;

    auto sampler = std::make_unique<DrumSampler>();

    // The nearest indices outside 0..15. They give an empty label and note 0 instead of reading
    // past the table.
    for (const int outside : { -1, 16 })
    {
        EXPECT_TRUE (sampler->labelForPad (outside).isEmpty()) << outside;
        EXPECT_EQ (sampler->gmNoteForPad (outside), 0) << outside;
    }
}

TEST (DrumSampler, EveryPadOfEveryKitPlaysItsRecordingsWithItsChokes)
{
    if (! haveRealKits())
        GTEST_SKIP() << "the drum recordings are not compiled into this build";

    struct Row
    {
        const char* stem;
        // The choke group is 0 or 1 throughout the table below.
        int layers, roundRobins, chokeGroup;
        // Set for just two pads, the last two of the third kit.
        bool selfChoke;
    };

    // Per kit, pads 0..15: recordings <stem>_l<layer>_r<take>_ogg, choke group, self-choke.
    const Row kits[DrumSampler::kNumKits][DrumSampler::kNumPads] = {
        { { "pb_crash", 3, 3, 0, false }, { "pb_ride", 3, 3, 0, false }, { "pb_bell", 3, 3, 0, false }, { "tk_hf", 3, 3, 1, false }, { "tk_th", 4, 3, 0, false }, { "tk_tm", 4, 3, 0, false }, { "tk_tl", 4, 3, 0, false }, { "tk_ho", 4, 3, 1, false }, { "tk_ss", 4, 3, 0, false }, { "tk_se", 4, 3, 0, false }, { "tk_hl", 4, 3, 1, false }, { "tk_hh", 4, 3, 1, false }, { "tk_ks", 4, 3, 0, false }, { "tk_sc", 4, 3, 0, false }, { "tk_hc", 4, 3, 1, false }, { "tk_ht", 4, 3, 1, false } },
        { { "pb_crash", 3, 3, 0, false }, { "pb_ride", 3, 3, 0, false }, { "pb_bell", 3, 3, 0, false }, { "pb_hp", 3, 3, 1, false }, { "pb_htom", 4, 3, 0, false }, { "pb_ltom", 4, 3, 0, false }, { "pb_ltm", 4, 3, 0, false }, { "pb_ho", 4, 3, 1, false }, { "pb_xst", 4, 3, 0, false }, { "pb_rim", 4, 3, 0, false }, { "pb_snm", 4, 3, 0, false }, { "pb_hh", 4, 3, 1, false }, { "pb_kick", 4, 3, 0, false }, { "pb_sno", 4, 3, 0, false }, { "pb_hc", 4, 3, 1, false }, { "pb_h34", 4, 3, 1, false } },
        { { "ht_cym", 1, 1, 0, false }, { "ht_cow", 1, 1, 0, false }, { "ht_mar", 1, 1, 0, false }, { "ht_oh", 1, 1, 1, false }, { "ht_tomh", 1, 1, 0, false }, { "ht_toml", 1, 1, 0, false }, { "ht_rim", 1, 1, 0, false }, { "ht_hat", 1, 1, 1, false }, { "ht_clap", 1, 1, 0, false }, { "ht_snv", 1, 1, 0, false }, { "ht_snt", 1, 1, 0, false }, { "ht_kickt", 1, 1, 0, false }, { "ht_kick", 1, 1, 0, false }, { "ht_snare", 1, 1, 0, false }, { "ht_808", 1, 1, 0, true }, { "ht_808p", 1, 1, 0, true } },
        { { "sw_crash", 3, 3, 0, false }, { "sw_ride", 3, 3, 0, false }, { "sw_splash", 3, 3, 0, false }, { "sw_hf", 3, 3, 1, false }, { "sw_th", 4, 3, 0, false }, { "sw_tm", 4, 3, 0, false }, { "sw_tl", 4, 3, 0, false }, { "sw_ho", 3, 3, 1, false }, { "sw_swirl", 3, 3, 0, false }, { "sw_edge", 4, 3, 0, false }, { "sw_dig", 4, 3, 0, false }, { "sw_hh", 3, 3, 1, false }, { "sw_kick", 4, 3, 0, false }, { "sw_tap", 4, 3, 0, false }, { "sw_hc", 4, 3, 1, false }, { "sw_ht", 4, 3, 1, false } },
    };

    // At the recordings' own rate, so that a take compares sample for sample with its file.
    constexpr double rate = 48000.0;
    // Prepared once for all kits: from then on setKit builds the kit before it returns, so the
    // pads can be examined straight away.
    auto sampler = std::make_unique<DrumSampler>();
    sampler->prepare (rate);

    for (int k = 0; k < DrumSampler::kNumKits; ++k)
    {
        sampler->setKit (k);

        for (int p = 0; p < DrumSampler::kNumPads; ++p)
        {
            const auto& row = kits[k][p];
            // Fetched anew for each pad after setKit, since a kit change replaces the pads this
            // refers to.
            const auto& pad = sampler->getEngine().getPad (p);
            SCOPED_TRACE (DrumSampler::kitName (k) + " pad " + juce::String (p) + " " + row.stem);

            EXPECT_EQ (pad.chokeGroup, row.chokeGroup);
            EXPECT_EQ (pad.selfChoke, row.selfChoke);
            // This has to stop the test on a mismatch, because layers.front() below needs at least
            // one layer.
            ASSERT_EQ ((int) pad.layers.size(), row.layers);

            for (const auto& layer : pad.layers)
                EXPECT_EQ ((int) layer.roundRobins.size(), row.roundRobins);

            // The stem: the first take is the stem's first recording.
            int size = 0;
            // The joined name is a temporary that lives until the end of this statement, so its
            // raw pointer may be used for this call only.
            const auto* data = bramble::resources::getNamedResource ((juce::String (row.stem) + "_l1_r1_ogg").toRawUTF8(), size);
            ASSERT_NE (data, nullptr);
            const auto expected = bramble::loadDrumSample (data, size, rate);
            const auto& take = pad.layers.front().roundRobins.front();
            // The shapes are compared before the samples: std::equal takes its length from the
            // take alone, so a shorter expected buffer would be read past its end.
            bool same = take.getNumSamples() == expected.getNumSamples() && take.getNumChannels() == expected.getNumChannels();

            for (int c = 0; same && c < take.getNumChannels(); ++c)
                same = std::equal (take.getReadPointer (c), take.getReadPointer (c) + take.getNumSamples(), expected.getReadPointer (c));

            EXPECT_TRUE (same) << "the first take is not " << row.stem << "_l1_r1";
        }
    }
}

TEST (DrumSampler, SetKitClampsAndNeverRebuildsTheLoadedKit)
{
    struct Step
    {
        // The requested index, the kit it should end up as, and the running total of builds so
        // far.
        int request, kit, builds;
    };

    auto sampler = std::make_unique<DrumSampler>();

    // Before any prepare the choice is stored only.
    sampler->setKit (2);
    EXPECT_EQ (sampler->getKit(), 2);
    EXPECT_EQ (sampler->getNumKitBuilds(), 0);

    sampler->prepare (48000.0);
    EXPECT_EQ (sampler->getNumKitBuilds(), 1);

    // The steps build on one another. Kit 2 is already loaded, so the first adds no build; 7 is
    // clamped to 3 and builds, asking for 3 again does not; -2 is clamped to 0 and builds, asking
    // for 0 again does not.
    const Step steps[] = { { 2, 2, 1 }, { 7, 3, 2 }, { 3, 3, 2 }, { -2, 0, 3 }, { 0, 0, 3 }, { 1, 1, 4 } };

    for (const auto& s : steps)
    {
        sampler->setKit (s.request);
        EXPECT_EQ (sampler->getKit(), s.kit) << s.request;
        EXPECT_EQ (sampler->getNumKitBuilds(), s.builds) << s.request;
    }
}

// Kits asked for in quick succession are decoded off the asking thread and only the last is
// swapped in; a prepare meanwhile supersedes what the loader still decodes.
TEST (DrumSampler, OfKitsRequestedWhileOneDecodesTheLastWins)
{
    // Polls until the loader is idle and returns false after 60 seconds, so that a stuck loader
    // fails the test instead of hanging it.
    const auto waitForLoader = [] (const DrumSampler& sampler) {
        const auto deadline = nowSeconds() + 60.0;

        while (sampler.isKitLoading() && nowSeconds() < deadline)
            std::this_thread::yield();

        return ! sampler.isKitLoading();
    };

    auto sampler = std::make_unique<DrumSampler>();
    sampler->prepare (48000.0);
    // Unlike requestKit, prepare has the kit loaded by the time it returns, which gives a known
    // starting point.
    ASSERT_EQ (sampler->getLoadedKit(), 0);
    const int builds = sampler->getNumKitBuilds();

    for (const int kit : { 1, 2, 3 })
        sampler->requestKit (kit);

    // The choice is made at once; the pads still play the old kit until the decode is done.
    EXPECT_EQ (sampler->getKit(), 3);
    EXPECT_EQ (sampler->getNumKitBuilds(), builds);

    ASSERT_TRUE (waitForLoader (*sampler));
    EXPECT_EQ (sampler->getLoadedKit(), 3);
    // Three requests add a single build: kits 1 and 2 were overtaken and are not counted.
    EXPECT_EQ (sampler->getNumKitBuilds(), builds + 1);

    // A request back to the playing kit while another decodes wins too.
    sampler->requestKit (1);
    sampler->requestKit (3);
    ASSERT_TRUE (waitForLoader (*sampler));
    EXPECT_EQ (sampler->getLoadedKit(), 3);

    // A prepare builds the chosen kit itself; a request it overtook never lands after it.
    sampler->requestKit (2);
    sampler->prepare (44100.0);
    ASSERT_TRUE (waitForLoader (*sampler));
    EXPECT_EQ (sampler->getLoadedKit(), 2);
    // The kit number alone cannot tell the two builds apart, as the request and the prepare both
    // asked for kit 2. The engine's rate shows that the prepare's settings stand.
    EXPECT_EQ (sampler->getEngine().getSampleRate(), 44100.0);
}

TEST (DrumSampler, PrepareRebuildsOnlyForANewRate)
{
    struct Step
    {
        double rate;
        int builds;
        double engineRate;
    };

    // The steps run in order on one sampler and the builds add up. Rates of zero or below are
    // ignored and leave the engine at its initial 48000. The rate next to 44100 differs by less
    // than 1e-11, which counts as the same rate and builds nothing.
    const Step steps[] = {
        { 0.0, 0, 48000.0 },
        { -1.0, 0, 48000.0 },
        { 48000.0, 1, 48000.0 },
        { 48000.0, 1, 48000.0 },
        { 44100.0, 2, 44100.0 },
        { std::nextafter (44100.0, 1.0e9), 2, 44100.0 },
        { 96000.0, 3, 96000.0 },
    };

    auto sampler = std::make_unique<DrumSampler>();
    EXPECT_FALSE (sampler->isKitLoaded());

    for (const auto& s : steps)
    {
        sampler->prepare (s.rate);
        EXPECT_EQ (sampler->getNumKitBuilds(), s.builds) << s.rate;
        // Compared with a tolerance, so it does not matter which of the two nearly equal rates the
        // engine holds.
        EXPECT_NEAR (sampler->getEngine().getSampleRate(), s.engineRate, 1.0e-6) << s.rate;
        EXPECT_EQ (sampler->isKitLoaded(), s.builds > 0) << s.rate;
    }
}

TEST (DrumSampler, BeforePrepareItOnlyClearsAndPrepareDropsQueuedHits)
{
    auto sampler = std::make_unique<DrumSampler>();
    juce::AudioBuffer<float> buffer (2, 512);

    // Filled with ones so that cleared frames can be told from untouched ones.
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 1.0f, 512);

    sampler->trigger (0, 1.0f);
    sampler->renderBlock (buffer, 256);

    // The first 256 frames are replaced, the rest left alone; the hit found no pad.
    for (int c = 0; c < 2; ++c)
        for (int j = 0; j < 512; ++j)
            ASSERT_EQ (buffer.getSample (c, j), j < 256 ? 0.0f : 1.0f) << c << " " << j;

    EXPECT_EQ (sampler->getEngine().getNumActiveVoices(), 0);

    // A hit still waiting when the device is prepared is dropped.
    sampler->trigger (1, 1.0f);
    sampler->prepare (48000.0);
    // With impulse pads in place, a hit that survived the prepare would appear as a sample of 2
    // from pad 1.
    sampler->swapInPads (impulsePads());
    sampler->renderBlock (buffer, 512);
    EXPECT_TRUE (impulses (buffer, 512).empty());
    EXPECT_EQ (sampler->getEngine().getNumActiveVoices(), 0);
}

TEST (DrumSampler, RenderBlockReplacesOnlyTheBlock)
{
    auto sampler = preparedSampler();
    juce::AudioBuffer<float> buffer (2, 300);
    juce::FloatVectorOperations::fill (buffer.getWritePointer (0), 0.5f, 300);
    juce::FloatVectorOperations::fill (buffer.getWritePointer (1), 0.5f, 300);

    // Lengths of zero and below must leave the buffer as it is, without even clearing it.
    sampler->renderBlock (buffer, 0);
    sampler->renderBlock (buffer, -3);
    EXPECT_EQ (buffer.getSample (0, 0), 0.5f);

    sampler->renderBlock (buffer, 100);
    // Frames 99 and 100 lie on either side of the block's end: the last one replaced and the first
    // one kept.
    EXPECT_EQ (buffer.getSample (1, 99), 0.0f);
    EXPECT_EQ (buffer.getSample (1, 100), 0.5f);

    // A block longer than the buffer fills the buffer and no further.
    sampler->renderBlock (buffer, 1000);
    EXPECT_EQ (buffer.getSample (0, 299), 0.0f);
}

//==============================================================================
TEST (DrumSampler, TriggerClampsVelocityAndIgnoresPadsOutOfRange)
{
    struct Case
    {
        int pad;
        float velocity;
        int expectedMidiVelocity; // 0: no voice
    };

    // Velocity is limited to 0..1, scaled to 127 and rounded, but never falls below 1, so the
    // softest hit still starts a voice: 0.5 gives 63.5 and so 64, 0.3 gives 38.1 and so 38, and -2
    // gives 1.
    const Case cases[] = {
        { 16, 1.0f, 0 },
        { -1, 1.0f, 0 },
        { 0, 0.0f, 1 },
        { 0, -2.0f, 1 },
        { 0, 5.0f, 127 },
        { 15, 0.5f, 64 },
        { 4, 0.3f, 38 },
    };

    // One sampler for all cases: preparing builds a whole kit.
    auto sampler = preparedSampler();

    for (const auto& c : cases)
    {
        // Frees the voices of the previous case, so that the new hit is the only active voice and
        // sits in slot 0.
        restartWithImpulsePads (*sampler);
        juce::AudioBuffer<float> buffer (2, 256);

        sampler->trigger (c.pad, c.velocity);
        sampler->renderBlock (buffer, 256);

        const auto& engine = sampler->getEngine();

        if (c.expectedMidiVelocity == 0)
        {
            EXPECT_EQ (engine.getNumActiveVoices(), 0) << c.pad;
            continue;
        }

        ASSERT_EQ (engine.getNumActiveVoices(), 1) << c.velocity;
        EXPECT_EQ (engine.getVoice (0).pad, c.pad);
        // The gain follows the rounded velocity rather than the one passed in: for 0.5 it is the
        // gain of 64 / 127, about 0.504.
        EXPECT_FLOAT_EQ (engine.getVoice (0).gain, DrumEngine::velocityToGain ((float) c.expectedMidiVelocity / 127.0f)) << c.velocity;
    }
}

TEST (DrumSampler, HitsKeepTheirSpacingInTheNextBlock)
{
    struct Case
    {
        double gapSeconds;
        int expectedGap;
    };

    // At 48 kHz the gaps are 0.005 * 48000 = 240 frames, 0.0001 * 48000 = 4.8, rounded to 5, and
    // 0.02 * 48000 = 960.
    const Case cases[] = { { 0.005, 240 }, { 0.0001, 5 }, { 0.02, 960 } };

    auto sampler = preparedSampler();

    for (const auto& c : cases)
    {
        restartWithImpulsePads (*sampler);
        // Read once, so that both stamps are relative to the same instant and the time between the
        // two calls does not enter the gap.
        const double now = nowSeconds();

        // Two hits of the last block period, gap apart.
        sampler->trigger (0, 1.0f, now - 0.001 - c.gapSeconds);
        sampler->trigger (1, 1.0f, now - 0.001);

        juce::AudioBuffer<float> buffer (2, 2048);
        sampler->renderBlock (buffer, 2048);
        const auto found = impulses (buffer, 2048);

        ASSERT_EQ (found.size(), 2u) << c.gapSeconds;
        EXPECT_EQ (found[0].second, 1.0f);
        EXPECT_EQ (found[1].second, 2.0f);
        // A hit pushed to the start of the block would sit at frame 0 and its distance to the next
        // would no longer be the real one.
        EXPECT_GT (found[0].first, 0);
        // One frame of slack, because the two times are each turned into a whole frame.
        EXPECT_NEAR (found[1].first - found[0].first, c.expectedGap, 1) << c.gapSeconds;

        // Both channels carry the hits.
        EXPECT_EQ (buffer.getSample (1, found[1].first), 2.0f);
    }
}

TEST (DrumSampler, HitsAtOnePositionPlayInTheOrderTheyCame)
{
    auto sampler = preparedSampler();

    // Both orders are tried, so that sorting by pad number could not pass for keeping the order of
    // arrival.
    for (const auto& order : { std::pair { 3, 5 }, std::pair { 5, 3 } })
    {
        restartWithImpulsePads (*sampler);
        // One stamp shared by both hits puts them on the same frame.
        const double stamp = nowSeconds() - 0.002;
        sampler->trigger (order.first, 1.0f, stamp);
        sampler->trigger (order.second, 1.0f, stamp);

        juce::AudioBuffer<float> buffer (2, 512);
        sampler->renderBlock (buffer, 512);
        const auto found = impulses (buffer, 512);

        // The two impulses fall together and add up: pads 3 and 5 give 4 + 6 = 10, which is 3 + 5
        // + 2. The sum is the same for either order, so the order itself is read from the voices
        // below.
        ASSERT_EQ (found.size(), 1u);
        EXPECT_EQ (found[0].second, (float) (order.first + order.second + 2));

        const auto& engine = sampler->getEngine();
        EXPECT_EQ (engine.getVoice (0).pad, order.first);
        EXPECT_EQ (engine.getVoice (1).pad, order.second);
        // The serial grows with each voice started, so the lower one began first.
        EXPECT_LT (engine.getVoice (0).startSerial, engine.getVoice (1).startSerial);
    }
}

TEST (DrumSampler, RenderingBlocksWithHitsNeverAllocates)
{
    if (! bramble::test::ScopedAllocationCounter::isAvailable())
        GTEST_SKIP() << "allocation hooks are not available under the sanitizers";

    // The sampler and the buffer are created before any counter exists, so their own allocations
    // stay out of the total.
    auto sampler = preparedSampler();
    juce::AudioBuffer<float> buffer (2, 512);
    size_t allocations = 0;

    for (int block = 0; block < 400; ++block)
    {
        // A new counter for each block, read at the end of the same pass while it is still alive.
        const bramble::test::ScopedAllocationCounter counter;

        // Many hits in one block period, then the block: neither the queue nor the block's
        // note buffer may grow.
        const int hits = block % 50 == 0 ? 200 : 3;

        for (int h = 0; h < hits; ++h)
            sampler->trigger ((block + h) % 16, 0.8f);

        sampler->renderBlock (buffer, 256);
        allocations += counter.count();
    }

    EXPECT_EQ (allocations, 0u);
    // Guards against an empty success: if the hits had started no voices, there would have been
    // nothing to allocate for.
    EXPECT_GT (sampler->getEngine().getNumActiveVoices(), 0);
}

TEST (DrumSampler, PadNotesMayBeReadWhileTheKitChanges)
{
    // Left unprepared, so each setKit below only changes the stored choice. That makes 20000
    // changes quick and gives the reader many chances to meet one halfway.
    auto sampler = std::make_unique<DrumSampler>();
    // Both are shared between the threads. The reader only counts wrong notes, and the total is
    // checked here once it has finished.
    std::atomic<bool> done { false };
    std::atomic<int> wrong { 0 };

    // Pad 14 is a hat (42) in every kit but the trap kit's 808 (35).
    std::thread reader ([&] {
        while (! done.load())
        {
            const int note = sampler->gmNoteForPad (14);
            wrong += note == 42 || note == 35 ? 0 : 1;
        }
    });

    for (int i = 0; i < 20000; ++i)
        sampler->setKit (i % 4);

    // Has to be set before the join, as the reader loops until it sees it.
    done = true;
    reader.join();
    EXPECT_EQ (wrong.load(), 0);
}

//==============================================================================
TEST (DrumSampler, LayeredPadsWithoutRecordingsAreSilent)
{
    // An unknown stem gives a pad without layers that still carries the choke group passed in.
    const auto pad = DrumSampler::loadLayeredPad ("no_such_stem", 4, 3, 1, 48000.0);
    EXPECT_TRUE (pad.layers.empty());
    EXPECT_EQ (pad.chokeGroup, 1);
    EXPECT_FALSE (pad.selfChoke);
    EXPECT_EQ (pad.gain, 1.0f);

    // Without a stem the arguments are not applied at all: the group stays 0 although 1 is passed.
    const auto none = DrumSampler::loadLayeredPad (nullptr, 4, 3, 1, 48000.0);
    EXPECT_TRUE (none.layers.empty());
    EXPECT_EQ (none.chokeGroup, 0);
}

TEST (DrumSampler, BuiltInKitsLoadTheirLayersAndPlay)
{
    if (! haveRealKits())
        GTEST_SKIP() << "the drum recordings are not compiled into this build";

    struct Case
    {
        const char* stem;
        int layers;
        // The expected upper velocity of each layer, softest first.
        std::vector<float> bounds;
    };

    // The softest layer reaches up to 0.3 and the others share the remaining 0.7 equally. Four
    // layers end at 0.3, 0.533, 0.767 and 1, three at 0.3, 0.65 and 1, and a single layer covers
    // the whole range.
    const Case cases[] = {
        { "tk_ks", 4, { 0.3f, 0.3f + 0.7f / 3.0f, 0.3f + 1.4f / 3.0f, 1.0f } },
        { "pb_crash", 3, { 0.3f, 0.65f, 1.0f } },
        { "ht_808", 1, { 1.0f } },
    };

    for (const auto& c : cases)
    {
        const auto pad = DrumSampler::loadLayeredPad (c.stem, c.layers, 3, 0, 48000.0);
        // Stops on a mismatch, since the loop below uses the layer index to read c.bounds.
        ASSERT_EQ ((int) pad.layers.size(), c.layers) << c.stem;

        for (size_t i = 0; i < pad.layers.size(); ++i)
        {
            EXPECT_NEAR (pad.layers[i].maxVelocity, c.bounds[i], 1.0e-6f) << c.stem << " " << i;
            EXPECT_EQ (pad.layers[i].brightnessRef, pad.layers[i].maxVelocity);
            EXPECT_FALSE (pad.layers[i].roundRobins.empty());
        }
    }

    for (int k = 0; k < DrumSampler::kNumKits; ++k)
    {
        auto sampler = std::make_unique<DrumSampler>();
        // Chosen before the prepare, so only this kit is built, and at 44.1 kHz the 48 kHz
        // recordings have to be resampled as well.
        sampler->setKit (k);
        sampler->prepare (44100.0);

        for (int p = 0; p < DrumSampler::kNumPads; ++p)
            EXPECT_FALSE (sampler->getEngine().getPad (p).layers.empty()) << k << " " << p;

        // The hit may land anywhere in the first block (its time stamp follows a long kit
        // build); the kick's body sounds by the end of the second.
        sampler->trigger (12, 1.0f, nowSeconds() - 0.001);
        juce::AudioBuffer<float> buffer (2, 1024);
        // The loudest sample of channel 0 over both blocks, 2048 frames or about 46 ms. The
        // threshold below is low and only tells sound from silence.
        float peak = 0.0f;

        for (int block = 0; block < 2; ++block)
        {
            sampler->renderBlock (buffer, 1024);
            peak = std::max (peak, buffer.getMagnitude (0, 0, 1024));
        }

        EXPECT_GT (peak, 0.01f) << k;
    }
}

} // namespace
