/*
 * Paints a pad grid and checks how light spreads from its pads, in pixels and in repaint areas.
 * Pixel tests take pictures at rest, lit and fading, and compare single points by how far red
 * exceeds blue. The fixture's clock moves only when a test steps it, so a picture taken between
 * two steps belongs to a known fade tick. The repaint test installs a probe as the grid's cached
 * image and clears it before each action it measures.
 */
#include "PadGridTestSupport.h"
#include "RepaintProbe.h"
#include "Snapshot.h"

#include "ui/BrambleLookAndFeel.h"

#include <gtest/gtest.h>

using bramble::test::PadGridFixture;
using bramble::test::snapshot;
using bramble::test::snapshotAndSave;

namespace
{
/** How much redder than blue a pixel is: the warm hit colour is far redder than the panel. */
int warmth (juce::Colour c)
{
    // Runs from -255 to 255, with greys at 0. The plain panel colour 0xff1a1f2c gives 26 - 44 =
    // -18, well below the limit of 20 for a dark pad.
    return (int) c.getRed() - (int) c.getBlue();
}

juce::Colour centreOf (const juce::Image& image, juce::Rectangle<int> area, float scale)
{
    // The area is in logical pixels and the image in device pixels: a centre at x = 61 is read at
    // 122 when scale is 2.
    return image.getPixelAt ((int) ((float) area.getCentreX() * scale), (int) ((float) area.getCentreY() * scale));
}

bool sameImage (const juce::Image& a, const juce::Image& b)
{
    // The loops below cover a's size, so a larger b would otherwise pass on the part they share.
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

struct StyledGrid : PadGridFixture
{
    // The base has already sized the grid and set its clock, and look exists too, since members
    // are built before this body runs.
    StyledGrid()
    {
        grid.setKitSwitcherEnabled (true);
        grid.setKeysButtonVisible (true);
        grid.setKitName ("Dry 70s");
        grid.setPadLabels ({ "Kick", "Snare", "Closed hat", "Open hat" });
    }

    bramble::test::ScopedBrambleLookAndFeel look;
};
} // namespace

//==============================================================================
TEST (PadGridPainting, AStruckPadGlowsAndIsDarkAgainAfterEightTicks)
{
    for (const auto scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        StyledGrid f;
        const auto padArea = f.pad (5).getBounds();
        const auto rest = snapshotAndSave (f.grid, "pad-grid-rest", scale);

        f.grid.flashPad (5, 1.0f);
        const auto struck = snapshotAndSave (f.grid, "pad-grid-struck", scale);
        // Half of the eight fade ticks, so the next picture must lie between struck and dark.
        f.step (4);
        const auto fading = snapshotAndSave (f.grid, "pad-grid-after-4", scale);
        f.step (4);
        const auto dark = snapshotAndSave (f.grid, "pad-grid-after-8", scale);

        const auto restWarmth = warmth (centreOf (rest, padArea, scale));
        const auto struckWarmth = warmth (centreOf (struck, padArea, scale));
        const auto fadingWarmth = warmth (centreOf (fading, padArea, scale));
        EXPECT_LT (restWarmth, 20);
        EXPECT_GT (struckWarmth, 100);
        // Thirty steps clear of both ends shows a gradual fade: with 10 at rest and 110 struck, 41
        // to 79 passes.
        EXPECT_GT (fadingWarmth, restWarmth + 30);
        EXPECT_LT (fadingWarmth, struckWarmth - 30);
        EXPECT_TRUE (sameImage (dark, rest)) << "a pad dark again looks as at rest";

        // The other pads stay dark.
        EXPECT_LT (warmth (centreOf (struck, f.pad (15).getBounds(), scale)), 20);
    }
}

TEST (PadGridPainting, ThePanelBesideAGlowingOuterPadIsWarm)
{
    for (const auto scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        StyledGrid f;
        const auto rest = snapshot (f.grid, scale);
        f.grid.setPadDisplayState (4, 1.0f, false); // the left column's second pad
        const auto lit = snapshot (f.grid, scale);

        // In the 12 px margin beside the left and the right column, level with the pads.
        const auto y = (int) ((float) f.pad (4).getBounds().getCentreY() * scale);
        // The middle of the 12 px margin; the right-hand point is 424 - 6 = 418, or 836 at scale
        // 2.
        const auto besideLit = (int) (6.0f * scale);
        const auto besideDark = (int) ((float) (f.grid.getWidth() - 6) * scale);

        EXPECT_GT (warmth (lit.getPixelAt (besideLit, y)), warmth (rest.getPixelAt (besideLit, y)) + 25);
        EXPECT_TRUE (bramble::test::pixelIs (lit, besideDark, y, rest.getPixelAt (besideDark, y), 1));
    }
}

TEST (PadGridPainting, PanelColourFollowsTheLookAndFeel)
{
    PadGridFixture plain;
    const auto margin = juce::Point<int> (6, 200);
    EXPECT_TRUE (bramble::test::pixelIs (snapshot (plain.grid), margin.x, margin.y, juce::Colour (0xff1a1f2c).withAlpha (0.85f), 2));

    StyledGrid styled;
    // The sample's y as a fraction of the grid's height, 330. The plain grid was painted before
    // styled, and so its look, was built.
    const auto expected = styled.look.lookAndFeel.panelColourAt (200.0f / 330.0f);
    EXPECT_TRUE (bramble::test::pixelIs (snapshot (styled.grid), margin.x, margin.y, expected, 2));
}

TEST (PadGridPainting, EqualPadsShareOneHaloMask)
{
    StyledGrid f;
    f.grid.setSize (437, 351); // a pad size no other test paints

    for (int i = 0; i < f.grid.getNumPads(); ++i)
        f.grid.setPadDisplayState (i, 1.0f, false);

    // The count is static and shared by the whole process, so only its growth across a paint tells
    // anything.
    const auto before = bramble::CachedShadow::getMaskBuildCount();
    snapshot (f.grid);
    EXPECT_EQ (bramble::CachedShadow::getMaskBuildCount(), before + 1);

    f.grid.setPadDisplayState (3, 0.3f, false);
    snapshot (f.grid);
    EXPECT_EQ (bramble::CachedShadow::getMaskBuildCount(), before + 1) << "recolouring builds no mask";
}

//==============================================================================
TEST (PadGridPainting, AFadingPadRepaintsOnlyItsHaloArea)
{
    PadGridFixture f;
    auto& probe = bramble::test::RepaintProbe::install (f.grid);
    probe.clear();
    const auto haloArea = f.pad (5).getBounds().expanded (PadGridComponent::kGlowMargin);

    f.grid.flashPad (5, 1.0f);
    // The union must match exactly; several smaller repaints that together span the area pass too.
    EXPECT_EQ (probe.unionArea(), haloArea);

    // The eighth tick, which turns the pad dark, must repaint as well, or the last faint glow
    // would stay on screen.
    for (int tick = 0; tick < 8; ++tick)
    {
        probe.clear();
        f.step();
        EXPECT_EQ (probe.unionArea(), haloArea) << "tick " << tick;
    }

    probe.clear();
    f.step (10);
    EXPECT_TRUE (probe.isEmpty()) << "a dark pad repaints nothing";

    f.grid.setPadDisplayState (5, 0.5f, false);
    EXPECT_EQ (probe.unionArea(), f.grid.getLocalBounds());
}
