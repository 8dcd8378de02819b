/*
 * Drives an effects popup through its sliders, switches, buttons and key handler, and checks the
 * complete settings it reports, the callbacks it calls and the layout it takes. The fixture builds
 * the popup from starting settings and callbacks that append to vectors, so a test acts on a
 * control and then reads what was recorded. Most tests are tables of cases that build a new popup
 * for each row, which starts the report count at zero. Changes are sent synchronously, so no
 * message loop has to run before the checks. The final test needs a real window and is skipped
 * without a display.
 */
#include "PanelTestEvents.h"
#include "ui/Snapshot.h"

#include "panels/TrackEffectsPopupContent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using bramble::test::mouseEventAtPosition;
using bramble::test::sliderTextBox;
using bramble::test::typeInto;
using Content = TrackEffectsPopupContent;
using Settings = TrackEffects::Settings;

namespace
{
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

/** Learn mode as the main window gives it, recording what the popup asks of it. */
struct FakeLearn
{
    // The first field is a copy of learnModeOn taken now, while the arm callback reads the member
    // again at each call. Changing learnModeOn later therefore alters the answer to the next
    // touch, but not the state the popup opened with. The lambdas capture this, so the object must
    // stay at its address for as long as the popup can call them.
    PopupLearn record()
    {
        return { learnModeOn,
                 [this] (bool on) { learnModeCalls.push_back (on); },
                 [this] (const juce::String& tail) {
                     // The tail is recorded before the answer is given, so an attempt made with
                     // learn mode off is listed too. A true answer tells the popup that the touch
                     // was taken for learning and must not edit.
                     armed.add (tail);
                     return learnModeOn;
                 },
                 [this] (const juce::KeyPress& key) {
                     forwarded.push_back (key);
                     return forwardResult;
                 } };
    }

    bool learnModeOn = false;
    // Handed back for each forwarded key, standing for whether the main window used it.
    bool forwardResult = true;
    std::vector<bool> learnModeCalls;
    juce::StringArray armed;
    std::vector<juce::KeyPress> forwarded;
};

/** A track's popup (or, without the live-input callback, the drum machine's), recording reports. */
struct Popup
{
    // The callbacks capture this, so a Popup must not be copied or moved once built. With forTrack
    // false the live-input callback is an empty std::function, which is how the content is told to
    // leave that switch out.
    explicit Popup (Settings initial = {}, bool learnModeOn = false, bool forTrack = true)
        : learnState (withLearnMode (learnModeOn)),
          content (
              "Track 03 effects", initial, [this] (const Settings& s) { reports.push_back (s); }, true,
              forTrack ? std::function<void (bool)> ([this] (bool on) { liveInputCalls.push_back (on); }) : nullptr,
              learnState.record())
    {
    }

    // Sets the flag before the fixture's constructor calls record(), which copies it. Setting it
    // on a finished Popup would be too late for the learn button's opening state.
    static FakeLearn withLearnMode (bool on)
    {
        FakeLearn f;
        f.learnModeOn = on;
        return f;
    }

    // The order of these members matters. They are initialised from top to bottom, so learnState
    // exists when content is given its callbacks, and content is destroyed first, while the
    // vectors its callbacks write to are still alive.
    FakeLearn learnState;
    std::vector<Settings> reports;
    std::vector<bool> liveInputCalls;
    Content content;
};

/** Presses on slider at one proportion of its width, drags to another and lets go. */
void drag (juce::Slider& slider, float from, float to)
{
    // Proportions count across the whole slider, text box included, at half its height. On a
    // slider 218 wide, 0.1 is x = 21.8 and 0.9 is x = 196.2.
    const auto at = [&slider] (float proportion) {
        return mouseEventAtPosition (slider, { (float) slider.getWidth() * proportion, (float) slider.getHeight() / 2.0f });
    };

    // The handlers are called directly in the order of a real gesture. The halfway step gives two
    // drag events, so a popup that reacted to each event rather than to the gesture would be
    // noticed, and the mouse-up lets it end its per-gesture state.
    slider.mouseDown (at (from));
    slider.mouseDrag (at ((from + to) / 2.0f));
    slider.mouseDrag (at (to));
    slider.mouseUp (at (to));
}

Settings allOn()
{
    Settings s;
    s.driveOn = s.filterOn = s.delayOn = s.reverbOn = true;
    return s;
}

// NaN compares unequal even to itself, so a plain == would fail for the case that passes NaN in
// and expects it back.
bool sameOrBothNaN (float a, float b)
{
    return (std::isnan (a) && std::isnan (b)) || a == b;
}
} // namespace

//==============================================================================
TEST (TrackEffectsPopupContent, OpensShowingValuesClampedAndKeepsThemUntilTheirControlMoves)
{
    struct Case
    {
        // Pointers to members let one loop serve different controls: field picks the setting to
        // fill in and row picks the slider that shows it.
        float Settings::*field;
        Content::Row Content::*row;
        float passed;
        double shown;
        const char* text;
    };

    // Finite values outside the range go to the nearer end, so 1.5 shows as 1.0 and repeats of
    // 0.95 stop at 0.9. Values that are not finite go to the lower end whatever their sign, which
    // is why +infinity on the filter shows as Low 100% and not High 100%.
    const Case cases[] = {
        { &Settings::drive, &Content::driveRow, 0.35f, 0.35, "35%" },
        { &Settings::drive, &Content::driveRow, 1.5f, 1.0, "100%" },
        { &Settings::drive, &Content::driveRow, kNaN, 0.0, "0%" },
        { &Settings::filter, &Content::filterRow, -3.0f, -1.0, "Low 100%" },
        { &Settings::filter, &Content::filterRow, kInf, -1.0, "Low 100%" },
        { &Settings::delayMix, &Content::delayRow, -0.2f, 0.0, "0%" },
        { &Settings::delayFeedback, &Content::repeatsRow, 0.95f, 0.9, "90%" },
        { &Settings::reverbMix, &Content::reverbRow, 7.0f, 1.0, "100%" },
        { &Settings::reverbSize, &Content::roomSizeRow, -kInf, 0.0, "0%" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.passed) + " -> " + c.text);
        Settings initial;
        initial.*(c.field) = c.passed;
        Popup popup (initial);
        auto& slider = (popup.content.*(c.row)).slider;

        // Compared as doubles on purpose: 0.35f widened to double is about 0.34999999, too far
        // from 0.35 for this check, so the slider has to snap the value to its step and not just
        // copy it.
        EXPECT_DOUBLE_EQ (slider.getValue(), c.shown);
        EXPECT_EQ (sliderTextBox (slider)->getText(), c.text);
        // Clamping what is shown must not count as an edit, or merely opening the popup would
        // overwrite the stored value.
        EXPECT_TRUE (popup.reports.empty());

        // Another control's change reports the value passed in as it was.
        auto& other = c.row == &Content::delayRow ? popup.content.driveRow : popup.content.delayRow;
        other.slider.setValue (0.5, juce::sendNotificationSync);
        ASSERT_EQ (popup.reports.size(), 1u);
        EXPECT_TRUE (sameOrBothNaN (popup.reports.back().*(c.field), c.passed));

        // Its own control replaces it.
        slider.setValue (0.5, juce::sendNotificationSync);
        // None of the shown values in the table is 0.5, so this set is a real change and produces
        // a report.
        EXPECT_FLOAT_EQ (popup.reports.back().*(c.field), 0.5f);
    }

    struct TimeCase
    {
        // JUCE combo boxes keep id 0 for no selection, so ids are the index plus one. The index is
        // brought into 0 to 4 first: 3 selects id 4, -1 becomes index 0 and id 1, and 9 becomes
        // index 4 and id 5.
        int passed;
        int selectedId;
    };

    for (const auto& c : { TimeCase { 3, 4 }, TimeCase { -1, 1 }, TimeCase { 9, 5 },
                           TimeCase { std::numeric_limits<int>::min(), 1 } })
    {
        SCOPED_TRACE ("delay time " + juce::String (c.passed));
        Settings initial;
        initial.delayTime = c.passed;
        Popup popup (initial);
        EXPECT_EQ (popup.content.delayTimeBox.getSelectedId(), c.selectedId);

        popup.content.driveRow.slider.setValue (0.5, juce::sendNotificationSync);
        ASSERT_EQ (popup.reports.size(), 1u);
        // A delay time of 9 is still reported as 9 after a drive edit, although the box shows its
        // last entry.
        EXPECT_EQ (popup.reports.back().delayTime, c.passed);
    }
}

//==============================================================================
TEST (TrackEffectsPopupContent, ShowsPercentAndFilterTexts)
{
    struct Case
    {
        bool filter;
        double value;
        const char* text;
    };

    // 0.29 guards the rounding: in doubles 0.29 * 100 is 28.999999999999996, which cut to a whole
    // number would read 28%. For the filter, 0.01 to either side still counts as the centre, and
    // the Low and High texts begin at 0.02.
    const Case cases[] = {
        { false, 0.35, "35%" },
        { false, 0.0, "0%" },
        { false, 1.0, "100%" },
        { false, 0.29, "29%" },
        { true, 0.0, "None" },
        { true, 0.01, "None" },
        { true, -0.01, "None" },
        { true, 0.02, "High 2%" },
        { true, -0.02, "Low 2%" },
        { true, -0.5, "Low 50%" },
        { true, -1.0, "Low 100%" },
        { true, 1.0, "High 100%" },
    };

    Popup popup;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        auto& slider = c.filter ? popup.content.filterRow.slider : popup.content.driveRow.slider;
        EXPECT_EQ (slider.getTextFromValue (c.value), juce::String (c.text));

        // Setting the value without notification still refreshes the text box, so this checks that
        // the box uses the same conversion as the direct call above. It also lets one popup serve
        // the whole table.
        slider.setValue (c.value, juce::dontSendNotification);
        EXPECT_EQ (sliderTextBox (slider)->getText(), c.text);
    }
}

//==============================================================================
TEST (TrackEffectsPopupContent, TypedTextReadsBackAsTheValueItShows)
{
    struct Case
    {
        Content::Row Content::*row;
        float Settings::*field;
        const char* typed;
        float value;
        // False when the text holds no usable value. The slider then stays at 0.3 and no report is
        // sent.
        bool reported;
    };

    // The popup opens with every level at 0.3 (the filter at High 30%).
    const Case cases[] = {
        { &Content::driveRow, &Settings::drive, "35", 0.35f, true },
        { &Content::driveRow, &Settings::drive, "35%", 0.35f, true },
        { &Content::driveRow, &Settings::drive, " 35 %", 0.35f, true },
        { &Content::driveRow, &Settings::drive, "+8", 0.08f, true },
        { &Content::driveRow, &Settings::drive, "135", 1.0f, true },
        { &Content::driveRow, &Settings::drive, "abc", 0.3f, false },
        { &Content::driveRow, &Settings::drive, "", 0.3f, false },
        { &Content::driveRow, &Settings::drive, "%", 0.3f, false },
        { &Content::delayRow, &Settings::delayMix, "60 %", 0.6f, true },
        { &Content::repeatsRow, &Settings::delayFeedback, "95%", 0.9f, true },
        { &Content::repeatsRow, &Settings::delayFeedback, "abc", 0.3f, false },
        { &Content::reverbRow, &Settings::reverbMix, "-20", 0.0f, true },
        { &Content::roomSizeRow, &Settings::reverbSize, "72%", 0.72f, true },
        { &Content::filterRow, &Settings::filter, "None", 0.0f, true },
        { &Content::filterRow, &Settings::filter, "none", 0.0f, true },
        { &Content::filterRow, &Settings::filter, "Low 50%", -0.5f, true },
        { &Content::filterRow, &Settings::filter, "high 20", 0.2f, true },
        { &Content::filterRow, &Settings::filter, "HIGH 100 %", 1.0f, true },
        { &Content::filterRow, &Settings::filter, "-50", -0.5f, true },
        { &Content::filterRow, &Settings::filter, "40%", 0.4f, true },
        { &Content::filterRow, &Settings::filter, "Low 250", -1.0f, true },
        { &Content::filterRow, &Settings::filter, "abc", 0.3f, false },
        { &Content::filterRow, &Settings::filter, "", 0.3f, false },
        { &Content::filterRow, &Settings::filter, "Low", 0.3f, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("\"") + c.typed + "\"");
        Settings initial;
        initial.drive = initial.filter = initial.delayMix = initial.delayFeedback = 0.3f;
        initial.reverbMix = initial.reverbSize = 0.3f;
        Popup popup (initial);
        auto& slider = (popup.content.*(c.row)).slider;

        typeInto (slider, c.typed);
        EXPECT_FLOAT_EQ ((float) slider.getValue(), c.value);
        // The box is rewritten in the standard form after typing, so "high 20" ends up as "High
        // 20%" and rejected text gives way to the current value.
        EXPECT_EQ (sliderTextBox (slider)->getText(), slider.getTextFromValue (slider.getValue()));
        EXPECT_FLOAT_EQ (popup.content.settings.*(c.field), c.value);
        EXPECT_EQ (popup.reports.size(), c.reported ? 1u : 0u);

        // What the box shows reads back as the value shown.
        EXPECT_DOUBLE_EQ (slider.getValueFromText (sliderTextBox (slider)->getText()), slider.getValue());
    }
}

//==============================================================================
TEST (TrackEffectsPopupContent, MovingALevelSwitchesItsEffectOnInTheSameReport)
{
    struct Case
    {
        const char* name;
        Content::Row Content::*row;
        float Settings::*level;
        bool Settings::*switchOn; // null: no switch of its own
        // A switch that must stay off. For repeats and room size it is the switch of delay and of
        // reverb, since moving these two rows does not turn their effect on.
        bool Settings::*untouched;
    };

    const Case cases[] = {
        { "drive", &Content::driveRow, &Settings::drive, &Settings::driveOn, &Settings::filterOn },
        { "filter", &Content::filterRow, &Settings::filter, &Settings::filterOn, &Settings::driveOn },
        { "delay", &Content::delayRow, &Settings::delayMix, &Settings::delayOn, &Settings::reverbOn },
        { "reverb", &Content::reverbRow, &Settings::reverbMix, &Settings::reverbOn, &Settings::delayOn },
        { "repeats", &Content::repeatsRow, &Settings::delayFeedback, nullptr, &Settings::delayOn },
        { "room size", &Content::roomSizeRow, &Settings::reverbSize, nullptr, &Settings::reverbOn },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Popup popup;
        auto& row = popup.content.*(c.row);

        row.slider.setValue (0.4, juce::sendNotificationSync);
        // Level and switch have to arrive together. Two reports would briefly pass on a changed
        // level with the effect still off.
        ASSERT_EQ (popup.reports.size(), 1u);
        EXPECT_FLOAT_EQ (popup.reports[0].*(c.level), 0.4f);
        EXPECT_FALSE (popup.reports[0].*(c.untouched));

        if (c.switchOn != nullptr)
        {
            EXPECT_TRUE (popup.reports[0].*(c.switchOn));
            EXPECT_TRUE (row.toggle.getToggleState());
        }

        // Only the level changed.
        auto expected = Settings {};
        // The level is copied from the report because it was already compared with float tolerance
        // above. The equality check below then shows whether anything else differs from the
        // defaults.
        expected.*(c.level) = popup.reports[0].*(c.level);

        if (c.switchOn != nullptr)
            expected.*(c.switchOn) = true;

        EXPECT_EQ (popup.reports[0], expected);
    }

    // A double-click on the filter puts it back to the centre, switching it on.
    Popup popup;
    auto& filter = popup.content.filterRow.slider;
    filter.mouseDoubleClick (mouseEventAtPosition (filter, { 20.0f, 10.0f }));
    ASSERT_EQ (popup.reports.size(), 1u);
    // An exact comparison, since the reset has to land on the centre itself and not merely inside
    // the band that reads None.
    EXPECT_EQ (popup.reports[0].filter, 0.0f);
    EXPECT_TRUE (popup.reports[0].filterOn);
    EXPECT_EQ (sliderTextBox (filter)->getText(), "None");
}

//==============================================================================
TEST (TrackEffectsPopupContent, SwitchesAllOffAndDelayTimeReportOnce)
{
    struct Case
    {
        Content::Row Content::*row;
        bool Settings::*switchOn;
    };

    for (const auto& c : { Case { &Content::driveRow, &Settings::driveOn }, Case { &Content::filterRow, &Settings::filterOn },
                           Case { &Content::delayRow, &Settings::delayOn },
                           Case { &Content::reverbRow, &Settings::reverbOn } })
    {
        Popup popup;
        auto& toggle = (popup.content.*(c.row)).toggle;
        SCOPED_TRACE (toggle.getButtonText());

        bramble::test::click (toggle);
        ASSERT_EQ (popup.reports.size(), 1u);
        auto expected = Settings {};
        expected.*(c.switchOn) = true;
        EXPECT_EQ (popup.reports[0], expected);

        // The second click has to bring back the defaults completely, which shows that switching
        // an effect on did not alter a level on the way.
        bramble::test::click (toggle);
        ASSERT_EQ (popup.reports.size(), 2u);
        EXPECT_EQ (popup.reports[1], Settings {});
    }

    // All off: four switches off, levels and delay time as they were, one report.
    auto on = allOn();
    on.drive = 0.8f;
    on.delayTime = 4;
    Popup popup (on);
    bramble::test::click (popup.content.allOffButton);
    // Four switches change but one report is expected, so turning them off must not go through the
    // reporting path once per switch.
    ASSERT_EQ (popup.reports.size(), 1u);
    auto off = on;
    off.driveOn = off.filterOn = off.delayOn = off.reverbOn = false;
    EXPECT_EQ (popup.reports[0], off);

    // The buttons have to follow the settings. If one stayed lit, the next click on it would send
    // the wrong state.
    for (auto* row : { &popup.content.driveRow, &popup.content.filterRow, &popup.content.delayRow,
                       &popup.content.reverbRow })
        EXPECT_FALSE (row->toggle.getToggleState());

    EXPECT_DOUBLE_EQ (popup.content.driveRow.slider.getValue(), 0.8);

    // "1/8 dotted" is index 2; the delay switch stays as it is.
    Settings start;
    // Starts at index 0 so that choosing another entry is a change, because a combo box does not
    // notify when the same id is selected again.
    start.delayTime = 0;
    Popup timed (start);
    EXPECT_EQ (timed.content.delayTimeBox.getItemText (2), "1/8 dotted");
    // Id 3 is index 2, and the report carries the index, not the id.
    timed.content.delayTimeBox.setSelectedId (3, juce::sendNotificationSync);
    ASSERT_EQ (timed.reports.size(), 1u);
    EXPECT_EQ (timed.reports[0].delayTime, 2);
    EXPECT_FALSE (timed.reports[0].delayOn);
}

//==============================================================================
TEST (TrackEffectsPopupContent, LearnModeArmsTheTouchedControlInsteadOfEditingIt)
{
    struct Case
    {
        const char* name;
        bool learnModeOn;
        Content::Row Content::*row;
        bool isSwitch;
        const char* armed; // what armLearn receives; empty: never called
    };

    // Repeats and room size have no learn target, so dragging them edits even in learn mode. With
    // learn mode off the drive and filter cases still ask to be armed, are told no and go on to
    // edit.
    const Case cases[] = {
        { "drive drag, learning", true, &Content::driveRow, false, "fx.drive" },
        { "filter switch, learning", true, &Content::filterRow, true, "fx.filterToggle" },
        { "reverb switch, learning", true, &Content::reverbRow, true, "fx.reverbToggle" },
        { "delay drag, learning", true, &Content::delayRow, false, "fx.delay" },
        { "repeats drag, learning", true, &Content::repeatsRow, false, "" },
        { "room size drag, learning", true, &Content::roomSizeRow, false, "" },
        { "drive drag, not learning", false, &Content::driveRow, false, "fx.drive" },
        { "filter switch, not learning", false, &Content::filterRow, true, "fx.filterToggle" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Popup popup ({}, c.learnModeOn);
        auto& row = popup.content.*(c.row);
        const auto valueBefore = row.slider.getValue();

        if (c.isSwitch)
            bramble::test::click (row.toggle);
        else
            drag (row.slider, 0.1f, 0.9f);

        juce::StringArray expectedArmed;

        if (*c.armed != 0)
            expectedArmed.add (c.armed);

        // Exactly one entry is expected for a drag made of a press, two moves and a release, so
        // the question is asked once per gesture.
        EXPECT_EQ (popup.learnState.armed, expectedArmed);
        // A touch is swallowed only if learn mode is on and the control has a target. In the other
        // cases the same gesture has to produce at least one report.
        const auto armed = c.learnModeOn && juce::String (c.armed).isNotEmpty();
        EXPECT_EQ (popup.reports.empty(), armed);
        // The flag that holds back edits must be cleared by the end of the gesture, or the control
        // would stay dead for the next one.
        EXPECT_FALSE (row.learnArmed);

        if (armed)
        {
            EXPECT_EQ (popup.content.settings, Settings {});
            EXPECT_EQ (row.slider.getValue(), valueBefore);
            EXPECT_FALSE (row.toggle.getToggleState());
        }
    }

    // After a drag that armed learning, the slider edits again.
    Popup popup ({}, true);
    auto& drive = popup.content.driveRow;
    drag (drive.slider, 0.1f, 0.9f);
    // Only the fake is changed. The popup learns of it through the answer to its next arm request,
    // not from the state it was opened with.
    popup.learnState.learnModeOn = false;
    drag (drive.slider, 0.1f, 0.9f);
    ASSERT_FALSE (popup.reports.empty());
    // A loose bound, because the value reached at 0.9 of the width depends on how much of the
    // slider its text box takes up.
    EXPECT_GT (popup.reports.back().drive, 0.5f);
    EXPECT_TRUE (popup.reports.back().driveOn);
}

//==============================================================================
TEST (TrackEffectsPopupContent, LearnAndLiveInputButtonsCallTheirCallbacks)
{
    for (const auto learnModeOn : { false, true })
    {
        Popup popup ({}, learnModeOn);
        EXPECT_EQ (popup.content.learnButton.getToggleState(), learnModeOn);
        bramble::test::click (popup.content.learnButton);
        bramble::test::click (popup.content.learnButton);
        // Each click passes on the button's new state. Opened with learn mode off, two clicks give
        // true and then false; opened with it on, false and then true.
        EXPECT_EQ (popup.learnState.learnModeCalls, (std::vector<bool> { ! learnModeOn, learnModeOn }));
        EXPECT_TRUE (popup.reports.empty());
    }

    Popup popup;
    EXPECT_TRUE (popup.content.liveInputToggle.getToggleState());
    bramble::test::click (popup.content.liveInputToggle);
    EXPECT_EQ (popup.liveInputCalls, std::vector<bool> { false });
    // Live input has its own callback and is not part of the settings, so switching it must not
    // send a settings report.
    EXPECT_TRUE (popup.reports.empty());

    // Every callback empty: a plain editor.
    Content plain ("Drum machine effects", {}, nullptr, false, nullptr, {});
    // Learn is switched on before the drag to show that, with no arm callback to claim the touch,
    // controls still edit while the button is lit.
    bramble::test::click (plain.learnButton);
    EXPECT_TRUE (plain.learnButton.getToggleState());
    drag (plain.driveRow.slider, 0.1f, 0.9f);
    bramble::test::click (plain.filterRow.toggle);
    EXPECT_GT (plain.settings.drive, 0.5f);
    EXPECT_TRUE (plain.settings.driveOn);
    EXPECT_TRUE (plain.settings.filterOn);
    EXPECT_FALSE (plain.keyPressed (juce::KeyPress ('a'), nullptr));
}

//==============================================================================
TEST (TrackEffectsPopupContent, ForwardsEveryKeyButEscape)
{
    struct Case
    {
        juce::KeyPress key;
        bool forwardResult;
        bool forwarded;
        // What keyPressed returns. For a forwarded key it is the callback's own answer, so a key
        // the main window does not use stays available to others.
        bool used;
    };

    // The Escape rows set the callback's answer to true, so forwarding the key by mistake would
    // change the return value as well as the count. Shift with Escape is treated like Escape
    // alone.
    const Case cases[] = {
        { juce::KeyPress (juce::KeyPress::escapeKey), true, false, false },
        { juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0), true, false, false },
        { juce::KeyPress ('a'), true, true, true },
        { juce::KeyPress ('a'), false, true, false },
        { juce::KeyPress (juce::KeyPress::spaceKey), true, true, true },
        { juce::KeyPress (juce::KeyPress::F1Key), false, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key.getTextDescription());
        Popup popup;
        popup.learnState.forwardResult = c.forwardResult;

        EXPECT_EQ (popup.content.keyPressed (c.key, &popup.content), c.used);
        ASSERT_EQ (popup.learnState.forwarded.size(), c.forwarded ? 1u : 0u);

        if (c.forwarded)
        {
            EXPECT_EQ (popup.learnState.forwarded[0], c.key);
        }
    }
}

//==============================================================================
TEST (TrackEffectsPopupContent, LaysOutTheTracksAndTheDrumMachinesPopup)
{
    // Declared before the popups so that it outlives them and is in force when they are built and
    // laid out.
    bramble::test::ScopedBrambleLookAndFeel lookAndFeel;
    using R = juce::Rectangle<int>;

    Popup track;
    auto& c = track.content;
    EXPECT_EQ (c.getBounds(), R (0, 0, 350, 380));
    // The header fills the width inside margins of 12: the title ends at 196 where Learn starts,
    // Learn ends at 260, and after a gap of 6 All off runs from 266 to 338.
    EXPECT_EQ (c.titleLabel.getBounds(), R (12, 12, 184, 32));
    EXPECT_EQ (c.learnButton.getBounds(), R (196, 12, 64, 32));
    EXPECT_EQ (c.allOffButton.getBounds(), R (266, 12, 72, 32));
    EXPECT_EQ (c.titleLabel.getText(), "Track 03 effects");
    EXPECT_EQ (c.titleLabel.getFont().getHeight(), 16.0f);
    EXPECT_TRUE (c.titleLabel.getFont().isBold());

    struct RowCase
    {
        juce::Component* left;
        juce::Component* right;
        int y;
        const char* text;
    };

    // Rows are 40 apart and 34 high, starting at 52. The y values are written out, so a new row
    // means moving those below it and the popup heights too.
    const RowCase rows[] = {
        { &c.driveRow.toggle, &c.driveRow.slider, 52, "Drive" },
        { &c.filterRow.toggle, &c.filterRow.slider, 92, "Filter" },
        { &c.delayRow.toggle, &c.delayRow.slider, 132, "Delay" },
        { &c.delayTimeLabel, &c.delayTimeBox, 172, "Delay time" },
        { &c.repeatsRow.label, &c.repeatsRow.slider, 212, "Repeats" },
        { &c.reverbRow.toggle, &c.reverbRow.slider, 252, "Reverb" },
        { &c.roomSizeRow.label, &c.roomSizeRow.slider, 292, "Room size" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.text);
        const auto isLabel = dynamic_cast<juce::Label*> (row.left) != nullptr;
        // Labels are indented by 30 compared with switches, yet both end at 120 where the
        // right-hand control starts: 42 + 78 and 12 + 108.
        EXPECT_EQ (row.left->getBounds(), isLabel ? R (42, row.y, 78, 34) : R (12, row.y, 108, 34));
        EXPECT_EQ (row.right->getBounds(), R (120, row.y, 218, 34));
        EXPECT_TRUE (row.left->isVisible());
        EXPECT_TRUE (row.right->isVisible());

        if (auto* label = dynamic_cast<juce::Label*> (row.left))
        {
            EXPECT_EQ (label->getText(), row.text);
        }
        else
        {
            EXPECT_EQ (dynamic_cast<juce::Button*> (row.left)->getButtonText(), row.text);
        }
    }

    // Rows with a switch show no label, rows without one no switch.
    EXPECT_FALSE (c.driveRow.label.isVisible());
    EXPECT_FALSE (c.repeatsRow.toggle.isVisible());
    EXPECT_EQ (c.delayTimeBox.getNumItems(), 5);
    EXPECT_EQ (c.delayTimeBox.getItemText (4), "1/2");

    EXPECT_TRUE (c.liveInputShown);
    EXPECT_TRUE (c.liveInputToggle.isVisible());
    EXPECT_EQ (c.liveInputToggle.getBounds(), R (12, 332, 326, 34));
    bramble::test::snapshotAndSave (c, "effects-popup-track");

    Popup drums ({}, false, false);
    // One row pitch shorter than the track's popup, 380 - 40 = 340, because the live-input row is
    // last and the rows above it keep their places.
    EXPECT_EQ (drums.content.getBounds(), R (0, 0, 350, 340));
    EXPECT_FALSE (drums.content.liveInputShown);
    EXPECT_FALSE (drums.content.liveInputToggle.isVisible());
    EXPECT_EQ (drums.content.roomSizeRow.slider.getBounds(), R (120, 292, 218, 34));
    bramble::test::snapshotAndSave (drums.content, "effects-popup-drum-machine");
}

//==============================================================================
TEST (TrackEffectsPopupContent, KeyListenerFollowsTheParent)
{
    Popup popup;
    juce::Component first, second;
    EXPECT_EQ (popup.content.keyListenerHost, nullptr);

    first.addChildComponent (popup.content);
    EXPECT_EQ (popup.content.keyListenerHost, &first);

    // JUCE takes a child away from its old parent when it is added to a new one, so the popup must
    // move its key listener without being removed explicitly first.
    second.addChildComponent (popup.content);
    EXPECT_EQ (popup.content.keyListenerHost, &second);

    second.removeChildComponent (&popup.content);
    EXPECT_EQ (popup.content.keyListenerHost, nullptr);
}

//==============================================================================
TEST (TrackEffectsPopupContentOnDisplay, KeysPressedOnTheParentWindowReachTheForwardCallback)
{
    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "key presses need a window";

    Popup popup;
    juce::Component first, second;

    for (auto* window : { &first, &second })
    {
        window->setSize (400, 400);
        // Key presses are delivered through the window's peer, which exists only once the
        // component is on the desktop. Both windows need one before press is used.
        window->addToDesktop (0);
        window->setVisible (true);
    }

    const auto press = [] (juce::Component& window, const juce::KeyPress& key) {
        return window.getPeer()->handleKeyPress (key);
    };

    first.addAndMakeVisible (popup.content);
    EXPECT_TRUE (press (first, juce::KeyPress ('a')));
    // Escape comes back unused, so the window that owns the popup can still act on it.
    EXPECT_FALSE (press (first, juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (popup.learnState.forwarded.size(), 1u);

    second.addAndMakeVisible (popup.content);
    // The listener must have left the first window when the popup moved. Otherwise this key would
    // be forwarded as well and the count below would be 3.
    EXPECT_FALSE (press (first, juce::KeyPress ('b')));
    EXPECT_TRUE (press (second, juce::KeyPress ('c')));
    ASSERT_EQ (popup.learnState.forwarded.size(), 2u);
    EXPECT_EQ (popup.learnState.forwarded[1], juce::KeyPress ('c'));

    second.removeChildComponent (&popup.content);
    EXPECT_FALSE (press (second, juce::KeyPress ('d')));
    EXPECT_EQ (popup.learnState.forwarded.size(), 2u);
}
