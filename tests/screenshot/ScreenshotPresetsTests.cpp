/*
 * Pins the built-in screenshot scenes and demo tracks to literal tables, so that a changed value
 * in either shows up as a failed comparison. The scene tests cover a default-constructed
 * SceneConfig, the eight presets in order, and the independence of the lists that separate calls
 * return. The track test covers how the recipe list is cut or repeated to the requested count.
 * Floats are compared exactly, so a table entry has to be the same float literal as the value it
 * checks.
 */
#include "screenshot/ScreenshotPresets.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using bramble::screenshot::SceneConfig;
using bramble::screenshot::TrackRecipe;

// Compares field by field with EXPECT, so one call reports every field that differs. Of the tracks
// only the number is compared, which is enough for presets, whose track lists are empty.
void expectSameScene (const SceneConfig& a, const SceneConfig& b)
{
    EXPECT_EQ (a.name, b.name);
    EXPECT_EQ (a.title, b.title);
    EXPECT_EQ (a.width, b.width);
    EXPECT_EQ (a.height, b.height);
    EXPECT_EQ (a.scale, b.scale);
    EXPECT_EQ (a.numTracks, b.numTracks);
    EXPECT_EQ (a.tracksPerRow, b.tracksPerRow);
    EXPECT_EQ (a.rowHeight, b.rowHeight);
    EXPECT_EQ (a.showPads, b.showPads);
    EXPECT_EQ (a.padPanelMode, b.padPanelMode);
    EXPECT_EQ (a.padSplitOrientation, b.padSplitOrientation);
    EXPECT_EQ (a.padSplitFraction, b.padSplitFraction);
    EXPECT_EQ (a.immersive, b.immersive);
    EXPECT_EQ (a.time, b.time);
    EXPECT_EQ (a.tracks.size(), b.tracks.size());
}

//==============================================================================
TEST (ScreenshotPresets, ADefaultSceneIsAFullHdWindowWithFourTracksAndPadsBelow)
{
    // Nothing is set here, so these are the values a scene keeps for each field that its creator
    // leaves alone.
    const SceneConfig scene;

    EXPECT_EQ (scene.name, "shot");
    EXPECT_TRUE (scene.title.isEmpty());
    EXPECT_EQ (scene.width, 1920);
    EXPECT_EQ (scene.height, 1080);
    EXPECT_EQ (scene.scale, 1.0f);
    EXPECT_EQ (scene.numTracks, 4);
    EXPECT_EQ (scene.tracksPerRow, 0);
    EXPECT_EQ (scene.rowHeight, 0);
    EXPECT_TRUE (scene.showPads);
    EXPECT_EQ (scene.padPanelMode, 0);
    EXPECT_EQ (scene.padSplitOrientation, 0);
    EXPECT_EQ (scene.padSplitFraction, 0.4f);
    EXPECT_FALSE (scene.immersive);
    EXPECT_EQ (scene.time, 2.3f);
    EXPECT_TRUE (scene.tracks.empty());
}

TEST (ScreenshotPresets, TheEightScenesComeInTableOrderWithTheirLayoutSizes)
{
    // Filled by position, so a member added in the middle shifts the values of every row below.
    struct Row
    {
        const char* name;
        const char* title;
        int width, height;
        float scale;
        int numTracks, tracksPerRow, rowHeight, orientation;
        float fraction;
        // Expected size before scaling: for tablet10-landscape 2560 / 1.45 is about 1765.5 and
        // gives 1766, while 1600 / 1.45 is about 1103.4 and gives 1103.
        int componentWidth, componentHeight;
    };

    const Row rows[] = {
        { "desktop-4k", "Sunset Jam", 3840, 2160, 1.6f, 8, 4, 0, 1, 0.30f, 2400, 1350 },
        { "desktop-1080", "Sunset Jam", 1920, 1080, 1.0f, 4, 4, 0, 1, 0.34f, 1920, 1080 },
        { "tablet10-landscape", "Rooftop Set", 2560, 1600, 1.45f, 6, 3, 0, 1, 0.34f, 1766, 1103 },
        { "tablet7-landscape", "Rooftop Set", 1920, 1200, 1.25f, 4, 3, 0, 1, 0.36f, 1536, 960 },
        { "tablet-portrait", "Rooftop Set", 1600, 2560, 1.45f, 6, 2, 0, 0, 0.34f, 1103, 1766 },
        { "phone-landscape", "Busk Loop", 2340, 1080, 2.2f, 4, 2, 260, 1, 0.30f, 1064, 491 },
        { "phone-portrait-pads-bottom", "Busk Loop", 1080, 1920, 2.6f, 3, 1, 360, 0, 0.34f, 415, 738 },
        { "phone-portrait-pads-top", "Busk Loop", 1080, 1920, 2.6f, 4, 1, 0, 2, 0.38f, 415, 738 },
    };

    const auto presets = bramble::screenshot::defaultPresets();
    // Has to stop the test on a mismatch, since the loop uses one index for both lists.
    ASSERT_EQ (presets.size(), std::size (rows));

    for (size_t i = 0; i < presets.size(); ++i)
    {
        const auto& p = presets[i];
        const auto& r = rows[i];
        SCOPED_TRACE (r.name);

        EXPECT_EQ (p.name, r.name);
        EXPECT_EQ (p.title, r.title);
        EXPECT_EQ (p.width, r.width);
        EXPECT_EQ (p.height, r.height);
        EXPECT_EQ (p.scale, r.scale);
        EXPECT_EQ (p.numTracks, r.numTracks);
        EXPECT_EQ (p.tracksPerRow, r.tracksPerRow);
        EXPECT_EQ (p.rowHeight, r.rowHeight);
        EXPECT_EQ (p.padSplitOrientation, r.orientation);
        EXPECT_EQ (p.padSplitFraction, r.fraction);
        EXPECT_TRUE (p.showPads);
        EXPECT_EQ (p.padPanelMode, 0);
        EXPECT_FALSE (p.immersive);
        EXPECT_EQ (p.time, 2.3f);
        EXPECT_TRUE (p.tracks.empty());

        // The main component's size: each side over the scale in single precision, rounded.
        EXPECT_EQ ((int) std::nearbyint ((float) p.width / p.scale), r.componentWidth);
        EXPECT_EQ ((int) std::nearbyint ((float) p.height / p.scale), r.componentHeight);
    }
}

// Changes the first list in three ways (a renamed scene, added tracks, a removed entry) and
// expects neither the list fetched before the changes nor one fetched after them to show any of
// it. This would fail if the calls handed out shared data.
TEST (ScreenshotPresets, EveryCallGivesAnEqualListOfItsOwn)
{
    auto first = bramble::screenshot::defaultPresets();
    const auto second = bramble::screenshot::defaultPresets();

    ASSERT_EQ (first.size(), second.size());

    for (size_t i = 0; i < first.size(); ++i)
        expectSameScene (first[i], second[i]);

    first[0].name = "changed";
    first[1].tracks = bramble::screenshot::defaultTrackRecipes (2);
    first.pop_back();

    const auto third = bramble::screenshot::defaultPresets();
    // The sizes are asserted before the indexing below, and 8 also shows that pop_back shortened
    // only the first list.
    ASSERT_EQ (second.size(), 8u);
    ASSERT_EQ (third.size(), 8u);
    EXPECT_EQ (second[0].name, "desktop-4k");
    EXPECT_TRUE (second[1].tracks.empty());

    for (size_t i = 0; i < third.size(); ++i)
        expectSameScene (third[i], second[i]);

    // The same check for the recipes: the edited entry belongs to the caller, and a new call still
    // starts with "Keystep".
    auto recipes = bramble::screenshot::defaultTrackRecipes (1);
    recipes[0].midiIn = "changed";
    EXPECT_EQ (bramble::screenshot::defaultTrackRecipes (1)[0].midiIn, "Keystep");
}

//==============================================================================
TEST (ScreenshotTrackRecipes, TheEightDemoTracksRepeatForLongerLists)
{
    // One full cycle of the demo tracks, filled by position. In every row beats is four times
    // seconds, as in 16 with 4.0 or 32 with 8.0, and row 2 has both at zero.
    const TrackRecipe rows[] = {
        { 4, 0.42f, 0.62f, 0.0f, 1.0f, false, 16, 4.0, "Keystep", 1, "Minilogue", 1 },
        { 3, 0.68f, 0.55f, 0.0f, 1.0f, false, 16, 4.0, "MPK Mini", 1, "Digitakt", 2 },
        { 2, 0.5f, 0.0f, 0.72f, 1.0f, false, 0, 0.0, "Launchpad", 10, "TR-8S", 10 },
        { 4, 0.2f, 0.48f, 0.0f, 0.82f, false, 8, 2.0, "", 0, "Volca Bass", 1 },
        { 5, 0.0f, 0.0f, 0.0f, 1.0f, false, 16, 4.0, "BeatStep", 2, "", 0 },
        { 4, 0.85f, 0.5f, 0.0f, 0.7f, true, 8, 2.0, "", 0, "", 0 },
        { 4, 0.33f, 0.58f, 0.0f, 0.92f, false, 32, 8.0, "Keystep", 3, "Minilogue", 3 },
        { 5, 0.0f, 0.0f, 0.0f, 1.0f, false, 16, 4.0, "MPK Mini", 4, "Digitakt", 4 },
    };

    struct Case
    {
        int count;
        // Indexes into the table above, in the order the recipes are expected.
        std::vector<int> rows;
    };

    // A count of zero or below gives an empty list, 3 takes the first three rows, and 10 runs
    // through all eight and starts again with rows 0 and 1.
    for (const auto& c : { Case { 0, {} }, Case { -3, {} }, Case { 3, { 0, 1, 2 } }, Case { 8, { 0, 1, 2, 3, 4, 5, 6, 7 } },
                           Case { 10, { 0, 1, 2, 3, 4, 5, 6, 7, 0, 1 } } })
    {
        const auto recipes = bramble::screenshot::defaultTrackRecipes (c.count);
        // Guards c.rows[i] below against a list longer than expected.
        ASSERT_EQ (recipes.size(), c.rows.size()) << c.count;

        for (size_t i = 0; i < recipes.size(); ++i)
        {
            const auto& got = recipes[i];
            const auto& want = rows[c.rows[i]];
            SCOPED_TRACE (testing::Message() << c.count << " recipes, entry " << i);

            EXPECT_EQ (got.state, want.state);
            EXPECT_EQ (got.position, want.position);
            EXPECT_EQ (got.playLevel, want.playLevel);
            EXPECT_EQ (got.inputLevel, want.inputLevel);
            EXPECT_EQ (got.gain, want.gain);
            EXPECT_EQ (got.muted, want.muted);
            EXPECT_EQ (got.beats, want.beats);
            EXPECT_EQ (got.seconds, want.seconds);
            EXPECT_EQ (got.midiIn, want.midiIn);
            EXPECT_EQ (got.midiInChannel, want.midiInChannel);
            EXPECT_EQ (got.midiOut, want.midiOut);
            EXPECT_EQ (got.midiOutChannel, want.midiOutChannel);
        }
    }
}

} // namespace
