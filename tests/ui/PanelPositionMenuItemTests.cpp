/*
 * Drives a menu item that offers five panel positions as a row of cells, and checks its layout,
 * picks, hover and picture. Most tests call the item's mouse and paint methods directly on an item
 * sized by hand, so they need no window. The last test puts the item in a real popup menu and
 * follows one pick through the message loop: the release closes the menu, the callback runs, and
 * the menu's own result arrives later.
 */
#include "MessageWaits.h"
#include "RepaintProbe.h"
#include "Snapshot.h"
#include "SyntheticMouse.h"

#include "ui/PadPanelStyle.h"
#include "ui/PanelPositionMenuItem.h"

#include <gtest/gtest.h>

#include <optional>

using bramble::test::drawToImage;
using bramble::test::mouseEventAt;
using bramble::test::pixelIs;
using Side = PanelPositionMenuItem::Side;

namespace
{
// Base colour of what belongs to cells other than the current one: strips show it at alpha 0.75,
// the hover fill at 0.16.
const juce::Colour kOther = juce::Colour (0xffd7d8e2);

/** The item at its ideal size, recording its picks. */
struct PickRig
{
    // The callback holds this rig's address, so the rig must stay in place. picks is built after
    // item, so the callback may run only once the rig is complete.
    explicit PickRig (Side current = Side::bottom)
        : item (current, [this] (Side s) { picks.push_back (s); })
    {
        // In a menu the window sizes the item; here the ideal size is applied by hand, or the
        // cells would be empty.
        int w = 0, h = 0;
        item.getIdealSize (w, h);
        item.setSize (w, h);
    }

    PanelPositionMenuItem item;
    std::vector<Side> picks;
};

/** Alpha along a pixel row from x0 to x1 (exclusive): the lowest and the highest. */
std::pair<int, int> alphaRange (const juce::Image& image, int y, int x0, int x1)
{
    // Starting from the opposite ends lets the first pixel set both; an empty range returns { 255,
    // 0 }.
    int lo = 255, hi = 0;

    for (int x = x0; x < x1; ++x)
    {
        const int a = image.getPixelAt (x, y).getAlpha();
        lo = juce::jmin (lo, a);
        hi = juce::jmax (hi, a);
    }

    return { lo, hi };
}
} // namespace

//==============================================================================
TEST (PanelPositionMenuItem, CellsAndTheirHitTest)
{
    PickRig rig;
    EXPECT_EQ (rig.item.getWidth(), 230);
    EXPECT_EQ (rig.item.getHeight(), 52);
    // An automatically triggered item would end the menu on a release anywhere in it. This one
    // leaves that to its own mouseUp, so that a release beside the cells can keep the menu open.
    EXPECT_FALSE (rig.item.isTriggeredAutomatically());

    // Margins of 8 px at the sides and 2 px above and below leave 214 x 48; 214 / 5 rounds down to
    // 42, so the fifth cell ends at 8 + 210 = 218.
    for (int i = 0; i < PanelPositionMenuItem::kCellCount; ++i)
        EXPECT_EQ (PanelPositionMenuItem::getCellBounds (i, 230, 52), juce::Rectangle<int> (8 + 42 * i, 2, 42, 48));

    // 224 / 5 rounds down to 44; a tiny item has empty cells.
    EXPECT_EQ (PanelPositionMenuItem::getCellBounds (4, 240, 52), juce::Rectangle<int> (184, 2, 44, 48));
    // 10 - 16 and 3 - 4 are negative, yet the expected width and height are 0.
    EXPECT_EQ (PanelPositionMenuItem::getCellBounds (0, 10, 3), juce::Rectangle<int> (8, 2, 0, 0));

    struct Case
    {
        juce::Point<int> point;
        int cell;
    };

    // Left and top edges belong to a cell, right and bottom edges do not: cell 0 covers x 8 to 49,
    // cell 4 ends at 217, and y runs from 2 to 49. In between, x = 150 gives (150 - 8) / 42 = 3.
    const Case cases[] = {
        { { 8, 26 }, 0 },
        { { 49, 26 }, 0 },
        { { 50, 26 }, 1 },
        { { 217, 26 }, 4 },
        { { 218, 26 }, -1 },
        { { 220, 26 }, -1 },
        { { 7, 26 }, -1 },
        { { 100, 1 }, -1 },
        { { 100, 2 }, 2 },
        { { 100, 49 }, 2 },
        { { 100, 50 }, -1 },
        { { 150, 26 }, 3 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (rig.item.getCellAt (c.point), c.cell) << c.point.toString();

    PanelPositionMenuItem tiny (Side::left, nullptr);
    tiny.setSize (10, 3);
    // The corner of an empty cell is not inside it, so even this point hits nothing.
    EXPECT_EQ (tiny.getCellAt ({ 8, 2 }), -1);
}

TEST (PanelPositionMenuItem, ReleaseInACellPicksItsSide)
{
    struct Case
    {
        juce::Point<int> release;
        std::optional<Side> pick;
    };

    // From left to right the cells stand for hidden, left, top, bottom and right. The last two
    // points lie right of the cells and below them.
    const Case cases[] = {
        { { 20, 26 }, Side::hidden },
        { { 60, 26 }, Side::left },
        { { 100, 26 }, Side::top },
        { { 150, 26 }, Side::bottom },
        { { 200, 26 }, Side::right },
        { { 220, 26 }, std::nullopt },
        { { 100, 51 }, std::nullopt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.release.toString());
        PickRig rig;
        // No press comes first: the pick depends on where the button is released.
        rig.item.mouseUp (mouseEventAt (rig.item, c.release));
        // Comparing whole lists catches a second pick as well as a wrong one.
        EXPECT_EQ (rig.picks, c.pick ? std::vector<Side> { *c.pick } : std::vector<Side> {});
    }

    // Without a callback a release in a cell does nothing.
    PanelPositionMenuItem silent (Side::top, nullptr);
    // Without a size there would be no cell under the point, and the release would not reach the
    // empty callback.
    silent.setSize (230, 52);
    silent.mouseUp (mouseEventAt (silent, { 20, 26 }));
}

TEST (PanelPositionMenuItem, HoverRepaintsOnlyWhenTheCellChanges)
{
    PickRig rig;
    auto& probe = bramble::test::RepaintProbe::install (rig.item);

    struct Step
    {
        std::optional<juce::Point<int>> move; // none: the mouse leaves
        int hovered;
        bool repaints;
    };

    // The steps share one item, so each starts from the hover the previous one left. The first
    // exit finds no cell hovered and repaints nothing; the second leaves cell 4 and must repaint.
    const Step steps[] = {
        { juce::Point<int> { 60, 26 }, 1, true },
        { juce::Point<int> { 70, 30 }, 1, false },
        { juce::Point<int> { 220, 26 }, -1, true },
        { std::nullopt, -1, false },
        { juce::Point<int> { 200, 26 }, 4, true },
        { std::nullopt, -1, true },
    };

    for (const auto& s : steps)
    {
        // Also drops the repaints caused by installing the probe, which makes the item visible.
        probe.clear();

        if (s.move)
            rig.item.mouseMove (mouseEventAt (rig.item, *s.move));
        else
            rig.item.mouseExit (mouseEventAt (rig.item, { 0, 0 }));

        EXPECT_EQ (rig.item.hoveredCell, s.hovered);
        EXPECT_EQ (! probe.isEmpty(), s.repaints);
    }
}

TEST (PanelPositionMenuItem, MiniatureScreensShowThePanelsPlace)
{
    bramble::test::ScopedBrambleLookAndFeel look;
    PickRig rig (Side::bottom);
    // Hovers cell 1 while cell 3 is current, so one picture shows both states beside plain cells.
    rig.item.mouseMove (mouseEventAt (rig.item, { 60, 26 }));
    const auto image = drawToImage (230, 52, [&] (juce::Graphics& g) { rig.item.paint (g); });
    bramble::test::saveSnapshot (image, "panel-position-item");
    bramble::test::saveSnapshot (drawToImage (
                                     230, 52, [&] (juce::Graphics& g) { rig.item.paint (g); }, 2.0f),
                                 "panel-position-item@2x");

    // Cell i's screen is 26 x 20 centred on (29 + 42 i, 26); its panel strip starts 2.5 px in.
    struct Probe
    {
        const char* what;
        int x, y;
        juce::Colour colour;
    };

    const auto warm = PadPanelStyle::warm;
    const auto other = kOther.withAlpha (0.75f);
    // Points follow from the cell centres. Cell 1's screen spans x 58 to 84, so its strip starts
    // at 60.5 and holds x = 64; cell 3's spans y 16 to 36, so its strip ends at 33.5 and holds y =
    // 30. The hovered strip is expected over the hover fill, the current one as warm alone.
    const Probe probes[] = {
        { "hidden: no fill inside its screen", 29, 26, juce::Colours::transparentBlack },
        { "left, hovered: its strip", 64, 26, kOther.withAlpha (0.16f).overlaidWith (other) },
        { "left, hovered: the hover fill right of the strip", 76, 26, kOther.withAlpha (0.16f) },
        { "top: its strip", 113, 21, other },
        { "top: nothing below the strip", 113, 29, juce::Colours::transparentBlack },
        { "top: no fill outside the screen", 98, 10, juce::Colours::transparentBlack },
        { "bottom, current: its strip", 155, 30, warm },
        { "bottom, current: the fill above the strip", 155, 21, warm.withAlpha (0.10f) },
        { "bottom, current: the fill in the box", 142, 10, warm.withAlpha (0.10f) },
        { "bottom, current: nothing outside the box", 140, 4, juce::Colours::transparentBlack },
        { "right: its strip", 203, 26, other },
        { "right: nothing left of the strip", 190, 26, juce::Colours::transparentBlack },
    };

    for (const auto& p : probes)
        EXPECT_TRUE (pixelIs (image, p.x, p.y, p.colour, 4)) << p.what; // faint fills lose a little when stored

    // The hidden cell's outline is dashed; the others are solid.
    const auto [dashLow, dashHigh] = alphaRange (image, 16, 20, 38);
    // Row 16 is the screens' top edge (26 - 10), and the range stops 4 px short of both corners. A
    // dash must be clearly visible and a gap less than half as strong.
    EXPECT_GT (dashHigh, 100);
    EXPECT_LT (dashLow, dashHigh / 2);
    const auto [solidLow, solidHigh] = alphaRange (image, 16, 104, 122);
    // With a highest alpha of 190, no pixel on the solid line may be at 171 or below.
    EXPECT_GT (solidLow, solidHigh * 9 / 10);
}

//==============================================================================
TEST (PanelPositionMenuItemOnDisplay, PickComesAfterTheMenuIsDismissed)
{
    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "popup menus need an X server";

    bramble::test::ScopedBrambleLookAndFeel look;
    auto* modal = juce::ModalComponentManager::getInstance();
    juce::Component::SafePointer<juce::Component> menuWindow;

    // The starting values differ from the expected ones, so a callback that does not run cannot
    // pass for a correct one.
    struct Seen
    {
        int picks = 0;
        Side side = Side::right;
        int modalAtPick = -1;
        bool windowShownAtPick = true;
        int menuResult = -1;
    } seen;

    auto* item = new PanelPositionMenuItem (Side::bottom, [&] (Side s) {
        ++seen.picks;
        seen.side = s;
        seen.modalAtPick = modal->getNumModalComponents();
        seen.windowShownAtPick = menuWindow != nullptr && menuWindow->isVisible();
    });

    // A menu stays open only while the program has the focus: a window of ours takes it.
    juce::Component anchor;
    anchor.setWantsKeyboardFocus (true);
    anchor.setBounds (100, 100, 300, 200);
    anchor.addToDesktop (0);
    anchor.setVisible (true);

    // The window system grants focus in its own time, so the request is repeated on each poll.
    bramble::test::pumpMessagesUntil ([&anchor] {
        anchor.grabKeyboardFocus();
        return juce::Process::isForegroundProcess();
    });

    ASSERT_TRUE (juce::Process::isForegroundProcess());

    juce::PopupMenu menu;
    menu.addItem (1, "Show pads");
    // The menu takes ownership here; the plain pointer serves the later calls while menu is in
    // scope.
    menu.addCustomItem (2, std::unique_ptr<juce::PopupMenu::CustomComponent> (item), nullptr, "Panel position");
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&anchor),
                        [&] (int result) { seen.menuResult = result; });
    bramble::test::pumpMessagesUntil ([item] { return item->isShowing(); });

    ASSERT_TRUE (item->isShowing());
    // The item sits inside the menu's window, which becomes known only once the item is showing.
    // The safe pointer turns null when that window is deleted.
    menuWindow = item->getTopLevelComponent();
    ASSERT_EQ (modal->getNumModalComponents(), 1);

    // A release right of the last cell picks nothing and leaves the menu open.
    const auto w = item->getWidth();
    const auto h = item->getHeight();
    item->mouseUp (mouseEventAt (*item, { w - 10, h / 2 }));
    // Lets a dismissal that the release might have posted take effect before the menu is checked.
    EXPECT_TRUE (bramble::test::runPendingMessages());
    EXPECT_EQ (seen.picks, 0);
    EXPECT_EQ (modal->getNumModalComponents(), 1);
    ASSERT_NE (menuWindow, nullptr);
    EXPECT_TRUE (menuWindow->isVisible());

    // The left-most cell: the menus are gone before onPick runs, which gets "none".
    item->mouseUp (mouseEventAt (*item, PanelPositionMenuItem::getCellBounds (0, w, h).getCentre()));
    // No messages are pumped in between: the pick has been made by the time mouseUp returns.
    EXPECT_EQ (seen.picks, 1);
    EXPECT_EQ (seen.side, Side::hidden);
    EXPECT_EQ (seen.modalAtPick, 0);
    EXPECT_FALSE (seen.windowShownAtPick);

    // The window's deletion and the menu's result come later, through messages. The result is 0,
    // nothing chosen, and not the item's ID 2, because the pick travels through the callback.
    bramble::test::pumpMessagesUntil ([&] { return menuWindow == nullptr && seen.menuResult == 0; });
    EXPECT_EQ (seen.menuResult, 0);
    EXPECT_EQ (menuWindow, nullptr);
    EXPECT_EQ (seen.picks, 1);
}
