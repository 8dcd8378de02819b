/*
 * Turns command-line words into a set of PNG files. run() reads the options, makes the output
 * folder, picks the scenes and then handles them one by one: build the component, paint it on a
 * transparent layer, collect its circles, render the shader background with them, merge the two
 * layers and write the result. The static helpers share no state, so each step can be used without
 * a run. One renderer serves all scenes of a run.
 */
#include "screenshot/ScreenshotRun.h"

#include "screenshot/OffscreenRenderer.h"
#include "screenshot/ScreenshotLog.h"
#include "screenshot/ScreenshotPresets.h"

#include <algorithm>

namespace bramble::screenshot
{

namespace
{
constexpr const char* kDefaultFolderName = "tmp_screenshots";
constexpr size_t kPngBufferBytes = 16384;
} // namespace

//==============================================================================
ScreenshotRun::Options ScreenshotRun::parseOptions (const juce::StringArray& arguments)
{
    Options options;
    juce::String folder;
    bool folderGiven = false;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& token = arguments[i];
        const auto hasNext = i + 1 < arguments.size();

        if (token == "--out-dir" && ! folderGiven)
        {
            // Set even when no value follows, so the first "--out-dir" decides and later ones are
            // ignored.
            folderGiven = true;

            if (hasNext)
                folder = arguments[i + 1];
        }
        else if (token == "--preset" && hasNext)
        {
            options.wantedPresets.add (arguments[i + 1]);
        }
        else if (token == "--list")
        {
            options.list = true;
        }
    }

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    // getChildFile returns an absolute path as it is, so both kinds of path work here. An
    // "--out-dir" that is the last word leaves folder empty and ends in the default folder.
    options.outputFolder = folder.isEmpty() ? cwd.getChildFile (kDefaultFolderName) : cwd.getChildFile (folder);
    return options;
}

std::vector<SceneConfig> ScreenshotRun::selectPresets (const juce::StringArray& wantedPresets)
{
    auto presets = defaultPresets();

    // remove_if keeps the order of the scenes that stay. Names match case-sensitively, and a
    // wanted name that matches nothing is passed over here; run() reports it only when no scene is
    // left.
    if (! wantedPresets.isEmpty())
        presets.erase (std::remove_if (presets.begin(), presets.end(),
                                       [&] (const SceneConfig& scene) { return ! wantedPresets.contains (scene.name); }),
                       presets.end());

    return presets;
}

juce::Image ScreenshotRun::paintComponent (juce::Component& component, int width, int height, float scale)
{
    // Cleared to transparent, so that composite() lets the background through where the component
    // paints nothing.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);
    juce::Graphics g (image);
    // The transform must be set before painting: the component draws in its own units, and at
    // scale 2 a point at x 100 lands on pixel 200.
    g.addTransform (juce::AffineTransform::scale (scale));
    component.paintEntireComponent (g, false);
    return image;
}

juce::Image ScreenshotRun::composite (const juce::Image& background, const juce::Image& ui)
{
    // Left uncleared, since fillAll covers it with the opaque base colour before either layer is
    // drawn.
    juce::Image image (juce::Image::RGB, ui.getWidth(), ui.getHeight(), false);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (kBaseColour));

    if (background.isValid())
        g.drawImageAt (background, 0, 0);

    g.drawImageAt (ui, 0, 0);
    return image;
}

bool ScreenshotRun::writePng (const juce::Image& image, const juce::File& file, const juce::String& presetName)
{
    // A folder or a read-only file in the way stays: opening it fails and is reported.
    if (file.existsAsFile() && file.hasWriteAccess())
        file.deleteFile();

    // FileOutputStream appends to an existing file, so the old one must be gone by now or the new
    // image would follow its bytes.
    juce::FileOutputStream out (file, kPngBufferBytes);

    if (out.failedToOpen())
    {
        log ("could not open " + file.getFullPathName() + " for writing");
        return false;
    }

    juce::PNGImageFormat png;

    if (! png.writeImageToStream (image, out))
    {
        log ("PNG encode failed for " + presetName);
        return false;
    }

    log ("wrote " + file.getFullPathName() + " (" + juce::String (image.getWidth()) + "x" + juce::String (image.getHeight()) + ")");
    return true;
}

//==============================================================================
ScreenshotRun::ScreenshotRun (SceneBuilder builder, CircleCollector collector, ShaderBackground::ShaderSources sources)
    : buildScene (std::move (builder)), collectCircles (std::move (collector)), shaderSources (std::move (sources))
{
}

int ScreenshotRun::run (const juce::StringArray& arguments)
{
    const auto options = parseOptions (arguments);
    const auto& folder = options.outputFolder;

    // Comes before the list option is looked at, so "--list" needs a folder that can be made too.
    if (const auto made = folder.createDirectory(); made.failed())
    {
        log ("could not create output dir " + folder.getFullPathName() + ": " + made.getErrorMessage());
        return 1;
    }

    if (options.list)
    {
        for (const auto& scene : defaultPresets())
            log ("preset: " + scene.name + " " + juce::String (scene.width) + "x" + juce::String (scene.height));

        return 0;
    }

    const auto presets = selectPresets (options.wantedPresets);

    if (presets.empty())
    {
        log ("no presets matched; nothing to capture");
        return 1;
    }

    log ("capturing " + juce::String ((int) presets.size()) + " preset(s) to " + folder.getFullPathName());

    int failures = 0;
    {
        OffscreenRenderer renderer (shaderSources);

        for (const auto& scene : presets)
        {
            // The same clamp as in paintComponent, so the background and the painted layer get
            // equal sizes.
            const auto w = juce::jmax (1, scene.width);
            const auto h = juce::jmax (1, scene.height);

            // buildScene must return a component: it is dereferenced at once for painting and
            // again for the circles.
            auto component = buildScene (scene);
            const auto ui = paintComponent (*component, w, h, scene.scale);
            const auto circles = collectCircles (*component);
            const auto background = renderer.renderBackground (w, h, scene.scale, scene.time, circles);

            // A missing background is logged but does not count as a failure, because composite()
            // then shows the base colour.
            if (! background.isValid())
                log ("GL render failed; falling back to flat background");

            const auto written = writePng (composite (background, ui), folder.getChildFile (scene.name + ".png"), scene.name);
            component = nullptr;

            // A failed file does not stop the run: with 8 scenes and 2 failed writes, the other 6
            // files are written and the result is 2.
            if (! written)
                ++failures;
        }

        log (failures > 0 ? juce::String (failures) + " preset(s) failed" : juce::String ("done"));
    }

    return failures;
}

} // namespace bramble::screenshot
