/*
 * Checks the geometry, caching and pixels of BramblePanel, which keeps its shadow, glow,
 * background and sheen in one chrome image and copies that image when it paints. A test fills the
 * plain fields of TestPanel, sets a size and paints, which builds the chrome if needed; then it
 * reads pixels, the chrome image or the build count. The fields tell the panel nothing when they
 * change, so tests set them before the first paint. Pixel positions rest on the inner bounds: 6 px
 * in from the left, top and right, and 28 px up from the bottom.
 */
#include "ui/BramblePanel.h"
#include "ui/Snapshot.h"

#include <gtest/gtest.h>

using bramble::test::countPixels;
using bramble::test::pixelIs;
using bramble::test::snapshotAndSave;

namespace
{
// Feeds the panel a cut-out and a tint through its virtual getters. Left alone, the disc is empty
// and the tint is transparent black, so a test that sets neither gets a panel with no hole and no
// coloured layers.
class TestPanel : public BramblePanel
{
public:
    juce::Rectangle<int> disc;
    juce::Colour tint;
    int contentPaints = 0;

    // Draws nothing on purpose: a painted image then holds the chrome alone, which the
    // pixel-for-pixel comparison below depends on.
    void paintPanelContents (juce::Graphics&) override { ++contentPaints; }
    juce::Rectangle<int> getChromeCutoutDisc() const override { return disc; }
    juce::Colour getPanelTintColour() const override { return tint; }
};

const juce::Colour kTint (0xff4a8cff);

// The image is in device pixels, so a 220 x 180 panel at scale 2 gives 440 x 360, and logical
// positions must be multiplied by the scale before reading a pixel.
juce::Image paintAt (BramblePanel& panel, float scale)
{
    return panel.createComponentSnapshot (panel.getLocalBounds(), true, scale);
}

/** Pixels of the middle row between the shadow outside and the opaque panel: the edge's blur. */
int edgeWidth (const juce::Image& image, int fromX, int toX)
{
    // One row is enough, as the left edge is vertical there. Alpha up to 60 counts as shadow and
    // from 250 as panel, so a sharp edge jumps from one to the other and gives 0.
    const auto row = image.getHeight() / 2;
    return countPixels (image, [] (juce::Colour c) { return c.getAlpha() > 60 && c.getAlpha() < 250; },
                        { fromX, row, toX - fromX, 1 });
}
} // namespace

//==============================================================================
TEST (BramblePanel, InnerBoundsAndChromeFollowTheSize)
{
    bramble::test::ScopedBrambleLookAndFeel look;

    struct Case
    {
        int w, h;
        juce::Rectangle<int> inner;
        bool chrome;
    };

    // Inner width is w - 12 and inner height h - 34, each held at 0: 300 x 330 gives 288 x 296,
    // while 10 x 30 would give -2 x -4 and becomes 0 x 0. The chrome depends on the component's
    // own size, so it exists for 10 x 30 though the inner bounds are empty, and is missing once
    // either side is 0.
    const Case cases[] = {
        { 300, 330, { 6, 6, 288, 296 }, true },
        { 10, 30, { 6, 6, 0, 0 }, true },
        { 11, 20, { 6, 6, 0, 0 }, true },
        { 0, 330, { 6, 6, 0, 296 }, false },
        { 300, 0, { 6, 6, 288, 0 }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        TestPanel panel;
        panel.tint = kTint;
        panel.setSize (c.w, c.h);
        EXPECT_EQ (panel.getPanelInnerBounds(), c.inner);

        juce::Image target (juce::Image::ARGB, 400, 400, true);
        juce::Graphics g (target);
        panel.paint (g);

        // The contents are painted once in each case, even when there is no chrome to draw under
        // them.
        EXPECT_EQ (panel.getChromeImage().isValid(), c.chrome);
        EXPECT_EQ (panel.contentPaints, 1);

        if (c.chrome && c.inner.isEmpty())
        {
            // An empty shape casts no shadow, glow or sheen: the chrome stays clear.
            EXPECT_EQ (bramble::test::alphaSum (panel.getChromeImage()), 0.0);
        }
    }
}

TEST (BramblePanel, BuildsTheChromeOncePerSizeScaleAndInvalidation)
{
    bramble::test::ScopedBrambleLookAndFeel look;
    TestPanel panel;
    panel.setSize (200, 180);

    // The second paint has the same size and scale, so it must reuse the image and leave the count
    // at 1.
    paintAt (panel, 1.0f);
    paintAt (panel, 1.0f);
    EXPECT_EQ (panel.getChromeBuildCount(), 1);

    panel.setSize (220, 180);
    paintAt (panel, 1.0f);
    EXPECT_EQ (panel.getChromeBuildCount(), 2);

    panel.invalidatePanelChrome();
    paintAt (panel, 1.0f);
    EXPECT_EQ (panel.getChromeBuildCount(), 3);

    paintAt (panel, 2.0f);
    EXPECT_EQ (panel.getChromeBuildCount(), 4);
    paintAt (panel, 2.0f);
    EXPECT_EQ (panel.getChromeBuildCount(), 4);
    EXPECT_EQ (panel.getChromeImage().getWidth(), 440);
    EXPECT_EQ (panel.getChromeImage().getHeight(), 360);

    // An unusable scale is taken as 1.
    panel.rebuildChromeIfNeeded (0.0f);
    EXPECT_EQ (panel.getChromeScale(), 1.0f);
    // 0 was taken as 1 and replaced the scale 2 image, which is build five. NaN is also taken as
    // 1, which now matches the cached scale, so the count stays at 5.
    panel.rebuildChromeIfNeeded (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (panel.getChromeBuildCount(), 5);

    // Losing a side must also drop the image built earlier, not just skip a new build.
    panel.setSize (0, 180);
    juce::Image target (juce::Image::ARGB, 10, 10, true);
    juce::Graphics g (target);
    panel.paint (g);
    EXPECT_FALSE (panel.getChromeImage().isValid());
}

TEST (BramblePanel, ChromeIsAsSharpAtScaleTwoAsAtOne)
{
    bramble::test::ScopedBrambleLookAndFeel look;

    // 1.5 is the telling case: the edge at 6 lands on 9, still a whole device pixel.
    for (auto scale : { 1.0f, 1.5f, 2.0f })
    {
        SCOPED_TRACE (scale);
        TestPanel panel;
        panel.setSize (300, 330);

        const auto image = snapshotAndSave (panel, "panel-plain", scale);
        ASSERT_EQ (image.getWidth(), juce::roundToInt (300 * scale));

        // The left edge of the panel at x = 6 lands on a device pixel boundary: no blurred step.
        EXPECT_EQ (edgeWidth (image, 0, juce::roundToInt (40 * scale)), 0);
        // The background is a vertical gradient over the inner height, so logical y 150 lies (150
        // - 6) / 296 of the way down.
        EXPECT_TRUE (pixelIs (image, juce::roundToInt (150 * scale), juce::roundToInt (150 * scale),
                              look.lookAndFeel.panelColourAt (144.0f / 296.0f), 2));
    }
}

TEST (BramblePanel, CutOutIsFullyTransparentThroughEveryLayer)
{
    bramble::test::ScopedBrambleLookAndFeel look;

    for (auto scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        TestPanel panel;
        panel.tint = kTint;
        panel.disc = { 100, 120, 100, 100 };
        panel.setSize (300, 330);

        const auto image = snapshotAndSave (panel, "panel-cutout", scale);

        // Inside the disc's ellipse (a margin of one device pixel for its anti-aliased rim).
        const auto centre = juce::Point<float> (150.0f, 170.0f) * scale;
        const auto radius = 50.0f * scale - 1.0f;
        // Shrinking the square around the circle by 0.3 of the radius per side leaves corners at
        // about 0.7 x 1.414 = 0.99 of the radius, just inside. At scale 1 the radius is 49, the
        // square 98 wide and the inset 15, so 68 x 68 pixels are tested.
        const auto opaqueInside = countPixels (
            image, [] (juce::Colour c) { return c.getAlpha() != 0; },
            juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre).toNearestInt().reduced (juce::roundToInt (radius * 0.3f)));
        EXPECT_EQ (opaqueInside, 0);
        EXPECT_EQ (image.getPixelAt ((int) centre.x, (int) centre.y).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt ((int) (centre.x + radius * 0.7f), (int) (centre.y - radius * 0.7f)).getAlpha(), 0);

        // Just outside the disc the panel is opaque again.
        EXPECT_EQ (image.getPixelAt ((int) (centre.x + radius + 3.0f * scale), (int) centre.y).getAlpha(), 255);
    }

    // A disc without width or height punches no hole.
    for (auto disc : { juce::Rectangle<int> (100, 120, 0, 100), juce::Rectangle<int> (100, 120, 100, 0) })
    {
        TestPanel panel;
        panel.disc = disc;
        panel.setSize (300, 330);
        const auto image = paintAt (panel, 1.0f);
        EXPECT_EQ (image.getPixelAt (150, 170).getAlpha(), 255);
    }
}

TEST (BramblePanel, PaintCopiesTheChromeExactlyAroundACutOut)
{
    // The copy leaves the clear middle of the disc out; every pixel must still match the chrome.
    bramble::test::ScopedBrambleLookAndFeel look;
    // The shapes stress the split of the copy: a plain circle, an ellipse whose odd numbers fall
    // between pixels at 1.5, a tiny disc, one nearly as wide as the panel, and a 1 px sliver that
    // runs past the inner bottom at 302.
    const juce::Rectangle<int> discs[] = { { 100, 120, 100, 100 }, { 37, 61, 141, 87 }, { 90, 90, 7, 7 }, { 20, 30, 260, 260 }, { 149, 10, 1, 300 } };

    for (const auto& disc : discs)
    {
        for (auto scale : { 1.0f, 1.5f, 2.0f, 3.0f })
        {
            SCOPED_TRACE (disc.toString() + " at " + juce::String (scale));
            TestPanel panel;
            panel.tint = kTint;
            panel.disc = disc;
            panel.setSize (300, 330);

            const auto image = paintAt (panel, scale);
            const auto& chrome = panel.getChromeImage();
            // Without equal scales the two pixel grids would not correspond and the comparison
            // would mean nothing.
            ASSERT_EQ (panel.getChromeScale(), scale);
            const auto w = juce::jmin (image.getWidth(), chrome.getWidth());
            const auto h = juce::jmin (image.getHeight(), chrome.getHeight());
            int differing = 0;

            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    differing += image.getPixelAt (x, y) != chrome.getPixelAt (x, y) ? 1 : 0;

            EXPECT_EQ (differing, 0);
        }
    }
}

TEST (BramblePanel, TintGivesGlowWashAndSheen)
{
    bramble::test::ScopedBrambleLookAndFeel look;

    TestPanel plain;
    plain.setSize (300, 330);
    const auto untinted = snapshotAndSave (plain, "panel-untinted", 1.0f);

    TestPanel tinted;
    tinted.tint = kTint.withAlpha (0.3f);
    tinted.setSize (300, 330);
    const auto image = snapshotAndSave (tinted, "panel-tinted", 1.0f);
    // Saved for viewing only; the checks below read the scale 1 image.
    snapshotAndSave (tinted, "panel-tinted", 2.0f);

    // Glow: below the panel, where the plain shadow has faded.
    const auto below = image.getPixelAt (150, 310);
    EXPECT_GT (below.getAlpha(), untinted.getPixelAt (150, 310).getAlpha() + 5);
    EXPECT_GT (below.getBlue(), below.getRed());

    // Sheen: a bright line across the top at y 8..10, strongest in the middle.
    EXPECT_GT (image.getPixelAt (150, 9).getBlue(), image.getPixelAt (150, 14).getBlue() + 40);
    // The sheen fades towards its ends; x 30 is 24 px from the panel's left edge.
    EXPECT_LT (image.getPixelAt (30, 9).getBlue(), image.getPixelAt (150, 9).getBlue());

    // Wash: bluer at the top of the panel than at its bottom.
    EXPECT_GT (image.getPixelAt (150, 30).getBlue(), image.getPixelAt (150, 290).getBlue() + 10);

    // Transparent tint (the default): no glow, wash or sheen, only shadow and background.
    EXPECT_TRUE (pixelIs (untinted, 150, 9, look.lookAndFeel.panelColourAt (3.0f / 296.0f), 2));
    EXPECT_LE (untinted.getPixelAt (150, 318).getAlpha(), 2);
}

TEST (BramblePanel, SheenNeedsFiftySixPixels)
{
    bramble::test::ScopedBrambleLookAndFeel look;

    // The limit is exclusive: 56 px, with an inner width of 44, still has no sheen. The lift
    // compares the sheen row 9 with row 13 below it in the middle column, where the sheen is
    // strongest.
    for (auto [width, hasSheen] : { std::pair { 55, false }, std::pair { 56, false }, std::pair { 80, true } })
    {
        SCOPED_TRACE (width);
        TestPanel panel;
        panel.tint = kTint.withAlpha (0.3f);
        panel.setSize (width, 120);
        const auto image = paintAt (panel, 1.0f);
        const auto lift = image.getPixelAt (width / 2, 9).getBlue() - image.getPixelAt (width / 2, 13).getBlue();
        EXPECT_EQ (lift > 20, hasSheen) << lift;
    }
}

TEST (BramblePanel, OtherLookAndFeelDrawsNoBackground)
{
    juce::LookAndFeel_V4 other;
    TestPanel panel;
    panel.setLookAndFeel (&other);
    panel.tint = kTint;
    panel.setSize (200, 200);

    const auto image = paintAt (panel, 1.0f);
    // Ends the panel's use of the local look and feel before that object goes away; the image is
    // already taken.
    panel.setLookAndFeel (nullptr);

    // Inside the shape only the shadow, glow and tint layers: no opaque panel fill.
    const auto inside = image.getPixelAt (100, 150);
    EXPECT_LT (inside.getAlpha(), 250);
    EXPECT_GT (inside.getAlpha(), 0);
}
