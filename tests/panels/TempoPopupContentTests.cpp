/*
 * Builds the tempo popup with chosen settings, works its controls directly and compares whole
 * settings records. An edit goes from a control into content.settings and then, as one complete
 * record, to the report handler, which Reports collects. When currentState is set, the popup first
 * takes in the live state, so an edit is applied on top of changes made elsewhere. The tests cover
 * tap timing on a manual clock, which controls are enabled, clamping of odd values, typed text,
 * the two drop-down lists and the layout.
 */
#include "PanelTestEvents.h"
#include "ui/ManualUiClock.h"
#include "ui/Snapshot.h"

#include "panels/TempoPopupContent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <optional>

using bramble::TempoSettings;
using bramble::test::sliderTextBox;
using bramble::test::typeInto;

namespace
{
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();

// The common starting record. Tests change single fields of it, so each expected record differs
// from this one only where the case says so.
TempoSettings someSettings()
{
    TempoSettings s;
    s.tempoOn = true;
    s.bpm = 120.0;
    s.beatsPerBar = 4;
    s.loopBars = 2;
    s.clickOn = false;
    s.countIn = false;
    s.clickVolume = 0.5f;
    s.clickOutputPair = 0;
    return s;
}

bool sameRecord (const TempoSettings& a, const TempoSettings& b)
{
    // NaN has to match NaN here, because the tests also pass NaN in and expect it to come back
    // unchanged.
    const auto same = [] (double x, double y) { return x == y || (std::isnan (x) && std::isnan (y)); };

    return a.tempoOn == b.tempoOn && same (a.bpm, b.bpm) && a.beatsPerBar == b.beatsPerBar
           && a.loopBars == b.loopBars && a.clickOn == b.clickOn && a.countIn == b.countIn
           && same (a.clickVolume, b.clickVolume) && a.clickOutputPair == b.clickOutputPair;
}

/** Collects every record the popup reports. */
struct Reports
{
    std::vector<TempoSettings> records;

    // The handler points at this object, so a Reports has to outlive the popup that holds it and
    // must not be moved. The tests declare it before the popup, which is therefore destroyed
    // first.
    std::function<void (const TempoSettings&)> handler()
    {
        return [this] (const TempoSettings& s) { records.push_back (s); };
    }
};

// Calls go through a Component reference because juce::Button keeps its own mouse handlers
// protected.
void pressTap (TempoPopupContent& content)
{
    // The button fires on the press, before any release.
    juce::Component& button = content.tapButton;
    button.mouseDown (bramble::test::mouseEventOn (button));
    // The release ends the press so that the next one starts fresh. It must not report again, as
    // the tests expect at most one new record per call.
    button.mouseUp (bramble::test::mouseEventOn (button));
}
} // namespace

//==============================================================================
TEST (TempoPopupContent, TapsSetTheTempoFromTheNewestSixWithinTwoSeconds)
{
    struct Case
    {
        const char* name;
        std::vector<double> tapsMs;
        std::vector<double> bpmAfter; // 0: that tap reports nothing
    };

    // The tempo is 60000 * intervals / span over the kept taps, rounded and then held within 40 to
    // 240. In the newest-six case the tap at 3000 gives 5 intervals in 3000 ms, 100; at 3500 the
    // tap at 0 is dropped, leaving 5 in 2500 ms, 120. A 2000 ms pause still counts and gives 30,
    // shown as 40, and the tap 1 ms later gives 2 intervals in 2001 ms, 60. Two taps at one
    // instant have no span and end at the upper limit.
    const Case cases[] = {
        { "one interval already sets it", { 0, 500, 1000 }, { 0, 120, 120 } },
        { "a pause over 2 s starts anew", { 0, 2500, 3000 }, { 0, 0, 120 } },
        { "a pause of 2 s exactly goes on", { 0, 2000, 2001 }, { 0, 40, 60 } },
        { "only the newest six count",
          { 0, 1000, 1500, 2000, 2500, 3000, 3500 },
          { 0, 60, 80, 90, 96, 100, 120 } },
        { "seven taps 400 ms apart", { 0, 400, 800, 1200, 1600, 2000, 2400 }, { 0, 150, 150, 150, 150, 150, 150 } },
        { "slow taps clamp to 40", { 0, 1900, 3800 }, { 0, 40, 40 } },
        { "fast taps clamp to 240", { 0, 100, 250 }, { 0, 240, 240 } },
        { "two taps at one instant", { 0, 0 }, { 0, 240 } },
        { "nearest whole tempo", { 0, 700 }, { 0, 86 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        bramble::test::ManualUiClock clock;
        Reports reports;
        auto initial = someSettings();
        // Starting switched off at 100 BPM makes both effects of a tap visible, the tempo being
        // turned on and its new value.
        initial.tempoOn = false;
        initial.bpm = 100.0;
        TempoPopupContent content (initial, false, false, 1, reports.handler(), clock);

        double last = 0.0;

        for (size_t i = 0; i < c.tapsMs.size(); ++i)
        {
            SCOPED_TRACE ("tap " + juce::String ((int) i + 1));
            // The table lists absolute times while the clock moves by steps, hence the difference
            // from the previous tap.
            clock.advance (c.tapsMs[i] - last);
            last = c.tapsMs[i];
            const auto before = reports.records.size();
            pressTap (content);

            // A first tap, or one after too long a pause, has no interval to measure, so it must
            // leave the toggle, the slider and the records alone.
            if (c.bpmAfter[i] == 0.0)
            {
                EXPECT_EQ (reports.records.size(), before);
                EXPECT_FALSE (content.tempoToggle.getToggleState());
                EXPECT_EQ (content.bpmSlider.getValue(), 100.0);
                continue;
            }

            // A tap that arrives at the same tempo again still reports, as in the 400 ms case,
            // where each tap after the first gives 150.
            ASSERT_EQ (reports.records.size(), before + 1);
            auto expected = initial;
            expected.tempoOn = true;
            expected.bpm = c.bpmAfter[i];
            EXPECT_TRUE (sameRecord (reports.records.back(), expected));
            EXPECT_TRUE (sameRecord (content.settings, expected));
            EXPECT_TRUE (content.tempoToggle.getToggleState());
            EXPECT_EQ (content.bpmSlider.getValue(), c.bpmAfter[i]);
            EXPECT_TRUE (content.bpmSlider.isEnabled());
            // Older taps are discarded as new ones come, so the list cannot grow during long
            // tapping.
            EXPECT_LE (content.tapTimes.size(), 6u);
        }
    }
}

//==============================================================================
TEST (TempoPopupContent, FlagsAndTempoDecideWhatCanBeUsedAndTheNote)
{
    struct Case
    {
        bool loopsRecorded;
        bool tempoFromLoops;
        bool tempoOn;
        // "Set a tempo", BPM, Beats/bar, Tap, Loop length, count-in, click, volume, "Click to"
        const char* enabled;
        const char* note;
    };

    // The tempo toggle and Tap need only that no loop is recorded, since a tap can itself switch
    // the tempo on. BPM and beats need the tempo on as well. Loop length and count-in follow the
    // tempo switch alone, recorded loops or not. The click, its volume and its output work when
    // the tempo is on or comes from the loops. A note appears only with loops recorded, and a
    // tempo taken from the loops decides its text before the switch does.
    const Case cases[] = {
        { false, false, false, "100100000", nullptr },
        { false, false, true, "111111111", nullptr },
        { false, true, false, "100100111", nullptr },
        { false, true, true, "111111111", nullptr },
        { true, true, false, "000000111", "Tempo from your loop's bars." },
        { true, true, true, "000011111", "Tempo from your loop's bars." },
        { true, false, true, "000011111", "Clear all loops to change the tempo." },
        { true, false, false, "000000000", "Tap a loop's bars badge to give it a tempo." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("loops ") + (c.loopsRecorded ? "yes" : "no") + ", from loops "
                      + (c.tempoFromLoops ? "yes" : "no") + ", tempo " + (c.tempoOn ? "on" : "off"));
        auto initial = someSettings();
        initial.tempoOn = c.tempoOn;
        TempoPopupContent content (initial, c.loopsRecorded, c.tempoFromLoops, 2, nullptr);

        const juce::Component* controls[] = { &content.tempoToggle, &content.bpmSlider, &content.beatsSlider,
                                              &content.tapButton, &content.loopLengthBox, &content.countInToggle,
                                              &content.clickToggle, &content.clickVolumeSlider,
                                              &content.clickOutputBox };
        juce::String shown;

        for (auto* control : controls)
        {
            EXPECT_TRUE (control->isVisible());
            // Builds the same string of ones and zeros as the table, so a failure shows all nine
            // states at once.
            shown << (control->isEnabled() ? "1" : "0");
        }

        EXPECT_EQ (shown, c.enabled);
        EXPECT_EQ (content.noteLabel.isVisible(), c.note != nullptr);
        EXPECT_EQ (content.noteLabel.getText(), c.note != nullptr ? c.note : "");
        // Two output pairs give eight rows: 12 + 8 * 38 + 12 = 328. The note adds 38.
        EXPECT_EQ (content.getHeight(), c.loopsRecorded ? 366 : 328);
    }

    // Switching the tempo on frees what it locked.
    auto initial = someSettings();
    initial.tempoOn = false;
    Reports reports;
    TempoPopupContent content (initial, false, false, 1, reports.handler());
    EXPECT_FALSE (content.bpmSlider.isEnabled());
    // A synchronous notification runs the popup's handling before this call returns, so the checks
    // can follow without a message loop.
    content.tempoToggle.setToggleState (true, juce::sendNotificationSync);
    ASSERT_EQ (reports.records.size(), 1u);
    EXPECT_TRUE (reports.records.back().tempoOn);
    EXPECT_TRUE (content.bpmSlider.isEnabled());
    EXPECT_TRUE (content.beatsSlider.isEnabled());
    EXPECT_TRUE (content.loopLengthBox.isEnabled());
    EXPECT_TRUE (content.countInToggle.isEnabled());
    EXPECT_TRUE (content.clickToggle.isEnabled());
}

//==============================================================================
TEST (TempoPopupContent, ShowsTheStateAsItChangesElsewhereAndAnEditStartsFromIt)
{
    const auto sync = juce::sendNotificationSync;
    auto initial = someSettings();
    initial.tempoOn = false;
    // Plays the part of the state kept outside the popup. The test edits it directly to imitate
    // changes made by other controls.
    TempoPopupContent::State live { initial, false, false };
    auto gone = false;
    Reports reports;
    TempoPopupContent content (initial, false, false, 4, reports.handler());
    // Returning no value means that the state no longer exists. The lambda reads live and gone by
    // reference, so both can be changed between steps.
    content.currentState = [&]() -> std::optional<TempoPopupContent::State> {
        if (gone)
            return std::nullopt;

        return live;
    };

    // The drum machine gives a tempo and keys switch the click on and move it.
    live.settings.tempoOn = true;
    live.settings.bpm = 96.0;
    live.settings.clickOn = true;
    live.settings.clickOutputPair = 2;
    EXPECT_TRUE (content.followCurrentState());
    EXPECT_TRUE (reports.records.empty()) << "following reports nothing";
    EXPECT_TRUE (content.tempoToggle.getToggleState());
    EXPECT_EQ (content.bpmSlider.getValue(), 96.0);
    EXPECT_TRUE (content.bpmSlider.isEnabled());
    EXPECT_TRUE (content.clickToggle.getToggleState());
    // Item ids are one above the pair number, because a juce::ComboBox uses id 0 for no selection;
    // pair 2 is therefore id 3.
    EXPECT_EQ (content.clickOutputBox.getSelectedId(), 3);

    // A change not shown yet is taken in before an edit and reported with it.
    live.settings.countIn = true;
    // No followCurrentState() call comes before this edit, so the popup must fetch the live record
    // itself. Otherwise its report would carry the old count-in and undo the change made
    // elsewhere.
    content.clickVolumeSlider.setValue (0.3, sync);
    ASSERT_EQ (reports.records.size(), 1u);
    auto expected = live.settings;
    expected.clickVolume = 0.3f;
    EXPECT_TRUE (sameRecord (reports.records.back(), expected));
    EXPECT_TRUE (content.countInToggle.getToggleState());
    EXPECT_EQ (content.clickVolumeSlider.getValue(), 0.3);

    // The control used keeps showing the edit when taking in a change redraws it.
    live.settings = expected;
    // live now holds the last report, as if the receiver had stored it. Without that step the next
    // edit would start from the old volume and the expected 0.3 would be lost.
    live.settings.loopBars = 4;
    // live still has the click on at this point, so taking it in would switch the toggle back if
    // the user's edit were not applied afterwards.
    content.clickToggle.setToggleState (false, sync);
    ASSERT_EQ (reports.records.size(), 2u);
    expected.loopBars = 4;
    expected.clickOn = false;
    EXPECT_TRUE (sameRecord (reports.records.back(), expected));
    EXPECT_FALSE (content.clickToggle.getToggleState());
    // Four bars have id 4 by their place in the list (free, 1, 2, 4), not because the id equals
    // the number of bars.
    EXPECT_EQ (content.loopLengthBox.getSelectedId(), 4);

    // A loop recorded elsewhere locks the tempo and brings its note, which the popup grows to hold.
    live.settings = expected;
    // Only the flag changes here, not the settings, so the popup has to compare or apply more than
    // the record to notice it.
    live.loopsRecorded = true;
    EXPECT_TRUE (content.followCurrentState());
    EXPECT_FALSE (content.tempoToggle.isEnabled());
    EXPECT_FALSE (content.bpmSlider.isEnabled());
    EXPECT_FALSE (content.tapButton.isEnabled());
    EXPECT_TRUE (content.noteLabel.isVisible());
    EXPECT_EQ (content.noteLabel.getText(), "Clear all loops to change the tempo.");
    EXPECT_EQ (content.getHeight(), 366);

    live.loopsRecorded = false;
    EXPECT_TRUE (content.followCurrentState());
    EXPECT_TRUE (content.bpmSlider.isEnabled());
    EXPECT_FALSE (content.noteLabel.isVisible());
    EXPECT_EQ (content.getHeight(), 328);

    // Once the project is gone nothing more is reported.
    gone = true;
    // The popup still exists and its toggle can still be moved, but with no state behind it the
    // edit has nowhere to go; the count stays at 2.
    content.clickToggle.setToggleState (true, sync);
    EXPECT_FALSE (content.followCurrentState());
    EXPECT_EQ (reports.records.size(), 2u);
}

//==============================================================================
TEST (TempoPopupContent, EachChangeReportsTheWholeRecordOnce)
{
    struct Case
    {
        const char* name;
        std::function<void (TempoPopupContent&)> change;
        std::function<void (TempoSettings&)> expect;
    };

    const auto sync = juce::sendNotificationSync;
    // Each change picks a value other than the one in someSettings(), as setting a control to what
    // it already shows would notify nobody. Ids are positions in the lists: 6 is 16 bars, 1 is
    // free and stores 0, and output id 3 is pair 2.
    const Case cases[] = {
        { "tempo off", [&] (auto& c) { c.tempoToggle.setToggleState (false, sync); },
          [] (auto& s) { s.tempoOn = false; } },
        { "bpm", [&] (auto& c) { c.bpmSlider.setValue (131.0, sync); }, [] (auto& s) { s.bpm = 131.0; } },
        { "beats", [&] (auto& c) { c.beatsSlider.setValue (7.0, sync); }, [] (auto& s) { s.beatsPerBar = 7; } },
        { "16 bars", [&] (auto& c) { c.loopLengthBox.setSelectedId (6, sync); }, [] (auto& s) { s.loopBars = 16; } },
        { "free", [&] (auto& c) { c.loopLengthBox.setSelectedId (1, sync); }, [] (auto& s) { s.loopBars = 0; } },
        { "click", [&] (auto& c) { c.clickToggle.setToggleState (true, sync); }, [] (auto& s) { s.clickOn = true; } },
        { "count-in", [&] (auto& c) { c.countInToggle.setToggleState (true, sync); },
          [] (auto& s) { s.countIn = true; } },
        { "volume", [&] (auto& c) { c.clickVolumeSlider.setValue (0.25, sync); },
          [] (auto& s) { s.clickVolume = 0.25f; } },
        { "pair", [&] (auto& c) { c.clickOutputBox.setSelectedId (3, sync); },
          [] (auto& s) { s.clickOutputPair = 2; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Reports reports;
        // Four pairs are offered so that id 3 exists in the output list.
        TempoPopupContent content (someSettings(), false, false, 4, reports.handler());
        // The handler is already attached during construction, so this proves that filling the
        // controls from the settings reports nothing.
        EXPECT_TRUE (reports.records.empty());

        c.change (content);
        auto expected = someSettings();
        c.expect (expected);
        ASSERT_EQ (reports.records.size(), 1u);
        EXPECT_TRUE (sameRecord (reports.records[0], expected));
        // The popup's own copy must agree with the report, because later edits build on it.
        EXPECT_TRUE (sameRecord (content.settings, expected));
    }

    // Without a handler the edits stay inside.
    TempoPopupContent content (someSettings(), false, false, 4, nullptr);
    content.bpmSlider.setValue (90.0, sync);
    EXPECT_EQ (content.settings.bpm, 90.0);
}

//==============================================================================
TEST (TempoPopupContent, ValuesOutOfRangeAreShownClampedAndKeptUntilTheirControlChanges)
{
    struct Case
    {
        double bpm;
        int beats;
        float volume;
        double shownBpm;
        int shownBeats;
        double shownVolume;
    };

    // Finite values are clamped to 40 to 240 BPM, 1 to 12 beats and 0 to 1 volume. NaN and both
    // infinities show the minimum for tempo and volume, so plus infinity gives 40 and not 240.
    // 95.5 BPM is in range but is shown rounded to 96.
    const Case cases[] = {
        { 300.0, 13, 1.5f, 240.0, 12, 1.0 },
        { 10.0, 0, -1.0f, 40.0, 1, 0.0 },
        { kNaN, kIntMin, (float) kNaN, 40.0, 1, 0.0 },
        { kInf, kIntMax, (float) kInf, 40.0, 12, 0.0 },
        { -kInf, -5, (float) -kInf, 40.0, 1, 0.0 },
        { 95.5, 3, 0.25f, 96.0, 3, 0.25 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.bpm) + " bpm, " + juce::String (c.beats) + " beats, volume "
                      + juce::String (c.volume));
        auto initial = someSettings();
        initial.bpm = c.bpm;
        initial.beatsPerBar = c.beats;
        initial.clickVolume = c.volume;
        Reports reports;
        TempoPopupContent content (initial, false, false, 1, reports.handler());

        EXPECT_EQ (content.bpmSlider.getValue(), c.shownBpm);
        EXPECT_EQ (sliderTextBox (content.bpmSlider)->getText(), juce::String ((int) c.shownBpm));
        EXPECT_EQ (content.beatsSlider.getValue(), (double) c.shownBeats);
        EXPECT_EQ (sliderTextBox (content.beatsSlider)->getText(), juce::String (c.shownBeats));
        EXPECT_EQ (content.clickVolumeSlider.getValue(), c.shownVolume);

        // Another control's change reports the values as passed in.
        content.countInToggle.setToggleState (true, juce::sendNotificationSync);
        // The record must still hold the original values, NaN and infinity included. Were it
        // rebuilt from what the controls show, a project's tempo would change just by switching on
        // the count-in.
        ASSERT_EQ (reports.records.size(), 1u);
        auto expected = initial;
        expected.countIn = true;
        EXPECT_TRUE (sameRecord (reports.records.back(), expected));

        // The new value has to differ from the one shown, or the slider would not notify: 40
        // becomes 41, while 240 and 96 become 200.
        content.bpmSlider.setValue (c.shownBpm == 40.0 ? 41.0 : 200.0, juce::sendNotificationSync);
        EXPECT_EQ (reports.records.back().bpm, content.bpmSlider.getValue());
        // Only the tempo is replaced; an out-of-range beat count stays until its own slider is
        // moved.
        EXPECT_EQ (reports.records.back().beatsPerBar, c.beats);
    }
}

//==============================================================================
TEST (TempoPopupContent, TypedTextReadsBackAndTextWithoutANumberChangesNothing)
{
    struct Case
    {
        // True types into the BPM box, false into the beats box. A number has to come first in the
        // text, after spaces or a sign at most, so " 100 BPM " is read but "BPM 90" is not. The
        // result is rounded and clamped, which turns "-80" into 40 and "3.4" into 3.
        bool bpm;
        const char* typed;
        double value;
    };

    // The counters start at 120 BPM and 4 beats per bar.
    const Case cases[] = {
        { true, "130", 130.0 },
        { true, "+95", 95.0 },
        { true, " 100 BPM ", 100.0 },
        { true, "95.6", 96.0 },
        { true, "300", 240.0 },
        { true, "10", 40.0 },
        { true, "-80", 40.0 },
        { true, "abc", 120.0 },
        { true, "", 120.0 },
        { true, "BPM 90", 120.0 },
        { false, "7", 7.0 },
        { false, "3.4", 3.0 },
        { false, "20", 12.0 },
        { false, "0", 1.0 },
        { false, "abc", 4.0 },
        { false, "", 4.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.bpm ? "bpm " : "beats ") + "\"" + c.typed + "\"");
        Reports reports;
        TempoPopupContent content (someSettings(), false, false, 1, reports.handler());
        auto& slider = c.bpm ? content.bpmSlider : content.beatsSlider;
        // Taken before typing, while the slider still holds its starting value. Text without a
        // number leads back to that value and must then cause no report.
        const auto unchanged = slider.getValue() == c.value;

        typeInto (slider, c.typed);
        EXPECT_EQ (slider.getValue(), c.value);
        // The box has to be rewritten even when the value stays, so that "abc" does not remain on
        // show: it reads 120 again.
        EXPECT_EQ (sliderTextBox (slider)->getText(), juce::String ((int) c.value));
        EXPECT_EQ (reports.records.size(), unchanged ? 0u : 1u);

        if (c.bpm)
        {
            EXPECT_EQ (content.settings.bpm, c.value);
        }
        else
        {
            EXPECT_EQ (content.settings.beatsPerBar, (int) c.value);
        }
    }
}

//==============================================================================
TEST (TempoPopupContent, LoopLengthOffersTheTableAndSelectsFreeForOtherValues)
{
    struct Case
    {
        int loopBars;
        int selectedId;
    };

    // The id is one above the position in the list 0, 1, 2, 4, 8, 16, so 8 bars at position 4 have
    // id 5. Values not in the list, such as 3, -1 or 32, select free, id 1.
    const Case cases[] = { { 0, 1 }, { 1, 2 }, { 2, 3 }, { 4, 4 }, { 8, 5 }, { 16, 6 }, { 3, 1 }, { -1, 1 }, { 32, 1 }, { kIntMax, 1 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.loopBars);
        auto initial = someSettings();
        initial.loopBars = c.loopBars;
        Reports reports;
        TempoPopupContent content (initial, false, false, 1, reports.handler());
        auto& box = content.loopLengthBox;

        // Stops the test here if the count is wrong, since the loop below compares item by item
        // with six texts.
        ASSERT_EQ (box.getNumItems(), 6);
        const juce::StringArray texts { "Free", "1 bar", "2 bars", "4 bars", "8 bars", "16 bars" };

        for (int i = 0; i < box.getNumItems(); ++i)
        {
            EXPECT_EQ (box.getItemId (i), i + 1);
            EXPECT_EQ (box.getItemText (i), texts[i]);
        }

        EXPECT_EQ (box.getSelectedId(), c.selectedId);
        // Showing free for an unlisted value is display only and must not be reported as an edit.
        EXPECT_TRUE (reports.records.empty());
    }

    // A value outside the table is kept until another length is chosen; "Free" then writes 0.
    auto initial = someSettings();
    initial.loopBars = 3;
    Reports reports;
    TempoPopupContent content (initial, false, false, 1, reports.handler());
    content.clickToggle.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (reports.records.back().loopBars, 3);
    // Going by way of 4 bars is needed: the box already shows free for the stored 3, and selecting
    // the same id again would be no change. From 4, choosing free is one and stores 0.
    content.loopLengthBox.setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (reports.records.back().loopBars, 4);
    content.loopLengthBox.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (reports.records.back().loopBars, 0);
}

//==============================================================================
TEST (TempoPopupContent, ClickOutputsListAtMostSixtyFourPairs)
{
    struct Case
    {
        int devicePairs;
        int storedPair;
        bool row;
        int items;
        int selectedId; // 0: nothing selected
    };

    // The list is long enough for the device's pairs and the stored pair, with at least 1 and at
    // most 64 items: one device pair and stored pair 2 give 3 items. The selected id is the stored
    // pair plus one, or 0 when the pair is negative or beyond the list, so pair 63 gets id 64 and
    // pair 64 nothing. The largest int is included because adding one to it as an int would
    // overflow.
    const Case cases[] = {
        { 1, 0, false, 1, 1 },
        { 0, 0, false, 1, 1 },
        { 1, 2, true, 3, 3 },
        { 4, 1, true, 4, 2 },
        { 4, -1, true, 4, 0 },
        { 1, -5, false, 1, 0 },
        { 2, kIntMin, true, 2, 0 },
        { 1000, 0, true, 64, 1 },
        { 1, 63, true, 64, 64 },
        { 1, 64, true, 64, 0 },
        { 1, kIntMax, true, 64, 0 },
        { kIntMax, kIntMax, true, 64, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.devicePairs) + " pairs, stored " + juce::String (c.storedPair));
        auto initial = someSettings();
        initial.clickOutputPair = c.storedPair;
        Reports reports;
        TempoPopupContent content (initial, false, false, c.devicePairs, reports.handler());
        auto& box = content.clickOutputBox;

        // The row appears only when there is a choice, that is with two items or more; the box
        // still holds its one item while hidden.
        EXPECT_EQ (content.showOutputs, c.row);
        EXPECT_EQ (box.isVisible(), c.row);
        EXPECT_EQ (content.rows.size(), c.row ? 8u : 7u);
        // Seven rows take 12 + 7 * 38 + 12 = 290 and the eighth adds 38.
        EXPECT_EQ (content.getHeight(), c.row ? 328 : 290);
        EXPECT_EQ (box.getNumItems(), c.items);
        EXPECT_EQ (box.getSelectedId(), c.selectedId);
        EXPECT_EQ (box.getItemText (0), "Main outputs");

        if (c.items >= 3)
        {
            EXPECT_EQ (box.getItemText (1), "Outputs 3/4");
            EXPECT_EQ (box.getItemText (2), "Outputs 5/6");
        }

        // Pair n covers outputs 2n + 1 and 2n + 2, so the last one, 63, is 127/128.
        if (c.items == 64)
        {
            EXPECT_EQ (box.getItemText (63), "Outputs 127/128");
        }

        // The stored pair is kept until a pair is chosen.
        content.clickToggle.setToggleState (true, juce::sendNotificationSync);
        ASSERT_EQ (reports.records.size(), 1u);
        // Holds for pairs that the list cannot show as well: with nothing selected the record
        // keeps -5 or the largest int.
        EXPECT_EQ (reports.records.back().clickOutputPair, c.storedPair);
    }
}

//==============================================================================
TEST (TempoPopupContent, LaysOutRowsWithCaptionsAndTheTapButtonInTheBpmRow)
{
    bramble::test::ScopedBrambleLookAndFeel lookAndFeel;
    using R = juce::Rectangle<int>;

    TempoPopupContent content (someSettings(), false, false, 1, nullptr);
    // One output pair means no output row, hence the height for seven rows.
    ASSERT_EQ (content.getBounds(), R (0, 0, 330, 290));

    struct Row
    {
        const char* caption;
        juce::Component* control;
    };

    const Row expected[] = {
        { nullptr, &content.tempoToggle },
        { "BPM", &content.bpmSlider },
        { "Beats/bar", &content.beatsSlider },
        { "Loop length", &content.loopLengthBox },
        { nullptr, &content.clickToggle },
        { nullptr, &content.countInToggle },
        { "Click volume", &content.clickVolumeSlider },
    };

    // Must hold before the loop, which uses the same index for both lists.
    ASSERT_EQ (content.rows.size(), std::size (expected));

    for (size_t i = 0; i < content.rows.size(); ++i)
    {
        SCOPED_TRACE ("row " + juce::String ((int) i));
        const auto& [caption, control] = content.rows[i];
        // A row is 32 px high with 6 px below it, after a 12 px margin at the top.
        const auto y = 12 + 38 * (int) i;
        EXPECT_EQ (control, expected[i].control);

        if (expected[i].caption == nullptr)
        {
            // The toggles have no caption and take the full 330 - 2 * 12 = 306 px.
            EXPECT_EQ (caption, nullptr);
            EXPECT_EQ (control->getBounds(), R (12, y, 306, 32));
            continue;
        }

        ASSERT_NE (caption, nullptr);
        EXPECT_EQ (caption->getText(), expected[i].caption);
        EXPECT_TRUE (caption->isVisible());
        EXPECT_EQ (caption->getBounds(), R (12, y, 100, 32));

        // Controls start at 112, after the 100 px caption, and end at 318. In the BPM row the 206
        // px are shared: 134 for the slider, a gap of 8 and 64 for the Tap button, which starts at
        // 254.
        const auto controlBounds = control == &content.bpmSlider ? R (112, y, 134, 32) : R (112, y, 206, 32);
        EXPECT_EQ (control->getBounds(), controlBounds);
    }

    EXPECT_EQ (content.tapButton.getBounds(), R (254, 50, 64, 32));
    EXPECT_TRUE (content.tapButton.isVisible());
    EXPECT_EQ (content.tapButton.getTooltip(), "Tap in time, four or more times, to set the tempo");
    EXPECT_FALSE (content.noteLabel.isVisible());
    bramble::test::snapshotAndSave (content, "tempo-popup");

    // The "Click to" row and the note follow the seven rows.
    auto stored = someSettings();
    // Stored pair 1 makes the list two items long although the device has one pair, so the output
    // row is shown and the popup has eight rows. The recorded loop adds the note, for a height of
    // 328 + 38 = 366.
    stored.clickOutputPair = 1;
    TempoPopupContent locked (stored, true, false, 1, nullptr);
    ASSERT_EQ (locked.getBounds(), R (0, 0, 330, 366));
    ASSERT_NE (locked.rows.back().first, nullptr);
    EXPECT_EQ (locked.rows.back().first->getText(), "Click to");
    // As the row at index 7 it starts at 12 + 7 * 38 = 278; the note takes the place of a further
    // row at 316 and ends at 354, 12 above the bottom edge.
    EXPECT_EQ (locked.clickOutputBox.getBounds(), R (112, 278, 206, 32));
    EXPECT_EQ (locked.noteLabel.getBounds(), R (12, 316, 306, 38));
    EXPECT_EQ (locked.noteLabel.findColour (juce::Label::textColourId), juce::Colours::white.withAlpha (0.6f));
    bramble::test::snapshotAndSave (locked, "tempo-popup-loops");

    // Squeezed, every part stays within what is left.
    locked.setSize (100, 60);
    // 60 px hold hardly more than one row, so the rows further down have to shrink to nothing
    // rather than run out of the popup.
    for (auto* child : locked.getChildren())
        EXPECT_TRUE (locked.getLocalBounds().contains (child->getBounds())) << child->getName();
}
