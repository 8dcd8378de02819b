/*
 * Saves small projects to scratch folders and has them planned, once through ProjectLoadPlanner
 * and once by calling planProjectLoad directly, so that the two answers can be compared. Each
 * project goes from savedProject to a project.xml, and from there through the metadata reader to
 * the plan. Both routes use the same limits, since different ones could give different plans.
 */
#include "ProjectTestTools.h"
#include "projects/ProjectLoadPlanner.h"
#include "projects/ProjectSave.h"

#include <gtest/gtest.h>

namespace
{
namespace PP = bramble::ProjectPersistence;
using bramble::ProjectLoadPlanner;

PP::LoadLimits limits()
{
    PP::LoadLimits l;
    l.maxLoopSamples = 48000 * 600;
    l.initialLoopSamples = 48000;
    // The cast comes before the shift, so the budget of 1,073,741,824 bytes is worked out in 64
    // bits.
    l.budgetBytes = (juce::int64) 1 << 30;
    return l;
}

/** A saved project of tracks tracks of samples samples each. */
juce::File savedProject (const juce::String& name, int tracks, int samples)
{
    PP::ProjectSnapshot snapshot;
    snapshot.trackCount = tracks;
    snapshot.sampleRate = 48000.0;

    for (int i = 0; i < tracks; ++i)
        snapshot.tracks.push_back (bramble::test::makeTrack (i, 2, samples, i + 1));

    const auto folder = bramble::test::makeScratchFolder (name);
    // The folder is passed twice because it is both where the files go and what the Live set is
    // named after.
    return PP::saveProject (snapshot, folder, folder).projectFile;
}
} // namespace

//==============================================================================
TEST (ProjectLoadPlanner, GivesThePlanOnceAndTheReadersErrorAsThePlanWouldSay)
{
    const auto xml = savedProject ("planner-good", 3, 4800);
    const auto broken = bramble::test::makeScratchFolder ("planner-broken").getChildFile ("project.xml");
    // This is well-formed XML with the wrong root tag, so the reader has to refuse the content,
    // not a missing file.
    ASSERT_TRUE (broken.replaceWithText ("<not-a-project/>"));

    {
        ProjectLoadPlanner planner (xml, 2, limits());
        auto planned = planner.take (true);
        ASSERT_TRUE (planned.has_value());
        ASSERT_TRUE (planned->metadata.ok) << planned->metadata.error;
        ASSERT_TRUE (planned->plan.ok) << planned->plan.error;

        // The same plan as one made on the caller's thread.
        const auto direct = PP::planProjectLoad (planned->metadata, xml.getParentDirectory(), limits());
        ASSERT_EQ (planned->plan.entries.size(), 3u);
        EXPECT_EQ (planned->plan.bytes, direct.bytes);

        for (const auto& e : planned->plan.entries)
            EXPECT_EQ (e.lengthSamples, 4800);

        EXPECT_FALSE (planner.take (false).has_value());
        EXPECT_FALSE (planner.take (true).has_value()) << "taken once, and a second wait returns";
        EXPECT_TRUE (planned->emptyTracks.tracks.empty()) << "no engine, no tracks";
    }

    // Given the engine, the tracks the project needs beyond the engine's are made too.
    {
        LoopEngine engine;
        engine.prepareForOfflineRender (48000.0, 256);
        engine.prepareLoopBuffer (false);
        // The project has 3 tracks and the count passed for the engine is 1, so 2 are made. The
        // engine is declared before the planner and so outlives it.
        ProjectLoadPlanner planner (xml, 2, limits(), &engine, 1);
        const auto planned = planner.take (true);
        ASSERT_TRUE (planned.has_value());
        ASSERT_EQ (planned->emptyTracks.tracks.size(), 2u);
        EXPECT_EQ (planned->emptyTracks.tracks[0]->getCapacity(), engine.getInitialLoopSamples());
    }

    ProjectLoadPlanner planner (broken, 2, limits());
    const auto planned = planner.take (true);
    ASSERT_TRUE (planned.has_value());
    EXPECT_FALSE (planned->metadata.ok);
    // The expected text comes from the reader itself, so rewording the error there does not break
    // this test.
    EXPECT_EQ (planned->metadata.error, PP::loadProjectMetadata (broken, 2).error);
    EXPECT_FALSE (planned->plan.ok);
}

// A planner given up (a new load, a quit) ends at the next header it would read.
TEST (ProjectLoadPlanner, AGivenUpPlanStopsBeforeTheNextHeaderAndIsNotOk)
{
    const auto xml = savedProject ("planner-cancel", 4, 480);
    const auto metadata = PP::loadProjectMetadata (xml, 2);
    ASSERT_TRUE (metadata.ok);

    // The flag is set before the call, so the plan stops at its first header on every run and the
    // result does not depend on timing.
    const std::atomic<bool> cancelled { true };
    const auto plan = PP::planProjectLoad (metadata, xml.getParentDirectory(), limits(), &cancelled);
    EXPECT_FALSE (plan.ok);
    EXPECT_EQ (plan.error, "the load was given up");

    // Destroyed at once, untaken: the thread ends and nothing is left waiting.
    for (int i = 0; i < 20; ++i)
        ProjectLoadPlanner (xml, 2, limits());
}
