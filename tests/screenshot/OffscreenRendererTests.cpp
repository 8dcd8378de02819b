/*
 * Renders the animated background off screen and checks the image's size, orientation, opacity and
 * colours, then checks how a failed shader build is reported. Both tests need a display for the
 * OpenGL context and skip without one. A good render is judged by counting pixels, a failed build
 * by an invalid image and by lines in the shared DevLog.
 */
#include "screenshot/OffscreenRenderer.h"
#include "screenshot/ScreenshotRun.h"

#include "core/DevLog.h"
#include "ui/Snapshot.h"

#include <gtest/gtest.h>

namespace
{

using bramble::screenshot::OffscreenRenderer;
using bramble::screenshot::ScreenshotRun;

int countLogLines (const juce::String& text)
{
    // The lock is held for the whole loop, because an entry added by another thread could change
    // the list during the iteration.
    const juce::ScopedLock sl (DevLog::getLock());
    int count = 0;

    for (const auto& line : DevLog::getEntries())
        count += line.contains (text) ? 1 : 0;

    return count;
}

/** The halo's red tint; the plasma's blues and violets never have red well above blue. */
bool isRed (juce::Colour c)
{
    return c.getRed() > c.getGreen() + 25 && c.getRed() > c.getBlue() + 25;
}

// The halo's glow pulses with sin (1.7 t): brightest here.
constexpr float kBrightestHaloTime = 0.924f;

//==============================================================================
TEST (OffscreenRendererOnDisplay, TheTopOfTheFrameIsTheTopOfTheImage)
{
    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "the OpenGL context needs an X display";

    OffscreenRenderer renderer;

    // A red ring near the top of a 64 x 64 frame; the image is read back twice, once reused.
    const std::vector<ShaderBackground::Circle> circles { { 32.0f, 12.0f, 9.0f, juce::Colours::red } };

    for (const auto scale : { 1.0f, 2.0f })
    {
        const auto size = (int) (64 * scale);
        // 1.7 x 0.924 is about 1.571, a quarter turn, so the sine is at its peak. The size is in
        // pixels while the circles stay unscaled: at scale 2 the image is 128 x 128 and the ring's
        // centre lands at (64, 24).
        const auto image = renderer.renderBackground (size, size, scale, kBrightestHaloTime, circles);
        ASSERT_TRUE (image.isValid()) << scale;
        EXPECT_EQ (image.getWidth(), size);
        EXPECT_EQ (image.getHeight(), size);
        bramble::test::saveSnapshot (image, "offscreen-background-" + juce::String (scale));

        EXPECT_TRUE (isRed (image.getPixelAt ((int) (32 * scale), (int) (12 * scale)))) << scale;
        // Row 52 is row 12 mirrored in a height of 64, so an image read back upside down would be
        // red here.
        EXPECT_FALSE (isRed (image.getPixelAt ((int) (32 * scale), (int) (52 * scale)))) << scale;

        const auto redPixels = bramble::test::countPixels (image, isRed);
        const auto redAtTop = bramble::test::countPixels (image, isRed, { 0, 0, size, size / 2 });
        // Without this, an image with no red at all would pass the next check as 0 == 0.
        EXPECT_GT (redPixels, 0) << scale;
        EXPECT_EQ (redAtTop, redPixels) << scale;

        // Opaque everywhere, and the plasma is not the flat base colour.
        EXPECT_EQ (bramble::test::countPixels (image, [] (juce::Colour c) { return c.getAlpha() != 255; }), 0);
        EXPECT_LT (bramble::test::countPixels (image, [] (juce::Colour c) { return c.getARGB() == ScreenshotRun::kBaseColour; }),
                   size);
    }
}

TEST (OffscreenRendererOnDisplay, ProgramsThatDoNotBuildGiveNoImageAndAreTriedAgain)
{
    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "the OpenGL context needs an X display";

    auto sources = ShaderBackground::defaultSources();
    sources.plasmaFragment = "#version 120\nvoid main() { not glsl }\n";
    OffscreenRenderer renderer (sources);

    for (int pass = 1; pass <= 2; ++pass)
    {
        EXPECT_FALSE (renderer.renderBackground (32, 32, 1.0f, 0.0f, {}).isValid());
        // The count covers the whole log, so it has to reach 2 on the second pass; a renderer that
        // remembered the failure would leave it at 1.
        EXPECT_EQ (countLogLines ("[screenshot] shader build failed: "), pass);
    }
}

} // namespace
