/*
 * Asks for track counts inside and outside the allowed range and checks that the first track stays
 * the same object throughout.
 */
#include "EngineHarness.h"

#include <gtest/gtest.h>

namespace
{

TEST (LoopEngineTrackCount, AddsOrRemovesTracksAtTheEndWithinItsLimits)
{
    bramble::test::EngineHarness h (1000.0, 64, 3);
    h.fillLoop (2, 100, bramble::test::EngineHarness::stepCode);
    auto* first = h.engine.getTrack (0);

    // Wanted and resulting counts, run in order on one engine: 0 and -4 become 1, and 1000 becomes
    // kMaxTracks. The step to 2 drops the track that holds a loop.
    const std::pair<int, int> cases[] = { { 5, 5 }, { 2, 2 }, { 0, 1 }, { -4, 1 }, { 1000, LoopEngine::kMaxTracks } };

    for (const auto& [wanted, expected] : cases)
    {
        h.engine.setTrackCount (wanted);
        EXPECT_EQ (h.engine.getNumTracks(), expected) << wanted;
        EXPECT_EQ (h.engine.getTrack (0), first) << wanted;
    }
}

} // namespace
