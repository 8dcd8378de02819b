#pragma once

#include "screenshot/ScreenshotScene.h"
#include "ui/ShaderBackground.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace bramble::screenshot
{

//==============================================================================
/**
    The screenshot run: renders preset scenes of the main window off-screen into one PNG file
    each and returns an exit code for scripts: 0 when every file was written (also for "--list"),
    1 when the output folder cannot be made or no preset matched, otherwise the number of files
    that could not be written.

    The main window comes in through two functions, so that the run does not depend on it: one
    builds a component staged with a scene, the other lists its ring halos. Message thread only.
*/
class ScreenshotRun
{
public:
    using SceneBuilder = std::function<std::unique_ptr<juce::Component> (const SceneConfig&)>;
    using CircleCollector = std::function<std::vector<ShaderBackground::Circle> (juce::Component&)>;

    /** The options of one run, read from the argument vector. */
    struct Options
    {
        juce::File outputFolder;
        juce::StringArray wantedPresets;
        bool list = false;
    };

    /** The folder "tmp_screenshots" in the current working folder when no "--out-dir" names
        one; a relative folder counts from the current working folder. */
    static Options parseOptions (const juce::StringArray& arguments);

    /** The presets of the table whose names are wanted, in table order; all when none is. */
    static std::vector<SceneConfig> selectPresets (const juce::StringArray& wantedPresets);

    /** The component and its children painted at scale into a transparent width x height image. */
    static juce::Image paintComponent (juce::Component& component, int width, int height, float scale);

    /** The opaque image of ui over background (invalid: the flat base colour). */
    static juce::Image composite (const juce::Image& background, const juce::Image& ui);

    /** Writes image as a PNG file, replacing a writable file of that name; logs the outcome. */
    static bool writePng (const juce::Image& image, const juce::File& file, const juce::String& presetName);

    static constexpr juce::uint32 kBaseColour = 0xff0a0e1f;

    ScreenshotRun (SceneBuilder buildScene, CircleCollector collectCircles,
                   ShaderBackground::ShaderSources shaderSources = ShaderBackground::defaultSources());

    /** The whole run for the program's arguments (without the program's name); returns when
        every preset is done. */
    int run (const juce::StringArray& arguments);

private:
    SceneBuilder buildScene;
    CircleCollector collectCircles;
    ShaderBackground::ShaderSources shaderSources;
};

} // namespace bramble::screenshot
