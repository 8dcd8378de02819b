/*
 * Stages screenshot scenes on a hosted MainComponent and checks what ends up in the engine and on
 * screen. A test builds a SceneConfig from positional recipes, hands it to buildScreenshotScene,
 * then reads the result back from the engine's track atomics and, through Access, from tiles,
 * sliders, pads and flags. Table cases mix ordinary values with out-of-range and non-finite ones.
 * Anything a scene acts on, such as slider ranges, grid size or a visible overlay, has to be
 * prepared before the staging call.
 */
#include "MainComponentFixture.h"

#include "core/AppSettings.h"
#include "screenshot/ScreenshotPresets.h"
#include "ui/PadGridPad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace
{

using Access = MainComponentTestAccess;
using bramble::screenshot::SceneConfig;
using bramble::screenshot::TrackRecipe;
using bramble::test::HostedMain;
using State = LoopStateMachine::State;

constexpr auto kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr auto kInfinity = std::numeric_limits<double>::infinity();

// The arguments are positional, and four neighbouring floats convert into one another silently, so
// keep the order position, play level, input level, gain. MIDI and mute fields keep their
// defaults; a test that needs them sets them on the returned recipe.
TrackRecipe recipe (int state, float position, float playLevel, float inputLevel, float gain, int beats, double seconds)
{
    TrackRecipe r;
    r.state = state;
    r.position = position;
    r.playLevel = playLevel;
    r.inputLevel = inputLevel;
    r.gain = gain;
    r.beats = beats;
    r.seconds = seconds;
    return r;
}

// The track count is passed separately from the list because the two may disagree: a later test
// depends on asking for more or fewer tracks than there are recipes.
SceneConfig sceneWith (std::vector<TrackRecipe> tracks, int numTracks)
{
    SceneConfig scene;
    scene.numTracks = numTracks;
    scene.tracks = std::move (tracks);
    return scene;
}

//==============================================================================
TEST (MainComponentScene, RecipesBecomeTheTracksStagedAtomics)
{
    struct Case
    {
        const char* name;
        TrackRecipe r;
        // Expected sample counts at 48 kHz. A 4.0 s loop is 192000 samples, so position 0.42 puts
        // the play head at 80640. A recording track has no length yet, so its position is a share
        // of the whole capacity: 0.5 of 1440000 gives a write position of 720000. Lengths of zero,
        // below zero or not finite end up as 1 sample.
        int length, playPosition, writePosition;
        // Levels don't always pass through: empty and armed tracks read 0 although their recipes
        // ask for 0.5. A NaN level becomes 0 and a NaN gain becomes 1.0.
        float playLevel, inputLevel, gain;
    };

    // 30 s of capacity at 48 kHz: 1440000 samples.
    const Case cases[] = {
        { "playing", recipe (4, 0.42f, 0.62f, 0, 1.0f, 16, 4.0), 192000, 80640, 0, 0.62f, 0, 1.0f },
        { "overdub", recipe (3, 0.68f, 0.55f, 0, 1.0f, 16, 4.0), 192000, 130560, 0, 0.55f, 0, 1.0f },
        { "recording", recipe (2, 0.5f, 0.3f, 0.72f, 1.0f, 0, 0.0), 0, 0, 720000, 0, 0.72f, 1.0f },
        { "playing, gain", recipe (4, 0.2f, 0.48f, 0, 0.82f, 8, 2.0), 96000, 19200, 0, 0.48f, 0, 0.82f },
        { "stopped", recipe (5, 0, 0, 0, 1.0f, 16, 4.0), 192000, 0, 0, 0, 0, 1.0f },
        { "empty", recipe (0, 0.5f, 0.5f, 0.5f, 1.0f, 0, 4.0), 0, 0, 0, 0, 0, 1.0f },
        { "armed", recipe (1, 0.5f, 0.5f, 0.5f, 1.0f, 0, 4.0), 0, 0, 0, 0, 0, 1.0f },
        { "position past the end", recipe (4, 1.5f, 0, 0, 1.0f, 0, 4.0), 192000, 192000, 0, 0, 0, 1.0f },
        { "position before the start", recipe (4, -0.2f, 0, 0, 1.0f, 0, 4.0), 192000, 0, 0, 0, 0, 1.0f },
        { "longer than the capacity", recipe (4, 0, 0, 0, 1.0f, 0, 100.0), 1440000, 0, 0, 0, 0, 1.0f },
        { "no length", recipe (5, 0, 0, 0, 1.0f, 0, 0.0), 1, 0, 0, 0, 0, 1.0f },
        { "recording past the end", recipe (2, 1.5f, 0, 0, 1.0f, 0, 0.0), 0, 0, 1440000, 0, 0, 1.0f },
        { "position not a number", recipe (4, kNaN, kNaN, 0, kNaN, 0, kInfinity), 1, 0, 0, 0, 0, 1.0f },
        { "recording not a number", recipe (2, kNaN, 0, kNaN, 1.0f, 0, -kInfinity), 0, 0, 0, 0, 0, 1.0f },
        { "length not a number", recipe (4, 0.5f, 0, 0, 1.0f, 0, (double) kNaN), 1, 0, 0, 0, 0, 1.0f },
        { "negative length", recipe (4, 0.5f, 0, 0, 1.0f, 0, -3.0), 1, 0, 0, 0, 0, 1.0f },
    };

    // One scene, one recipe a track.
    std::vector<TrackRecipe> recipes;

    // Case i becomes track i, so the order of the table is what ties a recipe to its expectations
    // in the loop below.
    for (const auto& c : cases)
        recipes.push_back (c.r);

    HostedMain h;
    h.main->buildScreenshotScene (sceneWith (recipes, (int) recipes.size()));
    // Fatal on purpose: the loop below dereferences getTrack for all these indexes.
    ASSERT_EQ (h.engine.getNumTracks(), (int) recipes.size());

    for (size_t i = 0; i < recipes.size(); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (c.name);
        const auto& t = *h.engine.getTrack ((int) i);
        EXPECT_EQ ((int) t.state.load(), c.r.state);
        EXPECT_EQ (t.length.load(), c.length);
        EXPECT_EQ (t.playPosition.load(), c.playPosition);
        EXPECT_EQ (t.writePosition.load(), c.writePosition);
        EXPECT_FLOAT_EQ (t.outputPeak.load(), c.playLevel);
        EXPECT_FLOAT_EQ (t.inputPeak.load(), c.inputLevel);
        EXPECT_FLOAT_EQ (t.gain.load(), c.gain);
        // Beats are expected exactly as the recipe gives them, not worked out from the length: the
        // 100 s case asks for 0 beats and keeps 0.
        EXPECT_EQ (t.beats.load(), c.r.beats);
    }
}

// The larger of the two counts wins: 0 tracks with one recipe still gives one track. When recipes
// run out the last one repeats, so playing and recording over 4 tracks give 4, 2, 2, 2. With no
// recipes a built-in sequence of states is used, and asking for 3 tracks yields the first three
// states of the 10-track run.
TEST (MainComponentScene, TheTrackCountAndTheRecipeListMeetAsTheSceneAsks)
{
    struct Case
    {
        int numTracks;
        std::vector<TrackRecipe> recipes;
        // Serves twice: its size is the expected number of tracks and tiles, its values are the
        // expected states in track order.
        std::vector<int> states;
    };

    const auto playing = recipe (4, 0.5f, 0.5f, 0, 1.0f, 16, 4.0);
    const auto recording = recipe (2, 0.5f, 0, 0.5f, 1.0f, 0, 0.0);

    const Case cases[] = {
        { 0, { playing }, { 4 } },
        { 4, { playing, recording }, { 4, 2, 2, 2 } },
        { 8, { playing }, { 4, 4, 4, 4, 4, 4, 4, 4 } },
        { 3, {}, { 4, 3, 2 } },
        { 10, {}, { 4, 3, 2, 4, 5, 4, 4, 5, 4, 3 } },
    };

    for (const auto& c : cases)
    {
        HostedMain h;
        h.main->buildScreenshotScene (sceneWith (c.recipes, c.numTracks));

        ASSERT_EQ (h.engine.getNumTracks(), (int) c.states.size()) << c.numTracks;
        EXPECT_EQ (Access::tiles (*h).size(), c.states.size());

        for (size_t i = 0; i < c.states.size(); ++i)
            EXPECT_EQ ((int) h.engine.getTrack ((int) i)->state.load(), c.states[i]) << c.numTracks << " track " << i;
    }
}

// One recipe is spread over two tracks and the checks look at the second, so this also proves that
// devices, channels and mute travel with a repeated recipe.
TEST (MainComponentScene, ATileShowsItsDemoDevicesAndItsStagedState)
{
    auto r = recipe (4, 0.5f, 0.5f, 0, 1.0f, 16, 4.0);
    r.midiIn = "Launchpad";
    r.midiInChannel = 10;
    r.midiOut = "Volca Bass";
    r.midiOutChannel = 1;
    r.muted = true;

    HostedMain h;
    // A JUCE slider clamps values to its range, so both ranges are set before staging to make room
    // for the scene's 3 tracks per row and 260 row height.
    Access::tracksPerRowSlider (*h).setRange (1.0, 12.0, 1.0);
    Access::rowHeightSlider (*h).setRange (230.0, 600.0, 1.0);
    auto scene = sceneWith ({ r }, 2);
    scene.title = "Sunset Jam";
    scene.tracksPerRow = 3;
    scene.rowHeight = 260;
    h.main->buildScreenshotScene (scene);

    auto& tile = *Access::tiles (*h)[1];
    EXPECT_TRUE (tile.getMidiInBox().getText().contains ("Launchpad"));
    EXPECT_TRUE (tile.getMidiOutBox().getText().contains ("Volca Bass"));
    EXPECT_TRUE (h.engine.getTrack (1)->muted.load());
    EXPECT_TRUE (tile.isMuted()) << "the tile shows the staged state at once";
    EXPECT_EQ (Access::projectLabel (*h).getText(), "Sunset Jam");
    EXPECT_EQ (Access::tracksPerRowSlider (*h).getValue(), 3.0);
    EXPECT_EQ (Access::tracksPerRowCompact (*h), 3);
    EXPECT_EQ (Access::rowHeightSlider (*h).getValue(), 260.0);
    EXPECT_EQ (h.engine.getProjectBeatsPerBar(), 4);
    // The scene sets neither a bar length nor input levels, so this line and the one before pin
    // the defaults. The vectors compare element by element with exact equality.
    EXPECT_EQ (Access::screenshotInputLevels (*h), (std::vector<float> { 0.5f, 0.45f, 0.06f, 0.0f, 0.3f, 0.3f, 0.0f, 0.02f }));
}

// Finite fractions are clamped to 0.15 to 0.85 and modes to 0 to 2. A fraction that is NaN or
// infinite isn't clamped but replaced by 0.4, so infinity does not become 0.85.
TEST (MainComponentScene, ThePadPanelValuesAreBroughtIntoRange)
{
    struct Case
    {
        float fraction;
        int mode;
        float expectedFraction;
        int expectedMode;
    };

    for (const auto& c : { Case { 0.9f, 5, 0.85f, 2 }, Case { 0.1f, -1, 0.15f, 0 }, Case { 0.3f, 1, 0.3f, 1 }, Case { kNaN, 2, 0.4f, 2 },
                           Case { std::numeric_limits<float>::infinity(), 0, 0.4f, 0 } })
    {
        HostedMain h;
        auto scene = sceneWith ({}, 1);
        scene.padSplitFraction = c.fraction;
        scene.padPanelMode = c.mode;
        scene.padSplitOrientation = 3;
        h.main->buildScreenshotScene (scene);

        EXPECT_FLOAT_EQ (Access::padSplitFraction (*h), c.expectedFraction) << c.fraction;
        EXPECT_EQ (Access::padPanelModeIndex (*h), c.expectedMode) << c.mode;
        EXPECT_EQ (Access::padSplitIndex (*h), 3);
    }
}

// The component size is the image size divided by the scale, rounded: 1080 / 2.6 is 415.4, giving
// 415, and 1920 / 2.6 is 738.5 rounded down from 738.46, giving 738. A zero scale acts as 0.01, so
// 10 x 20 becomes 1000 x 2000. Non-finite scales act as 1, and neither side falls below 1.
TEST (MainComponentScene, TheComponentTakesTheImageSizeAtTheScale)
{
    struct Case
    {
        int width, height;
        float scale;
        int expectedWidth, expectedHeight;
    };

    const Case cases[] = {
        { 1080, 1920, 2.6f, 415, 738 },
        { 10, 20, 0.0f, 1000, 2000 },
        { 640, 480, kNaN, 640, 480 },
        { 640, 480, std::numeric_limits<float>::infinity(), 640, 480 },
        { 0, -5, 1.0f, 1, 1 },
        { 5, 3, 2.0f, 2, 2 }, // 2.5 and 1.5 round to even
    };

    for (const auto& c : cases)
    {
        HostedMain h;
        auto scene = sceneWith ({}, 1);
        scene.width = c.width;
        scene.height = c.height;
        scene.scale = c.scale;
        h.main->buildScreenshotScene (scene);

        EXPECT_EQ (h.main->getWidth(), c.expectedWidth) << c.width << " x " << c.height << " at " << c.scale;
        EXPECT_EQ (h.main->getHeight(), c.expectedHeight) << c.width << " x " << c.height << " at " << c.scale;
    }
}

TEST (MainComponentScene, PadsGlowOnlyWhereTheGridHasThem)
{
    struct Case
    {
        int rows, cols;
        bool showPads;
        std::vector<float> glows; // pads 1, 6 and 12, -1 where there is no such pad
        bool pad1Hovered;
    };

    const Case cases[] = {
        { 4, 4, true, { 0.0f, 0.45f, 1.0f }, true },
        { 2, 2, true, { 0.0f, -1.0f, -1.0f }, true },
        { 4, 4, false, { 0.0f, 0.0f, 0.0f }, false },
    };

    for (const auto& c : cases)
    {
        HostedMain h;
        auto& pads = Access::padGrid (*h);
        // Set before staging because the scene carries no grid size of its own; the glows land on
        // whichever pads exist by then.
        pads.setGridSize (c.rows, c.cols);
        auto scene = sceneWith ({}, 1);
        scene.showPads = c.showPads;
        h.main->buildScreenshotScene (scene);

        const int indexes[] = { 1, 6, 12 };

        for (size_t k = 0; k < 3; ++k)
        {
            const auto* pad = pads.getPad (indexes[k]);
            // Pad indexes start at 0, so a 2 x 2 grid ends at pad 3 and has no pad 6 or 12. Their
            // -1 entries mean getPad must return null, and the glow check is then skipped.
            EXPECT_EQ (pad != nullptr, c.glows[k] >= 0.0f);

            if (pad != nullptr)
            {
                EXPECT_FLOAT_EQ (pad->getGlow(), c.glows[k]) << c.rows * c.cols << " pads, pad " << indexes[k];
            }
        }

        // Pads 0 and 1 exist in all three grids, hence no null check here. Pad 1 shows hover as a
        // state apart from glow, which stays 0.
        EXPECT_EQ (pads.getPad (1)->isHovered(), c.pad1Hovered);
        EXPECT_FALSE (pads.getPad (0)->isHovered());
        EXPECT_EQ (pads.isVisible(), c.showPads);
        EXPECT_EQ (Access::padGridVisible (*h), c.showPads);
        EXPECT_EQ (Access::padsButton (*h).getToggleState(), c.showPads);
    }
}

TEST (MainComponentScene, StagingAnImmersiveSceneWritesNoSettingAndHidesTheFrameCounter)
{
    auto& settings = AppSettings::get();
    // The probe makes sure a settings file exists on disk, so the comparison below has real
    // content on both sides.
    settings.setValue ("sceneProbe", 1);
    ASSERT_TRUE (settings.saveIfNeeded());

    HostedMain h;
    // Shown first, since otherwise the last check would pass even if staging left the overlay
    // alone.
    Access::fpsOverlay (*h).setVisible (true);
    juce::MemoryBlock before;
    ASSERT_TRUE (settings.getFile().loadFileAsData (before));

    auto scene = sceneWith ({ recipe (4, 0.5f, 0.5f, 0, 1.0f, 16, 4.0) }, 5);
    scene.immersive = true;
    scene.tracksPerRow = 2;
    scene.rowHeight = 300;
    h.main->buildScreenshotScene (scene);
    // Forces out any change that staging left pending in memory, so that it would show up in the
    // file comparison.
    settings.saveIfNeeded();

    juce::MemoryBlock after;
    ASSERT_TRUE (settings.getFile().loadFileAsData (after));
    EXPECT_EQ (after, before);
    EXPECT_TRUE (Access::immersiveMode (*h));
    EXPECT_FALSE (Access::fpsOverlay (*h).isVisible());
}

TEST (MainComponentScene, TheFullHdPresetStagesItsFourDemoTracks)
{
    const auto presets = bramble::screenshot::defaultPresets();
    // Looks the preset up by name, so reordering the presets does not disturb the test but
    // renaming this one does.
    const auto scene = std::find_if (presets.begin(), presets.end(), [] (const SceneConfig& s) { return s.name == "desktop-1080"; });
    ASSERT_NE (scene, presets.end());

    HostedMain h;
    h.main->buildScreenshotScene (*scene);
    ASSERT_EQ (h.engine.getNumTracks(), 4);
    // 30 s at 48000 samples per second; the recording track's write position of 720000 below is
    // half of it.
    EXPECT_EQ (h.engine.getTrack (0)->getCapacity(), 1440000);
    EXPECT_EQ (h.engine.getSampleRate(), 48000.0);

    struct Track
    {
        State state;
        int length, playPosition, writePosition;
        float gain, inputLevel;
    };

    const Track tracks[] = {
        { State::Playing, 192000, 80640, 0, 1.0f, 0.0f },
        { State::Overdub, 192000, 130560, 0, 1.0f, 0.0f },
        { State::Recording, 0, 0, 720000, 1.0f, 0.72f },
        { State::Playing, 96000, 19200, 0, 0.82f, 0.0f },
    };

    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (i);
        const auto& t = *h.engine.getTrack (i);
        EXPECT_EQ (t.state.load(), tracks[i].state);
        EXPECT_EQ (t.length.load(), tracks[i].length);
        EXPECT_EQ (t.playPosition.load(), tracks[i].playPosition);
        EXPECT_EQ (t.writePosition.load(), tracks[i].writePosition);
        EXPECT_FLOAT_EQ (t.gain.load(), tracks[i].gain);
        EXPECT_FLOAT_EQ (t.inputPeak.load(), tracks[i].inputLevel);
    }

    EXPECT_EQ (h.main->getWidth(), 1920);
    EXPECT_EQ (h.main->getHeight(), 1080);
}

} // namespace
