/*
 * Checks a popup with a cell picker, a row height slider, a per-row slider and an Edit Tracks
 * button. A fixture wires its callbacks to logs, and the tests compare those logs with the values
 * the controls show. Slider and picker changes reach the owner at once, while Edit Tracks is put
 * off to a later turn of the message loop, so its test has to pump messages before it looks.
 * Opening the popup reports nothing, even when a value had to be clamped.
 */
#include "PanelTestEvents.h"
#include "ui/MessageWaits.h"
#include "ui/Snapshot.h"

#include "panels/GridDensityPopupContent.h"

#include <gtest/gtest.h>

using bramble::test::typeInto;

namespace
{
/** The content as the main component opens it, recording what it reports. */
struct Popup
{
    // Row height runs from 230 to 600 in steps of 10 and the per-row count from 1 to 12. The
    // callbacks capture this, so a Popup has to stay at the address where it was built.
    explicit Popup (int cell = 3, int rowHeight = 300, int perRow = 4, bool showPerRow = true)
        : content (
            cell, [this] (int c) { picks.push_back (c); }, [this] { ++editTracks; }, rowHeight, 230, 600, 10, perRow,
            1, 12, showPerRow, [this] (int h) { rowHeights.push_back (h); }, [this] (int n) { perRows.push_back (n); })
    {
    }

    bool reportedNothing() const { return picks.empty() && editTracks == 0 && rowHeights.empty() && perRows.empty(); }

    std::vector<int> picks, rowHeights, perRows;
    int editTracks = 0;
    // Declared last, so the logs above exist before the content is built and outlive it.
    GridDensityPopupContent content;
};

void pump()
{
    bramble::test::runPendingMessages();
}
} // namespace

//==============================================================================
TEST (GridDensityPopupContent, OpensAtTheValuesPassedInClampedAndReportsNothing)
{
    struct Case
    {
        int cell, rowHeight, perRow;
        int shownCell, shownRowHeight, shownPerRow;
    };

    // Cells are held to 0 to 4, so 7 opens at 4. Row heights also snap to the step: 235 lies half
    // a step above 230 and opens at 240.
    const Case cases[] = {
        { 3, 300, 4, 3, 300, 4 },
        { 0, 230, 0, 0, 230, 1 },
        { 4, 600, 15, 4, 600, 12 },
        { -1, 100, -5, 0, 230, 1 },
        { 7, 1000, 12, 4, 600, 12 },
        { 2, 235, 1, 2, 240, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.cell) + ", " + juce::String (c.rowHeight) + ", " + juce::String (c.perRow));
        Popup popup (c.cell, c.rowHeight, c.perRow);
        EXPECT_EQ (popup.content.sidePicker.getSelected(), c.shownCell);
        EXPECT_EQ (popup.content.rowHeightSlider.getValue(), (double) c.shownRowHeight);
        EXPECT_EQ (popup.content.perRowSlider.getValue(), (double) c.shownPerRow);
        EXPECT_TRUE (popup.reportedNothing());
    }

    Popup hidden (3, 300, 4, false);
    // isVisible reads the component's own flag, so no window is needed.
    EXPECT_FALSE (hidden.content.perRowSlider.isVisible());
    EXPECT_FALSE (hidden.content.perRowLabel.isVisible());
    EXPECT_TRUE (Popup().content.perRowSlider.isVisible());
}

//==============================================================================
TEST (GridDensityPopupContent, EveryChangeIsReportedAtOnce)
{
    Popup popup;
    std::vector<int> expected;

    // The slider opens at 300, so 230 is already a change, and so is each later step; a slider
    // notifies only when its value changes. That makes (600 - 230) / 10 + 1 = 38 reports. The
    // synchronous notification logs each one before setValue returns.
    for (int height = 230; height <= 600; height += 10)
    {
        popup.content.rowHeightSlider.setValue (height, juce::sendNotificationSync);
        expected.push_back (height);
    }

    EXPECT_EQ (popup.rowHeights, expected);

    popup.content.perRowSlider.setValue (popup.content.perRowSlider.getValue() + 1.0, juce::sendNotificationSync);
    popup.content.perRowSlider.setValue (popup.content.perRowSlider.getValue() + 1.0, juce::sendNotificationSync);
    EXPECT_EQ (popup.perRows, (std::vector<int> { 5, 6 }));

    auto& picker = popup.content.sidePicker;
    // A release near the left edge picks cell 0, which differs from the 3 the popup opened at.
    picker.mouseUp (bramble::test::mouseEventAtPosition (picker, { 1.0f, 20.0f }));
    EXPECT_EQ (popup.picks, std::vector<int> { 0 });

    // Typed text: a number is read back, text without one changes and reports nothing.
    const std::tuple<juce::Slider*, const char*, double, size_t> typed[] = {
        { &popup.content.rowHeightSlider, "abc", 600.0, expected.size() },
        { &popup.content.rowHeightSlider, "", 600.0, expected.size() },
        { &popup.content.rowHeightSlider, "300", 300.0, expected.size() + 1 },
        { &popup.content.perRowSlider, "x", 6.0, 2 },
        { &popup.content.perRowSlider, "20", 12.0, 3 },
    };

    // The rows share one popup and build on each other: row height stands at 600 after the loop
    // above, and "300" adds one report to the 38. The per-row count stands at 6 with two reports,
    // and "20" adds a third.
    for (const auto& [slider, text, value, reports] : typed)
    {
        SCOPED_TRACE (text);
        typeInto (*slider, text);
        EXPECT_EQ (slider->getValue(), value);
        EXPECT_EQ ((slider == &popup.content.rowHeightSlider ? popup.rowHeights : popup.perRows).size(), reports);
    }

    EXPECT_EQ (popup.rowHeights.back(), 300);
    // The owner gets the clamped 12, not the typed 20.
    EXPECT_EQ (popup.perRows.back(), 12);

    // Without callbacks the controls still move.
    popup.content.onRowHeight = nullptr;
    popup.content.onPerRow = nullptr;
    popup.content.rowHeightSlider.setValue (400, juce::sendNotificationSync);
    popup.content.perRowSlider.setValue (2, juce::sendNotificationSync);
    EXPECT_EQ (popup.content.rowHeightSlider.getValue(), 400.0);
    // The log still ends at 300 although the slider now stands at 400, so the cleared callback was
    // not reached.
    EXPECT_EQ (popup.rowHeights.back(), 300);
}

//==============================================================================
TEST (GridDensityPopupContent, EditTracksRunsAfterTheBoxIsGone)
{
    bramble::test::ScopedBrambleLookAndFeel lookAndFeel;
    juce::Component window;
    window.setSize (800, 600);

    // The box dismisses itself on a later turn of the loop; the callback comes after that.
    Popup popup;
    // The box only refers to the content and the window; declared after both, it is destroyed
    // before them.
    juce::CallOutBox box (popup.content, { 100, 100, 20, 20 }, &window);
    ASSERT_TRUE (box.isVisible());
    // Starts as true, so the check below fails if the callback never runs.
    bool boxShownWhenRun = true;
    popup.content.onEditTracks = [&] {
        ++popup.editTracks;
        boxShownWhenRun = box.isVisible();
    };

    bramble::test::click (popup.content.editTracksButton);
    pump();
    EXPECT_EQ (popup.editTracks, 1);
    EXPECT_FALSE (boxShownWhenRun);

    // With no box around it the callback still runs, on a later turn, even after the content went.
    int later = 0;
    {
        GridDensityPopupContent loose (
            3, nullptr, [&later] { ++later; }, 300, 230, 600, 10, 4, 1, 12, true, nullptr,
            nullptr);
        // Calling onClick directly needs no message loop, so the 0 that follows shows the callback
        // itself was posted.
        loose.editTracksButton.onClick();
        EXPECT_EQ (later, 0);
    }
    // The content is destroyed by now, so the posted call must carry its own copy of the callback
    // and not reach back into the content.
    pump();
    EXPECT_EQ (later, 1);
}

//==============================================================================
TEST (GridDensityPopupContent, LaysOutThePickerTheRowsAndEditTracks)
{
    bramble::test::ScopedBrambleLookAndFeel lookAndFeel;
    Popup popup;
    auto& c = popup.content;
    using R = juce::Rectangle<int>;

    // Inside a margin of 12 the width is 300 - 24 = 276, split into 90 for labels and 186 for
    // controls. Downwards, 12 + 40 + 12 = 64, 64 + 32 + 12 = 108, 108 + 32 + 16 = 156 and 156 + 40
    // + 12 = 208.
    const std::pair<juce::Component*, R> expected[] = {
        { &c, { 0, 0, 300, 208 } },
        { &c.panelLabel, { 12, 12, 90, 40 } },
        { &c.sidePicker, { 102, 12, 186, 40 } },
        { &c.rowHeightLabel, { 12, 64, 90, 32 } },
        { &c.rowHeightSlider, { 102, 64, 186, 32 } },
        { &c.perRowLabel, { 12, 108, 90, 32 } },
        { &c.perRowSlider, { 102, 108, 186, 32 } },
        { &c.editTracksButton, { 12, 156, 276, 40 } },
    };

    for (const auto& [child, bounds] : expected)
        EXPECT_EQ (child->getBounds(), bounds) << child->getName();

    bramble::test::snapshotAndSave (c, "grid-layout-popup");
}
