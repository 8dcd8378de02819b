#pragma once

#include "screenshot/ScreenshotPresets.h"

namespace bramble::test
{
/** The scene with numTracks tracks, in every state from Empty to Stopped in turn. */
inline screenshot::SceneConfig withEveryState (screenshot::SceneConfig scene, bool muted, int numTracks)
{
    scene.numTracks = numTracks;
    scene.tracks.clear();

    for (int i = 0; i < scene.numTracks; ++i)
    {
        screenshot::TrackRecipe recipe;
        recipe.state = i % 6;
        recipe.position = 0.5f;
        recipe.playLevel = 0.6f;
        recipe.inputLevel = 0.6f;
        recipe.gain = 0.5f;
        recipe.muted = muted;
        recipe.beats = 16;
        recipe.seconds = 4.0;
        scene.tracks.push_back (recipe);
    }

    return scene;
}
} // namespace bramble::test
