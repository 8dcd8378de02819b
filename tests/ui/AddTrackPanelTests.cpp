/*
 * Sends made-up mouse events straight to an AddTrackPanel and reads the pixels it paints. The
 * click tests call mouseDown and mouseUp themselves and count the onClick calls, so they need
 * neither a window nor a message loop. The drawing tests sample fixed points of a 220 x 200 tile
 * at two scales, then shrink the tile until nothing is left to paint.
 */
#include "RepaintProbe.h"
#include "Snapshot.h"
#include "SyntheticMouse.h"

#include "ui/AddTrackPanel.h"

#include <gtest/gtest.h>

namespace
{

using bramble::test::countPixels;
using bramble::test::pixelIs;

juce::MouseEvent mouseEvent (AddTrackPanel& tile, juce::Point<float> position, juce::Point<float> downPosition, bool dragged)
{
    return bramble::test::mouseEvent (tile, position, downPosition, juce::MouseInputSource::defaultPressure, dragged);
}

//==============================================================================
struct ClickCase
{
    const char* what;
    // False leaves out mouseDown, so the tile gets a release whose press it never saw.
    bool pressed;
    juce::Point<float> release;
    // Passed on in the event as it stands, not worked out from the distance, so a case can leave
    // the tile without counting as a drag.
    bool dragged;
    bool fires;
};

TEST (AddTrackPanel, ReleaseFiresOnlyAfterAPressHereWithoutADragAndInside)
{
    const juce::Point<float> down { 100.0f, 80.0f };
    // The tile covers x from 0 up to but not including 220, and y likewise up to 200. A release at
    // x 220 is therefore outside, while (219.5, 199.5) is still inside.
    const ClickCase cases[] = {
        { "click in place", true, down, false, true },
        { "moved a few pixels, no drag counted", true, { 104.0f, 83.0f }, false, true },
        { "dragged, released inside", true, { 120.0f, 90.0f }, true, false },
        { "dragged out, released outside", true, { 260.0f, 90.0f }, true, false },
        { "released outside without a drag", true, { -1.0f, 90.0f }, false, false },
        { "released on the right edge", true, { 220.0f, 90.0f }, false, false },
        { "released on the bottom edge", true, { 100.0f, 200.0f }, false, false },
        { "released just inside the corner", true, { 219.5f, 199.5f }, false, true },
        { "the press began elsewhere", false, down, false, false },
    };

    for (const auto& c : cases)
    {
        // A fresh tile for each case, so that a press left over from one cannot count for the
        // next.
        AddTrackPanel tile;
        tile.setSize (220, 200);
        int clicks = 0;
        tile.onClick = [&clicks] { ++clicks; };

        if (c.pressed)
            tile.mouseDown (mouseEvent (tile, down, down, false));

        tile.mouseUp (mouseEvent (tile, c.release, down, c.dragged));
        EXPECT_EQ (clicks, c.fires ? 1 : 0) << c.what;

        // The first release has to use up the press whether it fired or not. A tile that kept it
        // would bring the count to 2 after a plain click.
        tile.mouseUp (mouseEvent (tile, c.release, down, c.dragged));
        EXPECT_EQ (clicks, c.fires ? 1 : 0) << c.what << ": a second release has no press of its own";
    }
}

TEST (AddTrackPanel, ClickWithoutCallbackDoesNothing)
{
    AddTrackPanel tile;
    tile.setSize (220, 200);
    const juce::Point<float> centre { 110.0f, 100.0f };
    // onClick is left unset here, so getting as far as the cursor check shows that a full click
    // copes without a callback.
    tile.mouseDown (mouseEvent (tile, centre, centre, false));
    tile.mouseUp (mouseEvent (tile, centre, centre, false));
    EXPECT_EQ (tile.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
}

//==============================================================================
TEST (AddTrackPanel, HoverSwitchesColoursAndRepaints)
{
    struct Look
    {
        bool hovered;
        juce::Colour fill, outline, glyph;
    };

    // The fills are white at a very low alpha, 9 of 255 at rest and 22 when hovered, so the checks
    // compare translucent pixels, not a blended result.
    const Look looks[] = { { false, juce::Colour (0x09ffffff), juce::Colour (0xff3a4252), juce::Colour (0xffabb2bd) },
                           { true, juce::Colour (0x16ffffff), juce::Colour (0xff5b6678), juce::Colour (0xffc9d0db) } };

    for (const auto& look : looks)
    {
        AddTrackPanel tile;
        tile.setSize (220, 200);
        auto& probe = bramble::test::RepaintProbe::install (tile);
        // Forgets the repaints caused by the set-up, so that only those caused by the mouse count
        // below.
        probe.clear();
        const juce::Point<float> inside { 30.0f, 100.0f };

        if (look.hovered)
            tile.mouseEnter (mouseEvent (tile, inside, inside, false));
        else
        {
            // The resting look is reached by entering and leaving, not by leaving the tile alone.
            // This also checks that mouseExit restores the colours and asks for a repaint.
            tile.mouseEnter (mouseEvent (tile, inside, inside, false));
            tile.mouseExit (mouseEvent (tile, inside, inside, false));
        }

        EXPECT_EQ (tile.isHovered(), look.hovered);
        EXPECT_FALSE (probe.isEmpty());

        for (const auto scale : { 1.0f, 2.0f })
        {
            const auto image = bramble::test::snapshotAndSave (tile, look.hovered ? "add-track-hovered" : "add-track", scale);
            // Turns a position on the tile into a pixel of the scaled image: 75.5 becomes 75 at
            // scale 1 and 151 at scale 2.
            const auto at = [scale] (float v) { return (int) std::floor (v * scale); };

            // Inner bounds (6, 6, 208, 166); the plus sign's centre (110, 75.72), s = 18.26.
            EXPECT_TRUE (pixelIs (image, at (30.0f), at (120.0f), look.fill, 1)) << "fill, hovered " << look.hovered;
            EXPECT_TRUE (pixelIs (image, at (110.5f), at (75.5f), look.glyph, 1)) << "plus, hovered " << look.hovered;
            EXPECT_TRUE (pixelIs (image, at (110.5f), at (62.0f), look.glyph, 1)) << "plus, vertical bar";
            EXPECT_TRUE (pixelIs (image, at (60.0f), at (75.5f), look.fill, 1)) << "beside the plus";

            // The left edge of the outline, just outside the fill: dashes and gaps.
            const auto column = juce::Rectangle<int> (at (5.0f), at (40.0f), 1, at (100.0f));
            // Alpha above 120 and a difference of up to 4 in red and blue let softened dash ends
            // count, while the faint fill does not.
            const auto dashes = countPixels (
                image, [&] (juce::Colour c) { return c.getAlpha() > 120 && std::abs (c.getRed() - look.outline.getRed()) <= 4 && std::abs (c.getBlue() - look.outline.getBlue()) <= 4; },
                column);
            // The column at x 5 lies outside the fill, which starts at 6, so a gap between dashes
            // is fully transparent.
            const auto gaps = countPixels (
                image, [] (juce::Colour c) { return c.getAlpha() == 0; }, column);
            // The column is 100 px high at scale 1, so more than 33 pixels must be dash and more
            // than 25 gap. A solid line fails the second check and a missing one the first.
            EXPECT_GT (dashes, column.getHeight() / 3) << "hovered " << look.hovered << " at scale " << scale;
            EXPECT_GT (gaps, column.getHeight() / 4) << "hovered " << look.hovered << " at scale " << scale;

            // The label's strip starts 8 px below the plus sign's lower end, at 75.72 + 18.26 + 8
            // = 101.98, and spans the inner width of 208.
            const auto label = juce::Rectangle<float> (6.0f, 75.72f + 18.26f + 8.0f, 208.0f, 20.0f) * scale;
            EXPECT_GT (countPixels (
                           image, [&] (juce::Colour c) { return c.getAlpha() > 200 && std::abs (c.getRed() - look.glyph.getRed()) <= 4; },
                           label.toNearestInt()),
                       20)
                << "the label";
        }
    }
}

TEST (AddTrackPanel, TinyTilesDrawOnlyWithAnInnerArea)
{
    struct Case
    {
        int width, height;
        bool draws;
    };

    // The inner area is the bounds less 6 px left, top and right and 28 px at the bottom.
    const Case cases[] = { { 200, 40, true }, { 200, 35, true }, { 200, 34, false }, { 200, 10, false }, { 13, 100, true }, { 12, 100, false }, { 0, 0, false } };

    // At 200 x 35 the inner height is 35 - 6 - 28 = 1 and the tile still draws; at 34 it is 0 and
    // nothing may appear. In the same way a width of 13 leaves 1 px and 12 leaves none.
    for (const auto& c : cases)
    {
        AddTrackPanel tile;
        tile.setSize (c.width, c.height);
        // The image is at least 1 x 1 even for the 0 x 0 tile, so that there is something to paint
        // into and to sum up.
        const auto image = bramble::test::drawToImage (juce::jmax (c.width, 1), juce::jmax (c.height, 1), [&] (juce::Graphics& g) { tile.paint (g); });
        EXPECT_EQ (bramble::test::alphaSum (image) > 0.0, c.draws) << c.width << " x " << c.height;
    }

    // 40 px tall (inner height 6): the fill, the dashes and the plus sign still show.
    AddTrackPanel tile;
    tile.setSize (200, 40);
    const auto image = bramble::test::drawToImage (200, 40, [&] (juce::Graphics& g) { tile.paint (g); });
    bramble::test::saveSnapshot (image, "add-track-40px");
    EXPECT_TRUE (pixelIs (image, 40, 8, juce::Colour (0x09ffffff), 1)) << "fill";
    // Red tells the two apart: the resting outline has 0x3a and the plus sign 0xab, on either side
    // of 0x50. Alpha above 100 keeps the fill, at 9, out of both counts.
    EXPECT_GT (countPixels (image, [] (juce::Colour c) { return c.getAlpha() > 100 && c.getRed() < 0x50; }, { 0, 0, 200, 12 }), 10) << "dashes";
    EXPECT_GT (countPixels (image, [] (juce::Colour c) { return c.getAlpha() > 100 && c.getRed() > 0x50; }, { 95, 6, 10, 6 }), 0) << "plus sign";
}

} // namespace
