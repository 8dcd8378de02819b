/*
 * Clicks through the popup that edits the keyboard's range and checks the effect on both sides:
 * the keyboard's ends and callbacks, and the popup's own labels. The popup works on a keyboard it
 * does not own, so one test destroys the keyboard first and expects the buttons to do nothing.
 * Most of this runs on plain objects; the last test opens the popup through the range button in a
 * real call-out box and is skipped without a display.
 */
#include "HarmonyKeysTestHelpers.h"
#include "ui/Snapshot.h"

#include "panels/HarmonyKeysRangePopup.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using bramble::test::clickIfEnabled;
using Popup = HarmonyKeysComponent::RangePopup;

namespace
{
enum class Step
{
    lowDown,
    lowUp,
    highDown,
    highUp
};

juce::TextButton& stepButton (Popup& popup, Step step)
{
    // highUp shares its branch with default, so every path returns a button even for a value
    // outside the enum.
    switch (step)
    {
        case Step::lowDown:
            return popup.getLowDownButton();
        case Step::lowUp:
            return popup.getLowUpButton();
        case Step::highDown:
            return popup.getHighDownButton();
        case Step::highUp:
        default:
            return popup.getHighUpButton();
    }
}

/** A keyboard at low..high with one note held, counters for its reports, and a popup made
    while the keyboard had another range, so that its labels are stale until a button refreshes
    them.
*/
struct Fixture
{
    // The order matters. The popup is built at 86 to 96, a range no test row uses, and the real
    // range is set afterwards. The callbacks are attached last, so neither the setup's range
    // changes nor its key press is counted and both counters start at 0.
    Fixture (int low, int high)
    {
        keyboard.setSize (600, 200);
        keyboard.setRange (86, 96);
        popup = std::make_unique<Popup> (keyboard);
        keyboard.setRange (low, high);
        keyboard.pressComputerKey ('A', low);
        keyboard.onNoteOff = [this] (int) { ++noteOffs; };
        keyboard.onRangeChanged = [this] (int, int) { ++reports; };
    }

    // Declared before the popup, which refers to it, so the popup is destroyed first.
    HarmonyKeysComponent keyboard;
    std::unique_ptr<Popup> popup;
    int noteOffs = 0, reports = 0;
};
} // namespace

//==============================================================================
TEST (HarmonyKeysRangePopup, StepButtonsMoveAnEndOneWhiteKeyWithinTheRules)
{
    // A step goes to the next white key, which may be one or two semitones away: 48 goes up to 50,
    // but 52 to 53. At 60 to 67 the range has just five white keys, so raising the low end to 62
    // or lowering the high end to 65 would leave four, and the range stays as it is. Steps beyond
    // 24 or 96 are refused in the same way.
    const struct
    {
        int low, high;
        Step step;
        int expectedLow, expectedHigh;
    } cases[] = {
        { 48, 71, Step::lowUp, 50, 71 },
        { 48, 71, Step::highDown, 48, 69 },
        { 48, 71, Step::lowDown, 47, 71 },
        { 48, 71, Step::highUp, 48, 72 },
        { 52, 71, Step::lowUp, 53, 71 },
        { 24, 47, Step::lowDown, 24, 47 },
        { 72, 96, Step::highUp, 72, 96 },
        { 60, 67, Step::lowUp, 60, 67 },
        { 60, 67, Step::highDown, 60, 67 },
        { 60, 67, Step::lowDown, 59, 67 },
        { 60, 67, Step::highUp, 60, 69 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.low) + " " + juce::String (c.high) + " step " + juce::String ((int) c.step));
        Fixture f (c.low, c.high);
        auto& popup = *f.popup;
        const auto changes = c.expectedLow != c.low || c.expectedHigh != c.high;

        // The button must be enabled even where the step will be refused; the refusal happens in
        // the click, not by disabling the button.
        EXPECT_TRUE (clickIfEnabled (stepButton (popup, c.step)));

        EXPECT_EQ (f.keyboard.getLowNote(), c.expectedLow);
        EXPECT_EQ (f.keyboard.getHighNote(), c.expectedHigh);
        // One note is held, so a range change gives exactly one note-off and one report, and a
        // refused step gives neither. A range set in two stages would show up as a count of 2.
        EXPECT_EQ (f.reports, changes ? 1 : 0);
        EXPECT_EQ (f.noteOffs, changes ? 1 : 0);
        // Checked for refused steps too. The labels were made for 86 to 96, so they match only if
        // the click refreshes them even when the range does not change.
        EXPECT_EQ (popup.getLowValue().getText(), HarmonyKeysComponent::noteName (c.expectedLow));
        EXPECT_EQ (popup.getHighValue().getText(), HarmonyKeysComponent::noteName (c.expectedHigh));
    }
}

TEST (HarmonyKeysRangePopup, SpanButtonsSetWholeOctaves)
{
    // The low end drops to the C at or below it, is capped so that the span fits under 96, and the
    // high end becomes low + 12 * octaves - 1. For 76 with four octaves the C is 72, the cap is 96
    // - 48 = 48, and the range becomes 48 to 95. For 62 with one octave it is 60 to 71.
    const struct
    {
        int low, high, octaves;
        int expectedLow, expectedHigh;
    } cases[] = {
        { 76, 83, 4, 48, 95 }, // capped by 96 - 48
        { 62, 79, 1, 60, 71 }, //
        { 48, 71, 2, 48, 71 }, // already set: no note-offs, no report
        { 24, 35, 3, 24, 59 }, //
        { 89, 96, 1, 84, 95 }, //
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.low) + " " + juce::String (c.octaves));
        Fixture f (c.low, c.high);
        auto& popup = *f.popup;
        const auto changes = c.expectedLow != c.low || c.expectedHigh != c.high;

        EXPECT_TRUE (clickIfEnabled (popup.getSpanButton (c.octaves)));

        EXPECT_EQ (f.keyboard.getLowNote(), c.expectedLow);
        EXPECT_EQ (f.keyboard.getHighNote(), c.expectedHigh);
        EXPECT_EQ (f.reports, changes ? 1 : 0);
        EXPECT_EQ (f.noteOffs, changes ? 1 : 0);
        EXPECT_EQ (popup.getLowValue().getText(), HarmonyKeysComponent::noteName (c.expectedLow));
        EXPECT_EQ (popup.getHighValue().getText(), HarmonyKeysComponent::noteName (c.expectedHigh));
    }
}

TEST (HarmonyKeysRangePopup, EveryButtonDoesNothingOnceTheKeyboardIsGone)
{
    auto keyboard = std::make_unique<HarmonyKeysComponent>();
    Popup popup (*keyboard);
    // The popup outlives its keyboard here, as an open one could, so each click has to notice that
    // its target is gone.
    keyboard.reset();

    std::vector<juce::TextButton*> buttons { &popup.getLowDownButton(), &popup.getLowUpButton(),
                                             &popup.getHighDownButton(), &popup.getHighUpButton() };

    // Span buttons are numbered from 1, by their octave count.
    for (auto octaves = 1; octaves <= Popup::kSpanCount; ++octaves)
        buttons.push_back (&popup.getSpanButton (octaves));

    for (auto* button : buttons)
    {
        SCOPED_TRACE (button->getButtonText());
        // The buttons remain enabled, and the labels keep the range read when the popup was made.
        EXPECT_TRUE (clickIfEnabled (*button));
        EXPECT_EQ (popup.getLowValue().getText(), "C3");
        EXPECT_EQ (popup.getHighValue().getText(), "B4");
    }
}

TEST (HarmonyKeysRangePopup, LayoutAndTextsAt300By150)
{
    bramble::test::ScopedBrambleLookAndFeel look;
    HarmonyKeysComponent keyboard;
    Popup popup (keyboard);
    ASSERT_EQ (popup.getBounds(), juce::Rectangle<int> (0, 0, 300, 150));

    using R = juce::Rectangle<int>;
    // Inside the 10 px margin, three rows of 38 px are stacked with 6 px between them, at y 10, 54
    // and 98. The first two split 280 px into 110 + 48 + 74 + 48. The last has four slots of 70
    // px, each trimmed by 2 px per side, which gives 66 px buttons at x 12, 82, 152 and 222.
    const struct
    {
        juce::Component* component;
        R bounds;
        const char* text;
    } cases[] = {
        { &popup.getLowCaption(), { 10, 10, 110, 38 }, "Lowest key" },
        { &popup.getLowDownButton(), { 120, 10, 48, 38 }, "-" },
        { &popup.getLowValue(), { 168, 10, 74, 38 }, "C3" },
        { &popup.getLowUpButton(), { 242, 10, 48, 38 }, "+" },
        { &popup.getHighCaption(), { 10, 54, 110, 38 }, "Highest key" },
        { &popup.getHighDownButton(), { 120, 54, 48, 38 }, "-" },
        { &popup.getHighValue(), { 168, 54, 74, 38 }, "B4" },
        { &popup.getHighUpButton(), { 242, 54, 48, 38 }, "+" },
        { &popup.getSpanButton (1), { 12, 98, 66, 38 }, "1 octave" },
        { &popup.getSpanButton (2), { 82, 98, 66, 38 }, "2 octaves" },
        { &popup.getSpanButton (3), { 152, 98, 66, 38 }, "3 octaves" },
        { &popup.getSpanButton (4), { 222, 98, 66, 38 }, "4 octaves" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (c.component->getBounds(), c.bounds);

        // The table holds only labels and buttons, so whatever is not a label can be cast to a
        // button.
        if (auto* label = dynamic_cast<juce::Label*> (c.component))
        {
            EXPECT_EQ (label->getText(), c.text);
            EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colour (0xffd7d8e2));
        }
        else
        {
            EXPECT_EQ (dynamic_cast<juce::Button*> (c.component)->getButtonText(), c.text);
        }
    }

    EXPECT_EQ (popup.getLowValue().getJustificationType(), juce::Justification::centred);
    EXPECT_EQ (popup.getLowCaption().getJustificationType(), juce::Justification::centredLeft);
    bramble::test::snapshotAndSave (popup, "harmony-range-popup", 2.0f);

    // Too small for its rows: sizes floor at zero.
    popup.setSize (40, 30);
    // 40 by 30 leaves 20 by 10 px inside the margin. The first caption takes all of it, so the
    // plus button gets no width. The span slots are 20 / 4 = 5 px wide, or 1 px once trimmed, and
    // have no height left.
    EXPECT_EQ (popup.getLowCaption().getBounds(), R (10, 10, 20, 10));
    EXPECT_EQ (popup.getLowUpButton().getWidth(), 0);
    EXPECT_EQ (popup.getSpanButton (1).getBounds(), R (12, 20, 1, 0));
}

//==============================================================================
TEST (HarmonyKeysRangePopupOnDisplay, RangeButtonOpensThePopupAndItsLowPlusMovesTheLowEnd)
{
    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "the call-out box needs an X server";

    bramble::test::ScopedBrambleLookAndFeel look;
    HarmonyKeysComponent keyboard;
    keyboard.setSize (600, 220);
    keyboard.addToDesktop (0);
    keyboard.setVisible (true);

    // Searches the top-level components, because the call-out box is a desktop window of its own
    // and not a child of the keyboard.
    const auto findCallOut = []() -> juce::CallOutBox* {
        auto& desktop = juce::Desktop::getInstance();

        for (auto i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* box = dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i)))
                return box;

        return nullptr;
    };

    // Makes sure that the box found after the click is the one the click opened.
    ASSERT_EQ (findCallOut(), nullptr);
    ASSERT_TRUE (clickIfEnabled (keyboard.getRangeButton()));
    auto* box = findCallOut();
    ASSERT_NE (box, nullptr);

    Popup* popup = nullptr;

    for (auto* child : box->getChildren())
        if (auto* p = dynamic_cast<Popup*> (child))
            popup = p;

    ASSERT_NE (popup, nullptr);
    EXPECT_TRUE (box->isShowing());
    EXPECT_EQ (popup->getLowValue().getText(), "C3");

    EXPECT_TRUE (clickIfEnabled (popup->getLowUpButton()));
    EXPECT_EQ (keyboard.getLowNote(), 50);
    EXPECT_EQ (popup->getLowValue().getText(), "D3");
    // The change travels from the popup to the keyboard and on to the text of the button that
    // opened it.
    EXPECT_EQ (keyboard.getRangeButton().getButtonText(), "D3 to B4");

    bramble::test::snapshotAndSave (*box, "harmony-range-callout");

    box->dismiss();
    // Dismissing takes effect through the message loop, so messages are pumped until the box has
    // left the desktop. The box and the popup are not owned by the test, and both pointers are
    // stale from here on.
    EXPECT_TRUE (bramble::test::pumpUntil ([&] { return findCallOut() == nullptr; }));
    keyboard.removeFromDesktop();
}
