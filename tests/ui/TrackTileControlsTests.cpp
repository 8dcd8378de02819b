/*
 * Acts on a track tile and its child controls with synthetic mouse events, clicks and menu picks,
 * and checks which callbacks run and with what values. Most tests build the tile through makeTile,
 * whose callbacks count into a Calls object, then feed it a state or port lists and work the
 * controls it hands out. Holds and flashes run on a ManualUiClock, while button clicks are
 * asynchronous and show their effect once the message loop has been pumped. The MIDI box tests
 * share one numbering of menu ids, set out at kTwoPorts.
 */
#include "ManualUiClock.h"
#include "MessageWaits.h"
#include "RepaintProbe.h"
#include "Snapshot.h"
#include "SyntheticMouse.h"
#include "TestEnvironment.h"

#include "ui/MidiActivityMenuItem.h"
#include "ui/TrackControlComponent.h"

#include <gtest/gtest.h>

#include <vector>

using bramble::test::RepaintProbe;
using State = LoopStateMachine::State;

namespace
{
const juce::Colour kSignal { 0xff5ad19a };

juce::MouseEvent mouseAt (juce::Component& component, juce::Point<int> position, juce::Point<int> pressedAt)
{
    return bramble::test::mouseEventAt (component, position, pressedAt);
}

/** Presses at the first point, drags through the others and releases at the last one. */
void gesture (juce::Component& component, const std::vector<juce::Point<int>>& points)
{
    const auto press = points.front();
    component.mouseDown (mouseAt (component, press, press));

    // Starts at the second point, so a list of one gives a press and a release in place with no
    // drag between them: a tap. An empty list is not allowed, as front() needs an element.
    for (size_t i = 1; i < points.size(); ++i)
        component.mouseDrag (mouseAt (component, points[i], press));

    component.mouseUp (mouseAt (component, points.back(), press));
}

/** Runs the message loop until done() holds (asynchronous clicks and changes), at most 2 s. */
template <typename Predicate>
bool pumpUntil (Predicate done)
{
    // Asks done() before pumping, so a condition that already holds returns without running any
    // messages. Otherwise each round lets the loop run for 10 ms and asks again.
    return bramble::test::waitUntil (
        [&] {
            if (done())
                return true;

            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
            return done();
        },
        2000);
}

// The lambdas in makeTile hold a reference to this object, so it must outlive the tile. The tests
// declare it first, as locals are destroyed in reverse order.
struct Calls
{
    int tap = 0, stop = 0, clear = 0, source = 0, mute = 0, undo = 0;
    std::vector<float> gains;
};

/** A tile whose constructor callbacks count into calls. */
std::unique_ptr<TrackControlComponent> makeTile (Calls& calls, int width = 300, int height = 420)
{
    // After the leading 0 the callbacks come in the order tap, stop, clear, source, gain, mute,
    // undo. All but gain have the same shape, so a swapped pair would compile and count into the
    // wrong field.
    auto tile = std::make_unique<TrackControlComponent> (
        0, [&calls] { ++calls.tap; }, [&calls] { ++calls.stop; }, [&calls] { ++calls.clear; },
        [&calls] { ++calls.source; }, [&calls] (float g) { calls.gains.push_back (g); }, [&calls] { ++calls.mute; },
        [&calls] { ++calls.undo; });
    tile->setBounds (0, 0, width, height);
    return tile;
}

// Lists the top level of the box's menu in order. The pointers lead into the menu the box owns, so
// they must not be used after a refill or after the box is gone.
std::vector<juce::PopupMenu::Item*> menuItems (juce::ComboBox& box)
{
    std::vector<juce::PopupMenu::Item*> items;

    for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu()); it.next();)
        items.push_back (&it.getItem());

    return items;
}

MidiActivityMenuItem* activityItem (juce::PopupMenu::Item& item)
{
    return dynamic_cast<MidiActivityMenuItem*> (item.customComponent.get());
}

// Two ports make 35 items. Id 1 is "(none)"; then each port takes 17 ids, one for channel 0 (any,
// or as recorded) and sixteen for channels 1 to 16. The id is therefore 2 + 17 * port + channel,
// with ports counted from 0: B / 3 is 2 + 17 + 3 = 22.
const juce::StringArray kTwoPorts { "A", "B" };
const juce::StringArray kTwoIds { "id-a", "id-b" };
} // namespace

//==============================================================================
TEST (RingInteractor, TellsTapsFromVerticalDrags)
{
    // The threshold applies to the vertical distance from the press: 6 px either way is still a
    // tap, 7 px is a drag. The sideways slide covers 100 px but strays just 4 px down, so it stays
    // a tap.
    const struct
    {
        const char* name;
        std::vector<juce::Point<int>> points;
        int taps;
        std::vector<int> drags;
    } cases[] = {
        { "still press", { { 50, 100 } }, 1, {} },
        { "6 px down", { { 50, 100 }, { 50, 103 }, { 50, 106 } }, 1, {} },
        { "6 px up", { { 50, 100 }, { 50, 94 } }, 1, {} },
        { "7 px down", { { 50, 100 }, { 50, 107 } }, 0, { 7 } },
        { "7 px up", { { 50, 100 }, { 50, 93 } }, 0, { -7 } },
        { "sideways slide", { { 50, 100 }, { 90, 104 }, { 150, 102 } }, 1, {} },
        // The event that crosses the threshold is reported; from then on every one is, even back
        // inside the threshold.
        { "drag and back", { { 50, 100 }, { 50, 103 }, { 50, 110 }, { 50, 130 }, { 50, 101 } }, 0, { 10, 30, 1 } },
        { "tap after a drag", { { 50, 60 }, { 52, 61 } }, 1, {} },
    };

    // One ring serves all the cases, so drag state left over from one gesture would show in the
    // next; the last case taps right after a drag.
    RingInteractor ring;
    ring.setSize (200, 200);
    int taps = 0, starts = 0, ends = 0;
    std::vector<int> drags;
    ring.onTap = [&taps] { ++taps; };
    ring.onDragStart = [&starts, &drags] {
        ++starts;
        EXPECT_TRUE (drags.empty());
    };
    ring.onDrag = [&drags] (int dy) { drags.push_back (dy); };
    ring.onDragEnd = [&ends] { ++ends; };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        taps = starts = ends = 0;
        drags.clear();
        gesture (ring, c.points);
        EXPECT_EQ (taps, c.taps);
        EXPECT_EQ (drags, c.drags);
        EXPECT_EQ (starts, c.drags.empty() ? 0 : 1);
        EXPECT_EQ (ends, c.drags.empty() ? 0 : 1);
    }

    // Empty callbacks are skipped.
    RingInteractor bare;
    // The 20 px drag passes through start, drag and end, and the single point after it through the
    // tap, so all four callbacks are met while unset.
    gesture (bare, { { 0, 0 }, { 0, 20 } });
    gesture (bare, { { 0, 0 } });
}

// The reported gain is the tile's gain clamped to 0..2, minus dy times a step, clamped again. The
// step is 1.5 / ring height, so 0.01 per pixel for the 150 px ring: from 1.0, a drag 50 px up
// gives 1.5. A record gain of 3.0 starts the drag at 2.0, and 15 px down then gives 1.85.
TEST (TrackTileControls, RingDragSetsTheGainFromTheRingHeight)
{
    const struct
    {
        int height;
        float recordGain;
        int toY;
        float reported;
    } cases[] = {
        { 360, 1.0f, -50, 1.5f }, // ring 150 px: 1.5 per ring height
        { 360, 1.0f, -100, 2.0f },
        { 360, 1.0f, 100, 0.0f },
        { 360, 1.0f, 7, 0.93f }, // the crossing event already moves the gain
        { 360, 0.5f, -50, 1.0f },
        { 360, 3.0f, 15, 1.85f }, // starts from the clamped gain
        { 120, 1.0f, -100, 1.5f }, // no ring: 0.005 per pixel
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.height) + " " + juce::String (c.toY));
        Calls calls;
        auto tile = makeTile (calls, 300, c.height);

        // The expected gains hold for these ring sizes alone, so a changed layout ends the test
        // here and not at a puzzling gain.
        if (c.height == 360)
            ASSERT_EQ (tile->getRingArea().getHeight(), 150);
        else
            ASSERT_LE (tile->getRingArea().getHeight(), 0);

        TrackViewState view;
        view.state = State::Playing;
        view.gain = c.recordGain;
        tile->update (view);

        auto& ring = tile->getRingInteractor();
        // The events go straight to the interactor without a hit test, so the drag also works at
        // the height that has no room for a ring.
        gesture (ring, { { 10, 0 }, { 10, c.toY } });
        ASSERT_EQ (calls.gains.size(), 1u);
        EXPECT_NEAR (calls.gains.back(), c.reported, 1.0e-5f);
        EXPECT_EQ (calls.tap, 0);
        // The shown gain waits for the next record.
        EXPECT_EQ (tile->getGain(), juce::jlimit (0.0f, 2.0f, c.recordGain));

        gesture (ring, { { 10, 0 }, { 14, 3 } });
        EXPECT_EQ (calls.tap, 1);
        EXPECT_EQ (calls.gains.size(), 1u);
    }
}

TEST (TrackTileControls, Layout)
{
    Calls calls;
    auto tile = makeTile (calls, 300, 420);

    // W = 240: a 140 px badge centred over it, two 116 px MIDI boxes 8 px apart.
    EXPECT_EQ (tile->getBarsBadge().getBounds(), juce::Rectangle<int> (80, 24, 140, 30));
    // The FX button ends at x 76, 4 px before the badge, and shares its centre line at y 39 (25 +
    // 14 and 24 + 15).
    EXPECT_EQ (tile->getFxButton().getBounds(), juce::Rectangle<int> (43, 25, 33, 28));
    EXPECT_EQ (tile->getMidiInBox().getWidth(), 116);
    EXPECT_EQ (tile->getMidiOutBox().getX(), tile->getMidiInBox().getRight() + 8);
    EXPECT_EQ (tile->getMidiOutBox().getWidth(), 116);
    EXPECT_EQ (tile->getRingInteractor().getBounds(), tile->getRingArea().expanded (8));
    EXPECT_EQ (tile->getUndoButton().getBounds().getTopLeft(), tile->getOutputMeterArea().getTopRight().translated (8, 0));
    EXPECT_EQ (tile->getClearButton().getBounds().getBottomRight(),
               tile->getInputMeterArea().getBottomLeft().translated (-8, 0));

    // Short: the MIDI row gives way, the corner buttons shrink apart and the ring stays.
    tile->setSize (300, 224);
    EXPECT_FALSE (tile->getMidiInBox().isVisible());
    EXPECT_FALSE (tile->getMidiOutBox().isVisible());
    EXPECT_GE (tile->getRingArea().getWidth(), 48);
    EXPECT_FALSE (tile->getUndoButton().getBounds().intersects (tile->getStopButton().getBounds()));
    EXPECT_FALSE (tile->getMuteButton().getBounds().intersects (tile->getClearButton().getBounds()));
    tile->setSize (300, 420);
    EXPECT_TRUE (tile->getMidiInBox().isVisible());

    // So short that the ring square is negative: the interactor shrinks to max(0, s + 16).
    for (const auto height : { 120, 90, 0 })
    {
        SCOPED_TRACE (height);
        tile->setSize (300, height);
        // The ring area is the raw result of the layout and may be negative. With s = -10 the
        // interactor would be 6 px wide; with s = -20 it stops at 0.
        const auto s = tile->getRingArea().getHeight();
        EXPECT_LT (s, 0);
        EXPECT_EQ (tile->getRingInteractor().getWidth(), juce::jmax (0, s + 16));
        EXPECT_EQ (tile->getRingInteractor().getHeight(), juce::jmax (0, s + 16));
    }
}

TEST (TrackTileControls, ButtonsReachTheirCallbacks)
{
    Calls calls;
    auto tile = makeTile (calls);
    TrackViewState view;
    view.state = State::Playing;
    view.canUndo = true;
    tile->update (view);

    int badge = 0, fx = 0;

    // Before the owner sets them, the badge and FX button do nothing.
    tile->getBarsBadge().triggerClick();
    tile->getFxButton().triggerClick();
    // triggerClick() posts a message, so the clicks arrive while this runs. The callbacks must be
    // set after it, or they would count these clicks too.
    EXPECT_TRUE (bramble::test::runPendingMessages());

    tile->setOnBarsBadgeClicked ([&badge] { ++badge; });
    tile->setOnFxClicked ([&fx] { ++fx; });

    const struct
    {
        const char* name;
        juce::Button* button;
        const int* count;
    } cases[] = {
        { "mute", &tile->getMuteButton(), &calls.mute },
        { "stop", &tile->getStopButton(), &calls.stop },
        { "undo", &tile->getUndoButton(), &calls.undo },
        { "badge", &tile->getBarsBadge(), &badge },
        { "fx", &tile->getFxButton(), &fx },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto before = *c.count;
        c.button->triggerClick();
        EXPECT_TRUE (pumpUntil ([&] { return *c.count == before + 1; }));
    }

    EXPECT_EQ (calls.clear, 0);
    EXPECT_EQ (calls.tap, 0);

    // The clear button fires only after a 500 ms hold.
    bramble::test::ManualUiClock clock;
    auto& clear = tile->getClearButton();
    clear.setClock (clock);
    const auto centre = clear.getLocalBounds().getCentre();
    clear.mouseDown (mouseAt (clear, centre, centre));

    // Sixteen ticks must add up to at least 500 ms, which holds for timer rates up to 32 Hz (16 *
    // 1000 / 32 = 500). Calling the timer by hand keeps real time out of the hold.
    for (int i = 0; i < 16; ++i)
    {
        clock.advance (1000.0 / HoldButton::kTimerHz);
        clear.timerCallback();
    }

    // Checked before the release: the hold itself fires the callback, once, without waiting for
    // the mouse to go up.
    EXPECT_EQ (calls.clear, 1);
    clear.mouseUp (mouseAt (clear, centre, centre));

    tile->getSourceBox().addItem ("Input 1", 1);
    tile->getSourceBox().setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (calls.source, 1);
}

TEST (TrackTileControls, FlashEchoesFiredActionsOnTheirButton)
{
    Calls calls;
    auto tile = makeTile (calls);
    bramble::test::ManualUiClock clock;

    juce::Button* buttons[] = { &tile->getStopButton(), &tile->getClearButton(), &tile->getMuteButton(),
                                &tile->getUndoButton() };

    for (auto* button : buttons)
        static_cast<IconButton*> (button)->setClock (clock);

    const struct
    {
        const char* suffix;
        // Null means that no button reacts. Suffixes must match exactly, so "Stop" with a capital
        // flashes nothing.
        juce::Button* flashed;
    } cases[] = {
        { "stop", buttons[0] },
        { "clear", buttons[1] },
        { "muteToggle", buttons[2] },
        { "undo", buttons[3] },
        { "tap", nullptr },
        { "gain", nullptr },
        { "", nullptr },
        { "Stop", nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.suffix);
        tile->flashButtonForAction (c.suffix);

        for (auto* button : buttons)
            EXPECT_EQ (button->getState() == juce::Button::buttonDown, button == c.flashed);

        // Advances by exactly the flash length, so the flash must already be over at its end time
        // and not one tick later.
        clock.advance (IconButton::kFlashMs);

        for (auto* button : buttons)
            EXPECT_EQ (button->getState(), juce::Button::buttonNormal);
    }

    EXPECT_EQ (calls.stop + calls.clear + calls.mute + calls.undo, 0);
}

//==============================================================================
TEST (TrackTileMidiBoxes, ItemsAndIds)
{
    Calls calls;
    auto tile = makeTile (calls);
    tile->setMidiInDevices (kTwoPorts, kTwoIds);
    tile->setMidiOutDevices (kTwoPorts, kTwoIds);

    for (auto* box : { &tile->getMidiInBox(), &tile->getMidiOutBox() })
    {
        const auto in = box == &tile->getMidiInBox();
        SCOPED_TRACE (in ? "in" : "out");
        const auto items = menuItems (*box);
        // 1 + 2 * 17 items. The loop below indexes expected by this count, so a wrong number must
        // end the test here.
        ASSERT_EQ (items.size(), 35u);

        juce::StringArray expected { "(none)" };

        for (const auto& port : kTwoPorts)
        {
            expected.add (port + (in ? " / any" : " / as recorded"));

            for (int channel = 1; channel <= 16; ++channel)
                expected.add (port + " / " + juce::String (channel));
        }

        for (size_t i = 0; i < items.size(); ++i)
        {
            EXPECT_EQ (items[i]->text, expected[(int) i]);
            EXPECT_EQ (items[i]->itemID, (int) i + 1);

            // MIDI In port rows carry the activity dot; "(none)" and MIDI Out rows are plain.
            auto* row = activityItem (*items[i]);
            EXPECT_EQ (row != nullptr, in && i > 0);

            if (row != nullptr)
            {
                EXPECT_EQ (row->getText(), expected[(int) i]);
            }
        }
    }
}

TEST (TrackTileMidiBoxes, PortListsOfEveryShape)
{
    const auto longName = juce::String::repeatedString ("Very long port name ", 20);

    const struct
    {
        const char* name;
        // Names and ids are paired by position and the shorter list sets the number of ports:
        // three names with two ids give 1 + 2 * 17 = 35 items, one name with two ids gives 18.
        juce::StringArray names, ids;
        int items;
        // The item id to select. In the duplicate case 22 is 2 + 17 + 3, channel 3 of the second
        // port, so "u2" must come back although both names read the same.
        int pick;
        const char* reportedId;
        int reportedChannel;
        juce::String pickedText;
    } cases[] = {
        { "more names than ids", { "A", "B", "C" }, { "a", "b" }, 35, 35, "b", 16, "B / 16" },
        { "more ids than names", { "A" }, { "a", "b" }, 18, 18, "a", 16, "A / 16" },
        { "no ports", {}, {}, 1, 1, "", 0, "(none)" },
        { "empty name", { "" }, { "x" }, 18, 2, "x", 0, " / any" },
        { "duplicate names stay apart", { "USB", "USB" }, { "u1", "u2" }, 35, 22, "u2", 3, "USB / 3" },
        { "long name kept whole", { longName }, { "long" }, 18, 4, "long", 2, longName + " / 2" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Calls calls;
        auto tile = makeTile (calls);
        // Start values that no case expects. Picking "(none)" reports an empty id and channel 0,
        // so a callback that did not run has to look different from that.
        juce::String reportedId = "unset";
        int reportedChannel = -1;
        tile->setOnMidiInDeviceChanged ([&] (juce::String id, int channel) {
            reportedId = id;
            reportedChannel = channel;
        });

        tile->setMidiInDevices (c.names, c.ids);
        auto& box = tile->getMidiInBox();
        ASSERT_EQ (box.getNumItems(), c.items);

        box.setSelectedId (c.pick, juce::sendNotificationSync);
        EXPECT_EQ (reportedId, c.reportedId);
        EXPECT_EQ (reportedChannel, c.reportedChannel);
        EXPECT_EQ (box.getText(), c.pickedText);
    }
}

TEST (TrackTileMidiBoxes, PicksReportIdentifierAndChannel)
{
    Calls calls;
    auto tile = makeTile (calls);
    tile->setMidiInDevices (kTwoPorts, kTwoIds);
    tile->setMidiOutDevices (kTwoPorts, kTwoIds);

    // No callback yet: a pick reports to nobody.
    tile->getMidiInBox().setSelectedId (5, juce::sendNotificationSync);

    std::vector<std::pair<juce::String, int>> ins, outs;
    tile->setOnMidiInDeviceChanged ([&ins] (juce::String id, int channel) { ins.emplace_back (id, channel); });
    tile->setOnMidiOutDeviceChanged ([&outs] (juce::String id, int channel) { outs.emplace_back (id, channel); });

    auto& in = tile->getMidiInBox();
    in.setSelectedId (22, juce::sendNotificationSync); // B / 3
    in.setSelectedId (1, juce::sendNotificationSync);
    in.setSelectedId (2, juce::sendNotificationSync); // A / any
    in.setSelectedId (0, juce::sendNotificationSync); // nothing selected: nothing to report

    // Four picks give three entries, as selecting 0 reports nothing. "(none)" comes as an empty id
    // with channel 0.
    const std::vector<std::pair<juce::String, int>> expectedIns { { "id-b", 3 }, { "", 0 }, { "id-a", 0 } };
    EXPECT_EQ (ins, expectedIns);

    tile->getMidiOutBox().setSelectedId (19, juce::sendNotificationSync); // B / as recorded
    const std::vector<std::pair<juce::String, int>> expectedOuts { { "id-b", 0 } };
    EXPECT_EQ (outs, expectedOuts);

    // A refill replaces the lists: id 2 now belongs to the new port.
    tile->setMidiInDevices ({ "C" }, { "id-c" });
    in.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (ins.back(), std::make_pair (juce::String ("id-c"), 0));
}

TEST (TrackTileMidiBoxes, SelectingNeverNotifies)
{
    const struct
    {
        const char* id;
        int channel;
        // The id both boxes should show: 2 + 17 * port + channel for a known port and a channel
        // from 0 to 16, otherwise 1. Channel 17 of the first port would come to 19, which is the
        // second port's channel 0, so an unchecked sum would select the wrong port.
        int selected;
    } cases[] = {
        { "id-b", 3, 22 },
        { "id-a", 0, 2 },
        { "id-a", 16, 18 },
        { "", 0, 1 },
        { "id-z", 1, 1 },
        { "id-a", 17, 1 },
        { "id-a", -1, 1 },
        { "", 5, 1 },
    };

    Calls calls;
    auto tile = makeTile (calls);
    int reports = 0;
    const auto count = [&reports] (juce::String, int) { ++reports; };
    tile->setOnMidiInDeviceChanged (count);
    tile->setOnMidiOutDeviceChanged (count);

    // Before any fill, nothing matches: "(none)" is not there yet either.
    tile->setSelectedMidiInDevice ("id-a", 1);
    EXPECT_EQ (tile->getMidiInBox().getSelectedId(), 0);

    tile->setMidiInDevices (kTwoPorts, kTwoIds);
    tile->setMidiOutDevices (kTwoPorts, kTwoIds);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " " + juce::String (c.channel));
        tile->setSelectedMidiInDevice (c.id, c.channel);
        tile->setSelectedMidiOutDevice (c.id, c.channel);
        EXPECT_EQ (tile->getMidiInBox().getSelectedId(), c.selected);
        EXPECT_EQ (tile->getMidiOutBox().getSelectedId(), c.selected);

        if (c.selected == 1)
        {
            EXPECT_EQ (tile->getMidiInBox().getText(), "(none)");
        }
    }

    // Lets posted messages arrive before the count is read; without this an asynchronous report
    // would go unnoticed.
    EXPECT_TRUE (bramble::test::runPendingMessages());
    EXPECT_EQ (reports, 0);
}

//==============================================================================
TEST (TrackTileMidiBoxes, ActivityRowsAskTheTileForTheirPortAndChannel)
{
    Calls calls;
    auto tile = makeTile (calls);
    std::vector<std::pair<juce::String, int>> asked;
    tile->isMidiInputActive = [&asked] (const juce::String& id, int channel) {
        asked.emplace_back (id, channel);
        return (id == "id-a" && channel == 0) || (id == "id-b" && channel == 3);
    };
    tile->setMidiInDevices (kTwoPorts, kTwoIds);
    tile->setSelectedMidiInDevice ("id-b", 3);

    // Takes the place of the menu window, as a row polls when it is given a parent. The loops
    // start at 1 because "(none)" has no row and activityItem gives null for it.
    juce::Component menu;
    auto items = menuItems (tile->getMidiInBox());

    for (size_t i = 1; i < items.size(); ++i)
        menu.addChildComponent (activityItem (*items[i]));

    // Each row polled once as it entered the menu, with its own port and channel.
    ASSERT_EQ (asked.size(), 34u);
    // The rows ask in menu order, so entry k belongs to item id k + 2: entry 20 is id 22, B / 3.
    EXPECT_EQ (asked[0], std::make_pair (juce::String ("id-a"), 0));
    EXPECT_EQ (asked[20], std::make_pair (juce::String ("id-b"), 3));

    for (size_t i = 1; i < items.size(); ++i)
    {
        SCOPED_TRACE ((int) i + 1);
        auto* row = activityItem (*items[i]);
        const auto id = (int) i + 1;
        EXPECT_EQ (row->showsActive(), id == 2 || id == 22);
        EXPECT_EQ (row->showsTick(), id == 22);
        EXPECT_TRUE (row->isPolling());
    }

    // Without a query every row is silent.
    tile->isMidiInputActive = nullptr;
    // The row asks through the tile at each poll, so clearing the query after the fill still takes
    // effect, and does so at the next poll.
    activityItem (*items[1])->timerCallback();
    EXPECT_FALSE (activityItem (*items[1])->showsActive());

    menu.removeAllChildren();
}

TEST (TrackTileMidiBoxes, ActivityRowsPollOnlyWhileShown)
{
    bramble::test::ScopedBrambleLookAndFeel lnf;
    int polls = 0;
    bool active = false;
    MidiActivityMenuItem row ("Keys / any", {}, [&] {
        ++polls;
        return active;
    });
    row.setBounds (0, 0, 220, 36);

    // Takes one pixel, 15 px in from the right edge at half height, as the sign of a lit dot. Any
    // cached image is dropped first, so that the snapshot paints the row as it is now.
    const auto dotLit = [&row] {
        row.setCachedComponentImage (nullptr);
        const auto image = bramble::test::snapshot (row);
        return bool (bramble::test::pixelIs (image, row.getWidth() - 15, row.getHeight() / 2, kSignal, 1));
    };

    EXPECT_EQ (polls, 0);
    EXPECT_FALSE (row.isPolling());

    active = true;
    juce::Component menu;
    menu.setSize (220, 36);
    menu.setVisible (true);
    menu.addAndMakeVisible (row);
    EXPECT_EQ (polls, 1);
    EXPECT_TRUE (row.isPolling());
    EXPECT_TRUE (dotLit());
    bramble::test::snapshotAndSave (row, "midi-activity-menu-item-active");
    bramble::test::snapshotAndSave (row, "midi-activity-menu-item-active", 2.0f);

    // A poll repaints the row only when the answer changes.
    auto* probe = &RepaintProbe::install (row);
    probe->clear();
    row.timerCallback();
    EXPECT_TRUE (probe->isEmpty());
    active = false;
    row.timerCallback();
    EXPECT_EQ (probe->unionArea(), row.getLocalBounds());
    EXPECT_FALSE (dotLit());
    EXPECT_EQ (polls, 3);

    // Closed menu: the timer stops.
    menu.removeChildComponent (&row);
    EXPECT_FALSE (row.isPolling());
    active = true;
    // Gives a timer left running real time to fire; the changed answer must go unasked and the
    // count stay at 3.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_EQ (polls, 3);
}

TEST (TrackTileMidiBoxes, ActivityRowIdealSizeAddsRoomForTheDot)
{
    bramble::test::ScopedBrambleLookAndFeel lnf;
    MidiActivityMenuItem row ("Keys / 12", {}, {});

    int menuWidth = 0, menuHeight = 0;
    // Asks for the size of a plain item with the same text (false: not a separator, 0: no standard
    // height given), the base to which the row adds its 24 px.
    lnf.lookAndFeel.getIdealPopupMenuItemSize ("Keys / 12", false, 0, menuWidth, menuHeight);

    int width = 0, height = 0;
    row.getIdealSize (width, height);
    EXPECT_EQ (height, 36);
    EXPECT_EQ (width, menuWidth + 24);
}

TEST (TrackTileMidiBoxes, RowsOutlivingTheTileShowPlainItems)
{
    // Shares ownership of one row, so the row lives on when the box and its menu go with the tile.
    juce::ReferenceCountedObjectPtr<juce::PopupMenu::CustomComponent> kept;

    {
        Calls calls;
        auto tile = makeTile (calls);
        tile->isMidiInputActive = [] (const juce::String&, int) { return true; };
        tile->setMidiInDevices (kTwoPorts, kTwoIds);
        tile->setSelectedMidiInDevice ("id-a", 0);
        kept = menuItems (tile->getMidiInBox())[1]->customComponent;

        auto* row = dynamic_cast<MidiActivityMenuItem*> (kept.get());
        ASSERT_NE (row, nullptr);
        // The tick and the dot must be on while the tile lives, or the checks after its end would
        // prove nothing.
        EXPECT_TRUE (row->showsTick());
        row->timerCallback();
        EXPECT_TRUE (row->showsActive());
    }

    auto* row = dynamic_cast<MidiActivityMenuItem*> (kept.get());
    // The tick must be off without a poll, while the activity is checked after one, since a row
    // keeps its last answer until it asks again. Neither may touch the destroyed tile.
    EXPECT_FALSE (row->showsTick());
    row->timerCallback();
    EXPECT_FALSE (row->showsActive());
}
