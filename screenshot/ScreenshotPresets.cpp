/*
 * Supplies the built-in scenes and demo tracks a screenshot run works from. Small helpers turn
 * table rows into plain structs, so each table reads as one row per scene or track. The scene list
 * is built anew at each call, while the track table is kept after its first use and its rows are
 * copied out. Both functions return values the caller may change freely.
 */
#include "screenshot/ScreenshotPresets.h"

#include <iterator>

namespace bramble::screenshot
{

namespace
{
// Fields without a parameter keep the defaults of SceneConfig, so each preset shows the pads, uses
// time 2.3 and has no tracks of its own.
SceneConfig preset (const char* name, const char* title, int width, int height, float scale, int numTracks,
                    int tracksPerRow, int rowHeight, int padSplitOrientation, float padSplitFraction)
{
    SceneConfig scene;
    scene.name = name;
    scene.title = title;
    scene.width = width;
    scene.height = height;
    scene.scale = scale;
    scene.numTracks = numTracks;
    scene.tracksPerRow = tracksPerRow;
    scene.rowHeight = rowHeight;
    scene.padSplitOrientation = padSplitOrientation;
    scene.padSplitFraction = padSplitFraction;
    return scene;
}

// Fills TrackRecipe by position: the values must stay in the order its fields are declared, and a
// field inserted there shifts those after it.
TrackRecipe recipe (int state, float position, float playLevel, float inputLevel, float gain, bool muted, int beats,
                    double seconds, const char* midiIn, int midiInChannel, const char* midiOut, int midiOutChannel)
{
    return { state, position, playLevel, inputLevel, gain, muted, beats, seconds, midiIn, midiInChannel, midiOut, midiOutChannel };
}

constexpr int kPadsBottom = 0;
constexpr int kPadsRight = 1;
constexpr int kPadsTop = 2;
} // namespace

//==============================================================================
std::vector<SceneConfig> defaultPresets()
{
    // Width and height are pixels of the finished image, and scale enlarges the painting:
    // 3840x2160 at 1.6 leaves room for 2400x1350 component units.
    return {
        preset ("desktop-4k", "Sunset Jam", 3840, 2160, 1.6f, 8, 4, 0, kPadsRight, 0.30f),
        preset ("desktop-1080", "Sunset Jam", 1920, 1080, 1.0f, 4, 4, 0, kPadsRight, 0.34f),
        preset ("tablet10-landscape", "Rooftop Set", 2560, 1600, 1.45f, 6, 3, 0, kPadsRight, 0.34f),
        preset ("tablet7-landscape", "Rooftop Set", 1920, 1200, 1.25f, 4, 3, 0, kPadsRight, 0.36f),
        preset ("tablet-portrait", "Rooftop Set", 1600, 2560, 1.45f, 6, 2, 0, kPadsBottom, 0.34f),
        preset ("phone-landscape", "Busk Loop", 2340, 1080, 2.2f, 4, 2, 260, kPadsRight, 0.30f),
        preset ("phone-portrait-pads-bottom", "Busk Loop", 1080, 1920, 2.6f, 3, 1, 360, kPadsBottom, 0.34f),
        preset ("phone-portrait-pads-top", "Busk Loop", 1080, 1920, 2.6f, 4, 1, 0, kPadsTop, 0.38f),
    };
}

std::vector<TrackRecipe> defaultTrackRecipes (int count)
{
    // Initialised once, thread-safe as every function-local static.
    static const TrackRecipe rows[] = {
        recipe (4, 0.42f, 0.62f, 0.0f, 1.0f, false, 16, 4.0, "Keystep", 1, "Minilogue", 1),
        recipe (3, 0.68f, 0.55f, 0.0f, 1.0f, false, 16, 4.0, "MPK Mini", 1, "Digitakt", 2),
        recipe (2, 0.5f, 0.0f, 0.72f, 1.0f, false, 0, 0.0, "Launchpad", 10, "TR-8S", 10),
        recipe (4, 0.2f, 0.48f, 0.0f, 0.82f, false, 8, 2.0, "", 0, "Volca Bass", 1),
        recipe (5, 0.0f, 0.0f, 0.0f, 1.0f, false, 16, 4.0, "BeatStep", 2, "", 0),
        recipe (4, 0.85f, 0.5f, 0.0f, 0.7f, true, 8, 2.0, "", 0, "", 0),
        recipe (4, 0.33f, 0.58f, 0.0f, 0.92f, false, 32, 8.0, "Keystep", 3, "Minilogue", 3),
        recipe (5, 0.0f, 0.0f, 0.0f, 1.0f, false, 16, 4.0, "MPK Mini", 4, "Digitakt", 4),
    };

    std::vector<TrackRecipe> recipes;
    // A negative count cast straight to size_t would ask for a huge reservation, hence the clamp
    // to 0.
    recipes.reserve ((size_t) juce::jmax (0, count));

    // Wraps round the table: a count of 10 gives rows 0 to 7, then rows 0 and 1 again.
    for (int i = 0; i < count; ++i)
        recipes.push_back (rows[(size_t) i % std::size (rows)]);

    return recipes;
}

} // namespace bramble::screenshot
