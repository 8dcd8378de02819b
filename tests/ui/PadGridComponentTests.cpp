/*
 * Checks how a pad grid turns taps into velocities and glow, and how it handles its size, labels,
 * header buttons and kit menu. Most tests take a fresh PadGridFixture, which holds a grid and a
 * clock that the test moves by hand, so fades can be counted tick by tick without waiting. Taps
 * are made by calling a pad's mouseDown with a built event, while button clicks are posted and
 * need the message loop to run. Tables of cases set ordinary values beside damaged ones such as
 * NaN, infinity and indices out of range. Results are read back from the callbacks, the pads and
 * the buttons.
 */
#include "PadGridTestSupport.h"
#include "RepaintProbe.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

using bramble::test::padEvent;
using bramble::test::PadGridFixture;
using Mode = PadGridComponent::VelocityMode;

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
// What JUCE puts in an event that carries no pressure reading.
constexpr float kNoPressure = juce::MouseInputSource::defaultPressure;

void click (juce::Button& button)
{
    // triggerClick only posts the click. The loop has to run for it to arrive, so a check made
    // right after the trigger would still see the old state.
    button.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
}
} // namespace

//==============================================================================
TEST (PadGrid, TapVelocityByModeReadingAndCalibration)
{
    // An empty provider means that no function is installed, which differs from a provider that
    // answers -1 for no data, though both end at 0.9. NaN and negative readings count as no data
    // too, while infinity counts as the hardest touch. The calibrated 0.4 lies halfway from 0.2 to
    // 0.6, and its 0.751 equals 0.15 + 0.85 x the square root of 0.5. The position and full rows
    // carry soft readings to show that these modes ignore them.
    const struct
    {
        const char* name;
        Mode mode;
        juce::Point<float> at; // in a 100 x 80 pad
        float pressure;
        std::optional<float> provider;
        bramble::PadTouchResponse response;
        float velocity;
    } cases[] = {
        { "touch, no pressure, no provider", Mode::touch, { 50, 40 }, kNoPressure, {}, {}, 0.9f },
        { "touch, provider without data", Mode::touch, { 50, 40 }, kNoPressure, -1.0f, {}, 0.9f },
        { "touch, provider NaN", Mode::touch, { 50, 40 }, kNoPressure, kNaN, {}, 0.9f },
        { "touch, provider negative", Mode::touch, { 50, 40 }, kNoPressure, -0.3f, {}, 0.9f },
        { "touch, provider infinite", Mode::touch, { 50, 40 }, kNoPressure, kInf, {}, 1.0f },
        { "touch, provider infinite, calibrated", Mode::touch, { 50, 40 }, kNoPressure, kInf, { 0.2f, 0.6f, 1 }, 1.0f },
        { "touch, provider soft default range", Mode::touch, { 50, 40 }, kNoPressure, 0.15f, {}, 0.15f },
        { "touch, provider above 1", Mode::touch, { 50, 40 }, kNoPressure, 2.0f, {}, 0.49f },
        { "touch, provider calibrated light", Mode::touch, { 50, 40 }, kNoPressure, 0.4f, { 0.2f, 0.6f, 1 }, 0.751f },
        { "touch, valid pressure wins", Mode::touch, { 50, 40 }, 0.425f, -1.0f, {}, 0.575f },
        { "touch, damaged calibration", Mode::touch, { 50, 40 }, kNoPressure, 0.7f, { kNaN, 0.6f, 0 }, 1.0f },
        { "position, centre", Mode::position, { 50, 40 }, 0.2f, 0.2f, {}, 1.0f },
        { "position, edge", Mode::position, { 100, 40 }, kNoPressure, {}, {}, 0.15f },
        { "full, edge and soft", Mode::full, { 0, 0 }, 0.05f, 0.05f, {}, 1.0f },
    };

    for (const auto& c : cases)
    {
        PadGridFixture f;
        f.grid.setVelocityMode (c.mode);
        f.grid.touchResponse = c.response;

        // Left unset for the rows without a provider, so that the grid meets a missing function.
        // The reading is copied into the lambda.
        if (c.provider.has_value())
            f.grid.rawTouchProvider = [reading = *c.provider] { return reading; };

        // The pad's rectangle is passed in, so the positions in the table hold whatever size the
        // grid's own pads have.
        EXPECT_NEAR (f.grid.velocityForTap (padEvent (f.grid, c.at, c.pressure), { 0, 0, 100, 80 }), c.velocity, 0.001f)
            << c.name;
    }
}

TEST (PadGrid, PositionVelocityFallsFromTheCentreOnASquareMeasure)
{
    // The centre is (60, 50), with 50 pixels to each side but only 30 to the top and bottom.
    const juce::Rectangle<float> pad { 10, 20, 100, 60 };

    // Distance is a share of the half size along each axis: 25 of 50 sideways and 15 of 30
    // downwards are both 0.5, and 1 - 0.85 x 0.5 to the power 1.5 gives 0.6995 for both. From the
    // edge outwards the velocity stays at 0.15. A rectangle with no width or a negative height has
    // no usable distance and gives 0.9.
    const struct
    {
        juce::Point<float> at;
        juce::Rectangle<float> r;
        float velocity;
    } cases[] = {
        { { 60, 50 }, pad, 1.0f },
        { { 110, 50 }, pad, 0.15f }, // right edge
        { { 10, 20 }, pad, 0.15f }, // corner
        { { 85, 50 }, pad, 0.6995f }, // halfway to a side
        { { 60, 65 }, pad, 0.6995f }, // halfway to the bottom: the same
        { { 200, 50 }, pad, 0.15f }, // outside
        { { 60, 50 }, { 10, 20, 0, 60 }, 0.9f },
        { { 60, 50 }, { 10, 20, 100, -5 }, 0.9f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (PadGridComponent::positionToVelocity (c.at, c.r), c.velocity, 0.0005f) << c.at.toString() << " in " << c.r.toString();
}

TEST (PadGrid, RawTouchIsThePressureElseTheProviderElseNone)
{
    PadGridFixture f;
    const juce::Point<float> at { 5, 5 };
    // -1 stands for no reading at all, when there is neither a pressure nor a provider.
    EXPECT_EQ (f.grid.rawTouchFor (padEvent (f.grid, at)), -1.0f);

    f.grid.rawTouchProvider = [] { return 2.5f; };
    // The raw reading is passed on as it is, even above 1. Bringing it into range is left to the
    // velocity.
    EXPECT_EQ (f.grid.rawTouchFor (padEvent (f.grid, at)), 2.5f);
    // The provider is still installed here, so this shows that a valid pressure goes before it.
    EXPECT_EQ (f.grid.rawTouchFor (padEvent (f.grid, at, 0.3f)), 0.3f);
}

//==============================================================================
TEST (PadGrid, ATapReportsItsVelocityAndGlowsAtLeastTheMinimum)
{
    PadGridFixture f;
    std::vector<std::pair<int, float>> hits;
    f.grid.onPadHit = [&hits] (int index, float velocity) { hits.emplace_back (index, velocity); };
    f.grid.setVelocityMode (Mode::position);

    auto& pad = f.pad (6);
    // The corner is the softest place in position mode, so the velocity is 0.15, below the least
    // glow. The report keeps the true velocity and only the light is raised.
    pad.mouseDown (padEvent (pad, { 0, 0 }));
    ASSERT_EQ (hits.size(), 1u);
    EXPECT_EQ (hits[0].first, 6);
    EXPECT_FLOAT_EQ (hits[0].second, 0.15f);
    EXPECT_FLOAT_EQ (pad.getGlow(), PadGridComponent::kMinimumGlow);

    f.grid.setVelocityMode (Mode::full);
    f.pad (15).mouseDown (padEvent (f.pad (15), { 1, 1 }));
    ASSERT_EQ (hits.size(), 2u);
    EXPECT_EQ (hits[1], std::make_pair (15, 1.0f));
    EXPECT_FLOAT_EQ (f.pad (15).getGlow(), 1.0f);

    // A pad of its own with no velocity function taps at 0.9.
    PadGridComponent::Pad lone (
        3, "X", [&hits] (int i, float v) { hits.emplace_back (i, v); }, nullptr);
    // This pad belongs to no grid, so it is given a clock by hand before it is tapped. The fixture
    // is declared earlier and therefore outlives the pad.
    lone.setClock (f.clock);
    lone.mouseDown (padEvent (lone, { 0, 0 }));
    EXPECT_EQ (hits.back(), std::make_pair (3, 0.9f));
    EXPECT_FLOAT_EQ (lone.getGlow(), 0.9f);

    // A flash lights without reporting.
    f.grid.flashPad (2, 0.2f);
    EXPECT_FLOAT_EQ (f.pad (2).getGlow(), PadGridComponent::kMinimumGlow);
    // The three hits are pads 6, 15 and the lone 3. The flash has added none.
    EXPECT_EQ (hits.size(), 3u);
}

TEST (PadGrid, GlowFadesByOneStepATickUntilDark)
{
    // A strength below the least glow is raised to it, so 0.2 fades just like 0.4. NaN ends at
    // that least glow too, while infinity and 3.0 are held at 1.0.
    const struct
    {
        float strength, glow;
        int ticksToDark;
    } cases[] = {
        { 1.0f, 1.0f, 8 },
        { 0.4f, 0.4f, 4 },
        { 0.2f, 0.4f, 4 },
        { 0.7f, 0.7f, 6 },
        { kNaN, 0.4f, 4 },
        { kInf, 1.0f, 8 },
        { 3.0f, 1.0f, 8 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.strength);
        PadGridFixture f;
        f.grid.flashPad (9, c.strength);

        for (int tick = 0; tick < c.ticksToDark; ++tick)
        {
            // Checked before the step, so tick 0 sees the full glow and the last round sees the
            // pad still lit: from 0.4 the rounds see 0.4 less 0, 1, 2 and 3 steps, and the fourth
            // step makes it dark.
            EXPECT_TRUE (f.pad (9).isFading()) << "tick " << tick;
            EXPECT_NEAR (f.pad (9).getGlow(), c.glow - (float) tick * PadGridComponent::kFadeStep, 1.0e-5f) << "tick " << tick;
            f.step();
        }

        // Exactly 0, not nearly: the last step must stop at dark even when less than a whole step
        // of glow is left.
        EXPECT_EQ (f.pad (9).getGlow(), 0.0f);
        EXPECT_FALSE (f.pad (9).isFading());
        EXPECT_EQ (f.clock.pendingCalls(), 0) << "the fade goes on after dark";
    }
}

TEST (PadGrid, AStrikeWhileFadingRestartsOneFade)
{
    PadGridFixture f;
    f.grid.flashPad (0, 1.0f);
    // Leaves the first fade part of the way down, with its next tick still to come.
    f.step (3);
    f.grid.flashPad (0, 1.0f);
    f.step();

    // One step below full. If the first fade were still running beside the second, the glow would
    // have dropped by two steps.
    EXPECT_NEAR (f.pad (0).getGlow(), 1.0f - PadGridComponent::kFadeStep, 1.0e-5f);
    // With the step above this makes 8, the full length of a fade from 1.0.
    f.step (7);
    EXPECT_EQ (f.pad (0).getGlow(), 0.0f);
    f.clock.advance (1000.0);
    EXPECT_EQ (f.clock.pendingCalls(), 0);
}

TEST (PadGrid, DisplayStateIsClampedAndHeld)
{
    const struct
    {
        float glow, shown;
    } cases[] = { { 0.5f, 0.5f }, { kNaN, 0.0f }, { -2.0f, 0.0f }, { 7.0f, 1.0f }, { kInf, 1.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.glow);
        PadGridFixture f;
        // Starts a fade first, so the display state has to stop it as well as set the glow.
        f.grid.flashPad (4, 1.0f);
        f.grid.setPadDisplayState (4, c.glow, true);
        // Far more than the 8 ticks a full fade takes, so a fade left running would have turned
        // the pad dark.
        f.step (20);
        EXPECT_EQ (f.pad (4).getGlow(), c.shown);
        EXPECT_TRUE (f.pad (4).isHovered());
    }
}

TEST (PadGrid, AnIndexOutsideThePadsDoesNothing)
{
    PadGridFixture f;
    auto& probe = bramble::test::RepaintProbe::install (f.grid);
    // Clears what the setup recorded, so that any repaint found below comes from the bad indices.
    probe.clear();

    // 16 is the first index past the sixteen pads of the 4 x 4 grid, and -1 the last before them.
    for (const auto index : { -1, 16, 1000, std::numeric_limits<int>::min() })
    {
        f.grid.flashPad (index, 1.0f);
        f.grid.setPadDisplayState (index, 1.0f, true);
        EXPECT_EQ (f.grid.getPad (index), nullptr);
    }

    EXPECT_TRUE (probe.isEmpty());
    EXPECT_EQ (f.clock.pendingCalls(), 0);

    // Also rules out that a bad index was wrapped or clamped onto a real pad.
    for (int i = 0; i < f.grid.getNumPads(); ++i)
        EXPECT_EQ (f.pad (i).getGlow(), 0.0f);
}

//==============================================================================
TEST (PadGrid, GridSizeKeepsEachSideWithinOneToSixteen)
{
    // Each side is clamped by itself, before the pads are counted, so even the largest and
    // smallest int give 16 x 1. Rows are letters and columns are numbers: in the 2 x 8 grid the
    // last pad, index 15, is in row B and column 8.
    const struct
    {
        int rows, cols;
        int shownRows, shownCols;
        const char* last;
    } cases[] = {
        { 0, 5, 1, 5, "A5" },
        { -4, -4, 1, 1, "A1" },
        { 1000, 3, 16, 3, "P3" },
        { 16, 16, 16, 16, "P16" },
        { std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 16, 1, "P1" },
        { 2, 8, 2, 8, "B8" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.rows) + " x " + juce::String (c.cols));
        PadGridFixture f;
        f.grid.setGridSize (c.rows, c.cols);
        EXPECT_EQ (f.grid.getRows(), c.shownRows);
        EXPECT_EQ (f.grid.getCols(), c.shownCols);
        // Stops on a wrong count, since the checks below reach pads by index up to the last one.
        ASSERT_EQ (f.grid.getNumPads(), c.shownRows * c.shownCols);
        EXPECT_EQ (f.pad (0).getLabel(), "A1");
        EXPECT_EQ (f.pad (f.grid.getNumPads() - 1).getLabel(), c.last);

        for (int i = 0; i < f.grid.getNumPads(); ++i)
        {
            EXPECT_EQ (f.pad (i).getIndex(), i);
            // No resize follows setGridSize here, so it has to lay out the new pads itself.
            EXPECT_FALSE (f.pad (i).getBounds().isEmpty()) << "pad " << i << " not laid out";
        }
    }
}

TEST (PadGrid, TheSameGridSizeRebuildsNothingAndANewOneDropsLabels)
{
    PadGridFixture f;
    f.grid.setPadLabels ({ "Kick" });
    // Kept to compare addresses only: the same pointer after the call means the pad was not
    // rebuilt.
    auto* first = f.grid.getPad (0);

    f.grid.setGridSize (4, 4);
    EXPECT_EQ (f.grid.getPad (0), first);
    EXPECT_EQ (f.pad (0).getLabel(), "Kick");

    // A new size makes new pads, so labels set earlier are lost and have to be set again by the
    // caller.
    f.grid.setGridSize (1, 5);
    EXPECT_EQ (f.pad (0).getLabel(), "A1");
    EXPECT_EQ (f.pad (4).getLabel(), "A5");
}

TEST (PadGrid, LabelsReplaceOnlyNonEmptyEntriesOfExistingPads)
{
    PadGridFixture f;
    // The empty entry leaves pad 1 its default "A2", and pad 3, past the end of the list, keeps
    // "A4".
    f.grid.setPadLabels ({ "Kick", "", "Snare" });
    EXPECT_EQ (f.pad (0).getLabel(), "Kick");
    EXPECT_EQ (f.pad (1).getLabel(), "A2");
    EXPECT_EQ (f.pad (2).getLabel(), "Snare");
    EXPECT_EQ (f.pad (3).getLabel(), "A4");

    f.grid.setGridSize (1, 2);
    // Four labels for two pads: the extra ones are ignored and add no pads.
    f.grid.setPadLabels ({ "a", "b", "c", "d" });
    EXPECT_EQ (f.pad (1).getLabel(), "b");
    EXPECT_EQ (f.grid.getNumPads(), 2);
}

//==============================================================================
TEST (PadGrid, VelocityButtonStepsTheModeAndSetVelocityModeIsQuiet)
{
    PadGridFixture f;
    std::vector<Mode> changes;
    f.grid.onVelocityModeChanged = [&changes] (Mode m) { changes.push_back (m); };

    // The grid starts in touch mode, so the first click gives position and the third comes back
    // round to touch.
    const char* texts[] = { "Position", "Full", "Touch" };

    for (const auto* text : texts)
    {
        click (f.grid.getVelocityButton());
        EXPECT_EQ (f.grid.getVelocityButton().getButtonText(), text);
    }

    EXPECT_EQ (changes, (std::vector<Mode> { Mode::position, Mode::full, Mode::touch }));
    EXPECT_TRUE (f.grid.getVelocityButton().getTooltip().startsWith ("Pad velocity: how hard"));

    f.grid.setVelocityMode (Mode::full);
    EXPECT_EQ (f.grid.getVelocityButton().getButtonText(), "Full");
    EXPECT_EQ (f.grid.getVelocityButton().getTooltip(), "Pad velocity: every tap at full strength. Tap to change.");
    // Still the three changes made by clicks: setting the mode from code updates the button's text
    // and tooltip but calls nobody, so restoring a saved mode sets off no callback.
    EXPECT_EQ (changes.size(), 3u);

    // A mode read from elsewhere that names none of the three counts as touch.
    for (const auto unknown : { -1, 3, 70 })
    {
        f.grid.setVelocityMode ((Mode) unknown);
        EXPECT_EQ (f.grid.getVelocityMode(), Mode::touch);
        EXPECT_EQ (f.grid.getVelocityButton().getButtonText(), "Touch");
    }
}

TEST (PadGrid, HeaderButtonsShowOnlyWithTheKitSwitcher)
{
    PadGridFixture f;
    auto& kit = f.grid.getKitButton();
    auto& velocity = f.grid.getVelocityButton();
    // Counts the visible children that are neither pads nor one of the three buttons allowed to
    // show. The right answer is therefore 0.
    const auto hiddenHeaderButtons = [&f, &kit, &velocity] {
        int shown = 0;

        for (auto* child : f.grid.getChildren())
            if (child->isVisible() && dynamic_cast<PadGridComponent::Pad*> (child) == nullptr && child != &kit
                && child != &velocity && child != &f.grid.modeButton)
                ++shown;

        return shown;
    };

    const struct
    {
        bool switcher, keys;
        bool kitShown, modeShown;
    } cases[] = { { false, false, false, false }, { false, true, false, false }, { true, false, true, false }, { true, true, true, true } };

    // One grid goes through all the rows, so each row also tests the change from the row before.
    // The keys button needs both switches: asking for it without the kit switcher shows nothing.
    for (const auto& c : cases)
    {
        f.grid.setKitSwitcherEnabled (c.switcher);
        f.grid.setKeysButtonVisible (c.keys);
        EXPECT_EQ (kit.isVisible(), c.kitShown);
        EXPECT_EQ (velocity.isVisible(), c.kitShown);
        EXPECT_EQ (f.grid.modeButton.isVisible(), c.modeShown);
        EXPECT_EQ (hiddenHeaderButtons(), 0) << "previous, next and split buttons never show";
    }

    int modeMenus = 0;
    f.grid.onModeMenu = [&modeMenus] { ++modeMenus; };
    click (f.grid.modeButton);
    EXPECT_EQ (modeMenus, 1);
}

//==============================================================================
TEST (PadGrid, HeaderIsWideFrom424PixelsAndPadsSplitTheRest)
{
    // One pixel decides the layout. At 424 the gaps are 8 and the kit button takes what the outer
    // two leave: 112 + 216 + 8 = 336. At 423 the outer buttons are narrower and the gaps 4, so the
    // kit button grows to 241. Both rows end 12 pixels before the right edge.
    const struct
    {
        int width;
        juce::Rectangle<int> mode, kit, velocity;
    } cases[] = {
        { 424, { 12, 10, 92, 30 }, { 112, 10, 216, 30 }, { 336, 10, 76, 30 } },
        { 423, { 12, 10, 84, 30 }, { 100, 10, 241, 30 }, { 345, 10, 66, 30 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        PadGridFixture f;
        f.grid.setKitSwitcherEnabled (true);
        f.grid.setKeysButtonVisible (true);
        f.grid.setSize (c.width, 330);
        EXPECT_EQ (f.grid.modeButton.getBounds(), c.mode);
        EXPECT_EQ (f.grid.getKitButton().getBounds(), c.kit);
        EXPECT_EQ (f.grid.getVelocityButton().getBounds(), c.velocity);
    }

    PadGridFixture f;
    f.grid.setKitSwitcherEnabled (true);
    // Pads follow the header at 10 + 30 + 8 = 48 and are numbered along the rows with gaps of 8.
    // Pad 5 is in the second row and column, so it lies at 12 + 94 + 8 = 114 and 48 + 62 + 8 =
    // 118.
    EXPECT_EQ (f.pad (0).getBounds(), juce::Rectangle<int> (12, 48, 94, 62));
    EXPECT_EQ (f.pad (5).getBounds(), juce::Rectangle<int> (114, 118, 94, 62));
    EXPECT_EQ (f.pad (15).getBounds(), juce::Rectangle<int> (318, 258, 94, 62));

    f.grid.setKitSwitcherEnabled (false);
    // Without the header the pads start at the top margin and share its height: 330 - 20 - 24
    // leaves 286, and a quarter of that, 71.5, is cut to 71.
    EXPECT_EQ (f.pad (0).getBounds(), juce::Rectangle<int> (12, 10, 94, 71));

    // Too small to place anything: the pads keep their bounds.
    for (const auto& size : { juce::Point<int> (24, 300), juce::Point<int> (300, 20), juce::Point<int> (40, 60) })
    {
        f.grid.setSize (size.x, size.y);
        EXPECT_EQ (f.pad (0).getBounds(), juce::Rectangle<int> (12, 10, 94, 71)) << size.toString();
    }
}

//==============================================================================
namespace
{
// The parts of a menu item that matter here, comparable so that whole menus can be checked in one
// go.
struct MenuItemSeen
{
    juce::String text;
    int id;
    bool ticked, enabled;

    bool operator== (const MenuItemSeen& other) const
    {
        return text == other.text && id == other.id && ticked == other.ticked && enabled == other.enabled;
    }
};

std::vector<MenuItemSeen> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<MenuItemSeen> items;

    // Goes through the top level only, and copies the fields because the iterator moves on to
    // another item.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        items.push_back ({ item.text, item.itemID, item.isTicked, item.isEnabled });
    }

    return items;
}
} // namespace

TEST (PadGrid, KitMenuListsTheKitsWithTheCurrentOneTicked)
{
    const juce::StringArray kits { "Dry 70s", "Jazz", "Hard trap" };

    // Ids are the kit's index plus 1, so current kit 1 ticks "Jazz" with id 2. Without a current
    // kit, or with one past the end, no item is ticked, and without a source of names the menu is
    // empty.
    const struct
    {
        bool names;
        std::optional<int> current;
        std::vector<MenuItemSeen> items;
    } cases[] = {
        { false, 1, {} },
        { true, 1, { { "Dry 70s", 1, false, true }, { "Jazz", 2, true, true }, { "Hard trap", 3, false, true } } },
        { true, {}, { { "Dry 70s", 1, false, true }, { "Jazz", 2, false, true }, { "Hard trap", 3, false, true } } },
        { true, 7, { { "Dry 70s", 1, false, true }, { "Jazz", 2, false, true }, { "Hard trap", 3, false, true } } },
    };

    for (const auto& c : cases)
    {
        PadGridFixture f;

        if (c.names)
            f.grid.getKitNames = [&kits] { return kits; };

        if (c.current.has_value())
            f.grid.getCurrentKit = [current = *c.current] { return current; };

        EXPECT_EQ (itemsOf (f.grid.buildKitMenu().menu), c.items) << "names " << c.names << " current " << c.current.value_or (-1);
    }
}

TEST (PadGrid, KitMenuResultPicksAKitOnlyWhileThePanelLives)
{
    // Declared before the grid, whose callback refers to it.
    std::vector<int> chosen;
    auto grid = std::make_unique<PadGridComponent>();
    grid->getKitNames = [] { return juce::StringArray { "a", "b", "c" }; };
    grid->onKitChosen = [&chosen] (int kit) { chosen.push_back (kit); };

    auto kit = grid->buildKitMenu();
    kit.handleResult (3);
    // 0 is what a JUCE menu gives when it is closed without a choice, so it must pick nothing. The
    // 3 before it picks kit 2.
    kit.handleResult (0);
    EXPECT_EQ (chosen, std::vector<int> { 2 });

    grid.reset();
    // The menu's answer may come after the panel has been deleted. The handler has to notice that
    // and leave the callback alone.
    kit.handleResult (1);
    EXPECT_EQ (chosen, std::vector<int> { 2 });
}

TEST (PadGrid, KitButtonsStepAndSplitButtonsReport)
{
    PadGridFixture f;
    std::vector<juce::String> calls;
    f.grid.onKitStep = [&calls] (int delta) { calls.push_back ("step " + juce::String (delta)); };
    f.grid.onSplitVertical = [&calls] { calls.push_back ("vertical"); };
    f.grid.onSplitSideBySide = [&calls] { calls.push_back ("side by side"); };

    // These buttons never show, so they are found by their tooltips among the grid's children. A
    // tooltip that matches no button adds no call, and the comparison at the end then fails.
    for (const auto& tip : { "Previous drum kit", "Next drum kit", "Stack pads vertically (swap top / bottom)",
                             "Place pads side by side (swap left / right)" })
    {
        for (auto* child : f.grid.getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getTooltip() == tip)
                click (*button);
    }

    EXPECT_EQ (calls, (std::vector<juce::String> { "step -1", "step 1", "vertical", "side by side" }));
}
