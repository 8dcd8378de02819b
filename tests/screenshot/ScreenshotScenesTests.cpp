/*
 * Captures every preset with the real MainComponent on a display with OpenGL and inspects the PNG
 * files. For each scene it then stages a second component the same way, to learn where the rings
 * lie, and looks up those positions in the saved image. Without a display the test is skipped.
 */
#include "app/MainComponent.h"
#include "app/MainComponentTestAccess.h"
#include "screenshot/ScreenshotPresets.h"
#include "screenshot/ScreenshotRun.h"

#include "ui/Snapshot.h"

#include <gtest/gtest.h>

namespace
{

using bramble::screenshot::SceneConfig;
using bramble::screenshot::ScreenshotRun;

std::unique_ptr<MainComponent> stagedMain (const SceneConfig& scene)
{
    auto main = std::make_unique<MainComponent> (true);
    main->buildScreenshotScene (scene);
    return main;
}

//==============================================================================
// The main window's preset scenes captured as the program does, on a display with OpenGL.
TEST (ScreenshotScenesOnDisplay, EveryPresetShowsThePlasmaAndAHaloAtEachRing)
{
    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "the OpenGL context needs an X display";

    // Declared first so that it outlives the run and every component below, and so that the fill
    // colour looked up later comes from the same look and feel.
    const bramble::test::ScopedBrambleLookAndFeel lookAndFeel;
    const juce::TemporaryFile folder;

    // The cast in the second callback relies on the first one, which returns a MainComponent for
    // every scene.
    ScreenshotRun screenshots ([] (const SceneConfig& scene) { return std::unique_ptr<juce::Component> (stagedMain (scene)); },
                               [] (juce::Component& c) { return static_cast<MainComponent&> (c).collectShaderCircles(); });

    // No --preset is given, so all presets are captured, as the loop below expects.
    ASSERT_EQ (screenshots.run ({ "--out-dir", folder.getFile().getFullPathName() }), 0);

    for (const auto& scene : bramble::screenshot::defaultPresets())
    {
        SCOPED_TRACE (scene.name);
        const auto image = juce::ImageFileFormat::loadFrom (folder.getFile().getChildFile (scene.name + ".png"));
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), scene.width);
        EXPECT_EQ (image.getHeight(), scene.height);

        // Neither the base colour nor the window's flat fill covers the plasma.
        const auto windowFill = juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId).getARGB();
        const auto flat = bramble::test::countPixels (image, [windowFill] (juce::Colour c) { return c.getARGB() == ScreenshotRun::kBaseColour || c.getARGB() == windowFill; });
        // Less than one percent may be flat: for 1920 x 1080 that is fewer than 20736 pixels.
        EXPECT_LT (flat, scene.width * scene.height / 100);

        // The same staging lays the component out the same way; a ring scrolled out of the
        // grid's view has no halo, every other one has.
        const auto main = stagedMain (scene);
        const auto circles = main->collectShaderCircles();
        const auto* view = &MainComponentTestAccess::viewport (*main);
        EXPECT_GE ((int) circles.size(), 1);
        EXPECT_LE ((int) circles.size(), scene.numTracks);

        for (const auto& circle : circles)
            EXPECT_TRUE (view->getBounds().toFloat().contains (circle.x, circle.y)) << circle.x << "," << circle.y;

        for (const auto& circle : circles)
        {
            // Scales the ring's centre to image pixels. The component's size is rounded, so its
            // edge can scale past the image: 1766 x 1.45 is about 2560.7 for an image 2560 wide.
            // The limit keeps the lookup inside.
            const auto x = juce::jlimit (0, scene.width - 1, (int) (circle.x * scene.scale));
            const auto y = juce::jlimit (0, scene.height - 1, (int) (circle.y * scene.scale));
            EXPECT_NE (image.getPixelAt (x, y).getARGB(), ScreenshotRun::kBaseColour) << x << "," << y;
        }
    }
}

} // namespace
