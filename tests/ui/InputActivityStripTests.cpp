/*
 * Checks how input peaks become level states from 0, silent, to 3, clipping, and how these reach
 * the screen. The strip turns peaks into states in setLevels; when the states or their number
 * change, it repaints and sends a change message. A menu item reads the loudest state among its
 * own channels and follows those messages while it has a parent. The messages are asynchronous, so
 * the tests dispatch them before counting. Repaints are counted by a probe on the component, and
 * dots are found by pixel from the cell size.
 */
#include "RepaintProbe.h"
#include "Snapshot.h"

#include "ui/InputActivityStrip.h"
#include "ui/InputLevelMenuItem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using bramble::test::alphaSum;
using bramble::test::pixelIs;
using bramble::test::snapshotAndSave;

namespace
{
// The colour of state 2, and at 0.4 alpha of state 1. State 3 has kClip, and state 0 is only a
// faint outline.
const juce::Colour kSignal (0xff5ad19a);
const juce::Colour kClip (0xffe5484d);

/** Installs the shared probe and forgets the repaint that installing itself causes. */
bramble::test::RepaintProbe& installProbe (juce::Component& component)
{
    auto& probe = bramble::test::RepaintProbe::install (component);
    probe.clear();
    return probe;
}

// Counts callbacks and not changes: a juce::ChangeBroadcaster merges messages that are still
// pending into one.
struct ChangeCounter : public juce::ChangeListener
{
    int changes = 0;
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }
};

// Stays in float on purpose, because the threshold tests depend on single-precision rounding.
// Peaks must be above 0 here: the logarithm of 0 is minus infinity, and that of a negative number
// is NaN.
float levelOf (float peak)
{
    return 20.0f * std::log10 (peak);
}

/** The smallest float peak whose level computes to db or more: the float just below it computes
    to less. */
float firstPeakAtOrAbove (float db)
{
    // Only a first guess: rounding in pow and log10 can put it a few floats to either side of the
    // boundary.
    auto peak = std::pow (10.0f, db / 20.0f);

    // Goes down until the level is below db. Without this a guess that is too high would be
    // returned, although a smaller peak also reaches db.
    while (levelOf (peak) >= db)
        peak = std::nextafter (peak, 0.0f);

    // Now goes up one float at a time, so the first one to reach db is the smallest. The 2.0f only
    // gives the direction and limits the search to peaks up to 2, about +6 dB.
    while (levelOf (peak) < db)
        peak = std::nextafter (peak, 2.0f);

    return peak;
}

/** The level states of the given peaks, through a strip. */
void setStates (InputActivityStrip& strip, std::initializer_list<float> peaks)
{
    std::vector<float> levels (peaks);
    strip.setLevels (levels.data(), (int) levels.size());
}

// One peak for each state above silence: 0.01 is -40 dB and gives 1, 0.5 is about -6 dB and gives
// 2, 1.0 is 0 dB and gives 3.
constexpr float kFaint = 0.01f;
constexpr float kLoud = 0.5f;
constexpr float kHot = 1.0f;

// Cells are filled row by row, and columns must be above 0. With the 17 x 14 px cells these tests
// expect, cell 4 of 3 columns is column 1 in row 1, so its centre is (17 + 8, 14 + 7) = (25, 21).
juce::Point<int> dotCentre (int cell, int columns)
{
    return { (cell % columns) * InputActivityStrip::kCellWidth + 8,
             (cell / columns) * InputActivityStrip::kCellHeight + 7 };
}
} // namespace

//==============================================================================
TEST (InputActivityStrip, StateForPeakFollowsTheDecibelThresholds)
{
    const auto inf = std::numeric_limits<float>::infinity();
    const struct
    {
        // Zero, negative and NaN peaks count as silence, but plus infinity counts as clipping.
        // 0.001 is -60 dB and so below the first threshold, -50 dB; 0.1 lies at the second, -20
        // dB, and already has state 2.
        float peak;
        int state;
    } cases[] = { { 0.0f, 0 }, { -1.0f, 0 }, { std::nanf (""), 0 }, { -inf, 0 }, { inf, 3 }, { 1.0e-6f, 0 }, { 0.001f, 0 }, { 0.01f, 1 }, { 0.1f, 2 }, { 0.5f, 2 }, { 1.0f, 3 }, { 1.5f, 3 }, { 1.0e-30f, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.peak);
        EXPECT_EQ (InputActivityStrip::stateForPeak (c.peak), c.state);
    }
}

TEST (InputActivityStrip, ALevelOnAThresholdBelongsToTheUpperState)
{
    // No float peak computes to exactly -0.1 dB in single precision (the levels near 0 dB step by
    // about 5e-7 dB): there the first peak above the threshold is the boundary.
    const struct
    {
        float db;
        // Whether some float peak computes to db itself. Where none does, the search returns the
        // first peak above it.
        bool exact;
        int state;
        // The state one float lower. The -100 dB row has 0 on both sides, because no state begins
        // there.
        int stateJustBelow;
    } cases[] = { { -50.0f, true, 1, 0 }, { -20.0f, true, 2, 1 }, { -0.1f, false, 3, 2 }, { -100.0f, true, 0, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.db);
        const auto peak = firstPeakAtOrAbove (c.db);
        // Tests the table's own claim first, so a platform whose log10 rounds differently shows up
        // here and not as a wrong state.
        EXPECT_EQ (levelOf (peak) == c.db, c.exact);
        EXPECT_EQ (InputActivityStrip::stateForPeak (peak), c.state);

        const auto below = std::nextafter (peak, 0.0f);
        // Guards the search: if the next lower float still reached db, the state check below would
        // say nothing about the boundary.
        ASSERT_LT (levelOf (below), c.db);
        EXPECT_EQ (InputActivityStrip::stateForPeak (below), c.stateJustBelow);
    }

    // Just above -100 dB is still below -50 dB.
    EXPECT_EQ (InputActivityStrip::stateForPeak (std::nextafter (firstPeakAtOrAbove (-100.0f), 1.0f)), 0);
}

//==============================================================================
TEST (InputActivityStrip, SetLevelsRepaintsAndBroadcastsOnlyOnAChange)
{
    InputActivityStrip strip;
    strip.setSize (100, 28);
    // JUCE ignores repaint calls on a component that is invisible, so the probe would see nothing
    // without this.
    strip.setVisible (true);
    auto& probe = installProbe (strip);
    ChangeCounter listener;
    strip.addChangeListener (&listener);

    const struct
    {
        const char* what;
        std::vector<float> peaks;
        // The return value of setLevels: it tells whether the number of inputs changed, not
        // whether a state did. The step from 0 to 2 therefore repaints but returns false.
        bool countChanged;
        bool repaints;
        std::vector<int> states;
    } steps[] = {
        { "new count, all silent", { 0.0f, 0.0f, 0.0f }, true, true, { 0, 0, 0 } },
        { "same silence", { 0.0f, 0.0f, 0.0f }, false, false, { 0, 0, 0 } },
        { "levels within the same states", { 0.0001f, 0.0f, -2.0f }, false, false, { 0, 0, 0 } },
        { "one state changes", { 0.0f, kLoud, 0.0f }, false, true, { 0, 2, 0 } },
        { "another peak of the same state", { 0.0f, 0.3f, 0.0f }, false, false, { 0, 2, 0 } },
        { "bad peaks", { std::nanf (""), -1.0f, std::numeric_limits<float>::infinity() }, false, true, { 0, 0, 3 } },
        { "count grows, new entries silent", { 0.0f, 0.0f, kHot, 0.0f }, true, true, { 0, 0, 3, 0 } },
        { "count shrinks", { 0.0f, 0.0f }, true, true, { 0, 0 } },
        { "same again", { 0.0f, 0.0f }, false, false, { 0, 0 } },
    };

    // The steps run on one strip, and each starts from the states the last one left, so their
    // order matters. The bad peaks, for example, count as a change only because input 1 was at 2
    // before.
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        probe.clear();
        listener.changes = 0;

        EXPECT_EQ (strip.setLevels (step.peaks.data(), (int) step.peaks.size()), step.countChanged);
        // Delivers the change message now. Without this call the listener would still be at 0 when
        // it is checked.
        strip.dispatchPendingMessages();

        EXPECT_EQ (! probe.isEmpty(), step.repaints);
        // A repaint and a message go together: one message for each step that repaints, none for
        // the others.
        EXPECT_EQ (listener.changes, step.repaints ? 1 : 0);
        EXPECT_EQ (strip.getStates(), step.states);
    }

    // The listener is declared after the strip and so destroyed first; it has to be taken off
    // before that.
    strip.removeChangeListener (&listener);
}

TEST (InputActivityStrip, BadCountsAndPointersAreCutToWhatIsSafe)
{
    InputActivityStrip strip;
    std::vector<float> peaks (40, kLoud);
    // The last input that fits gets its own state, so the check of entry 31 shows that it was kept
    // and not lost in the cut.
    peaks[31] = kHot;

    // A negative count is no inputs.
    EXPECT_FALSE (strip.setLevels (peaks.data(), -2));
    EXPECT_TRUE (strip.getStates().empty());

    // More than the engine's inputs: the first 32.
    EXPECT_TRUE (strip.setLevels (peaks.data(), 40));
    // An ASSERT, because entries 30 and 31 are read next and a shorter list would be read past its
    // end.
    ASSERT_EQ (strip.getStates().size(), (size_t) InputActivityStrip::kMaxInputs);
    EXPECT_EQ (strip.getStates()[30], 2);
    EXPECT_EQ (strip.getStates()[31], 3);
    // The 40 of the last call were already cut to 32, so the count is the same and the result is
    // false.
    EXPECT_FALSE (strip.setLevels (peaks.data(), 32));

    // A null pointer with a count is no inputs, not a read through it.
    EXPECT_TRUE (strip.setLevels (nullptr, 3));
    EXPECT_TRUE (strip.getStates().empty());
    EXPECT_FALSE (strip.setLevels (nullptr, 3));
    EXPECT_EQ (strip.getHeightForWidth (100), 0);
}

//==============================================================================
TEST (InputActivityStrip, HeightPacksTheShownInputsIntoRows)
{
    const struct
    {
        int inputs;
        std::vector<bool> hidden;
        int width;
        // Whole 17 px cells that fit the width, and at least one: 60 gives 3, while 10 and 0 both
        // give 1.
        int columns;
        int shown;
        // Rows of 14 px, with the last one rounded up: 8 inputs in 3 columns need 3 rows, so 42
        // px. With no input shown the height is 0, not one empty row.
        int height;
    } cases[] = {
        { 8, {}, 60, 3, 8, 42 },
        { 8, {}, 10, 1, 8, 112 },
        { 8, {}, 0, 1, 8, 112 },
        { 8, {}, 17 * 8, 8, 8, 14 },
        { 0, {}, 60, 3, 0, 0 },
        { 3, { true, true, true }, 60, 3, 0, 0 },
        { 4, { true }, 60, 3, 3, 14 }, // shorter mask: only input 0 hidden
        { 2, { false, true, true, true, true }, 60, 3, 1, 14 }, // extra flags ignored
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.inputs) + " inputs, width " + juce::String (c.width));
        InputActivityStrip strip;
        std::vector<float> peaks ((size_t) c.inputs, kLoud);
        // The levels come first because they set the number of inputs that the mask is then
        // applied to.
        strip.setLevels (peaks.data(), c.inputs);
        strip.setHiddenInputs (c.hidden);

        EXPECT_EQ (strip.columnsForWidth (c.width), c.columns);
        EXPECT_EQ (strip.numShown(), c.shown);
        EXPECT_EQ (strip.getHeightForWidth (c.width), c.height);
    }
}

TEST (InputActivityStrip, SetHiddenInputsTellsWhetherTheShownCountChanged)
{
    InputActivityStrip strip;
    setStates (strip, { 0.0f, 0.0f, 0.0f, 0.0f });
    strip.setSize (80, 14);
    strip.setVisible (true);
    auto& probe = installProbe (strip);

    // From four shown inputs to three, so true; the next two calls stay at three.
    EXPECT_TRUE (strip.setHiddenInputs ({ true }));
    EXPECT_FALSE (strip.setHiddenInputs ({ false, true })); // another input, the same count
    EXPECT_FALSE (strip.setHiddenInputs ({ false, true, false, false, true, true })); // beyond the inputs
    EXPECT_TRUE (strip.setHiddenInputs ({}));
    // One repaint for each of the four calls. The third gets one as well, though it hides the same
    // input as the second.
    EXPECT_EQ (probe.areas.size(), 4u);
}

//==============================================================================
TEST (InputActivityStrip, PaintsOneDotPerShownInputPackedFromTheTopLeft)
{
    bramble::test::ScopedBrambleLookAndFeel lnf;
    InputActivityStrip strip;
    // Exactly three columns and two rows, so the fourth dot starts the second row.
    strip.setSize (17 * 3, 28);
    setStates (strip, { 0.0f, kFaint, kLoud, kHot });

    const auto image = snapshotAndSave (strip, "input-strip-four-states");
    const auto columns = 3;
    // The translucent dot gets a tolerance of 2 where the solid ones get 1, since blending adds
    // rounding.
    EXPECT_TRUE (pixelIs (image, dotCentre (1, columns).x, dotCentre (1, columns).y, kSignal.withAlpha (0.4f), 2));
    EXPECT_TRUE (pixelIs (image, dotCentre (2, columns).x, dotCentre (2, columns).y, kSignal, 1));
    EXPECT_TRUE (pixelIs (image, dotCentre (3, columns).x, dotCentre (3, columns).y, kClip, 1));

    // The silent dot is an outline: clear inside, faint white on its ring.
    const auto silent = dotCentre (0, columns);
    EXPECT_EQ (image.getPixelAt (silent.x, silent.y).getAlpha(), 0);
    // The 11 x 11 box is centred on the dot and stays inside its cell. The lower limit shows that
    // there is a ring, the upper one that it stays faint.
    EXPECT_GT (alphaSum (image, { silent.x - 5, silent.y - 5, 11, 11 }), 2.0);
    EXPECT_LT (alphaSum (image, { silent.x - 5, silent.y - 5, 11, 11 }), 12.0);

    // Nothing between the dots: no background.
    EXPECT_EQ (image.getPixelAt (16, 7).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (8, 13).getAlpha(), 0);

    // Hiding input 0 moves the other three one cell to the left.
    strip.setHiddenInputs ({ true });
    const auto packed = snapshotAndSave (strip, "input-strip-first-hidden");
    EXPECT_TRUE (pixelIs (packed, dotCentre (0, columns).x, dotCentre (0, columns).y, kSignal.withAlpha (0.4f), 2));
    EXPECT_TRUE (pixelIs (packed, dotCentre (1, columns).x, dotCentre (1, columns).y, kSignal, 1));
    EXPECT_TRUE (pixelIs (packed, dotCentre (2, columns).x, dotCentre (2, columns).y, kClip, 1));
    // Three dots fill the first row, so the second one, from y = 14, has to be empty.
    EXPECT_EQ (alphaSum (packed, { 0, 14, 51, 14 }), 0.0);

    snapshotAndSave (strip, "input-strip-first-hidden", 2.0f);
}

TEST (InputActivityStrip, DrawsNothingWithoutShownInputs)
{
    InputActivityStrip strip;
    strip.setSize (60, 42);
    EXPECT_EQ (alphaSum (bramble::test::snapshot (strip)), 0.0);

    setStates (strip, { kHot, kLoud });
    // Loud inputs must not draw either once they are all hidden.
    strip.setHiddenInputs ({ true, true });
    EXPECT_EQ (alphaSum (bramble::test::snapshot (strip)), 0.0);
}

//==============================================================================
TEST (InputLevelMenuItem, CurrentStateIsTheLoudestExistingChannelOfTheSource)
{
    InputActivityStrip strip;
    setStates (strip, { kFaint, kHot, kLoud });
    constexpr auto kMax = std::numeric_limits<int>::max();
    constexpr auto kMin = std::numeric_limits<int>::min();

    const struct
    {
        // The channels run from first to first + count - 1, and those the strip does not have are
        // skipped. For { -1, 2 } these are -1 and 0, so only channel 0 counts and the state is 1.
        int first;
        int count;
        // The highest state among the channels that exist, or 0 if there are none. In the last row
        // 1 + kMax does not fit an int, yet channels 1 and 2 have to be found, so 3 is expected.
        int state;
    } cases[] = {
        { 0, 1, 1 }, { 1, 2, 3 }, { 2, 2, 2 }, // second channel beyond the strip
        { 3, 1, 0 },
        { 5, 2, 0 },
        { 0, 0, 0 },
        { 0, -1, 0 },
        { -1, 2, 1 },
        { -5, 2, 0 },
        { -1, kMax, 3 },
        { kMin, kMax, 0 }, // channels below 0 skipped
        { kMax, 2, 0 },
        { kMax - 1, kMax, 0 },
        { 1, kMax, 3 }, // no overflow
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.first) + " + " + juce::String (c.count));
        InputLevelMenuItem item ("In", {}, strip, c.first, c.count);
        EXPECT_EQ (item.currentState(), c.state);
    }
}

TEST (InputLevelMenuItem, IdealSizeAddsRoomForTheDot)
{
    bramble::test::ScopedBrambleLookAndFeel lnf;
    InputActivityStrip strip;
    InputLevelMenuItem item ("Input 1 + 2", {}, strip, 0, 2);

    int menuWidth = 0, menuHeight = 0;
    // Asks the look for the size of a plain item with the same text. Only the width is compared,
    // with 24 px added; the height is expected to be 36 whatever comes back here.
    lnf.lookAndFeel.getIdealPopupMenuItemSize ("Input 1 + 2", false, 0, menuWidth, menuHeight);

    int width = 0, height = 0;
    item.getIdealSize (width, height);
    EXPECT_EQ (height, 36);
    EXPECT_EQ (width, menuWidth + 24);
}

TEST (InputLevelMenuItem, FollowsTheStripOnlyWhileInAMenu)
{
    bramble::test::ScopedBrambleLookAndFeel lnf;
    InputActivityStrip strip;
    setStates (strip, { kLoud, 0.0f });

    // A plain component takes the place of the menu: for the item, being in a menu means having a
    // parent. The item is declared after both the strip and this parent, so it is destroyed before
    // them.
    juce::Component menu;
    menu.setSize (200, 36);
    bool ticked = true;
    InputLevelMenuItem item (
        "Input 1 + 2", [&ticked] { return ticked; }, strip, 0, 2);
    item.setBounds (0, 0, 200, 36);

    const auto dotIs = [&item] (juce::Colour colour) {
        // Takes off any cached image, so that the item itself is painted. JUCE deletes the old
        // one, which is why the test installs its probe again after a dotIs call before it counts
        // repaints.
        item.setCachedComponentImage (nullptr);
        const auto image = bramble::test::snapshot (item);
        // The dot's centre is expected 15 px from the right edge at half height: (185, 18) for
        // this item.
        return pixelIs (image, item.getWidth() - 15, item.getHeight() / 2, colour, 1);
    };

    // Not in a menu yet: the silent outline, whatever the strip shows.
    EXPECT_FALSE (dotIs (kSignal));

    menu.addAndMakeVisible (item);
    EXPECT_TRUE (dotIs (kSignal)); // takes the state when it enters the menu
    snapshotAndSave (item, "input-level-menu-item-signal");
    snapshotAndSave (item, "input-level-menu-item-signal", 2.0f);

    auto* probe = &installProbe (item);
    // The loudest of the two channels goes from 2 to 3, so the item has something new to show.
    setStates (strip, { 0.0f, kHot });
    EXPECT_EQ (probe->areas.size(), 0u); // change messages arrive later, not inside the tick
    strip.dispatchPendingMessages();
    EXPECT_EQ (probe->areas.size(), 1u);
    EXPECT_TRUE (dotIs (kClip));

    probe = &installProbe (item);
    // 0.9 is about -0.9 dB, which is below the clip threshold of -0.1 dB.
    setStates (strip, { 0.0f, 0.9f }); // clip back to signal
    strip.dispatchPendingMessages();
    EXPECT_EQ (probe->areas.size(), 1u);
    setStates (strip, { 0.0f, 0.8f }); // still signal: the strip sends nothing
    strip.dispatchPendingMessages();
    EXPECT_EQ (probe->areas.size(), 1u);

    // Closed menu: no more repaints, the shown state stays.
    menu.removeChildComponent (&item);
    probe = &installProbe (item);
    // Both channels now clip, so an item that still listened would repaint and turn to kClip.
    setStates (strip, { kHot, kHot });
    strip.dispatchPendingMessages();
    EXPECT_EQ (probe->areas.size(), 0u);
    EXPECT_TRUE (dotIs (kSignal));
}
