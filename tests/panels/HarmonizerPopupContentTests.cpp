/*
 * Checks the harmonizer popup from the outside: GoogleTest cases operate its JUCE controls and
 * compare the shown values, the reported settings records and the status text with expected ones.
 * A small fixture builds the popup with callbacks that collect reports and count status requests;
 * one case passes empty callbacks instead. Data runs both ways: a settings record becomes control
 * values on opening or on a timer call, and a control change becomes a whole record handed to the
 * report callback. Changes made in code use synchronous notification, so the next line can examine
 * the report without a message loop. Setting a control to the value it already has sends no
 * change, and several loops and step orders depend on that.
 */
#include "PanelTestEvents.h"
#include "ui/Snapshot.h"

#include "panels/HarmonizerPopupContent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

using bramble::test::sliderTextBox;
using bramble::test::typeInto;
using Settings = bramble::HarmonizerSettings;

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Names count from 1 while the stored voice numbers count from 0, so "In 3" is voice 2. A count of
// zero gives an empty list.
juce::StringArray channels (int count)
{
    juce::StringArray names;

    for (int i = 1; i <= count; ++i)
        names.add ("In " + juce::String (i));

    return names;
}

// Equality that also accepts two NaNs, which plain == treats as different. The clamping cases need
// it, because a NaN in the record has to come back as NaN. There is no tolerance, and float
// arguments widen to double without loss.
bool same (double a, double b)
{
    return a == b || (std::isnan (a) && std::isnan (b));
}

// Compares field by field, so a mismatch names the field that differs. A field added to the
// settings needs a line here too, or these tests will not notice when it is lost.
void expectSame (const Settings& actual, const Settings& expected)
{
    EXPECT_EQ (actual.on, expected.on);
    EXPECT_EQ (actual.voiceInput, expected.voiceInput);
    EXPECT_EQ (actual.midiDevice, expected.midiDevice);
    EXPECT_TRUE (same (actual.level, expected.level)) << actual.level;
    EXPECT_TRUE (same (actual.attackMs, expected.attackMs)) << actual.attackMs;
    EXPECT_TRUE (same (actual.releaseMs, expected.releaseMs)) << actual.releaseMs;
    // The match is exact, so a percentage turned back into a fraction must round to the same float
    // as the literal: 55 on the slider has to give 0.55f.
    EXPECT_TRUE (same (actual.natural, expected.natural)) << actual.natural;
    EXPECT_EQ (actual.reach, expected.reach);
}

// Reads by position, not by item id, so the result also fixes the order of the list.
juce::StringArray itemTexts (const juce::ComboBox& box)
{
    juce::StringArray texts;

    for (int i = 0; i < box.getNumItems(); ++i)
        texts.add (box.getItemText (i));

    return texts;
}

/** The content as the main component opens it, recording every report and status request. */
struct Popup
{
    // Both callbacks capture this, so the fixture must stay where it was built. The status text
    // carries a running number, "status 1", "status 2" and so on, which lets a test tell a fresh
    // answer from an old one.
    explicit Popup (Settings settings = {},
                    juce::StringArray inputs = channels (4),
                    juce::StringArray hidden = {},
                    juce::StringArray midiNames = { "Keys", "Pads" },
                    juce::StringArray midiIds = { "keys-id", "pads-id" })
        : content (
            settings, inputs, hidden, midiNames, midiIds, [this] (const Settings& s) { reports.push_back (s); },
            [this] { return "status " + juce::String (++statusCalls); })
    {
    }

    // Needs at least one report, since back() on an empty vector is undefined. Tests check the
    // number of reports before they call it.
    const Settings& last() const { return reports.back(); }

    // The recorders are declared before the content because members are constructed in that order,
    // and the content already asks for a status while it is being opened. They are also destroyed
    // after it.
    std::vector<Settings> reports;
    int statusCalls = 0;
    HarmonizerPopupContent content;
};
} // namespace

//==============================================================================
TEST (HarmonizerPopupContent, VoiceItemsFollowTheChannelsAndHiddenNames)
{
    struct Case
    {
        int channelCount;
        juce::StringArray hidden;
        int voiceInput;
        juce::StringArray texts;
        // The voice number stored for each item, in list order. A single channel is its index from
        // 0; a stereo pair is minus the number of its second channel, so 1/2 is -2 and 3/4 is -4.
        std::vector<int> sources;
        // The item id selected on opening; 0 is the combo box's value for no selection.
        int selectedId;
    };

    // Pairs need both channels, so three channels give only Stereo 1/2. A hidden name is left out
    // unless it is the current voice: with "In 2" and "Stereo 3/4" hidden and voice -4, "In 2"
    // goes but "Stereo 3/4" stays and gets id 5. A voice that the channels do not offer, such as 7
    // of 4 or -4 of 2, selects nothing.
    const Case cases[] = {
        { 4, {}, 0, { "In 1", "In 2", "In 3", "In 4", "Stereo 1/2", "Stereo 3/4" }, { 0, 1, 2, 3, -2, -4 }, 1 },
        { 4, {}, -4, { "In 1", "In 2", "In 3", "In 4", "Stereo 1/2", "Stereo 3/4" }, { 0, 1, 2, 3, -2, -4 }, 6 },
        { 3, {}, -2, { "In 1", "In 2", "In 3", "Stereo 1/2" }, { 0, 1, 2, -2 }, 4 },
        { 1, {}, 0, { "In 1" }, { 0 }, 1 },
        { 4, { "In 2", "Stereo 3/4" }, 3, { "In 1", "In 3", "In 4", "Stereo 1/2" }, { 0, 2, 3, -2 }, 3 },
        { 4, { "In 2", "Stereo 3/4" }, 1, { "In 1", "In 2", "In 3", "In 4", "Stereo 1/2" }, { 0, 1, 2, 3, -2 }, 2 },
        { 4, { "In 2", "Stereo 3/4" }, -4, { "In 1", "In 3", "In 4", "Stereo 1/2", "Stereo 3/4" }, { 0, 2, 3, -2, -4 }, 5 },
        { 4, { "In 1", "In 2", "In 3", "In 4", "Stereo 1/2", "Stereo 3/4" }, 9, {}, {}, 0 },
        { 4, {}, 7, { "In 1", "In 2", "In 3", "In 4", "Stereo 1/2", "Stereo 3/4" }, { 0, 1, 2, 3, -2, -4 }, 0 },
        { 2, {}, -4, { "In 1", "In 2", "Stereo 1/2" }, { 0, 1, -2 }, 0 },
        { 0, {}, 0, {}, {}, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.channelCount) + " channels, voice " + juce::String (c.voiceInput) + ", hidden "
                      + c.hidden.joinIntoString (","));
        Settings settings;
        settings.voiceInput = c.voiceInput;
        Popup popup (settings, channels (c.channelCount), c.hidden);
        auto& box = popup.content.voiceBox;

        EXPECT_EQ (itemTexts (box), c.texts);
        EXPECT_EQ (box.getSelectedId(), c.selectedId);
        // Filling the box and selecting the current voice must not count as an edit.
        EXPECT_TRUE (popup.reports.empty());

        // Picks the items from first to last. Ids must stay gapless even when names are hidden, so
        // the item at position i has id i + 1. A hidden voice listed because it was current must
        // also remain after another is picked: with voice 1 and "In 2" hidden, item 1 is picked
        // first and item 2 must still store 1.
        for (int i = 0; i < (int) c.sources.size(); ++i)
        {
            EXPECT_EQ (box.getItemId (i), i + 1);
            const auto before = box.getSelectedId();
            box.setSelectedId (i + 1, juce::sendNotificationSync);

            // Picking the item that is already selected sends no change, so there is no report to
            // check. This happens at the first item when the box opened on id 1.
            if (before != i + 1)
            {
                // Stops the test here if nothing was reported, because last() would then read an
                // empty vector.
                ASSERT_FALSE (popup.reports.empty());
                EXPECT_EQ (popup.last().voiceInput, c.sources[(size_t) i]) << box.getItemText (i);
            }
        }
    }
}

//==============================================================================
TEST (HarmonizerPopupContent, KeyboardItemsListOnlyNamedIdentifiedInputs)
{
    struct Case
    {
        juce::StringArray names, ids;
        const char* device;
        juce::StringArray texts;
        int selectedId;
    };

    // Names and ids are paired by position, and an entry without a partner is dropped: three names
    // with two ids list two devices, one name with two ids lists one. The fixed first item has id
    // 1, so device k, counted from 0, has id k + 2. A device that is not listed shows as item 1.
    const Case cases[] = {
        { { "Keys", "Pads" }, { "keys-id", "pads-id" }, "", { "Any MIDI input", "Keys", "Pads" }, 1 },
        { { "Keys", "Pads" }, { "keys-id", "pads-id" }, "pads-id", { "Any MIDI input", "Keys", "Pads" }, 3 },
        { { "Keys", "Pads" }, { "keys-id", "pads-id" }, "gone-id", { "Any MIDI input", "Keys", "Pads" }, 1 },
        { { "Keys", "Pads", "Extra" }, { "keys-id", "pads-id" }, "", { "Any MIDI input", "Keys", "Pads" }, 1 },
        { { "Keys" }, { "keys-id", "pads-id" }, "pads-id", { "Any MIDI input", "Keys" }, 1 },
        { {}, {}, "keys-id", { "Any MIDI input" }, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.names.joinIntoString (",") + " / " + c.ids.joinIntoString (",") + ", device " + c.device);
        Settings settings;
        settings.midiDevice = c.device;
        Popup popup (settings, channels (2), {}, c.names, c.ids);
        auto& box = popup.content.keyboardBox;

        EXPECT_EQ (itemTexts (box), c.texts);
        EXPECT_EQ (box.getSelectedId(), c.selectedId);

        // An unlisted device stays in the record until an item is picked.
        popup.content.harmonizerToggle.setToggleState (true, juce::sendNotificationSync);
        // Exactly one report also proves that opening reported nothing, and it makes the later
        // calls to last() valid.
        ASSERT_EQ (popup.reports.size(), 1u);
        EXPECT_EQ (popup.last().midiDevice, c.device);

        // Runs from the last item down to the first. Where the box opened on item 1, this moves
        // the selection away first, so that coming back to item 1 is a real change and its empty
        // device gets checked. With just one item there is nothing to change.
        for (int i = box.getNumItems(); --i >= 0;)
        {
            const auto before = box.getSelectedId();
            box.setSelectedId (i + 1, juce::sendNotificationSync);

            if (before != i + 1)
            {
                // Item 1 stores an empty device and the others store the id one position earlier:
                // i = 2 gives ids[1], "pads-id".
                EXPECT_EQ (popup.last().midiDevice, i == 0 ? juce::String() : c.ids[i - 1]) << box.getItemText (i);
            }
        }
    }
}

//==============================================================================
TEST (HarmonizerPopupContent, ShowsValuesClampedAndKeepsThemUntilTheirControlChanges)
{
    struct Case
    {
        const char* name;
        void (*set) (Settings&);
        // A pointer to member, because the table is built before any popup exists. It is applied
        // to the popup of the current case further down.
        juce::Slider HarmonizerPopupContent::*slider;
        double shown;
        // Null for the level slider, which has no text box to read.
        const char* text;
    };

    const auto level = &HarmonizerPopupContent::levelSlider;
    const auto attack = &HarmonizerPopupContent::attackSlider;
    const auto release = &HarmonizerPopupContent::releaseSlider;
    const auto natural = &HarmonizerPopupContent::naturalSlider;
    const auto reach = &HarmonizerPopupContent::reachSlider;

    // Finite values outside the range go to the nearer end, but NaN and both infinities go to the
    // low end, so an infinite attack shows 1 ms and not 1000. Natural is stored as a fraction and
    // shown in percent: 1.5 becomes 150 and is clamped to 100. Reach shows 1 to 24 as they are;
    // anything else shows as 25, whose text is "Any".
    const Case cases[] = {
        { "defaults", [] (Settings&) {}, natural, 40.0, "40 %" },
        { "level 1.25", [] (Settings& s) { s.level = 1.25f; }, level, 1.25, nullptr },
        { "level 3", [] (Settings& s) { s.level = 3.0f; }, level, 2.0, nullptr },
        { "level -1", [] (Settings& s) { s.level = -1.0f; }, level, 0.0, nullptr },
        { "level nan", [] (Settings& s) { s.level = kNaN; }, level, 0.0, nullptr },
        { "attack 0", [] (Settings& s) { s.attackMs = 0.0f; }, attack, 1.0, "1 ms" },
        { "attack 5000", [] (Settings& s) { s.attackMs = 5000.0f; }, attack, 1000.0, "1000 ms" },
        { "attack inf", [] (Settings& s) { s.attackMs = kInf; }, attack, 1.0, "1 ms" },
        { "release 200", [] (Settings&) {}, release, 200.0, "200 ms" },
        { "release nan", [] (Settings& s) { s.releaseMs = kNaN; }, release, 1.0, "1 ms" },
        { "release -inf", [] (Settings& s) { s.releaseMs = -kInf; }, release, 1.0, "1 ms" },
        { "natural 1.5", [] (Settings& s) { s.natural = 1.5f; }, natural, 100.0, "100 %" },
        { "natural -0.2", [] (Settings& s) { s.natural = -0.2f; }, natural, 0.0, "0 %" },
        { "natural nan", [] (Settings& s) { s.natural = kNaN; }, natural, 0.0, "0 %" },
        { "reach 0", [] (Settings&) {}, reach, 25.0, "Any" },
        { "reach 12", [] (Settings& s) { s.reach = 12; }, reach, 12.0, "12 st" },
        { "reach -3", [] (Settings& s) { s.reach = -3; }, reach, 25.0, "Any" },
        { "reach 40", [] (Settings& s) { s.reach = 40; }, reach, 25.0, "Any" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Settings settings;
        c.set (settings);
        Popup popup (settings);
        auto& slider = popup.content.*c.slider;

        EXPECT_EQ (slider.getValue(), c.shown);

        if (c.text != nullptr)
        {
            EXPECT_EQ (sliderTextBox (slider)->getText(), c.text);
        }

        // Another control's change reports the record as it came in.
        popup.content.harmonizerToggle.setToggleState (true, juce::sendNotificationSync);
        ASSERT_EQ (popup.reports.size(), 1u);
        // The expected record starts from the raw input, not from the shown value. A level of 3 is
        // shown as 2 but must still be reported as 3, so merely opening the popup and using
        // another control does not rewrite stored values.
        auto expected = settings;
        expected.on = true;
        expectSame (popup.last(), expected);
    }
}

//==============================================================================
TEST (HarmonizerPopupContent, EveryChangeReportsTheWholeRecordAndTheStatusAtOnce)
{
    struct Step
    {
        const char* name;
        void (*change) (HarmonizerPopupContent&);
        void (*expect) (Settings&);
    };

    // The steps run in order on one popup, and each must really change its control or no report
    // follows. Reach therefore goes to 24 before 25, "keyboard any" comes after "keyboard Pads",
    // and "switch off" after "switch on". Reach 25 on the slider is stored as 0.
    const Step steps[] = {
        { "switch on", [] (HarmonizerPopupContent& c) { c.harmonizerToggle.setToggleState (true, juce::sendNotificationSync); },
          [] (Settings& s) { s.on = true; } },
        { "voice Stereo 3/4", [] (HarmonizerPopupContent& c) { c.voiceBox.setSelectedId (6, juce::sendNotificationSync); },
          [] (Settings& s) { s.voiceInput = -4; } },
        { "keyboard Pads", [] (HarmonizerPopupContent& c) { c.keyboardBox.setSelectedId (3, juce::sendNotificationSync); },
          [] (Settings& s) { s.midiDevice = "pads-id"; } },
        { "level 1.5", [] (HarmonizerPopupContent& c) { c.levelSlider.setValue (1.5, juce::sendNotificationSync); },
          [] (Settings& s) { s.level = 1.5f; } },
        { "attack 500", [] (HarmonizerPopupContent& c) { c.attackSlider.setValue (500.0, juce::sendNotificationSync); },
          [] (Settings& s) { s.attackMs = 500.0f; } },
        { "release 20", [] (HarmonizerPopupContent& c) { c.releaseSlider.setValue (20.0, juce::sendNotificationSync); },
          [] (Settings& s) { s.releaseMs = 20.0f; } },
        { "natural 55", [] (HarmonizerPopupContent& c) { c.naturalSlider.setValue (55.0, juce::sendNotificationSync); },
          [] (Settings& s) { s.natural = 0.55f; } },
        { "reach 24", [] (HarmonizerPopupContent& c) { c.reachSlider.setValue (24.0, juce::sendNotificationSync); },
          [] (Settings& s) { s.reach = 24; } },
        { "reach 25", [] (HarmonizerPopupContent& c) { c.reachSlider.setValue (25.0, juce::sendNotificationSync); },
          [] (Settings& s) { s.reach = 0; } },
        { "keyboard any", [] (HarmonizerPopupContent& c) { c.keyboardBox.setSelectedId (1, juce::sendNotificationSync); },
          [] (Settings& s) { s.midiDevice = {}; } },
        { "switch off", [] (HarmonizerPopupContent& c) { c.harmonizerToggle.setToggleState (false, juce::sendNotificationSync); },
          [] (Settings& s) { s.on = false; } },
    };

    // No message loop runs here, so the status timer never fires.
    Popup popup;
    // Opening asks for the status once, so the label has text before the first timer call.
    EXPECT_EQ (popup.statusCalls, 1);
    EXPECT_EQ (popup.content.statusLabel.getText(), "status 1");
    // Carries on from step to step, so a report that loses an earlier edit fails at the next
    // comparison.
    Settings expected;

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        const auto reportsBefore = popup.reports.size();
        step.change (popup.content);
        step.expect (expected);

        // One change must give one report, with no extra ones from controls that are redrawn along
        // the way.
        ASSERT_EQ (popup.reports.size(), reportsBefore + 1);
        expectSame (popup.last(), expected);
        EXPECT_EQ (popup.content.statusLabel.getText(), "status " + juce::String (popup.statusCalls));
        // One request came from opening and one from each change, so after the eleventh step there
        // are 11 reports and 12 requests.
        EXPECT_EQ (popup.statusCalls, (int) popup.reports.size() + 1);
    }

    // The last reach step left the slider at 25. Going back to 24 shows that the text returns from
    // "Any" to a number.
    EXPECT_EQ (sliderTextBox (popup.content.reachSlider)->getText(), "Any");
    popup.content.reachSlider.setValue (24.0, juce::sendNotificationSync);
    EXPECT_EQ (sliderTextBox (popup.content.reachSlider)->getText(), "24 st");

    popup.content.timerCallback();
    EXPECT_EQ (popup.content.statusLabel.getText(), "status " + juce::String (popup.statusCalls));
}

//==============================================================================
TEST (HarmonizerPopupContent, ShowsTheSettingsAsTheyChangeElsewhereAndAnEditStartsFromThem)
{
    Popup popup;
    auto& content = popup.content;
    Settings live;
    auto gone = false;
    // Stands for the owner of the settings. It captures by reference, so later changes to live and
    // gone take effect at the next call; an empty optional means there are no settings to follow
    // any more.
    content.currentSettings = [&]() -> std::optional<Settings> {
        if (gone)
            return std::nullopt;

        return live;
    };

    // A key switches the harmonizer on and a controller moves its level; the timer shows both.
    live.on = true;
    live.level = 1.5f;
    live.reach = 7;
    live.midiDevice = "pads-id";
    content.timerCallback();
    // If following reported, the popup would write back to the owner what it had just read from
    // it.
    EXPECT_TRUE (popup.reports.empty()) << "following reports nothing";
    EXPECT_TRUE (content.harmonizerToggle.getToggleState());
    EXPECT_EQ (content.levelSlider.getValue(), 1.5);
    EXPECT_EQ (sliderTextBox (content.reachSlider)->getText(), "7 st");
    EXPECT_EQ (content.keyboardBox.getSelectedId(), 3);

    // A change not shown yet is taken in before an edit and reported with it.
    live.natural = 0.8f;
    // The popup still shows natural 40 % here. If the edit started from that old record, the
    // report would undo the 0.8 set elsewhere.
    content.attackSlider.setValue (500.0, juce::sendNotificationSync);
    ASSERT_EQ (popup.reports.size(), 1u);
    auto expected = live;
    expected.attackMs = 500.0f;
    expectSame (popup.last(), expected);
    EXPECT_EQ (content.naturalSlider.getValue(), 80.0);
    // Live still holds the default attack of 200 when it is taken in, so the redraw must not leave
    // the slider there.
    EXPECT_EQ (content.attackSlider.getValue(), 500.0);

    // The control used keeps showing the edit when taking in a change redraws it.
    live = expected;
    // Live first receives the reported record, as an owner would store it; otherwise the next edit
    // would take in the old attack again. The voice is then changed behind the popup's back.
    live.voiceInput = 2;
    content.harmonizerToggle.setToggleState (false, juce::sendNotificationSync);
    ASSERT_EQ (popup.reports.size(), 2u);
    expected.voiceInput = 2;
    expected.on = false;
    expectSame (popup.last(), expected);
    // Live still says on when this edit takes it in, so the toggle must end up showing the edit
    // and not the value just read.
    EXPECT_FALSE (content.harmonizerToggle.getToggleState());
    // Voice 2 counts from 0, which makes it the third channel.
    EXPECT_EQ (content.voiceBox.getText(), "In 3");

    // Once the project is gone nothing more is reported.
    gone = true;
    // The slider stood at 1.5, so this is a real change, and the missing report comes from the
    // missing settings.
    content.levelSlider.setValue (0.2, juce::sendNotificationSync);
    EXPECT_FALSE (content.followCurrentSettings());
    EXPECT_EQ (popup.reports.size(), 2u);
}

//==============================================================================
TEST (HarmonizerPopupContent, EmptyCallbacksKeepTheEditsInsideAndTheStatusEmpty)
{
    // Empty callbacks must be tolerated on opening, on an edit and on a timer call alike.
    HarmonizerPopupContent content ({}, channels (2), {}, {}, {}, nullptr, nullptr);

    content.naturalSlider.setValue (70.0, juce::sendNotificationSync);
    content.harmonizerToggle.setToggleState (true, juce::sendNotificationSync);
    content.timerCallback();

    // The timer call comes after the edits, so this also shows that without a source of settings
    // it does not put the slider back to 40.
    EXPECT_EQ (content.naturalSlider.getValue(), 70.0);
    EXPECT_TRUE (content.statusLabel.getText().isEmpty());
}

//==============================================================================
TEST (HarmonizerPopupContent, TypedTextReadsBackAndTextWithoutANumberChangesNothing)
{
    struct Case
    {
        juce::Slider HarmonizerPopupContent::*slider;
        const char* typed;
        double value;
        // False when the text leaves the value as it was, either because it holds no number or
        // because it names the current value, as "12 st" does.
        bool reported;
        // Applies the expected edit to the record; null where no report is due, and then not
        // called.
        void (*stored) (Settings&);
    };

    const auto attack = &HarmonizerPopupContent::attackSlider;
    const auto natural = &HarmonizerPopupContent::naturalSlider;
    const auto reach = &HarmonizerPopupContent::reachSlider;

    // The popup opens at attack 200 ms, natural 40 % and reach 12 st.
    const Case cases[] = {
        { reach, "Any", 25.0, true, [] (Settings& s) { s.reach = 0; } },
        { reach, " aNy ", 25.0, true, [] (Settings& s) { s.reach = 0; } },
        { reach, "30", 25.0, true, [] (Settings& s) { s.reach = 0; } },
        { reach, "25", 25.0, true, [] (Settings& s) { s.reach = 0; } },
        { reach, "7 st", 7.0, true, [] (Settings& s) { s.reach = 7; } },
        { reach, "0", 1.0, true, [] (Settings& s) { s.reach = 1; } },
        { reach, "12 st", 12.0, false, nullptr },
        { reach, "abc", 12.0, false, nullptr },
        { reach, "", 12.0, false, nullptr },
        { natural, "35", 35.0, true, [] (Settings& s) { s.natural = 0.35f; } },
        { natural, "35%", 35.0, true, [] (Settings& s) { s.natural = 0.35f; } },
        { natural, " 35 %", 35.0, true, [] (Settings& s) { s.natural = 0.35f; } },
        { natural, "abc", 40.0, false, nullptr },
        { attack, "500 ms", 500.0, true, [] (Settings& s) { s.attackMs = 500.0f; } },
        { attack, "5000", 1000.0, true, [] (Settings& s) { s.attackMs = 1000.0f; } },
        { attack, "ms", 200.0, false, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("\"") + c.typed + "\"");
        Settings settings;
        // Starts reach away from both ends of its range, so "Any", "25" and "0" all count as
        // changes. A typed 0 is clamped to 1 and stored as 1, although a stored 0 means "Any".
        settings.reach = 12;
        Popup popup (settings);
        auto& slider = popup.content.*c.slider;

        typeInto (slider, c.typed);
        EXPECT_EQ (slider.getValue(), c.value);
        // The box must show the value in its usual form again, even after rejected text: "abc"
        // turns back into "12 st", and "30" becomes "Any".
        EXPECT_EQ (sliderTextBox (slider)->getText(), slider.getTextFromValue (c.value));
        ASSERT_EQ (popup.reports.size(), c.reported ? 1u : 0u);

        if (c.reported)
        {
            auto expected = settings;
            c.stored (expected);
            expectSame (popup.last(), expected);
        }
    }
}

//==============================================================================
TEST (HarmonizerPopupContent, LaysOutEightRowsTheStatusAndTheHint)
{
    // Declared before the popup, so it is constructed first and destroyed after it.
    bramble::test::ScopedBrambleLookAndFeel lookAndFeel;
    Popup popup;
    auto& c = popup.content;
    using R = juce::Rectangle<int>;

    // The margin is 12 on each side, which leaves 320 - 24 = 296 for a full row.
    EXPECT_EQ (c.getBounds(), R (0, 0, 320, 410));
    EXPECT_EQ (c.harmonizerToggle.getBounds(), R (12, 12, 296, 32));

    const std::pair<const char*, juce::Component*> captioned[] = {
        { "Voice", &c.voiceBox },
        { "Keyboard", &c.keyboardBox },
        { "Level", &c.levelSlider },
        { "Attack", &c.attackSlider },
        { "Release", &c.releaseSlider },
        { "Natural", &c.naturalSlider },
        { "Reach", &c.reachSlider },
    };

    // The first captioned row starts below the toggle: 12 + 32 high + 6 gap. Each row then adds
    // 38, so seven rows end at 50 + 7 * 38 = 316, where the status begins.
    int y = 50;

    for (const auto& [text, control] : captioned)
    {
        SCOPED_TRACE (text);
        juce::Label* caption = nullptr;

        // Finds the caption by its text among the direct children. The sliders' text boxes are
        // children of the sliders, so they are not searched.
        for (auto* child : c.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getText() == text)
                caption = label;

        ASSERT_NE (caption, nullptr);
        EXPECT_TRUE (caption->isVisible());
        EXPECT_EQ (caption->getBounds(), R (12, y, 86, 32));
        // The control begins where the caption ends, 12 + 86 = 98, and reaches the right margin at
        // 98 + 210 = 308.
        EXPECT_EQ (control->getBounds(), R (98, y, 210, 32));
        EXPECT_TRUE (control->isVisible());
        y += 38;
    }

    EXPECT_EQ (c.statusLabel.getBounds(), R (12, 316, 296, 38));
    // Follows the status directly, 316 + 38 = 354, and ends at 398, which leaves the bottom margin
    // of 12.
    EXPECT_EQ (c.hintLabel.getBounds(), R (12, 354, 296, 44));
    EXPECT_EQ (c.hintLabel.getText(), "To record the harmonies, set a track's input to Harmonizer.");
    EXPECT_EQ (c.hintLabel.getJustificationType(), juce::Justification::topLeft);
    EXPECT_EQ (c.reachSlider.getTooltip(), "Notes further than this from the note you are singing are left out");

    for (auto* label : { &c.statusLabel, &c.hintLabel })
    {
        EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colours::white.withAlpha (0.7f));
        // Lets long text be squeezed to 70 % of its width before it is cut short.
        EXPECT_FLOAT_EQ (label->getMinimumHorizontalScale(), 0.7f);
    }

    struct SliderCase
    {
        juce::Slider* slider;
        double low, high, step, middle;
        const char* suffix;
    };

    // The middle is the value at half the slider's length. Attack and release are skewed: 150 sits
    // there instead of the linear 500.5, which gives short times more room. Reach has no suffix
    // because its text is not simply a number with a unit, as "Any" at 25 shows.
    const SliderCase sliders[] = {
        { &c.levelSlider, 0.0, 2.0, 0.01, 1.0, "" },
        { &c.attackSlider, 1.0, 1000.0, 1.0, 150.0, " ms" },
        { &c.releaseSlider, 1.0, 1000.0, 1.0, 150.0, " ms" },
        { &c.naturalSlider, 0.0, 100.0, 1.0, 50.0, " %" },
        { &c.reachSlider, 1.0, 25.0, 1.0, 13.0, "" },
    };

    for (const auto& s : sliders)
    {
        SCOPED_TRACE (s.slider->getBounds().toString());
        EXPECT_EQ (s.slider->getSliderStyle(), juce::Slider::LinearHorizontal);
        EXPECT_EQ (s.slider->getMinimum(), s.low);
        EXPECT_EQ (s.slider->getMaximum(), s.high);
        EXPECT_EQ (s.slider->getInterval(), s.step);
        // The skew is worked out in floating point, so the middle is compared with a small
        // tolerance, unlike the limits above.
        EXPECT_NEAR (s.slider->proportionOfLengthToValue (0.5), s.middle, 1.0e-6);
        EXPECT_EQ (s.slider->getTextValueSuffix(), s.suffix);

        if (s.slider == &c.levelSlider)
        {
            EXPECT_EQ (s.slider->getTextBoxPosition(), juce::Slider::NoTextBox);
            continue;
        }

        EXPECT_EQ (s.slider->getTextBoxPosition(), juce::Slider::TextBoxRight);
        EXPECT_TRUE (s.slider->isTextBoxEditable());
        EXPECT_EQ (s.slider->getTextBoxWidth(), 60);
        EXPECT_EQ (s.slider->getTextBoxHeight(), 24);
    }

    // Taken before the content is squeezed below, so the picture shows the normal size.
    bramble::test::snapshotAndSave (c, "harmonizer-popup");

    // Squeezed below its size nothing leaves the content.
    c.setSize (60, 50);

    // Margins of 12 leave just 36 by 26 here, less than one row's height of 32. Rows that get no
    // room may be empty, but none may stick out.
    for (auto* child : c.getChildren())
        EXPECT_TRUE (c.getLocalBounds().contains (child->getBounds()) || child->getBounds().isEmpty());
}
