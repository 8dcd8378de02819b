/*
 * Pins the main window's layout and its modes to exact numbers: child bounds at several sizes, the
 * split between pads and tracks, the tile grid, and what immersive, edit and pad modes change, log
 * and store. Tests reach private state through Access, change a flag or setting, let the window
 * lay itself out by setSize or resized, and compare named children with expected rectangles. Most
 * expectations belong to a 980 x 760 window, whose middle area is (12, 64, 956, 620). Tests that
 * read stored settings clear the shared AppSettings before building their component, so that
 * nothing carries over from an earlier case.
 */
#include "MainComponentFixture.h"
#include "app/MainWindowLimits.h"

#include "core/AppSettings.h"
#include "resources/BrambleResources.h"
#include "ui/MessageWaits.h"

#include <gtest/gtest.h>

#include <map>

namespace
{

using Access = MainComponentTestAccess;
using PadSplit = Access::PadSplit;
using PadPanelMode = Access::PadPanelMode;
using bramble::test::FakeAudioBackend;
using bramble::test::HostedMain;
using bramble::test::LogMark;
using Rect = juce::Rectangle<int>;

// Differs from the fake backend in this one answer, so a changed layout can only come from
// hasDeviceControls().
struct NoDeviceControlsBackend : FakeAudioBackend
{
    bool hasDeviceControls() const override { return false; }
};

/** A main component over a backend that leaves the device to its host. */
struct HostedWithoutDeviceControls
{
    // Member order matters: main is built from the three members above it, so it must be declared
    // last, to be constructed after them and destroyed before them.
    LoopEngine engine;
    LatencyCalibrator calibrator;
    NoDeviceControlsBackend backend;
    MainComponent main { engine, backend, calibrator, true };
};

// Looks the child up by its name in the layout list. An unknown name records a failure and returns
// main itself, so the caller still has a valid reference and the test runs on; later failures for
// that name then describe main, not a child.
juce::Component& child (MainComponent& main, const juce::String& name)
{
    for (auto& [childName, component] : Access::layoutChildren (main))
        if (childName == name)
            return *component;

    ADD_FAILURE() << "no child " << name;
    return main;
}

/** Each named child has these bounds and is visible; each child named with an empty
    rectangle is hidden. */
void expectLayout (MainComponent& main, const std::map<juce::String, Rect>& expected, const juce::String& what)
{
    // Only the children named in the map are checked, so a case may leave some out: the 780 wide
    // case says nothing about layoutButton.
    for (const auto& [name, bounds] : expected)
    {
        auto& c = child (main, name);

        if (bounds.isEmpty())
        {
            EXPECT_FALSE (c.isVisible()) << what << ": " << name;
            continue;
        }

        EXPECT_TRUE (c.isVisible()) << what << ": " << name;
        // Compared as text so that a failure prints both rectangles in readable form.
        EXPECT_EQ (c.getBounds().toString(), bounds.toString()) << what << ": " << name;
    }
}

/** The log keeps its last lines only, so a test that builds many components reads the last. */
juce::String lastLogLine()
{
    // The lock covers both the size and the read, so the index still belongs to the last line if
    // another thread is logging. The returned string is made before the lock is released.
    const juce::ScopedLock sl (DevLog::getLock());
    return DevLog::getEntries()[DevLog::getEntries().size() - 1];
}

// Does what a click would do, without the message loop. The state is set silently because a
// notification would run onClick as well, and the handler would then run twice.
void showDevLog (MainComponent& main, bool on)
{
    auto& button = Access::devLogButton (main);
    button.setToggleState (on, juce::dontSendNotification);
    button.onClick();
}

// The index must be below the current number of tiles, as it is not checked here.
Rect tileBounds (MainComponent& main, int i)
{
    return Access::tiles (main)[(size_t) i]->getBounds();
}

//==============================================================================
TEST (MainComponentLayout, ChildBoundsAtEachWidth)
{
    struct Case
    {
        int width, height;
        bool compact;
        std::map<juce::String, Rect> expected;
    };

    // The full layout holds down to 780 and the compact one starts at 779. In each case the
    // project label sits inside the loop menu button, 12 in from its left and 42 narrower: 688 +
    // 12 = 700 and 280 - 42 = 238. The button gives way when space is short: at 780 it starts 32
    // after the harmonizer button (540 + 32 = 572) and is 196 wide instead of 280.
    const Case cases[] = {
        { 980,
          760,
          false,
          { { "logo", { 22, 12, 280, 44 } },
            { "cogButton", { 824, 12, 44, 44 } },
            { "layoutButton", { 874, 12, 44, 44 } },
            { "fullscreenButton", { 924, 12, 44, 44 } },
            { "editTracksButton", {} },
            { "learnBanner", {} },
            { "audioWarningButton", {} },
            { "toneButton", {} },
            { "inputStrip", {} },
            { "loopMenuButton", { 688, 703, 280, 34 } },
            { "projectLabel", { 700, 703, 238, 34 } },
            { "stopAllButton", { 16, 698, 110, 44 } },
            { "playAllButton", { 134, 698, 110, 44 } },
            { "padsButton", { 252, 698, 110, 44 } },
            { "tempoButton", { 370, 698, 110, 44 } },
            { "harmonizerButton", { 488, 698, 52, 44 } },
            { "padSplitter", {} },
            { "padGrid", {} },
            { "tracksViewport", { 12, 64, 956, 620 } } } },
        { 780,
          760,
          false,
          { { "logo", { 22, 12, 280, 44 } },
            { "cogButton", { 624, 12, 44, 44 } },
            { "fullscreenButton", { 724, 12, 44, 44 } },
            { "loopMenuButton", { 572, 703, 196, 34 } },
            { "projectLabel", { 584, 703, 154, 34 } },
            { "harmonizerButton", { 488, 698, 52, 44 } },
            { "tracksViewport", { 12, 64, 756, 620 } } } },
        { 779,
          760,
          true,
          { { "logo", { 18, 14, 48, 28 } },
            { "cogButton", { 643, 8, 40, 40 } },
            { "layoutButton", { 687, 8, 40, 40 } },
            { "fullscreenButton", { 731, 8, 40, 40 } },
            { "loopMenuButton", { 571, 709, 200, 34 } },
            { "projectLabel", { 583, 709, 158, 34 } },
            { "stopAllButton", { 12, 706, 52, 40 } },
            { "playAllButton", { 72, 706, 52, 40 } },
            { "padsButton", { 132, 706, 52, 40 } },
            { "tempoButton", { 192, 706, 52, 40 } },
            { "harmonizerButton", { 252, 706, 52, 40 } },
            { "tracksViewport", { 8, 54, 763, 640 } } } },
        // Below its minimum (400 x 460) the window is laid out as at the minimum, cut at its edges.
        { 300,
          400,
          true,
          { { "logo", { 18, 14, 48, 28 } },
            { "cogButton", { 264, 8, 40, 40 } },
            { "fullscreenButton", { 352, 8, 40, 40 } },
            { "loopMenuButton", { 239, 409, 153, 34 } },
            { "projectLabel", { 251, 409, 111, 34 } },
            { "stopAllButton", { 12, 406, 38, 40 } },
            { "playAllButton", { 58, 406, 38, 40 } },
            { "harmonizerButton", { 196, 406, 38, 40 } },
            { "tracksViewport", { 8, 54, 384, 340 } } } },
    };

    for (const auto& c : cases)
    {
        // A new component for each size, so no case depends on the layout left by the one before.
        HostedMain h;
        h.main->setSize (c.width, c.height);
        const auto what = juce::String (c.width) + " x " + juce::String (c.height);

        expectLayout (*h, c.expected, what);
        EXPECT_EQ (Access::logo (*h).getMode(), c.compact ? LogoComponent::iconOnly : LogoComponent::fullLogo) << what;
        // Compact buttons are only 52 wide or less, and this one has to drop its text there.
        EXPECT_EQ (Access::padsButton (*h).getButtonText(), c.compact ? "" : "Panel") << what;
    }
}

TEST (MainComponentLayout, WithoutDeviceControlsTheTempoAndHarmonizerButtonsStayHidden)
{
    // The two hidden buttons are the last in the row, so the three before them and the loop menu
    // must keep the same bounds as in the ordinary 980 wide case.
    HostedWithoutDeviceControls h;
    h.main.setSize (980, 760);

    expectLayout (h.main,
                  { { "tempoButton", {} },
                    { "harmonizerButton", {} },
                    { "stopAllButton", { 16, 698, 110, 44 } },
                    { "playAllButton", { 134, 698, 110, 44 } },
                    { "padsButton", { 252, 698, 110, 44 } },
                    { "loopMenuButton", { 688, 703, 280, 34 } } },
                  "no device controls");
}

TEST (MainComponentLayout, BannerWarningLogAndInputStripTakeTheirBands)
{
    HostedMain h;
    h.main->setSize (980, 760);
    // Nothing calls resized() after these changes, so the bounds below hold only if one of the
    // calls, of which showDevLog is the last, lays the window out again.
    Access::setLearnActiveFlag (*h, true);
    Access::setWarningShown (*h, true);
    showDevLog (*h, true);

    // The bands stack from both ends and the tracks get the rest. From the top: 64 + 34 + 8 = 106
    // for the warning, and 106 + 34 + 8 = 148 for the tracks. From the bottom: the log view ends
    // at 748, 12 above the window's edge, and the transport buttons move up from 698 to 470. The
    // tracks end at 456, which keeps the usual 14 between them and the buttons.
    expectLayout (*h,
                  { { "learnBanner", { 12, 64, 956, 34 } },
                    { "audioWarningButton", { 12, 106, 956, 34 } },
                    { "toneButton", { 12, 528, 120, 36 } },
                    { "devLogLabel", { 12, 568, 956, 24 } },
                    { "devLogView", { 12, 592, 956, 156 } },
                    { "stopAllButton", { 16, 470, 110, 44 } },
                    { "tracksViewport", { 12, 148, 956, 308 } } },
                  "bands");

    // Eight inputs: the dots sit directly above the bar, with a second gap above them.
    Access::setLearnActiveFlag (*h, false);
    // All three bands are switched off again so that the strip is the only thing taking height
    // from the tracks.
    Access::setWarningShown (*h, false);
    showDevLog (*h, false);
    // The levels are all zero: the strip must take its place because there are eight inputs, not
    // because any of them has a signal.
    const float levels[8] {};
    Access::inputStrip (*h).setLevels (levels, 8);
    h.main->resized();

    // The width is the 956 of the content less 10 on each side, which is also why the strip starts
    // at x = 22.
    const auto stripHeight = Access::inputStrip (*h).getHeightForWidth (936);
    // A height of zero would make the expected rectangle empty, and expectLayout would then ask
    // for a hidden strip.
    ASSERT_GT (stripHeight, 0);
    // With a strip 20 tall, it would start at 672 and the tracks would be 620 - 20 - 16 = 584
    // tall, ending at 648, so 24 lie between them instead of the usual 8 below the tracks.
    expectLayout (*h,
                  { { "inputStrip", { 22, 692 - stripHeight, 936, stripHeight } },
                    { "toneButton", {} },
                    { "tracksViewport", { 12, 64, 956, 620 - stripHeight - 16 } } },
                  "strip");
}

TEST (MainComponentLayout, PadPanelOnEachSide)
{
    // The divided area is (12, 64, 956, 620): 620 tall stacked, 956 wide side by side.
    struct Case
    {
        PadSplit side;
        float fraction;
        Rect panel, splitter, tracks;
    };

    // The panel gets its fraction of the divided length, within limits. Stacked, 0.4 gives 248 of
    // 620; 0.05 would give 31 and is raised to 180; 0.85 would give 527 and is cut to 488, so that
    // 120 stay for the tracks beside the splitter's 12. Side by side, 0.05 of 956 is raised to
    // 260, while 0.4 and 0.85 fit and are only rounded, to 382 and 813. In each row the panel,
    // splitter and tracks add up to the whole length.
    const Case cases[] = {
        { PadSplit::Bottom, 0.05f, { 12, 504, 956, 180 }, { 12, 492, 956, 12 }, { 12, 64, 956, 428 } },
        { PadSplit::Bottom, 0.4f, { 12, 436, 956, 248 }, { 12, 424, 956, 12 }, { 12, 64, 956, 360 } },
        { PadSplit::Bottom, 0.85f, { 12, 196, 956, 488 }, { 12, 184, 956, 12 }, { 12, 64, 956, 120 } },
        { PadSplit::Top, 0.85f, { 12, 64, 956, 488 }, { 12, 552, 956, 12 }, { 12, 564, 956, 120 } },
        { PadSplit::Top, 0.4f, { 12, 64, 956, 248 }, { 12, 312, 956, 12 }, { 12, 324, 956, 360 } },
        { PadSplit::Top, 0.05f, { 12, 64, 956, 180 }, { 12, 244, 956, 12 }, { 12, 256, 956, 428 } },
        { PadSplit::Right, 0.05f, { 708, 64, 260, 620 }, { 696, 64, 12, 620 }, { 12, 64, 684, 620 } },
        { PadSplit::Right, 0.4f, { 586, 64, 382, 620 }, { 574, 64, 12, 620 }, { 12, 64, 562, 620 } },
        { PadSplit::Right, 0.85f, { 155, 64, 813, 620 }, { 143, 64, 12, 620 }, { 12, 64, 131, 620 } },
        { PadSplit::Left, 0.05f, { 12, 64, 260, 620 }, { 272, 64, 12, 620 }, { 284, 64, 684, 620 } },
        { PadSplit::Left, 0.4f, { 12, 64, 382, 620 }, { 394, 64, 12, 620 }, { 406, 64, 562, 620 } },
        { PadSplit::Left, 0.85f, { 12, 64, 813, 620 }, { 825, 64, 12, 620 }, { 837, 64, 131, 620 } },
    };

    for (const auto& c : cases)
    {
        for (const auto mode : { PadPanelMode::Pads, PadPanelMode::HarmonyKeys, PadPanelMode::DrumMachine })
        {
            HostedMain h;
            // No setSize here: the expected numbers rely on HostedMain starting at 980 x 760.
            Access::setPadPanel (*h, true, c.side, c.fraction, mode);
            h.main->resized();
            const auto what = Access::padSplitName (c.side) + " " + juce::String (c.fraction) + " mode " + juce::String ((int) mode);

            // Gives the panel's rectangle to the mode being shown and an empty one to the others,
            // so expectLayout also checks that the other two panels are hidden.
            const auto panelIn = [&] (PadPanelMode shown) { return mode == shown ? c.panel : Rect(); };
            expectLayout (*h,
                          { { "padGrid", panelIn (PadPanelMode::Pads) },
                            { "harmonyKeys", panelIn (PadPanelMode::HarmonyKeys) },
                            { "groovePanel", panelIn (PadPanelMode::DrumMachine) },
                            { "padSplitter", c.splitter },
                            { "tracksViewport", c.tracks } },
                          what);
            // The area to be divided stays the same whatever the side, fraction or mode; only its
            // division changes.
            EXPECT_EQ (Access::padPanelArea (*h).toString(), Rect (12, 64, 956, 620).toString()) << what;
        }
    }
}

TEST (MainComponentLayout, ANarrowSplitGivesThePanelItsSmallestWidthOrStacksIt)
{
    // Compact: the split dimension is the width less two margins of 8. Side by side the panel
    // is at least 260 wide and leaves the tracks 132 beside a splitter of 12; a narrower area
    // puts a right-hand panel below the tracks.
    struct Case
    {
        int width;
        float fraction;
        bool sideBySide;
        int panel;
    };

    // At 420 the area is 404 wide: 0.85 asks for 343 but is cut to 272, leaving the tracks 120,
    // and 0.4 asks for 161 but is raised to 260. At 419 the area is 403, one too few, and both
    // fractions stack the panel at the full 403.
    for (const auto& c : { Case { 420, 0.85f, true, 272 }, Case { 420, 0.4f, true, 260 }, Case { 421, 0.85f, true, 273 }, Case { 421, 0.4f, true, 260 },
                           Case { 419, 0.85f, false, 403 }, Case { 419, 0.4f, false, 403 } })
    {
        HostedMain h;
        Access::setPadPanel (*h, true, PadSplit::Right, c.fraction);
        // Sized after the panel is set, so that this change of size does the layout with the panel
        // already on.
        h.main->setSize (c.width, 760);
        const auto& tracks = child (*h, "tracksViewport");
        const auto& panel = child (*h, "padGrid");

        EXPECT_EQ (panel.getWidth(), c.panel) << c.width << " " << c.fraction;
        EXPECT_EQ (tracks.getWidth(), c.sideBySide ? c.width - 16 - c.panel - 12 : c.width - 16) << c.width << " " << c.fraction;
        EXPECT_EQ (panel.getY() > tracks.getBottom(), ! c.sideBySide) << c.width << " " << c.fraction;
        // Stacking is a matter of layout only: the chosen side stays Right, so a wider window can
        // put the panel back there.
        EXPECT_EQ (Access::padSplit (*h), PadSplit::Right);
    }
}

TEST (MainComponentLayout, TilesFillTheCellsAndTheAddTileTakesTheNext)
{
    // perRow 4 over a 956 x 620 viewport; rows of 400 with gaps of 8.
    for (const auto tracks : { 0, 4, 5 })
    {
        // The counts cover the edges of the add tile: alone in the first cell, pushed to a new row
        // by a full one (4), and beside a tile in the second row (5).
        HostedMain h;
        h.main->setSize (980, 760);

        while ((int) Access::tiles (*h).size() > tracks)
            Access::removeLastTrackControl (*h);

        // The component may start with more or fewer tiles than wanted, so one of the two loops
        // brings it to the count. Each call has to change the count at once, or the loop would not
        // end.
        while ((int) Access::tiles (*h).size() < tracks)
            Access::addTrackTile (*h).onClick();

        h.main->resized();

        auto& viewport = Access::viewport (*h);
        // The add tile needs a cell too, so 4 tracks make 4 / 4 + 1 = 2 rows.
        const auto rows = tracks / 4 + 1;
        // Two rows are 808 tall and do not fit into 620, so the vertical scroll bar appears and
        // takes its thickness from the grid's width.
        const auto scrollBar = rows > 1 ? viewport.getScrollBarThickness() : 0;
        // Four cells share what is left after three gaps of 8. Without a scroll bar that is (956 -
        // 24) / 4 = 233.
        const auto cell = (956 - scrollBar - 24) / 4;
        const auto what = juce::String (tracks) + " tracks";

        EXPECT_EQ (Access::grid (*h).getBounds().getWidth(), 956 - scrollBar) << what;
        EXPECT_EQ (Access::grid (*h).getHeight(), rows * 400 + (rows - 1) * 8) << what;

        // A tile is 3 in from the top and bottom of its row, hence 394 of 400. Tile 4 is the first
        // of the second row, at x = 0 and y = 408 + 3 = 411.
        for (int i = 0; i < tracks; ++i)
            EXPECT_EQ (tileBounds (*h, i).toString(), Rect ((i % 4) * (cell + 8), (i / 4) * 408 + 3, cell, 394).toString()) << what << " tile " << i;

        EXPECT_EQ (Access::addTrackTile (*h).getBounds().toString(), Rect ((tracks % 4) * (cell + 8), (tracks / 4) * 408 + 3, cell, 394).toString())
            << what;
    }
}

TEST (MainComponentLayout, ImmersiveModeGivesTheGridTheWholeWindowButTwoIcons)
{
    HostedMain h;
    h.main->setSize (980, 760);
    // The bands are switched on first, to show that immersive mode hides them even while their own
    // flags are set.
    Access::setLearnActiveFlag (*h, true);
    Access::setWarningShown (*h, true);
    showDevLog (*h, true);
    Access::setImmersiveMode (*h, true);

    // The tracks get the window less a margin of 12 on all sides: 980 - 24 = 956 and 760 - 24 =
    // 736. The two icons left keep their usual places and so lie over the top right corner of the
    // tracks.
    expectLayout (*h,
                  { { "logo", {} },
                    { "cogButton", {} },
                    { "learnBanner", {} },
                    { "audioWarningButton", {} },
                    { "toneButton", {} },
                    { "devLogView", {} },
                    { "inputStrip", {} },
                    { "loopMenuButton", {} },
                    { "projectLabel", {} },
                    { "stopAllButton", {} },
                    { "playAllButton", {} },
                    { "padsButton", {} },
                    { "tempoButton", {} },
                    { "harmonizerButton", {} },
                    { "layoutButton", { 874, 12, 44, 44 } },
                    { "fullscreenButton", { 924, 12, 44, 44 } },
                    { "tracksViewport", { 12, 12, 956, 736 } } },
                  "immersive");
}

TEST (MainComponentLayout, DegenerateSizesKeepEveryControlInsideTheLaidOutAreaAndApart)
{
    // The sizes go from nothing, through very wide and very large, to a window of normal width
    // that is far too low for its bands.
    for (const auto& [width, height] : { std::pair { 0, 0 }, { 1, 1 }, { 20000, 760 }, { 20000, 20000 }, { 980, 90 } })
    {
        for (const auto padPanel : { false, true })
        {
            HostedMain h;
            Access::setPadPanel (*h, padPanel, PadSplit::Right, 0.85f);
            Access::setLearnActiveFlag (*h, true);
            Access::setWarningShown (*h, true);
            showDevLog (*h, true);
            h.main->setSize (width, height);
            // setSize lays out only when the size really changes; this call makes sure that a
            // layout has run with all the flags above.
            h.main->resized();
            const auto what = juce::String (width) + " x " + juce::String (height) + (padPanel ? " with pads" : "");

            std::vector<std::pair<juce::String, Rect>> shown;

            // Below the smallest window the layout is that of the smallest window.
            const Rect laidOut (juce::jmax (width, bramble::kMinWindowWidth), juce::jmax (height, bramble::kMinWindowHeight));

            for (auto& [name, c] : Access::layoutChildren (*h))
            {
                // Hidden and empty children take no space, so they can neither stick out nor
                // overlap.
                if (! c->isVisible() || c->getBounds().isEmpty())
                    continue;

                EXPECT_TRUE (laidOut.contains (c->getBounds())) << what << ": " << name << " at " << c->getBounds().toString();

                // The project name lies over the loop menu on purpose.
                if (name != "projectLabel")
                    shown.emplace_back (name, c->getBounds());
            }

            // Starting j after i compares each pair once and no child with itself.
            for (size_t i = 0; i < shown.size(); ++i)
                for (size_t j = i + 1; j < shown.size(); ++j)
                    EXPECT_FALSE (shown[i].second.intersects (shown[j].second)) << what << ": " << shown[i].first << " and " << shown[j].first;
        }
    }
}

TEST (MainComponentLayout, TheSplitterCursorChangesOnlyBetweenStackedAndSideBySide)
{
    HostedMain h;
    h.main->setSize (980, 760);
    auto& splitter = Access::padSplitter (*h);
    const auto upDown = juce::MouseCursor (juce::MouseCursor::UpDownResizeCursor);
    const auto leftRight = juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    // The component starts with a stacked split, and the first step below depends on it: going to
    // Top is then no change of direction.
    EXPECT_EQ (splitter.getMouseCursor(), upDown);

    // A marker cursor shows whether a layout touched it.
    const auto marked = juce::MouseCursor (juce::MouseCursor::CrosshairCursor);

    struct Step
    {
        PadSplit side;
        bool changes;
    };

    for (const auto& step : { Step { PadSplit::Top, false }, Step { PadSplit::Right, true }, Step { PadSplit::Left, false },
                              Step { PadSplit::Bottom, true }, Step { PadSplit::Top, false } })
    {
        // Set again before each step, since a step that changes direction replaces it. If the
        // layout set the cursor every time, the marker would be lost on Top, Left and the last
        // Top.
        splitter.setMouseCursor (marked);
        Access::setPadPanel (*h, true, step.side, 0.4f);
        h.main->resized();

        const auto sideBySide = step.side == PadSplit::Right || step.side == PadSplit::Left;
        EXPECT_EQ (splitter.getMouseCursor(), step.changes ? (sideBySide ? leftRight : upDown) : marked) << Access::padSplitName (step.side);
        // The splitter's own direction has to follow every step, also those where the cursor is
        // left alone.
        EXPECT_EQ (splitter.vertical, sideBySide);
    }
}

TEST (MainComponentLayout, TracksPerRowAndRowHeightStayInTheirRanges)
{
    struct Case
    {
        int width, compactPerRow, sliderPerRow, sliderRowHeight, perRow, rowHeight;
    };

    // In the wide layout the slider decides and the compact value is ignored; at 779 it is the
    // other way round. Either way the result stays within 1 to 12 tracks, so 0 and -7 give 1 and
    // 1000000 gives 12. Row heights stay within 230 to 600.
    for (const auto& c : { Case { 980, 1, 4, 400, 4, 400 }, Case { 980, 1, 12, 600, 12, 600 }, Case { 980, 1, 0, 0, 1, 230 },
                           Case { 980, 1, 99, 9999, 12, 600 }, Case { 779, 3, 12, 400, 3, 400 }, Case { 779, 0, 4, 400, 1, 400 },
                           Case { 779, -7, 4, 400, 1, 400 }, Case { 779, 1000000, 4, 400, 12, 400 } })
    {
        HostedMain h;
        h.main->setSize (c.width, 760);
        // Written straight into the field, so values out of range get there and tracksPerRow has
        // to limit them when it reads.
        Access::tracksPerRowCompact (*h) = c.compactPerRow;
        Access::tracksPerRowSlider (*h).setValue (c.sliderPerRow, juce::dontSendNotification);
        Access::rowHeightSlider (*h).setValue (c.sliderRowHeight, juce::dontSendNotification);

        EXPECT_EQ (Access::tracksPerRow (*h), c.perRow) << c.width << " " << c.compactPerRow << " " << c.sliderPerRow;
        EXPECT_EQ (Access::rowHeight (*h), c.rowHeight) << c.sliderRowHeight;
    }
}

//==============================================================================
TEST (MainComponentModes, ImmersiveModeSwapsTheIconLogsAndIsStoredOutsideScreenshots)
{
    for (const bool screenshot : { false, true })
    {
        // Cleared before the component is built, so containsKey below can only find what this
        // component wrote.
        AppSettings::get().clear();
        HostedMain h (screenshot);
        h.main->setSize (980, 760);
        Access::setTrackEditMode (*h, true);
        auto& button = Access::fullscreenButton (*h);

        // Switching on twice shows that a repeated value is not skipped: it has to log its line
        // again. Edit mode, set once above, ends with the first step and must not come back.
        for (const bool on : { true, true, false })
        {
            const LogMark mark;
            Access::setImmersiveMode (*h, on);

            int size = 0;
            const auto* icon = bramble::resources::getNamedResource (on ? "fullscreen_exit_svg" : "fullscreen_svg", size);
            EXPECT_EQ (Access::immersiveMode (*h), on);
            EXPECT_EQ (button.getToggleState(), on);
            // Compares addresses, not contents: the button has to point at the embedded resource
            // itself.
            EXPECT_EQ (button.svgData, icon);
            EXPECT_EQ (button.getTooltip(), on ? "Exit fullscreen (Esc)" : "Fullscreen: hide the header and transport bars");
            EXPECT_TRUE (mark.contains (on ? "Fullscreen on" : "Fullscreen off"));
            EXPECT_FALSE (mark.contains (on ? "Fullscreen off" : "Fullscreen on"));
            EXPECT_FALSE (Access::trackEditMode (*h));
            EXPECT_EQ (AppSettings::get().containsKey ("immersiveMode"), ! screenshot) << "screenshot " << screenshot;

            if (! screenshot)
            {
                // The opposite value is the default, so a missing entry fails instead of passing
                // by chance.
                EXPECT_EQ (AppSettings::get().getBoolValue ("immersiveMode", ! on), on);
            }
        }
    }
}

TEST (MainComponentModes, TrackEditModeShowsTheOverlayAndStopsDragScrolling)
{
    HostedMain h;
    h.main->setSize (980, 760);
    auto& viewport = Access::viewport (*h);
    // Learn mode is on at the start so that the banner check below means something: entering edit
    // mode has to take the banner away, and leaving it must not bring it back.
    Access::setLearnModeActive (*h, true);

    struct Step
    {
        bool on;
        const char* line;
        juce::Viewport::ScrollOnDragMode drag;
    };

    // The second step repeats the same value and, unlike immersive mode, must log nothing; a null
    // line stands for that.
    for (const auto& step : { Step { true, "Track edit mode on", juce::Viewport::ScrollOnDragMode::never },
                              Step { true, nullptr, juce::Viewport::ScrollOnDragMode::never },
                              Step { false, "Track edit mode off", juce::Viewport::ScrollOnDragMode::nonHover } })
    {
        const LogMark mark;
        Access::setTrackEditMode (*h, step.on);

        EXPECT_EQ (Access::trackEditMode (*h), step.on);
        // The button stays hidden throughout, though its toggle state still has to follow the
        // mode.
        EXPECT_EQ (child (*h, "editTracksButton").isVisible(), false);
        EXPECT_EQ (dynamic_cast<juce::Button&> (child (*h, "editTracksButton")).getToggleState(), step.on);
        EXPECT_EQ (Access::trackEditOverlay (*h).isVisible(), step.on);
        EXPECT_EQ (viewport.getScrollOnDragMode(), step.drag);
        EXPECT_FALSE (Access::learnBanner (*h).isVisible());
        // With a null line this looks for the "on" text and expects not to find it; otherwise it
        // expects the step's own line.
        EXPECT_EQ (mark.lines().contains (step.line == nullptr ? "Track edit mode on" : step.line), step.line != nullptr);
    }
}

TEST (MainComponentModes, PadGridVisibilityFollowsTheSwitchAndThePanelMode)
{
    struct Case
    {
        PadPanelMode mode;
        bool padsShown;
    };

    for (const auto& c : { Case { PadPanelMode::Pads, true }, Case { PadPanelMode::HarmonyKeys, false }, Case { PadPanelMode::DrumMachine, false } })
    {
        AppSettings::get().clear();
        HostedMain h (false);
        h.main->setSize (980, 760);
        Access::setPadPanelMode (*h, c.mode);
        // The default of -1 keeps a missing entry from being read as mode 0.
        EXPECT_EQ (AppSettings::get().getIntValue ("padPanelMode", -1), (int) c.mode);

        Access::setPadGridVisible (*h, true);
        EXPECT_TRUE (AppSettings::get().getBoolValue ("padGridVisible"));
        EXPECT_TRUE (Access::padsButton (*h).getToggleState());
        EXPECT_TRUE (child (*h, "padSplitter").isVisible());
        EXPECT_EQ (Access::padGrid (*h).isVisible(), c.padsShown);

        // The same value again sets the button and the grid only, and never shows the pads
        // over another panel.
        AppSettings::get().clear();
        // Put out of step on purpose, with the settings emptied, so that the repeated call shows
        // what it sets again and what it leaves unwritten.
        Access::padsButton (*h).setToggleState (false, juce::dontSendNotification);
        Access::setPadGridVisible (*h, true);
        EXPECT_TRUE (Access::padsButton (*h).getToggleState());
        EXPECT_EQ (Access::padGrid (*h).isVisible(), c.padsShown) << (int) c.mode;
        EXPECT_FALSE (AppSettings::get().containsKey ("padGridVisible"));

        Access::setPadGridVisible (*h, false);
        // Defaults to true, so only a stored false passes.
        EXPECT_FALSE (AppSettings::get().getBoolValue ("padGridVisible", true));
        EXPECT_FALSE (Access::padGrid (*h).isVisible());
        EXPECT_FALSE (child (*h, "padSplitter").isVisible());
    }
}

TEST (MainComponentModes, EscapeLeavesEditModeThenImmersiveModeThenReachesTheDispatcher)
{
    HostedMain h;
    h.main->setSize (980, 760);
    auto& dispatcher = Access::dispatcher (*h);
    int fired = 0;
    dispatcher.registerTrigger ("test.escape", [&fired] { ++fired; });
    // Learning is armed and the next key press is taken as the binding, so Escape now belongs to
    // the test trigger. That press only teaches the key; it does not count as firing.
    dispatcher.armLearn ("test.escape");
    dispatcher.handleKeyPress (juce::KeyPress::escapeKey, 0);

    Access::setImmersiveMode (*h, true);
    Access::setTrackEditMode (*h, true);
    const juce::KeyPress escape (juce::KeyPress::escapeKey);

    // Each press is used up by one mode, the edit mode first, so leaving both takes two presses.
    EXPECT_TRUE (h.main->keyPressed (escape));
    EXPECT_FALSE (Access::trackEditMode (*h));
    EXPECT_TRUE (Access::immersiveMode (*h));

    EXPECT_TRUE (h.main->keyPressed (escape));
    EXPECT_FALSE (Access::immersiveMode (*h));
    EXPECT_EQ (fired, 0);

    // With neither mode on, the handler reports that it did not use the key, which lets keyPressed
    // pass it on to the dispatcher.
    EXPECT_FALSE (Access::handleEscapeKey (*h));
    EXPECT_TRUE (h.main->keyPressed (escape));
    EXPECT_TRUE (bramble::test::runPendingMessages());
    // The trigger runs from the message queue, so it is counted after the queue is run. A count of
    // exactly 1 also shows that the two earlier presses had queued nothing.
    EXPECT_EQ (fired, 1);
}

TEST (MainComponentModes, TheSplitterDragAndTheSplitButtonsMoveThePanel)
{
    // Divided area (12, 64, 956, 620).
    struct Drag
    {
        PadSplit side;
        juce::Point<int> at;
        float fraction;
    };

    // The fraction is the distance from the panel's own outer edge to the pointer, over the
    // divided length, kept within 0.15 to 0.85. For Bottom at y = 436 it is (684 - 436) / 620 =
    // 0.4, and for Left at x = 251 it is 239 / 956 = 0.25. Top at y = 126 gives 62 / 620 = 0.1,
    // which is raised to 0.15.
    for (const auto& d : { Drag { PadSplit::Bottom, { 0, 436 }, 0.4f }, Drag { PadSplit::Bottom, { 0, 0 }, 0.85f },
                           Drag { PadSplit::Top, { 0, 126 }, 0.15f }, Drag { PadSplit::Top, { 0, 312 }, 0.4f },
                           Drag { PadSplit::Right, { 586, 0 }, 382.0f / 956.0f }, Drag { PadSplit::Left, { 5000, 0 }, 0.85f },
                           Drag { PadSplit::Left, { 12 + 239, 0 }, 0.25f } })
    {
        AppSettings::get().clear();
        // Built with false, as a component in screenshot mode may not store what the checks below
        // read back.
        HostedMain h (false);
        Access::setPadPanel (*h, true, d.side, 0.4f);
        h.main->resized();
        // Calls the drag callback directly, with a point in the main component's coordinates; only
        // the one along the split direction counts.
        Access::padSplitter (*h).onDrag (d.at);

        EXPECT_NEAR (Access::padSplitFraction (*h), d.fraction, 1.0e-6) << Access::padSplitName (d.side) << " " << d.at.toString();
        EXPECT_NEAR (AppSettings::get().getDoubleValue ("padSplitFraction"), d.fraction, 1.0e-6);
    }

    struct Split
    {
        PadSplit from;
        bool sideBySideButton;
        PadSplit to;
    };

    // A button for the direction already in use swaps the two sides, as Bottom to Top. Changing
    // direction pairs Left with Top and Right with Bottom, both ways, so pressing one button and
    // then the other from Left leads to Top and back to Left.
    for (const auto& s : { Split { PadSplit::Bottom, false, PadSplit::Top }, Split { PadSplit::Left, false, PadSplit::Top },
                           Split { PadSplit::Right, false, PadSplit::Bottom }, Split { PadSplit::Top, false, PadSplit::Bottom },
                           Split { PadSplit::Bottom, true, PadSplit::Right }, Split { PadSplit::Left, true, PadSplit::Right },
                           Split { PadSplit::Right, true, PadSplit::Left }, Split { PadSplit::Top, true, PadSplit::Left } })
    {
        AppSettings::get().clear();
        HostedMain h (false);
        Access::setPadPanel (*h, true, s.from, 0.4f);
        h.main->resized();
        auto& grid = Access::padGrid (*h);
        (s.sideBySideButton ? grid.onSplitSideBySide : grid.onSplitVertical)();

        EXPECT_EQ (Access::padSplit (*h), s.to);
        EXPECT_EQ (AppSettings::get().getIntValue ("padSplitOrientation", -1), (int) s.to);
        // Only the end of the line is compared, as other text comes before it. It has to be the
        // last line logged, so the move may not log anything after it.
        EXPECT_TRUE (lastLogLine().endsWith ("  Pads: " + Access::padSplitName (s.to))) << lastLogLine();
        EXPECT_EQ (Access::padSplitter (*h).vertical, s.to == PadSplit::Right || s.to == PadSplit::Left);
    }
}

} // namespace
