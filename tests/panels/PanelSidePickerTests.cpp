/*
 * Checks a row of five cells by position and by pixel. The picker sits on an opaque backdrop, so
 * its translucent fills blend to colours that over() can compute, and onPick appends to picks.
 * Moving sets the hovered cell, releasing selects and reports one, and leaving clears the hover;
 * after each step a snapshot is probed at fixed points within the 37 px cells.
 */
#include "PanelTestEvents.h"
#include "ui/Snapshot.h"

#include "panels/PanelSidePicker.h"
#include "ui/PadPanelStyle.h"

#include <gtest/gtest.h>

using bramble::test::mouseEventAtPosition;
using bramble::test::pixelIs;

namespace
{
const juce::Colour kBackground { 0xff000000 };
const juce::Colour kPlain = juce::Colour (0xffd7d8e2).withAlpha (0.75f);

/** A picker 186 x 40 (cells of 37 px) on an opaque black backdrop. */
struct Backdrop : public juce::Component
{
    Backdrop()
    {
        setSize (186, 40);
        picker.setBounds (getLocalBounds());
        addAndMakeVisible (picker);
        picker.onPick = [this] (int cell) { picks.push_back (cell); };
    }

    // Filling the whole backdrop gives each translucent pixel of the picker a known colour beneath
    // it; over() repeats that blend for the expected values.
    void paint (juce::Graphics& g) override { g.fillAll (kBackground); }

    PanelSidePicker picker { 3, nullptr };
    std::vector<int> picks;
};

juce::Colour over (juce::Colour colour)
{
    return kBackground.overlaidWith (colour);
}

/** A point above the icon inside cell's box, where only the box fill shows. */
int boxProbeX (int cell)
{
    // 18 px in is the middle of a 37 px cell, so cell 3 is probed at 3 * 37 + 18 = 129.
    return cell * 37 + 18;
}

constexpr int kBoxProbeY = 5;
} // namespace

//==============================================================================
TEST (PanelSidePicker, CellsAreAFifthOfTheWidth)
{
    Backdrop backdrop;
    const auto& picker = backdrop.picker;

    // 186 / 5 is cut to 37, so the cells end at 185 and the last pixel column belongs to none.
    // Left and top edges are inside, right and bottom ones outside: 36.9 is cell 0 and 37.0 cell
    // 1, y 39.9 hits and y 40.0 misses.
    const std::pair<juce::Point<float>, int> cases[] = {
        { { 0.0f, 20.0f }, 0 },
        { { 36.9f, 20.0f }, 0 },
        { { 37.0f, 0.0f }, 1 },
        { { 74.0f, 39.9f }, 2 },
        { { 148.0f, 20.0f }, 4 },
        { { 184.9f, 20.0f }, 4 },
        { { 185.0f, 20.0f }, -1 },
        { { 100.0f, -0.5f }, -1 },
        { { 100.0f, 40.0f }, -1 },
        { { -1.0f, 20.0f }, -1 },
    };

    for (const auto& [point, cell] : cases)
        EXPECT_EQ (picker.cellAt (point), cell) << point.toString();

    // A starting selection outside 0 to 4 is clamped to the nearest cell.
    EXPECT_EQ (PanelSidePicker (-1, nullptr).getSelected(), 0);
    EXPECT_EQ (PanelSidePicker (7, nullptr).getSelected(), 4);
}

//==============================================================================
TEST (PanelSidePicker, HoverAndClickByPixel)
{
    bramble::test::ScopedBrambleLookAndFeel lookAndFeel;
    Backdrop backdrop;
    auto& picker = backdrop.picker;
    const auto warm = PadPanelStyle::warm;

    // Selected cell 3: its box in warm at 0.1 and its bottom panel warm; the others plain and unfilled.
    auto image = bramble::test::snapshotAndSave (backdrop, "panel-side-picker-bottom");
    EXPECT_TRUE (pixelIs (image, boxProbeX (3), kBoxProbeY, over (warm.withAlpha (0.1f)), 2));
    EXPECT_TRUE (pixelIs (image, 129, 24, over (warm), 3));
    EXPECT_TRUE (pixelIs (image, boxProbeX (0), kBoxProbeY, kBackground, 0));
    EXPECT_TRUE (pixelIs (image, 49, 20, over (kPlain), 3)) << "left panel of cell 1";
    EXPECT_TRUE (pixelIs (image, 60, 20, kBackground, 0)) << "right of cell 1's panel";
    EXPECT_TRUE (pixelIs (image, 92, 15, over (kPlain), 3)) << "top panel of cell 2";
    EXPECT_TRUE (pixelIs (image, 92, 24, kBackground, 0)) << "below cell 2's panel";
    EXPECT_TRUE (pixelIs (image, 172, 20, over (kPlain), 3)) << "right panel of cell 4";
    EXPECT_TRUE (pixelIs (image, 18, 20, kBackground, 0)) << "cell 0's frame is hollow";

    // Hovering cell 1 fills its box; moving into the pixels right of the cells clears it.
    picker.mouseMove (mouseEventAtPosition (picker, { 50.0f, 20.0f }));
    EXPECT_EQ (picker.getHovered(), 1);
    image = bramble::test::snapshot (backdrop);
    // withAlpha replaces the 0.75 of kPlain rather than scaling it, so the hover fill is exactly
    // 0.16.
    EXPECT_TRUE (pixelIs (image, boxProbeX (1), kBoxProbeY, over (kPlain.withAlpha (0.16f)), 2));
    EXPECT_TRUE (pixelIs (image, boxProbeX (2), kBoxProbeY, kBackground, 0));

    picker.mouseMove (mouseEventAtPosition (picker, { 185.0f, 20.0f }));
    EXPECT_EQ (picker.getHovered(), -1);
    EXPECT_TRUE (pixelIs (bramble::test::snapshot (backdrop), boxProbeX (1), kBoxProbeY, kBackground, 0));

    // A release right of the cells picks nothing.
    picker.mouseUp (mouseEventAtPosition (picker, { 185.0f, 20.0f }));
    EXPECT_TRUE (backdrop.picks.empty());
    EXPECT_EQ (picker.getSelected(), 3);

    // Releasing on cell 0 reports it and draws it selected in warm, hovered at 0.16.
    picker.mouseMove (mouseEventAtPosition (picker, { 10.0f, 20.0f }));
    // The release, not the press, makes the pick. The move before it puts the hover on the same
    // cell, so the fill below is 0.16 instead of the 0.1 of a cell that is only selected.
    picker.mouseUp (mouseEventAtPosition (picker, { 10.0f, 20.0f }));
    EXPECT_EQ (backdrop.picks, std::vector<int> { 0 });
    EXPECT_EQ (picker.getSelected(), 0);
    image = bramble::test::snapshotAndSave (backdrop, "panel-side-picker-hidden");
    EXPECT_TRUE (pixelIs (image, boxProbeX (0), kBoxProbeY, over (warm.withAlpha (0.16f)), 2));
    EXPECT_TRUE (pixelIs (image, boxProbeX (3), kBoxProbeY, kBackground, 0));
    EXPECT_TRUE (pixelIs (image, 129, 24, over (kPlain), 3));

    // Counts strongly red pixels in cell 0. The plain colour has more blue than red and fails the
    // second test, and the 0.16 fill over black is far too dark for the first, so what is counted
    // comes from the frame.
    const auto dashPixels = bramble::test::countPixels (
        image, [&] (juce::Colour c) { return c.getRed() > 120 && c.getRed() > c.getBlue() + 40; }, { 0, 0, 37, 40 });
    EXPECT_GT (dashPixels, 20) << "cell 0's dashed frame in warm";

    picker.mouseExit (mouseEventAtPosition (picker, { 10.0f, 20.0f }));
    EXPECT_EQ (picker.getHovered(), -1);
    // The cell is still selected after the pointer leaves, so its fill drops to 0.1 and does not
    // vanish.
    EXPECT_TRUE (pixelIs (bramble::test::snapshot (backdrop), boxProbeX (0), kBoxProbeY,
                          over (warm.withAlpha (0.1f)), 2));
}
