#pragma once

#include "screenshot/ScreenshotScene.h"

namespace bramble::screenshot
{

/** The eight built-in scenes, from a 4K desktop to a phone in portrait, in the order the run
    captures them; every scene's track list is empty. A new list each call; any thread.
*/
std::vector<SceneConfig> defaultPresets();

/** count demo tracks, entry i being the i mod 8th of the built-in recipes; empty for count <= 0.
    Any thread.
*/
std::vector<TrackRecipe> defaultTrackRecipes (int count);

} // namespace bramble::screenshot
