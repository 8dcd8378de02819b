/*
 * Drives the overlay used for reordering and deleting tracks, and checks its geometry, mouse
 * handling, drawing and auto-scroll. A Rig plays the owner: it supplies tile bounds and the Done
 * slot through the overlay's provider functions and records the moves, deletes and Done taps
 * reported back. Tests call the mouse handlers, paint() and timerCallback() directly, so no
 * window, real mouse or running timer is needed. A gesture has to run in the order press, drags,
 * release, because the later events refer to the press point. Pixel positions in the drawing tests
 * are worked out from the tile rectangles.
 */
#include "RepaintProbe.h"
#include "Snapshot.h"
#include "SyntheticMouse.h"

#include "ui/TrackEditOverlay.h"
#include "ui/TracksGrid.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

using bramble::test::countPixels;
using bramble::test::drawToImage;
using bramble::test::mouseEventAt;
using bramble::test::pixelIs;

namespace
{
const juce::Colour kAccent (0xff4a8cff);
const juce::Colour kBadgeRed (0xffe5484d);
const juce::Colour kCardFill = juce::Colours::black.withAlpha (0.42f);

//==============================================================================
/** An overlay wired to a fake owner that records what the overlay reports. */
struct Rig
{
    explicit Rig (std::vector<juce::Rectangle<int>> tileBounds, juce::Rectangle<int> doneSlot = {})
        : tiles (std::move (tileBounds)), done (doneSlot)
    {
        // The lambdas read the rig's members when they are called, so a test can change tiles,
        // done or deletable at any time and the overlay sees the new values.
        overlay.getTrackCount = [this] { return (int) tiles.size(); };
        // The vector does not check the index, so the overlay must ask only for tiles from 0 up to
        // the count minus 1.
        overlay.getTrackBounds = [this] (int i) { return tiles[(size_t) i]; };
        overlay.getDoneBounds = [this] { return done; };
        overlay.isTrackDeletable = [this] (int i) { return deletable.count (i) > 0; };
        overlay.onDeleteTrack = [this] (int i) { deletes.push_back (i); };
        overlay.onMoveTrack = [this] (int from, int to) { moves.emplace_back (from, to); };
        overlay.onDone = [this] { ++dones; };
        // A new overlay is hidden, so the rig has to show it.
        overlay.setVisible (true);
    }

    void press (juce::Point<int> p)
    {
        // Kept because drag() and release() pass the press point along with the current one. Call
        // press() before either of them.
        pressedAt = p;
        overlay.mouseDown (mouseEventAt (overlay, p));
    }
    void drag (juce::Point<int> p) { overlay.mouseDrag (mouseEventAt (overlay, p, pressedAt)); }
    void release (juce::Point<int> p) { overlay.mouseUp (mouseEventAt (overlay, p, pressedAt)); }

    // Calls the overlay's own paint() on an image of the overlay's size, so the overlay must have
    // been sized first. The cast is needed because this method is const while Component::paint()
    // is not.
    juce::Image paint() const
    {
        return drawToImage (overlay.getWidth(), overlay.getHeight(),
                            [this] (juce::Graphics& g) { const_cast<TrackEditOverlay&> (overlay).paint (g); });
    }

    TrackEditOverlay overlay;
    std::vector<juce::Rectangle<int>> tiles;
    juce::Rectangle<int> done;
    std::set<int> deletable;
    std::vector<std::pair<int, int>> moves;
    std::vector<int> deletes;
    int dones = 0;
    juce::Point<int> pressedAt;
};

/** Four tiles 190 x 150 in two columns, the Done slot below them: cards (6, 6, 178, 116) and
    so on; tile 0's badge (136, 14, 40, 40), its tap area (128, 6, 56, 56). */
std::vector<juce::Rectangle<int>> twoColumns()
{
    std::vector<juce::Rectangle<int>> tiles;

    // Tiles run left to right and then down, so tile 3 starts at (190, 150).
    for (int i = 0; i < 4; ++i)
        tiles.emplace_back ((i % 2) * 190, (i / 2) * 150, 190, 150);

    return tiles;
}

// The slot fills the left half of a third row. The right half, from x = 190, holds neither tile
// nor slot, so the tests use (300, 400) as a point that hits nothing.
const juce::Rectangle<int> kDoneSlot (0, 300, 190, 150);

// The rig is held by pointer because its lambdas capture this. Moving a Rig to another address
// would leave them pointing at the old one.
std::unique_ptr<Rig> makeGrid()
{
    auto rig = std::make_unique<Rig> (twoColumns(), kDoneSlot);
    rig->overlay.setSize (380, 450);
    return rig;
}

// The limits leave room for blended edges but reject the blue accent and the white cross. A badge
// being held down is not counted either, since 0.75 brightness brings its red from 229 to about
// 172, below 0xc0 (192).
bool isBadgeRed (juce::Colour c)
{
    return c.getRed() > 0xc0 && c.getGreen() < 0x60 && c.getBlue() < 0x60;
}

// All three channels must be high, so the accent does not pass on its full blue alone.
bool isLight (juce::Colour c)
{
    return c.getRed() > 0xc0 && c.getGreen() > 0xc0 && c.getBlue() > 0xc0;
}
} // namespace

//==============================================================================
TEST (TrackEditOverlay, GeometryOfCardsBadgesAndTapAreas)
{
    struct Case
    {
        // A card is its tile inset by 6 px, less a further 28 px at the bottom: 190 x 150 gives
        // 178 x 116. The badge ends 8 px inside the card's top right corner, and the tap area
        // extends 8 px beyond the badge on all sides. In a tile too small for a card the size
        // stops at zero instead of going negative, and the badge is still placed from the card's
        // right edge, even at negative coordinates: 6 - 48 = -42.
        juce::Rectangle<int> tile, card, badge, tap;
    };

    const Case cases[] = {
        { { 0, 0, 190, 150 }, { 6, 6, 178, 116 }, { 136, 14, 40, 40 }, { 128, 6, 56, 56 } },
        { { 100, 40, 12, 34 }, { 106, 46, 0, 0 }, { 58, 54, 40, 40 }, { 50, 46, 56, 56 } },
        { { 0, 0, 5, 5 }, { 6, 6, 0, 0 }, { -42, 14, 40, 40 }, { -50, 6, 56, 56 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.tile.toString());
        const auto card = TrackEditOverlay::getCardBounds (c.tile);
        EXPECT_EQ (card, c.card);
        EXPECT_EQ (TrackEditOverlay::getBadgeBounds (card), c.badge);
        EXPECT_EQ (TrackEditOverlay::getBadgeTapArea (card), c.tap);
    }

    // It starts hidden and takes the clicks for itself, none for children.
    TrackEditOverlay overlay;
    // Both start as the opposite of what is expected, so the call must really write them.
    bool self = false, children = true;
    overlay.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_TRUE (self);
    EXPECT_FALSE (children);
}

//==============================================================================
TEST (TrackEditOverlay, PressDragAndReleaseReportOneThing)
{
    using Point = juce::Point<int>;

    struct Case
    {
        const char* name;
        std::set<int> deletable;
        // Replaces the deletable set between press and release. The row where it becomes empty
        // still expects a delete, so whether a tile may go is decided at the press and not asked
        // again.
        std::set<int> deletableAfterPress;
        Point press;
        // Positions between press and release. They can decide the outcome: a drop on empty space
        // goes to the last tile hovered, so (95, 130) followed by (300, 400) still moves track 2
        // to 0. Leaving the badge's tap area does not cancel a delete if the release is back
        // inside it.
        std::vector<Point> drags;
        // The release point decides for the badge and for Done. The badge counts its whole tap
        // area, including the corner pixel (128, 6), and Done counts its whole slot, so y = 440
        // works although the card ends at 422.
        Point release;
        // Pairs of from and to. A drop on the track's own tile gives none, and neither does a
        // press that moved too little: from x = 187 to 192 crosses into tile 3, but 5 px is not
        // yet a drag.
        std::vector<std::pair<int, int>> moves;
        std::vector<int> deletes;
        int dones;
    };

    const Case cases[] = {
        { "a tap on a card", {}, {}, { 95, 60 }, {}, { 95, 60 }, {}, {}, 0 },
        { "tile 2 dragged 5 px onto its neighbour", {}, {}, { 187, 200 }, { { 192, 200 } }, { 192, 200 }, {}, {}, 0 },
        { "tile 2 dragged 30 px onto tile 0", {}, {}, { 95, 160 }, { { 95, 130 } }, { 95, 130 }, { { 2, 0 } }, {}, 0 },
        { "dropped on empty space after hovering tile 0", {}, {}, { 95, 160 }, { { 95, 130 }, { 300, 400 } }, { 300, 400 }, { { 2, 0 } }, {}, 0 },
        { "dragged away and back onto its own tile", {}, {}, { 95, 160 }, { { 95, 100 }, { 95, 200 } }, { 95, 200 }, {}, {}, 0 },
        { "a press on the badge area of a tile that may not go drags", {}, {}, { 156, 34 }, { { 346, 34 } }, { 346, 34 }, { { 0, 1 } }, {}, 0 },
        { "badge released outside its tap area", { 0 }, { 0 }, { 156, 34 }, {}, { 100, 100 }, {}, {}, 0 },
        { "badge released at the edge of its tap area", { 0 }, { 0 }, { 156, 34 }, { { 100, 100 } }, { 128, 6 }, {}, { 0 }, 0 },
        { "badge released after the tile stopped being deletable", { 0 }, {}, { 156, 34 }, {}, { 156, 34 }, {}, { 0 }, 0 },
        { "Done tapped", {}, {}, { 95, 375 }, {}, { 95, 375 }, {}, {}, 1 },
        { "Done tapped in the slot's strip below its card", {}, {}, { 95, 440 }, {}, { 95, 440 }, {}, {}, 1 },
        { "Done released outside its slot", {}, {}, { 95, 375 }, {}, { 95, 200 }, {}, {}, 0 },
        { "a press on no tile", {}, {}, { 300, 400 }, { { 95, 60 } }, { 95, 60 }, {}, {}, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto rig = makeGrid();
        rig->deletable = c.deletable;
        rig->press (c.press);
        rig->deletable = c.deletableAfterPress;

        for (auto p : c.drags)
            rig->drag (p);

        rig->release (c.release);
        EXPECT_EQ (rig->moves, c.moves);
        EXPECT_EQ (rig->deletes, c.deletes);
        EXPECT_EQ (rig->dones, c.dones);

        // Every row must end at rest, whatever it reported, or leftovers of one gesture would leak
        // into the next press.
        const auto& o = rig->overlay;
        EXPECT_EQ (o.dragIndex, -1);
        EXPECT_EQ (o.hoverIndex, -1);
        EXPECT_EQ (o.deleteIndex, -1);
        EXPECT_FALSE (o.donePressed);
        EXPECT_FALSE (o.dragging);
        EXPECT_FALSE (o.isAutoScrollRunning());
    }
}

TEST (TrackEditOverlay, DragStateFollowsTheMouse)
{
    struct Case
    {
        juce::Point<int> offset;
        // The distance is measured in a straight line, not per axis: (4, 4) is about 5.66 px and
        // stays a press, while (5, 4) is about 6.40 px and becomes a drag. Exactly 6 px is still a
        // press.
        bool dragging;
    };

    // Beyond 6 px from the press the press becomes a drag; within it, it does not.
    const Case cases[] = { { { 6, 0 }, false }, { { 4, 4 }, false }, { { 0, -7 }, true }, { { 5, 4 }, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.offset.toString());
        auto rig = makeGrid();
        rig->press ({ 250, 180 });
        EXPECT_EQ (rig->overlay.dragIndex, 3);
        EXPECT_EQ (rig->overlay.hoverIndex, 3);
        // Measured from the corner of the tile, not of its card: (250, 180) minus (190, 150).
        EXPECT_EQ (rig->overlay.grabOffset, juce::Point<int> (60, 30));
        // The timer runs from the press on, before the movement counts as a drag.
        EXPECT_TRUE (rig->overlay.isAutoScrollRunning());

        rig->drag (juce::Point<int> (250, 180) + c.offset);
        EXPECT_EQ (rig->overlay.dragging, c.dragging);
        // The position follows the mouse even while the press has not become a drag.
        EXPECT_EQ (rig->overlay.dragPos, juce::Point<int> (250, 180) + c.offset);

        // Once a drag, it stays one back at the press point; the hover follows the last tile.
        rig->drag ({ 95, 60 });
        rig->drag ({ 250, 180 });
        EXPECT_TRUE (rig->overlay.dragging);
        EXPECT_EQ (rig->overlay.hoverIndex, 3);
        // No tile lies at this point, so the hover has to stay on 3.
        rig->drag ({ 300, 400 });
        EXPECT_EQ (rig->overlay.hoverIndex, 3);
    }

    // Presses on the Done card and on a badge run no timer.
    auto rig = makeGrid();
    rig->deletable = { 0 };

    // The two presses follow each other without a release. The second must clear the pressed state
    // of Done, which is checked after the loop.
    for (auto p : { juce::Point<int> (95, 375), juce::Point<int> (156, 34) })
    {
        rig->press (p);
        EXPECT_FALSE (rig->overlay.isAutoScrollRunning());
    }

    EXPECT_EQ (rig->overlay.deleteIndex, 0);
    EXPECT_FALSE (rig->overlay.donePressed);
}

//==============================================================================
TEST (TrackEditOverlay, CardGripBadgeAndDoneCardPixels)
{
    auto rig = makeGrid();
    rig->deletable = { 0 };
    const auto image = rig->paint();
    bramble::test::saveSnapshot (image, "track-edit-overlay-rest");

    // Card of tile 0: (6, 6, 178, 116), the 28 px strip below it uncovered.
    EXPECT_TRUE (pixelIs (image, 20, 64, kCardFill, 2));
    EXPECT_TRUE (pixelIs (image, 95, 118, kCardFill, 2));
    // Points just outside the cards stay fully transparent: x = 4 is left of the first card, and x
    // = 192 lies inside tile 1 but before its card at 196.
    EXPECT_TRUE (pixelIs (image, 4, 64, juce::Colours::transparentBlack));
    EXPECT_TRUE (pixelIs (image, 95, 124, juce::Colours::transparentBlack));
    EXPECT_TRUE (pixelIs (image, 95, 148, juce::Colours::transparentBlack));
    EXPECT_TRUE (pixelIs (image, 192, 64, juce::Colours::transparentBlack));
    EXPECT_GT (image.getPixelAt (7, 64).getRed(), 40); // the white outline, inset 1 px
    EXPECT_EQ (image.getPixelAt (12, 64).getRed(), 0);

    // Grip: six dots 5 px across, 11 px apart, centred 14 px above the card's centre (95, 64).
    for (auto x : { 89, 100 })
        for (auto y : { 39, 50, 61 })
            EXPECT_TRUE (isLight (image.getPixelAt (x, y))) << x << ", " << y;

    // Points between and around the dots. For example, y = 44 lies midway between the rows at 39
    // and 50, so the dots must be separate and not merge into bars.
    for (auto [x, y] : { std::pair { 95, 50 }, std::pair { 89, 44 }, std::pair { 89, 33 }, std::pair { 89, 68 },
                         std::pair { 83, 50 }, std::pair { 106, 39 } })
        EXPECT_LT (image.getPixelAt (x, y).getRed(), 10) << x << ", " << y;

    // The label starts 8 px below the card's centre.
    EXPECT_GT (countPixels (image, isLight, { 6, 72, 178, 20 }), 20);
    // The gap between grip and label must be empty. The lowest dots end near y = 63.5 and the
    // label starts at 64 + 8 = 72. The narrower x range keeps the card's outline out of the count.
    EXPECT_EQ (countPixels (image, isLight, { 30, 64, 130, 7 }), 0);

    // Badge: a 40 px circle at (136, 14), a white cross through its centre (156, 34).
    for (auto [x, y] : { std::pair { 142, 34 }, std::pair { 137, 34 }, std::pair { 174, 34 }, std::pair { 156, 15 },
                         std::pair { 156, 52 }, std::pair { 156, 43 } })
        EXPECT_TRUE (pixelIs (image, x, y, kBadgeRed, 1)) << x << ", " << y;

    // Points 21 or 22 px from the centre, just outside the radius of 20, show the plain card.
    // Together with the red points above they fix the size of the circle.
    for (auto [x, y] : { std::pair { 134, 34 }, std::pair { 177, 34 }, std::pair { 156, 12 }, std::pair { 156, 55 } })
        EXPECT_TRUE (pixelIs (image, x, y, kCardFill, 2)) << x << ", " << y;

    // The centre and points 6 or 7 px out along both diagonals, so that both strokes of the cross
    // are tested.
    for (auto [x, y] : { std::pair { 156, 34 }, std::pair { 163, 41 }, std::pair { 149, 27 }, std::pair { 150, 40 } })
        EXPECT_TRUE (isLight (image.getPixelAt (x, y))) << x << ", " << y;

    // Tile 1 may not be deleted: no badge.
    EXPECT_EQ (countPixels (image, isBadgeRed, { 190, 0, 190, 150 }), 0);

    // Done card on the slot's card (6, 306, 178, 116): accent at 0.28, a 2 px accent outline.
    EXPECT_TRUE (pixelIs (image, 20, 364, kAccent.withAlpha (0.28f), 2));
    EXPECT_TRUE (pixelIs (image, 6, 364, kAccent, 2));
    EXPECT_TRUE (pixelIs (image, 7, 364, kAccent, 2));
    EXPECT_TRUE (pixelIs (image, 5, 364, juce::Colours::transparentBlack));
    // A 40 x 20 area around the card's centre (95, 364), where the light label is drawn.
    EXPECT_GT (countPixels (image, isLight, { 75, 354, 40, 20 }), 10);

    // Held down, the badge darkens to 0.75 brightness and the Done card deepens to 0.45.
    rig->press ({ 156, 34 });
    EXPECT_TRUE (pixelIs (rig->paint(), 142, 34, kBadgeRed.withMultipliedBrightness (0.75f), 1));
    // Pressed without releasing the badge first, so the new press has to replace the old one.
    rig->press ({ 95, 375 });
    EXPECT_TRUE (pixelIs (rig->paint(), 20, 364, kAccent.withAlpha (0.45f), 2));
}

TEST (TrackEditOverlay, DraggedCardTargetAndFloatingCardPixels)
{
    auto rig = makeGrid();
    rig->deletable = { 0, 3 };
    rig->press ({ 95, 160 });
    // About 2.8 px from the press, inside the 6 px limit.
    rig->drag ({ 97, 162 });

    // Not yet a drag: the badges stay.
    auto image = rig->paint();
    EXPECT_GT (countPixels (image, isBadgeRed), 100);
    EXPECT_TRUE (pixelIs (image, 20, 214, kCardFill, 2));

    // Well past the limit and onto tile 1, which becomes the target.
    rig->drag ({ 285, 60 });
    image = rig->paint();
    bramble::test::saveSnapshot (image, "track-edit-overlay-dragging");

    // Delete badges disappear while a card is dragged.
    EXPECT_EQ (countPixels (image, isBadgeRed), 0);

    // The dragged tile's own card darkens; the target gets the accent wash and a 3 px outline.
    EXPECT_TRUE (pixelIs (image, 20, 214, juce::Colours::black.withAlpha (0.62f), 2));
    // Taken at y = 30, where the target's card is not yet covered by the floating card that starts
    // at y = 56. The wash lies over the ordinary card fill, so the expected colour is a blend of
    // both.
    EXPECT_TRUE (pixelIs (image, 210, 30, kCardFill.overlaidWith (kAccent.withAlpha (0.22f)), 2));
    EXPECT_TRUE (pixelIs (image, 196, 30, kAccent, 2));
    EXPECT_TRUE (pixelIs (image, 197, 30, kAccent, 2));

    // The floating card sits at dragPos - grabOffset + 6: (196, 56, 178, 116).
    EXPECT_TRUE (pixelIs (image, 210, 140, kAccent.withAlpha (0.30f), 2));
    // The tile was grabbed at (95, 160) - (0, 150) = (95, 10), so the floating card's left edge is
    // 285 - 95 + 6 = 196 and this point lies 2 px outside it.
    EXPECT_TRUE (pixelIs (image, 194, 140, juce::Colours::transparentBlack));
    // The floating card ends at y = 172, so this pixel shows the card of tile 3, which starts at y
    // = 156, with no tint.
    EXPECT_TRUE (pixelIs (image, 285, 173, juce::Colours::black.withAlpha (0.42f), 2));
    // An area around the centre of the floating card, (285, 114), where its label is.
    EXPECT_GT (countPixels (image, isLight, { 255, 104, 60, 20 }), 10);
}

//==============================================================================
TEST (TrackEditOverlay, AutoScrollNearTheViewportEdges)
{
    struct Case
    {
        const char* name;
        int startView;
        int pressY;
        int dragY;
        // How often the timer callback is run by hand. A tick scrolls 16 px, stopping at 0 and at
        // 900 - 300 = 600: from 580, four ticks would reach 644 but end at 600.
        int ticks;
        int expectedView;
    };

    // Mouse positions in the viewport's coordinates; the view is 300 px high over 900 px of tiles.
    const Case cases[] = {
        { "near the top it scrolls up 16 px a tick", 100, 150, 40, 2, 68 },
        { "up to the top", 40, 150, 30, 5, 0 },
        { "55 px from the top is still near it", 100, 150, 55, 1, 84 },
        { "56 px from the top is not", 100, 150, 56, 3, 100 },
        { "near the bottom it scrolls down", 0, 100, 250, 2, 32 },
        { "245 px is 55 px above the bottom", 0, 100, 245, 1, 16 },
        { "down to the end", 580, 100, 290, 4, 600 },
        { "a press that has moved only 6 px does not scroll", 100, 50, 44, 3, 100 },
        { "scrolling carries the hover onto the tile now under the mouse", 300, 200, 40, 3, 252 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<juce::Rectangle<int>> tiles;

        // Six tiles of 150 px make up the 900 px height given to the grid below.
        for (int i = 0; i < 6; ++i)
            tiles.emplace_back (0, i * 150, 380, 150);

        Rig rig (tiles);
        TracksGrid grid;
        juce::Viewport viewport;
        grid.setSize (380, 900);
        grid.addAndMakeVisible (rig.overlay);
        rig.overlay.setBounds (grid.getLocalBounds());
        viewport.setScrollBarsShown (true, false);
        viewport.setSize (388, 300);
        // The false keeps ownership with this function. The grid is a local variable and must not
        // be deleted by the viewport.
        viewport.setViewedComponent (&grid, false);
        // Set after the grid is in place, because a viewport without content has nothing to
        // scroll.
        viewport.setViewPosition (0, c.startView);
        rig.overlay.viewport = &viewport;

        // Adds the current scroll offset, because the overlay moves with the content while the
        // table gives positions within the visible part.
        const auto inOverlay = [&] (int viewportY) { return juce::Point<int> (100, viewportY + viewport.getViewPositionY()); };
        rig.press (inOverlay (c.pressY));
        rig.drag (inOverlay (c.dragY));

        // Calling the callback directly gives an exact number of ticks without waiting for the
        // timer.
        for (int i = 0; i < c.ticks; ++i)
            rig.overlay.timerCallback();

        EXPECT_EQ (viewport.getViewPositionY(), c.expectedView);
        // The mouse rests in the viewport while the content moves under it, so its position in the
        // overlay must shift with the view. In the first row it ends at 40 + 68 = 108.
        EXPECT_EQ (rig.overlay.dragPos, juce::Point<int> (100, c.dragY + c.expectedView));
        // In the last row the drag starts over tile 2 at y = 340 and three ticks bring y to 292,
        // which is tile 1. The hover also follows a press that is not yet a drag: in the 6 px row,
        // y goes from 150 to 144 and the hover from tile 1 to tile 0.
        EXPECT_EQ (rig.overlay.hoverIndex, (c.dragY + c.expectedView) / 150);
    }
}

TEST (TrackEditOverlay, AutoScrollAtTheTopRepaintsNothing)
{
    Rig rig ({ { 0, 0, 380, 150 }, { 0, 150, 380, 150 }, { 0, 300, 380, 150 } });
    TracksGrid grid;
    juce::Viewport viewport;
    grid.setSize (380, 450);
    grid.addAndMakeVisible (rig.overlay);
    rig.overlay.setBounds (grid.getLocalBounds());
    viewport.setScrollBarsShown (true, false);
    viewport.setSize (388, 300);
    viewport.setViewedComponent (&grid, false);
    // Exactly one tick's step from the top, so the first tick still scrolls and the second finds
    // nothing left to do.
    viewport.setViewPosition (0, 16);
    rig.overlay.viewport = &viewport;

    auto& probe = bramble::test::RepaintProbe::install (rig.overlay);
    rig.press ({ 100, 200 });
    // With the view at 16, this is 24 px below the viewport's top edge, well within the scrolling
    // zone.
    rig.drag ({ 100, 40 });
    // Discards what the press and the drag repainted, leaving just the effect of the tick.
    probe.clear();

    rig.overlay.timerCallback();
    EXPECT_EQ (viewport.getViewPositionY(), 0);
    EXPECT_FALSE (probe.isEmpty());

    probe.clear();
    rig.overlay.timerCallback();
    EXPECT_EQ (viewport.getViewPositionY(), 0);
    EXPECT_TRUE (probe.isEmpty());
    // 40 less the 16 px scrolled by the first tick. The second tick must not shift it again.
    EXPECT_EQ (rig.overlay.dragPos, juce::Point<int> (100, 24));
    // The timer keeps running at the end of the range, since the mouse may still move to the other
    // edge during the same drag.
    EXPECT_TRUE (rig.overlay.isAutoScrollRunning());

    // Without a viewport a drag scrolls nothing and still moves the track.
    rig.overlay.viewport = nullptr;
    rig.overlay.timerCallback();
    EXPECT_TRUE (probe.isEmpty());
    // y = 340 is in tile 2 and the press at y = 200 was in tile 1, so the release reports a move
    // from 1 to 2.
    rig.drag ({ 100, 340 });
    rig.release ({ 100, 340 });
    EXPECT_EQ (rig.moves, (std::vector<std::pair<int, int>> { { 1, 2 } }));
}

//==============================================================================
TEST (TrackEditOverlay, MissingProvidersAndEmptyBoundsGiveNoTileAndNoDoneCard)
{
    struct Case
    {
        const char* name;
        // Breaks an intact rig before anything is painted or pressed.
        std::function<void (Rig&)> spoil;
    };

    // The last two rows keep working providers that return unusable values: a negative count must
    // be treated as no tiles, and bounds with a zero width or height as no tile or no slot, even
    // though their other numbers look normal.
    const Case cases[] = {
        { "no providers at all", [] (Rig& r) { r.overlay.getTrackCount = nullptr; r.overlay.getTrackBounds = nullptr; r.overlay.getDoneBounds = nullptr; } },
        { "a count without bounds, no Done slot", [] (Rig& r) { r.overlay.getTrackBounds = nullptr; r.overlay.getDoneBounds = nullptr; } },
        { "a negative count, an empty Done slot", [] (Rig& r) { r.overlay.getTrackCount = [] { return -3; }; r.done = {}; } },
        { "empty bounds everywhere", [] (Rig& r) { r.tiles.assign (4, { 10, 10, 0, 150 }); r.done = { 0, 300, 190, 0 }; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto rig = makeGrid();
        // All tiles are deletable, so an overlay that still found a tile would draw a badge or
        // start a delete and be noticed.
        rig->deletable = { 0, 1, 2, 3 };
        c.spoil (*rig);

        juce::Image image;
        // Calling an empty std::function throws std::bad_function_call, so this shows that missing
        // providers are tested before use.
        EXPECT_NO_THROW (image = rig->paint());
        // A sum of zero means that not one pixel was drawn.
        EXPECT_EQ (bramble::test::alphaSum (image), 0.0);

        // In the intact grid these points hit the badge of tile 0, the card of tile 2 and the Done
        // card, one for each kind of press.
        for (auto p : { juce::Point<int> (156, 34), juce::Point<int> (95, 160), juce::Point<int> (95, 375) })
        {
            EXPECT_NO_THROW (rig->press (p));
            EXPECT_EQ (rig->overlay.dragIndex, -1);
            EXPECT_EQ (rig->overlay.deleteIndex, -1);
            EXPECT_FALSE (rig->overlay.donePressed);
            EXPECT_NO_THROW (rig->drag ({ 95, 60 }));
            EXPECT_NO_THROW (rig->release ({ 95, 60 }));
            // The tick must also do no harm with no press in progress and no viewport set.
            EXPECT_NO_THROW (rig->overlay.timerCallback());
        }

        EXPECT_TRUE (rig->moves.empty());
        EXPECT_TRUE (rig->deletes.empty());
        EXPECT_EQ (rig->dones, 0);
    }
}

TEST (TrackEditOverlay, UnsetCallbacksAndProvidersDroppedMidPress)
{
    // Tiles without a deletable provider or any callback: they draw and drag, reporting nothing.
    auto rig = makeGrid();
    // Without this provider no tile counts as deletable, so the badges are absent rather than
    // drawn on all tiles.
    rig->overlay.isTrackDeletable = nullptr;
    rig->overlay.onDeleteTrack = nullptr;
    rig->overlay.onMoveTrack = nullptr;
    rig->overlay.onDone = nullptr;
    EXPECT_EQ (countPixels (rig->paint(), isBadgeRed), 0);

    // From tile 2 to tile 0, a gesture that would report a move if the callback were set.
    rig->press ({ 95, 160 });
    rig->drag ({ 95, 60 });
    EXPECT_GT (bramble::test::alphaSum (rig->paint()), 0.0);
    EXPECT_NO_THROW (rig->release ({ 95, 60 }));
    // The same for Done: a complete tap with no one to tell.
    rig->press ({ 95, 375 });
    EXPECT_NO_THROW (rig->release ({ 95, 375 }));

    // The Done slot's provider gone while Done is held: no Done at the release.
    auto held = makeGrid();
    held->press ({ 95, 375 });
    // Done is confirmed against the slot's bounds at the release, so without them it cannot count.
    // Deleting differs, in that permission is settled at the press.
    held->overlay.getDoneBounds = nullptr;
    EXPECT_NO_THROW (held->release ({ 95, 375 }));
    EXPECT_EQ (held->dones, 0);
}
