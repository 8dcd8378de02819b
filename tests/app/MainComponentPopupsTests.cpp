/*
 * Drives the popups of a main component and checks what they show, what they write and when they
 * must stay silent. Most tests build a popup's content through MainComponentTestAccess, move its
 * controls or call its callbacks directly, then compare the engine, AppSettings, the project's
 * dirty flag and the log. Launch tests put a LaunchRecorder in place of the launcher, so no window
 * is needed; the display tests near the end open real call-out boxes and pump messages until they
 * appear or vanish. AppSettings is reached through one shared instance, so tests that depend on a
 * stored value remove, clear or overwrite it first.
 */
#include "MainComponentFixture.h"

#include "core/AppSettings.h"
#include "settings/HiddenPortList.h"
#include "ui/MessageWaits.h"
#include "ui/Snapshot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

using Access = MainComponentTestAccess;
using bramble::test::HostedMain;
using bramble::test::LogMark;
using bramble::test::pumpMessagesUntil;
using bramble::test::runPendingMessages;

/** Gives a track a recorded loop of length frames. */
void recordLoop (LoopEngine& engine, int index, int length)
{
    // The resize and the new length happen in one held-off block, so audio cannot meet a length
    // that the buffer does not have yet. The samples are not filled in, because the tests look at
    // the length and not at the sound.
    engine.runWithAudioHeldOff ([&] {
        auto* track = engine.getTrack (index);
        track->loopBuffer.setSize (2, length);
        track->length.store (length);
    });
}

/** Takes what the main component launches instead of showing it in a call-out box. */
struct LaunchRecorder
{
    // The launcher captures this, so a recorder must stay alive and in place for as long as the
    // main component may launch something.
    explicit LaunchRecorder (MainComponent& main)
    {
        Access::popupLauncher (main) = [this] (std::unique_ptr<juce::Component> c, juce::Component& a) {
            // The recorder owns the content from here on. A second launch destroys the content of
            // the first, so pointers taken from as() before it go stale.
            content = std::move (c);
            anchor = &a;
            ++launches;
        };
    }

    template <typename Content>
    Content* as() const
    {
        // Gives null both before a launch and when another kind of popup was launched, which lets
        // a test tell which popup opened.
        return dynamic_cast<Content*> (content.get());
    }

    std::unique_ptr<juce::Component> content;
    juce::Component* anchor = nullptr;
    int launches = 0;
};

// Callers join the result with "|", so a wrong, missing or reordered item fails as one readable
// line.
juce::StringArray itemTexts (const juce::ComboBox& box)
{
    juce::StringArray texts;

    for (int i = 0; i < box.getNumItems(); ++i)
        texts.add (box.getItemText (i));

    return texts;
}

} // namespace

//==============================================================================
TEST (MainComponentPopups, TheTempoPopupOpensAtTheEnginesTempoOrTheLastOneSet)
{
    struct Case
    {
        const char* name;
        std::function<void (HostedMain&)> setUp;
        // The expected popup state. When tempoOn is false, bpm is still the value the popup
        // offers, taken from the loops, the stored tempo or the default of 120.
        bool tempoOn;
        double bpm;
        bool fromLoops;
        int beatsPerBar;
    };

    // Wraps a value in a set-up step. It ignores the main component because the setting is global,
    // and it runs after that component is built, so the popup has to read the setting when the
    // popup itself is built.
    const auto storeLast = [] (juce::var value) { return [value] (HostedMain&) { AppSettings::get().setValue ("tempoBpmLast", value); }; };

    // Stored tempos are limited to 40 to 240, so 0 opens at 40 and 10^9 at 240. A value that is
    // not finite falls back to 120, just like a missing one; a plain limit would not deal with a
    // NaN. Those two are stored as text.
    const Case cases[] = {
        { "a set tempo", [] (HostedMain& h) { h.engine.setTempoBpm (97.0); }, true, 97.0, false, 4 },
        { "a tempo from the loops' bars",
          [] (HostedMain& h) {
              // The sample rate turns frames into time: 96000 frames at 48000 Hz last two seconds,
              // and two bars of three are six beats, so the loops give 6 / 2 * 60 = 180 BPM.
              h.engine.prepare (48000.0, 256, 2);
              recordLoop (h.engine, 0, 96000);
              h.engine.setTrackTimeSignature (0, 2.0, 3); // six beats in two seconds
          },
          false, 180.0, true, 3 },
        { "no tempo, nothing stored", [] (HostedMain&) {}, false, 120.0, false, 4 },
        { "the last tempo set", storeLast (96.0), false, 96.0, false, 4 },
        { "a stored 0", storeLast (0.0), false, 40.0, false, 4 },
        { "a stored 10^9", storeLast (1.0e9), false, 240.0, false, 4 },
        { "a stored NaN", storeLast ("nan"), false, 120.0, false, 4 },
        { "a stored infinity", storeLast ("inf"), false, 120.0, false, 4 },
    };

    for (const auto& c : cases)
    {
        // The settings outlive a case, so the tempo stored by the previous one is removed before
        // the next main component exists.
        AppSettings::get().removeValue ("tempoBpmLast");
        HostedMain h;
        c.setUp (h);

        const auto content = Access::buildTempoPopup (*h);

        EXPECT_EQ (content->settings.tempoOn, c.tempoOn) << c.name;
        EXPECT_NEAR (content->settings.bpm, c.bpm, 1.0e-9) << c.name;
        EXPECT_EQ (content->tempoFromLoops, c.fromLoops) << c.name;
        // The same column serves both checks, because the one case with a recording is also the
        // one whose tempo comes from the loops. A case with a set tempo and a recording would need
        // its own column.
        EXPECT_EQ (content->loopsRecorded, c.fromLoops) << c.name;
        EXPECT_EQ (content->settings.beatsPerBar, c.beatsPerBar) << c.name;
        // The limit mirrors the slider's range of 40 to 240. It changes nothing for the tempos in
        // the table, which lie within that range.
        EXPECT_NEAR (content->bpmSlider.getValue(), juce::jlimit (40.0, 240.0, c.bpm), 1.0e-9) << c.name;
    }
}

TEST (MainComponentPopups, TheTempoPopupCopiesTheClickAndOffersTheDevicesOutputPairs)
{
    struct Case
    {
        // storedPair counts output pairs from 0. Empty items mean that the output box is not
        // offered, and selectedId is then not looked at.
        int deviceOutputs, storedPair;
        juce::StringArray items;
        int selectedId;
    };

    // Pair n covers outputs 2n + 1 and 2n + 2 and has the item id n + 1. Two outputs make one
    // pair, so there is nothing to choose. In the last case the stored pair 2 lies beyond the
    // device's two outputs; the list still runs up to "Outputs 5/6" with id 3, so the popup shows
    // the choice in force instead of dropping it.
    const Case cases[] = {
        { 2, 0, {}, 0 },
        { 8, 0, { "Main outputs", "Outputs 3/4", "Outputs 5/6", "Outputs 7/8" }, 1 },
        { 2, 2, { "Main outputs", "Outputs 3/4", "Outputs 5/6" }, 3 },
    };

    for (const auto& c : cases)
    {
        HostedMain h;
        h.backend.requestedOutputs = c.deviceOutputs;
        h.engine.clickOutputPair = c.storedPair;
        h.engine.clickEnabled = true;
        h.engine.clickCountIn = true;
        h.engine.clickVolume = 0.25f;
        h.engine.loopBars = 8;

        const auto content = Access::buildTempoPopup (*h);
        const auto what = juce::String (c.deviceOutputs) + " outputs, pair " + juce::String (c.storedPair);

        EXPECT_EQ (content->showOutputs, ! c.items.isEmpty()) << what;

        // The box's items are compared only when it is offered; the stored pair below has to be
        // copied either way.
        if (content->showOutputs)
        {
            EXPECT_EQ (itemTexts (content->clickOutputBox).joinIntoString ("|"), c.items.joinIntoString ("|")) << what;
            EXPECT_EQ (content->clickOutputBox.getSelectedId(), c.selectedId) << what;
        }

        EXPECT_EQ (content->settings.clickOutputPair, c.storedPair) << what;
        EXPECT_TRUE (content->settings.clickOn && content->settings.countIn) << what;
        EXPECT_FLOAT_EQ (content->settings.clickVolume, 0.25f) << what;
        EXPECT_EQ (content->settings.loopBars, 8) << what;
    }
}

TEST (MainComponentPopups, TheTempoButtonOpensTheTempoPopupAtItself)
{
    HostedMain h;
    // Swapped in before the click, so the popup lands here and the test runs without a display.
    LaunchRecorder launched (*h);

    Access::tempoButton (*h).onClick();

    ASSERT_NE (launched.as<TempoPopupContent>(), nullptr);
    EXPECT_EQ (launched.anchor, &Access::tempoButton (*h));
}

//==============================================================================
TEST (MainComponentPopups, TheBarsBadgeOpensTheBarsPopupOnlyForARecordedLoopInFreeTempo)
{
    struct Case
    {
        const char* name;
        int index;
        bool recorded, tempoSet;
        // Which popup the call must launch. With a tempo set the badge leads to the tempo popup,
        // since the bars popup is for free tempo.
        const char* opens; // "bars", "tempo" or ""
        // A null logLine leaves the log unchecked for that case; it does not claim that nothing is
        // logged.
        const char* logLine;
    };

    // The main component starts with two tiles, so index 2 is the first one past the end. Indexes
    // count from 0 and the log counts from 1, which is why index 0 is reported as "Track 1".
    const Case cases[] = {
        { "a negative index", -1, true, false, "", nullptr },
        { "an index past the tiles", 2, true, false, "", nullptr },
        { "a track without a recording", 0, false, false, "", "Track 1 has no recording to tag" },
        { "a tempo set", 1, true, true, "tempo", nullptr },
        { "a recorded loop in free tempo", 1, true, false, "bars", nullptr },
    };

    for (const auto& c : cases)
    {
        HostedMain h;
        LaunchRecorder launched (*h);

        // Recording on all tracks makes sure that the two bad indexes are turned down for being
        // out of range and not for lack of a loop.
        if (c.recorded)
            for (int i = 0; i < h.engine.getNumTracks(); ++i)
                recordLoop (h.engine, i, 4800);

        if (c.tempoSet)
            h.engine.setTempoBpm (100.0);

        // Taken just before the call, so lines logged during the set-up cannot satisfy the check.
        const LogMark mark;
        Access::showBarsPopupForTrack (*h, c.index);

        const juce::String opens (c.opens);
        EXPECT_EQ (launched.as<BarsPopupContent>() != nullptr, opens == "bars") << c.name;
        EXPECT_EQ (launched.as<TempoPopupContent>() != nullptr, opens == "tempo") << c.name;
        EXPECT_EQ (launched.launches, opens.isEmpty() ? 0 : 1) << c.name;

        if (c.logLine != nullptr)
        {
            EXPECT_TRUE (mark.contains (c.logLine)) << c.name;
        }

        if (opens == "bars")
        {
            // Reached only when the bars popup is expected, so the index is that of a real tile;
            // the cast would turn -1 into a huge index.
            auto& tile = *Access::tiles (*h)[(size_t) c.index];
            EXPECT_EQ (launched.anchor, &tile.getBarsBadge()) << c.name;

            // Untagged, without a project beats per bar.
            EXPECT_DOUBLE_EQ (launched.as<BarsPopupContent>()->barsSlider.getValue(), 1.0);
            EXPECT_DOUBLE_EQ (launched.as<BarsPopupContent>()->beatsSlider.getValue(), 4.0);
        }
    }
}

TEST (MainComponentPopups, ApplyingBarsTagsTheLoopMarksTheProjectAndLogsTheTagging)
{
    struct Case
    {
        // A rate of 0 means that the engine is never prepared. The tagging must still work then,
        // and the log line ends without a BPM.
        double rate, bars;
        // Beats are bars times beats per bar: 2.5 * 4 = 10, and ten beats in two seconds are 300
        // BPM. Half a bar of one beat is 0.5 and counts as one whole beat, giving 30 BPM. The
        // largest case, 64 * 16 = 1024 beats, gives 30720 BPM, so the logged tempo is not held to
        // the tempo slider's range.
        int beatsPerBar, beats;
        const char* logLine;
    };

    // 96000 frames: two seconds at 48 kHz. Without a rate the loops give no tempo.
    const Case cases[] = {
        { 0.0, 2.0, 4, 8, "Track 2: tagged 4 . 2.0 bars (8 beats)" },
        { 48000.0, 2.0, 4, 8, "Track 2: tagged 4 . 2.0 bars (8 beats) (240.0 BPM)" },
        { 48000.0, 2.5, 4, 10, "Track 2: tagged 4 . 2.5 bars (10 beats) (300.0 BPM)" },
        { 48000.0, 0.5, 1, 1, "Track 2: tagged 1 . 0.5 bars (1 beats) (30.0 BPM)" },
        { 48000.0, 64.0, 16, 1024, "Track 2: tagged 16 . 64.0 bars (1024 beats) (30720.0 BPM)" },
    };

    for (const auto& c : cases)
    {
        HostedMain h;

        if (c.rate > 0.0)
            h.engine.prepare (c.rate, 256, 2);

        recordLoop (h.engine, 1, 96000);
        auto content = Access::buildBarsPopup (*h, 1);
        // Set without notification, so the values can reach the engine only through the click on
        // Apply, which reads both sliders.
        content->barsSlider.setValue (c.bars, juce::dontSendNotification);
        content->beatsSlider.setValue (c.beatsPerBar, juce::dontSendNotification);

        const LogMark mark;
        content->applyButton.onClick();

        EXPECT_EQ (h.engine.getTrackBeats (1), c.beats) << c.logLine;
        // Tagging one loop also sets the beats per bar of the whole project.
        EXPECT_EQ (h.engine.getProjectBeatsPerBar(), c.beatsPerBar) << c.logLine;
        EXPECT_TRUE (mark.contains (c.logLine)) << mark.lines().joinIntoString ("\n");
        EXPECT_TRUE (Access::projectDirty (*h)) << c.logLine;
    }
}

TEST (MainComponentPopups, ApplyClosesOnlyTheCallOutThatHoldsTheBarsPopup)
{
    HostedMain h;
    recordLoop (h.engine, 0, 4800);
    auto content = Access::buildBarsPopup (*h, 0);

    // With a parent the box becomes its child instead of a desktop window, so this test needs no
    // display. The box refers to the content without owning it, so the content is declared first
    // and outlives it.
    juce::Component desk;
    desk.setBounds (0, 0, 800, 600);
    juce::CallOutBox box (*content, { 300, 300, 20, 20 }, &desk);
    box.enterModalState (false);

    // A question open at the same time, such as a save prompt, keeps waiting for its answer.
    juce::Component question;
    desk.addAndMakeVisible (question);
    // Counts the answers to the question. It has to stay 0 until the test itself closes the
    // question.
    int answers = 0;
    // Entered after the box, so the question is the foremost modal component. An Apply that closed
    // whatever is foremost would close the question and leave the bars popup open.
    question.enterModalState (false, juce::ModalCallbackFunction::create ([&answers] (int) { ++answers; }));

    content->applyButton.onClick();
    // Dismissing a call-out box only posts a message, so the box is still modal right after the
    // click. Passing false asks whether it is modal anywhere in the stack, not just in front.
    pumpMessagesUntil ([&box] { return ! box.isCurrentlyModal (false); });

    EXPECT_FALSE (box.isCurrentlyModal (false));
    EXPECT_TRUE (question.isCurrentlyModal (false));
    EXPECT_EQ (answers, 0);

    question.exitModalState (1);
    // The callback refers to the local counter and runs from the message loop, so the test waits
    // for it before its locals go away.
    pumpMessagesUntil ([&answers] { return answers == 1; });
}

//==============================================================================
TEST (MainComponentPopups, TrackEffectsPopupsAreTitledAndLearnByTheTrackNumber)
{
    struct Case
    {
        int index;
        const char* title;
        const char* armedLine;
    };

    // The title pads the track number to two digits while the action id does not: index 2 gives
    // "Track 03" and "track.3.". Index 11 covers a number that needs no padding.
    const Case cases[] = {
        { 2, "Track 03 effects", "Learn: armed track.3.fx.drive, press a key or send a MIDI message" },
        { 11, "Track 12 effects", "Learn: armed track.12.fx.drive, press a key or send a MIDI message" },
    };

    for (const auto& c : cases)
    {
        HostedMain h;
        // Index 11 has a tile only with twelve tracks.
        Access::setLoopTrackCount (*h, 12);
        LaunchRecorder launched (*h);

        Access::tiles (*h)[(size_t) c.index]->getFxButton().onClick();
        auto* content = launched.as<TrackEffectsPopupContent>();
        // Ends the test on a missing popup, since the lines below use the pointer.
        ASSERT_NE (content, nullptr) << c.title;

        EXPECT_EQ (launched.anchor, &Access::tiles (*h)[(size_t) c.index]->getFxButton()) << c.title;
        EXPECT_EQ (content->titleLabel.getText(), c.title);
        EXPECT_TRUE (content->liveInputShown) << c.title;
        EXPECT_EQ (content->getHeight(), TrackEffectsPopupContent::kHeight) << c.title;

        // Arming is refused while learn mode is off, even though the popup is open. The same call
        // succeeds once the mode is switched on below.
        EXPECT_FALSE (content->learn.armLearn ("fx.drive")) << "learn mode off: " << c.title;
        Access::setLearnModeActive (*h, true);
        const LogMark mark;
        EXPECT_TRUE (content->learn.armLearn ("fx.drive")) << c.title;
        EXPECT_TRUE (mark.contains (c.armedLine)) << c.title;
    }
}

TEST (MainComponentPopups, ATrackEffectsPopupOpensOnlyForATrackWithATile)
{
    HostedMain h;
    LaunchRecorder launched (*h);

    // Covers an index below the tiles, the first one after the two starting tiles, and one far
    // beyond them.
    for (const auto index : { -1, 2, 64 })
        Access::showTrackEffectsPopup (*h, index);

    EXPECT_EQ (launched.launches, 0);
    // Building gives null for a missing track instead of an empty popup, and the launch path has
    // to cope with that.
    EXPECT_EQ (Access::buildTrackEffectsPopup (*h, 2), nullptr);
}

TEST (MainComponentPopups, TrackEffectsAreStoredWithinTheirRangesAndOnlyMarkTheProject)
{
    HostedMain h;
    auto content = Access::buildTrackEffectsPopup (*h, 1);
    auto& chain = h.engine.getTrack (1)->effects;
    // Kept for the drive check below, where the value that was in force has to survive.
    const auto before = chain.getSettings();

    // Four of these values cannot be stored as given. Feedback 0.95 is cut to 0.9, delay time 7 to
    // the last step 4 and filter -1.5 to -1. The drive is not a number, so no limit applies to it
    // and the old value stays.
    TrackEffects::Settings s;
    s.delayOn = true;
    s.delayFeedback = 0.95f;
    s.delayTime = 7;
    s.filter = -1.5f;
    s.drive = std::numeric_limits<float>::quiet_NaN();
    content->onChange (s);

    const auto stored = chain.getSettings();
    EXPECT_TRUE (stored.delayOn);
    EXPECT_FLOAT_EQ (stored.delayFeedback, 0.9f);
    EXPECT_EQ (stored.delayTime, 4);
    EXPECT_FLOAT_EQ (stored.filter, -1.0f);
    EXPECT_FLOAT_EQ (stored.drive, before.drive) << "a value that is not a number is not stored";
    EXPECT_TRUE (Access::projectDirty (*h));
    // A track's effects are part of the project, so neither the live input key nor a drum machine
    // key may turn up in the settings.
    EXPECT_FALSE (AppSettings::get().containsKey ("liveInputEffects"));
    EXPECT_FALSE (AppSettings::get().containsKey ("grooveFxDelayOn"));
    EXPECT_EQ (h.engine.getTrack (0)->effects.getSettings().delayOn, false) << "another track";
}

TEST (MainComponentPopups, HearingEffectsWhileRecordingIsStoredAtOnceAndLeavesTheProjectClean)
{
    HostedMain h;
    auto content = Access::buildTrackEffectsPopup (*h, 0);

    // On comes first because a toggle button notifies only when its state changes, so asking for
    // the off state it starts in would do nothing.
    for (const auto on : { true, false })
    {
        content->liveInputToggle.setToggleState (on, juce::sendNotificationSync);

        EXPECT_EQ (h.engine.liveInputEffects.load(), on);
        EXPECT_TRUE (AppSettings::get().containsKey ("liveInputEffects"));
        // The default passed is the opposite of the expected value, so a missing or unreadable
        // entry fails the check.
        EXPECT_EQ (AppSettings::get().getBoolValue ("liveInputEffects", ! on), on);
        EXPECT_FALSE (Access::projectDirty (*h));
    }
}

TEST (MainComponentPopups, TrackEffectsFollowTheirTrackWhenItMovesAndAreDroppedOnceItIsGone)
{
    HostedMain h;
    Access::setLoopTrackCount (*h, 3);
    // The pointer identifies the track itself, whatever index it has later.
    auto* third = h.engine.getTrack (2);
    auto moved = Access::buildTrackEffectsPopup (*h, 2);

    Access::moveLoopTrack (*h, 2, 0);
    // A move reorders the tracks and keeps the objects. If the track were copied instead, the
    // checks on this pointer would mean nothing, so the test stops here.
    ASSERT_EQ (h.engine.getTrack (0), third);

    TrackEffects::Settings s;
    s.reverbOn = true;
    s.reverbMix = 0.5f;
    // The popup was built for index 2, but its track now sits at index 0. Writing by the old index
    // would change a different track.
    moved->onChange (s);

    EXPECT_TRUE (third->effects.getSettings().reverbOn);

    for (int i = 1; i < h.engine.getNumTracks(); ++i)
        EXPECT_FALSE (h.engine.getTrack (i)->effects.getSettings().reverbOn) << i;

    // The popup of a track deleted since it opened changes no track.
    auto orphaned = Access::buildTrackEffectsPopup (*h, 2);
    // After the move, index 2 holds another track than the one used above. It has no loop, and
    // removing it leaves two tracks, so the popup's index no longer exists either.
    Access::deleteEmptyTrack (*h, 2);
    ASSERT_EQ (h.engine.getNumTracks(), 2);
    // The edit and the deletion above may have marked the project, so the flag is cleared to make
    // the last check speak for the orphaned popup alone.
    Access::projectDirty (*h) = false;

    s.reverbOn = false;
    s.driveOn = true;
    orphaned->onChange (s);

    for (int i = 0; i < h.engine.getNumTracks(); ++i)
        EXPECT_FALSE (h.engine.getTrack (i)->effects.getSettings().driveOn) << i;

    EXPECT_FALSE (Access::projectDirty (*h));
}

TEST (MainComponentPopups, TheDrumMachineEffectsPopupEditsTheBusAndLeavesTheProjectClean)
{
    HostedMain h;
    LaunchRecorder launched (*h);
    Access::showGrooveEffectsPopup (*h);

    auto* content = launched.as<TrackEffectsPopupContent>();
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (launched.anchor, &Access::groovePanel (*h).fxButton);
    EXPECT_EQ (content->titleLabel.getText(), "Drum machine effects");
    EXPECT_FALSE (content->liveInputShown);
    // This popup has no switch for hearing effects while recording, so it uses the smaller height.
    EXPECT_EQ (content->getHeight(), TrackEffectsPopupContent::kHeightWithoutLiveInput);

    TrackEffects::Settings s;
    s.driveOn = true;
    s.drive = 0.7f;
    // Beyond the last step, so the bus takes 4, as a track's chain does.
    s.delayTime = 9;
    content->onChange (s);

    const auto bus = h.engine.drumMachineEffects.getSettings();
    EXPECT_TRUE (bus.driveOn);
    EXPECT_FLOAT_EQ (bus.drive, 0.7f);
    EXPECT_EQ (bus.delayTime, 4);
    // The drum machine's effects are kept in the settings and not in the project, so editing them
    // leaves nothing to save there.
    EXPECT_FALSE (Access::projectDirty (*h));

    // All eleven keys, the stored values as the bus holds them.
    auto& settings = AppSettings::get();

    for (const auto* key : { "grooveFxDriveOn", "grooveFxFilterOn", "grooveFxDelayOn", "grooveFxReverbOn", "grooveFxDrive", "grooveFxFilter",
                             "grooveFxDelayMix", "grooveFxDelayFeedback", "grooveFxDelayTime", "grooveFxReverbMix", "grooveFxReverbSize" })
        EXPECT_TRUE (settings.containsKey (key)) << key;

    EXPECT_TRUE (settings.getBoolValue ("grooveFxDriveOn", false));
    // The limited value 4 is stored, not the 9 that the popup reported.
    EXPECT_EQ (settings.getIntValue ("grooveFxDelayTime", -1), 4);

    Access::setLearnModeActive (*h, true);
    const LogMark mark;
    // Drum machine actions carry the prefix "drum." where a track's carry "track." and its number.
    EXPECT_TRUE (content->learn.armLearn ("fx.reverbToggle"));
    EXPECT_TRUE (mark.contains ("Learn: armed drum.fx.reverbToggle, press a key or send a MIDI message"));

    // This second launch replaces the content held by the recorder, so the content pointer from
    // above must not be used after it.
    Access::groovePanel (*h).onEffects();
    EXPECT_EQ (launched.launches, 2) << "the panel's FX button opens it";
}

TEST (MainComponentPopups, AnOpenEffectsPopupShowsChangesMadeElsewhereAndAppliesOnlyItsOwnEdits)
{
    struct Case
    {
        const char* name;
        const char* prefix;
        // Each case pairs a popup with the chain it edits, so one body checks the track and the
        // drum machine alike. The prefix counts tracks from 1: "track.1." belongs to index 0.
        std::function<std::unique_ptr<TrackEffectsPopupContent> (MainComponent&)> build;
        // The lambdas in the table spell out their reference return type. Left to deduction it
        // would be a value, and the test would not work on the engine's own chain.
        std::function<TrackEffects&(LoopEngine&)> chain;
    };

    const Case cases[] = {
        { "track", "track.1.", [] (MainComponent& m) { return Access::buildTrackEffectsPopup (m, 0); },
          [] (LoopEngine& e) -> TrackEffects& { return e.getTrack (0)->effects; } },
        { "drum machine", "drum.", [] (MainComponent& m) { return Access::buildGrooveEffectsPopup (m); },
          [] (LoopEngine& e) -> TrackEffects& { return e.drumMachineEffects; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        HostedMain h;
        auto content = c.build (*h);
        auto& chain = c.chain (h.engine);

        // A key bound to Drive turns it on while the popup is open: the popup shows it.
        Access::dispatcher (*h).fireActionNow (juce::String (c.prefix) + "fx.driveToggle", 1.0f);
        ASSERT_TRUE (chain.getSettings().driveOn);
        // Called by the test itself, so the result does not depend on when an open popup
        // refreshes.
        content->followCurrentSettings();
        EXPECT_TRUE (content->driveRow.toggle.getToggleState());

        // A change the popup has not shown yet survives an edit in it, as does the drive.
        auto elsewhere = chain.getSettings();
        elsewhere.reverbOn = true;
        chain.setSettings (elsewhere);

        // Item ids start at 1 and delay times at 0, so id 4 stores 3.
        content->delayTimeBox.setSelectedId (4, juce::sendNotificationSync);
        auto now = chain.getSettings();
        EXPECT_EQ (now.delayTime, 3);
        EXPECT_TRUE (now.driveOn);
        EXPECT_TRUE (now.reverbOn);
        // The edit also brought the popup up to date: it now shows the reverb that was switched on
        // behind its back.
        EXPECT_TRUE (content->reverbRow.toggle.getToggleState());

        // A record reported before the popup has caught up changes only what the user edited.
        elsewhere = chain.getSettings();
        elsewhere.filterOn = true;
        chain.setSettings (elsewhere);
        // The popup has not followed the chain since the filter came on, so this record still
        // carries the old filter state. Storing it whole would undo the filter. It differs from
        // the popup's own settings in delayMix alone, so that is the one value that may reach the
        // chain.
        auto reported = content->settings;
        reported.delayMix = 0.6f;
        content->onChange (reported);
        now = chain.getSettings();
        EXPECT_FLOAT_EQ (now.delayMix, 0.6f);
        EXPECT_TRUE (now.filterOn);
        EXPECT_TRUE (now.driveOn);
        EXPECT_TRUE (now.reverbOn);
    }
}

TEST (MainComponentPopups, TheTempoAndHarmonizerPopupsApplyOnlyWhatTheUserChanged)
{
    HostedMain h;
    auto tempo = Access::buildTempoPopup (*h);
    auto harmonizer = Access::buildHarmonizerPopup (*h);

    // Changed elsewhere while both are open.
    h.engine.clickEnabled.store (true);
    h.engine.harmonizerLevel.store (0.25f);

    // The popup read its values before the click was turned on. If it wrote all of them back for
    // this one slider, it would switch the click off again.
    tempo->clickVolumeSlider.setValue (0.8, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (h.engine.clickVolume.load(), 0.8f);
    EXPECT_TRUE (h.engine.clickEnabled.load()) << "the click turned on elsewhere stays on";

    // The slider works in percent and the engine in fractions, so 90 becomes 0.9.
    harmonizer->naturalSlider.setValue (90.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (h.engine.harmonizerNatural.load(), 0.9f);
    EXPECT_FLOAT_EQ (h.engine.harmonizerLevel.load(), 0.25f) << "the level set elsewhere stays";
}

TEST (MainComponentPopups, TheTempoAndHarmonizerPopupsShowKeyBoundChangesAndKeepThemThroughAnEdit)
{
    HostedMain h;
    auto tempo = Access::buildTempoPopup (*h);
    auto harmonizer = Access::buildHarmonizerPopup (*h);
    auto& dispatcher = Access::dispatcher (*h);

    // A key bound to the harmonizer switches it on while its popup is open: the popup shows it,
    // and an edit in the popup keeps it on.
    dispatcher.fireActionNow ("harmonizer.toggle", 1.0f);
    ASSERT_TRUE (h.engine.isHarmonizerEnabled());
    // True means that the popup still belongs to what is open and has taken over the current
    // values.
    EXPECT_TRUE (harmonizer->followCurrentSettings());
    EXPECT_TRUE (harmonizer->harmonizerToggle.getToggleState());

    // The popup is deliberately not told about this level. The edit below has to fetch it before
    // writing, or the popup's older level would replace 0.75.
    dispatcher.fireActionNow ("harmonizer.level", 0.75f);
    harmonizer->naturalSlider.setValue (90.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (h.engine.harmonizerNatural.load(), 0.9f);
    EXPECT_TRUE (h.engine.isHarmonizerEnabled());
    EXPECT_FLOAT_EQ (h.engine.harmonizerLevel.load(), 0.75f);
    EXPECT_DOUBLE_EQ (harmonizer->levelSlider.getValue(), 0.75) << "the edit took the level in first";

    // The drum machine's key gives the empty project a tempo: the tempo popup shows it, and an
    // edit in the popup keeps it.
    dispatcher.fireActionNow ("drum.startStop", 1.0f);
    // Read from the engine and not written out, so the test holds whatever tempo the drum machine
    // picks. A tempo of 0 means that none is set.
    const auto bpm = h.engine.tempoBpm.load();
    ASSERT_GT (bpm, 0.0);
    EXPECT_TRUE (tempo->followCurrentState());
    EXPECT_TRUE (tempo->tempoToggle.getToggleState());
    EXPECT_TRUE (tempo->bpmSlider.isEnabled());
    EXPECT_DOUBLE_EQ (tempo->bpmSlider.getValue(), bpm);

    // Changes the beats per bar alone; the tempo that came from the key has to stay as it is.
    tempo->beatsSlider.setValue (3.0, juce::sendNotificationSync);
    EXPECT_EQ (h.engine.getProjectBeatsPerBar(), 3);
    EXPECT_DOUBLE_EQ (h.engine.tempoBpm.load(), bpm);

    // A loop recorded while it is open locks the tempo in the popup.
    recordLoop (h.engine, 0, 48000);
    // A recorded loop fixes the tempo, so the slider that the drum machine's key had just enabled
    // is disabled again and the note appears.
    EXPECT_TRUE (tempo->followCurrentState());
    EXPECT_TRUE (tempo->loopsRecorded);
    EXPECT_FALSE (tempo->bpmSlider.isEnabled());
    EXPECT_TRUE (tempo->noteLabel.isVisible());
}

TEST (MainComponentPopups, APopupOpenWhenItsTrackGoesOrTheProjectIsReplacedWritesNothing)
{
    struct Case
    {
        const char* name;
        // Runs while the five popups built below are still held by the test, as if they were open
        // on the screen.
        std::function<void (MainComponent&)> replace;
    };

    // In the first case the popups' own track survives and only shifts from index 1 to 0. An
    // effects popup follows its track through a move, but a deletion ends it all the same, and the
    // tempo, harmonizer and drum machine popups end with it.
    const Case cases[] = {
        { "the track before it deleted", [] (MainComponent& m) { Access::deleteEmptyTrack (m, 0); } },
        { "a new project", [] (MainComponent& m) { Access::startNewProject (m); } },
        { "a fresh scratch project", [] (MainComponent& m) { Access::enterFreshScratch (m); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        HostedMain h;
        Access::setLoopTrackCount (*h, 3);
        // Track 0 stays without a loop so that it can be deleted as an empty track. The loops on
        // the other two give the bars popup a track to tag.
        recordLoop (h.engine, 1, 48000);
        recordLoop (h.engine, 2, 48000);
        auto effects = Access::buildTrackEffectsPopup (*h, 1);
        auto bars = Access::buildBarsPopup (*h, 1);
        auto tempo = Access::buildTempoPopup (*h);
        auto harmonizer = Access::buildHarmonizerPopup (*h);
        auto drums = Access::buildGrooveEffectsPopup (*h);

        c.replace (*h);
        // Replacing the project may leave the flag set, and the check at the end is about the
        // popups alone.
        Access::projectDirty (*h) = false;
        // The baselines are taken after the replacement, since that may itself change the drum
        // machine's effects and the tags.
        const auto drumsBefore = h.engine.drumMachineEffects.getSettings();
        std::vector<int> beatsBefore;

        for (int i = 0; i < h.engine.getNumTracks(); ++i)
            beatsBefore.push_back (h.engine.getTrackBeats (i));

        // False tells the popup that it no longer has anything to follow.
        EXPECT_FALSE (effects->followCurrentSettings());
        auto s = effects->settings;
        s.driveOn = true;
        // Both ways in are tried: the callback with a ready record, and a control that goes
        // through the popup's own handling.
        effects->onChange (s);
        effects->driveRow.toggle.setToggleState (true, juce::sendNotificationSync);
        // Two bars of three would tag six beats if the popup still reached a track.
        bars->onApply (2.0, 3);
        tempo->clickVolumeSlider.setValue (0.9, juce::sendNotificationSync);
        harmonizer->naturalSlider.setValue (95.0, juce::sendNotificationSync);
        drums->driveRow.toggle.setToggleState (true, juce::sendNotificationSync);

        for (int i = 0; i < h.engine.getNumTracks(); ++i)
        {
            EXPECT_FALSE (h.engine.getTrack (i)->effects.getSettings().driveOn) << i;
            EXPECT_EQ (h.engine.getTrackBeats (i), beatsBefore[(size_t) i]) << i;
        }

        // These checks rely on 0.9 and 0.95 differing from what the engine already holds, so new
        // defaults with those values would need other numbers here.
        EXPECT_NE (h.engine.clickVolume.load(), 0.9f);
        EXPECT_NE (h.engine.harmonizerNatural.load(), 0.95f);
        EXPECT_EQ (h.engine.drumMachineEffects.getSettings(), drumsBefore);
        EXPECT_FALSE (Access::projectDirty (*h));
    }
}

//==============================================================================
TEST (MainComponentPopups, TheHarmonizerPopupOffersTheVisibleInputsAndKeepsTheOneInUse)
{
    struct Case
    {
        const char* name;
        juce::StringArray channels, hidden;
        // A single channel is its index from 0. A stereo pair is encoded by stereoPairSourceValue,
        // so both kinds of input fit into one number.
        int voiceInput;
        juce::StringArray items;
        juce::String selected;
    };

    // Pairs are made of neighbouring channels, so three channels give one pair and "In 3" has no
    // partner. Hidden inputs are left out unless one is in use: "In 2" is hidden but is the voice
    // input, so it stays and is selected, while "In 3" and "Stereo 3/4" go.
    const Case cases[] = {
        { "three channels", { "In 1", "In 2", "In 3" }, {}, 0, { "In 1", "In 2", "In 3", "Stereo 1/2" }, "In 1" },
        { "hidden channels and a hidden pair",
          { "In 1", "In 2", "In 3", "In 4" },
          { "In 2", "In 3", "Stereo 3/4" },
          1,
          { "In 1", "In 2", "In 4", "Stereo 1/2" },
          "In 2" },
        { "the hidden pair in use", { "In 1", "In 2" }, { "Stereo 1/2" }, LoopEngine::stereoPairSourceValue (0), { "In 1", "In 2", "Stereo 1/2" }, "Stereo 1/2" },
        { "no audio device", {}, {}, 0, {}, {} },
    };

    for (const auto& c : cases)
    {
        HostedMain h;
        h.backend.inputDeviceName = "Card";
        h.backend.activeInputNames = c.channels;
        h.engine.harmonizerInput = c.voiceInput;

        juce::StringArray keys;

        // A hidden input is stored under its device and its port text, so the keys have to name
        // the same device as the backend above.
        for (const auto& text : c.hidden)
            keys.add (bramble::audioInputPortKey ("Card", text));

        // Written even when the list is empty, which overwrites the hidden inputs of the previous
        // case.
        AppSettings::get().setValue ("hiddenAudioInputs", bramble::formatHiddenPortList (keys));

        const auto content = Access::buildHarmonizerPopup (*h);

        EXPECT_EQ (itemTexts (content->voiceBox).joinIntoString ("|"), c.items.joinIntoString ("|")) << c.name;
        EXPECT_EQ (content->voiceBox.getText(), c.selected) << c.name;
    }
}

TEST (MainComponentPopups, TheHarmonizerPopupListsTheVisibleKeyboardsAndKeepsAnAbsentOneUntilAPick)
{
    struct Case
    {
        // The device's identifier, not its name. An empty one stands for any MIDI input.
        const char* device;
        juce::StringArray items;
        juce::String selected;
    };

    // "b" and "c" are both hidden, but "c" is listed while it is in use. A device that is not
    // attached cannot be listed, so the box falls back to the first item although the engine still
    // names "gone".
    const Case cases[] = {
        { "", { "Any MIDI input", "Keys A" }, "Any MIDI input" },
        { "c", { "Any MIDI input", "Keys A", "Pads C" }, "Pads C" },
        { "gone", { "Any MIDI input", "Keys A" }, "Any MIDI input" },
    };

    for (const auto& c : cases)
    {
        // Cleared before the main component is built, so the keyboard stored by the previous case
        // cannot be picked up.
        AppSettings::get().clear();
        HostedMain h;
        // Supplies a fixed set of devices, so the result does not depend on what is attached to
        // the machine.
        Access::midiDevices (*h).setListers (
            [] {
                juce::Array<juce::MidiDeviceInfo> devices;
                devices.add ({ "Keys A", "a" });
                devices.add ({ "Keys B", "b" });
                devices.add ({ "Pads C", "c" });
                return devices;
            },
            {});
        AppSettings::get().setValue ("hiddenMidiInputs", bramble::formatHiddenPortList ({ "b", "c" }));
        h.engine.setHarmonizerMidiDevice (c.device);

        const auto content = Access::buildHarmonizerPopup (*h);

        EXPECT_EQ (itemTexts (content->keyboardBox).joinIntoString ("|"), c.items.joinIntoString ("|")) << c.device;
        EXPECT_EQ (content->keyboardBox.getText(), c.selected) << c.device;

        // Another change keeps the device the settings name.
        content->levelSlider.setValue (1.5, juce::sendNotificationSync);

        // For "gone" the box shows "Any MIDI input". Writing that back along with the level would
        // lose the chosen keyboard, which should work again once it is attached.
        EXPECT_EQ (h.engine.getHarmonizerMidiDevice(), juce::String (c.device));
        EXPECT_EQ (AppSettings::get().getValue ("harmonizerMidiDevice"), juce::String (c.device));
        EXPECT_FLOAT_EQ (h.engine.harmonizerLevel.load(), 1.5f) << "applied at once";
    }
}

TEST (MainComponentPopups, TheHarmonizerStatusSaysWhatItHearsAndWhetherKeysAreHeld)
{
    struct Case
    {
        bool on;
        float hz;
        bool keyHeld;
        const char* text;
    };

    // Off hides everything else, even a pitch and a held key, and 0 Hz stands for no pitch. The
    // note is the nearest one: 261.6 Hz lies just under middle C, and 69 + 12 * log2 (261.6 / 440)
    // is about 59.998. Rounding gives note 60, C4, where cutting off would give B3. 16.35 Hz tests
    // the same at C0.
    const Case cases[] = {
        { false, 440.0f, true, "Off" },
        { true, 440.0f, false, "Voice: A4, no keys held" },
        { true, 261.6f, true, "Voice: C4, keys held" },
        { true, 27.5f, false, "Voice: A0, no keys held" },
        { true, 16.35f, false, "Voice: C0, no keys held" },
        { true, 0.0f, false, "Voice: no pitch heard, no keys held" },
    };

    for (const auto& c : cases)
    {
        HostedMain h;
        h.engine.setHarmonizerEnabled (c.on);
        // Set directly, so the test needs no audio to detect a pitch in.
        h.engine.harmonizer.detectedHz = c.hz;

        if (c.keyHeld)
            h.engine.harmonizer.noteOn (60);

        EXPECT_EQ (Access::harmonizerStatusText (*h), c.text);
    }
}

TEST (MainComponentPopups, TheHarmonizerButtonOpensThePopupAtItself)
{
    HostedMain h;
    LaunchRecorder launched (*h);

    Access::harmonizerButton (*h).onClick();

    ASSERT_NE (launched.as<HarmonizerPopupContent>(), nullptr);
    EXPECT_EQ (launched.anchor, &Access::harmonizerButton (*h));
}

//==============================================================================
TEST (MainComponentPopups, TheLayoutPopupShowsThePanelSideThePerRowValueAndTheRowHeight)
{
    using PadSplit = Access::PadSplit;

    struct Case
    {
        bool visible;
        PadSplit side;
        // The cell of the side picker: 0 hides the panel, then come left, top, bottom and right. A
        // hidden panel shows cell 0 whatever side it last had.
        int cell;
    };

    const Case cases[] = {
        { false, PadSplit::Left, 0 },
        { true, PadSplit::Left, 1 },
        { true, PadSplit::Top, 2 },
        { true, PadSplit::Bottom, 3 },
        { true, PadSplit::Right, 4 },
    };

    for (const auto& c : cases)
    {
        HostedMain h;
        Access::setPadPanel (*h, c.visible, c.side, 0.4f);
        LaunchRecorder launched (*h);

        Access::layoutButton (*h).onClick();
        auto* content = launched.as<GridDensityPopupContent>();
        ASSERT_NE (content, nullptr);

        EXPECT_EQ (launched.anchor, &Access::layoutButton (*h));
        EXPECT_EQ (content->sidePicker.getSelected(), c.cell) << c.cell;
        EXPECT_TRUE (content->perRowSlider.isVisible());
    }

    HostedMain h;
    // Set without notification, so the popup has to read the sliders themselves and not something
    // their change callback would have updated.
    Access::tracksPerRowSlider (*h).setValue (5, juce::dontSendNotification);
    Access::rowHeightSlider (*h).setValue (400, juce::dontSendNotification);
    // Compact windows have their own tracks per row, kept apart from the slider used in wide ones.
    Access::tracksPerRowCompact (*h) = 2;

    EXPECT_EQ (Access::buildGridDensityPopup (*h)->perRowSlider.getValue(), 5.0) << "wide";
    EXPECT_EQ (Access::buildGridDensityPopup (*h)->rowHeightSlider.getValue(), 400.0);

    // At this width the window counts as compact. The popup is built anew because it reads the
    // value to show when it is built.
    h.main->setSize (700, 760);
    EXPECT_EQ (Access::buildGridDensityPopup (*h)->perRowSlider.getValue(), 2.0) << "compact";
}

TEST (MainComponentPopups, PickingASideInTheLayoutPopupMovesOrHidesThePadPanel)
{
    using PadSplit = Access::PadSplit;

    struct Case
    {
        int cell;
        bool visible;
        PadSplit side;
        // The stored number follows another order than the cells: bottom 0, right 1, top 2, left
        // 3. Existing settings depend on these numbers, so the two orders must not be mixed up.
        int stored;
        const char* logLine;
    };

    // Before each pick the panel shows on the right, "padSplitOrientation" 1.
    const Case cases[] = {
        { 1, true, PadSplit::Left, 3, "Pads: Left" },
        { 2, true, PadSplit::Top, 2, "Pads: Top" },
        { 3, true, PadSplit::Bottom, 0, "Pads: Bottom" },
        { 4, true, PadSplit::Right, 1, "Pads: Right" },
        { 0, false, PadSplit::Right, 1, nullptr },
    };

    for (const auto& c : cases)
    {
        HostedMain h (false);
        Access::setPadPanel (*h, true, PadSplit::Right, 0.4f);
        // Gives the setting a known start. Hiding the panel has to leave it at 1, so the panel can
        // come back on the same side.
        AppSettings::get().setValue ("padSplitOrientation", 1);
        auto content = Access::buildGridDensityPopup (*h);

        const LogMark mark;
        // Cell 4 picks the side the panel already has, and the log line is still expected.
        content->sidePicker.onPick (c.cell);

        EXPECT_EQ (Access::padGridVisible (*h), c.visible) << c.cell;
        EXPECT_EQ (Access::padSplit (*h), c.side) << c.cell;
        EXPECT_EQ (AppSettings::get().getIntValue ("padSplitOrientation", -1), c.stored) << c.cell;
        // The default is true, so the hidden case passes only if false was really stored.
        EXPECT_EQ (AppSettings::get().getBoolValue ("padGridVisible", true), c.visible) << c.cell;

        if (c.logLine != nullptr)
        {
            EXPECT_TRUE (mark.contains (c.logLine)) << c.cell;
        }
        else
        {
            // Hiding is not a move to a side, so no line naming a side may appear.
            EXPECT_FALSE (mark.lines().joinIntoString ("\n").contains ("Pads: ")) << c.cell;
        }
    }
}

TEST (MainComponentPopups, TheLayoutPopupsRowsLayTheGridOutAtOnce)
{
    HostedMain h;
    h.main->setSize (1200, 760);
    auto content = Access::buildGridDensityPopup (*h);

    // The callbacks are called directly, and the checks follow without pumping messages, so the
    // new layout has to be in force when they return.
    content->onRowHeight (450);
    EXPECT_EQ (Access::rowHeight (*h), 450);
    EXPECT_EQ (AppSettings::get().getIntValue ("rowHeight"), 450);

    content->onPerRow (5);
    EXPECT_EQ (Access::tracksPerRow (*h), 5) << "wide: the slider";
    EXPECT_EQ (AppSettings::get().getIntValue ("tracksPerRow"), 5);

    // In a compact window only the compact value changes.
    h.main->setSize (700, 760);
    content->onPerRow (2);
    EXPECT_EQ (Access::tracksPerRowCompact (*h), 2);
    EXPECT_EQ (AppSettings::get().getIntValue ("tracksPerRowCompact"), 2);
    // The wide value survives the pick made in the compact window, so widening the window again
    // brings back five per row.
    EXPECT_EQ (Access::tracksPerRowSlider (*h).getValue(), 5.0);
    // The effective value follows the window: the same getter gave the slider's 5 while the window
    // was wide.
    EXPECT_EQ (Access::tracksPerRow (*h), 2);
}

//==============================================================================
TEST (MainComponentPopups, APopupMovedAfterTheMainWindowClosedDoesNothing)
{
    HostedMain h;
    recordLoop (h.engine, 0, 4800);

    auto tempo = Access::buildTempoPopup (*h);
    auto bars = Access::buildBarsPopup (*h, 0);
    auto trackFx = Access::buildTrackEffectsPopup (*h, 0);
    auto drumFx = Access::buildGrooveEffectsPopup (*h);
    auto harmonizer = Access::buildHarmonizerPopup (*h);
    auto layout = Access::buildGridDensityPopup (*h);

    // Destroys the main component while the engine and the six popups live on. Their callbacks
    // must notice that it is gone before they touch it.
    h.main.reset();
    // Cleared after the main component is gone, so the count at the end includes nothing that it
    // stored while it was alive or closing.
    AppSettings::get().clear();
    const LogMark mark;

    tempo->tempoToggle.setToggleState (true, juce::sendNotificationSync);
    bars->applyButton.onClick();
    trackFx->allOffButton.onClick();
    trackFx->liveInputToggle.setToggleState (true, juce::sendNotificationSync);
    drumFx->allOffButton.onClick();
    harmonizer->harmonizerToggle.setToggleState (true, juce::sendNotificationSync);
    layout->sidePicker.onPick (2);
    layout->onRowHeight (300);
    layout->onPerRow (3);
    layout->onEditTracks();
    EXPECT_FALSE (trackFx->learn.armLearn ("fx.drive"));

    // With nobody left to ask, the status falls back to the text for a harmonizer that is off.
    EXPECT_EQ (harmonizer->statusText(), "Off");
    EXPECT_EQ (h.engine.tempoBpm.load(), 0.0);
    EXPECT_EQ (h.engine.getTrackBeats (0), 0);
    EXPECT_FALSE (h.engine.liveInputEffects.load());
    EXPECT_FALSE (h.engine.isHarmonizerEnabled());
    // The picks and edits above would store several keys if one of them still got through.
    EXPECT_EQ (AppSettings::get().getAllProperties().size(), 0);
    EXPECT_TRUE (mark.lines().isEmpty()) << mark.lines().joinIntoString ("\n");
}

//==============================================================================
namespace
{
// Finds boxes that are desktop windows of their own; one placed inside a parent component is not
// seen. The pointers own nothing and go stale when a box closes, so callers ask again after
// running messages.
std::vector<juce::CallOutBox*> openCallOuts()
{
    std::vector<juce::CallOutBox*> boxes;
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i)))
            boxes.push_back (box);

    return boxes;
}

/** The main component on the desktop, with a recorded loop on its first track. */
struct ShownMain
{
    ShownMain()
    {
        h.main->setSize (1200, 800);
        h.main->addToDesktop (0);
        h.main->setVisible (true);
        recordLoop (h.engine, 0, 4800);
        // The loop, its state and the panel's mode are in place before the tick, which lets the
        // main component take them in. The messages are run afterwards, so the tests find the
        // badge and the drum machine's button showing.
        h.engine.getTrack (0)->state = LoopStateMachine::State::Playing;
        Access::setPadPanelMode (*h, Access::PadPanelMode::DrumMachine);
        Access::setPadGridVisible (*h, true);
        Access::tick (*h);
        runPendingMessages();
    }

    ~ShownMain()
    {
        // Runs before the main component member is destroyed, so no box outlives the button it
        // points at. It also clears up when a failed ASSERT leaves a test early. Since dismiss
        // only posts a message, the wait below is needed.
        for (auto* box : openCallOuts())
            box->dismiss();

        pumpMessagesUntil ([] { return openCallOuts().empty(); });
    }

    HostedMain h;
};

template <typename Content>
bool holds (juce::CallOutBox& box)
{
    // A call-out box adds its content as its first child, so that child tells which popup it
    // holds.
    return box.getNumChildComponents() > 0 && dynamic_cast<Content*> (box.getChildComponent (0)) != nullptr;
}
} // namespace

TEST (MainComponentPopupsOnDisplay, EachPopupOpensInACallOutAtItsButtonAndEscapeClosesIt)
{
    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "call-out boxes need an X server";

    struct Case
    {
        const char* name;
        // Looked up from a fresh main component in each case, because the buttons live and die
        // with it.
        std::function<juce::Button&(MainComponent&)> button;
        std::function<bool (juce::CallOutBox&)> holdsContent;
    };

    // The bars badge is taken from the first tile, the one with a loop. The effects button comes
    // from the second, which shows that its popup needs no recording.
    const Case cases[] = {
        { "tempo", [] (MainComponent& m) -> juce::Button& { return Access::tempoButton (m); }, holds<TempoPopupContent> },
        { "harmonizer", [] (MainComponent& m) -> juce::Button& { return Access::harmonizerButton (m); }, holds<HarmonizerPopupContent> },
        { "layout", [] (MainComponent& m) -> juce::Button& { return Access::layoutButton (m); }, holds<GridDensityPopupContent> },
        { "bars", [] (MainComponent& m) -> juce::Button& { return Access::tiles (m)[0]->getBarsBadge(); }, holds<BarsPopupContent> },
        { "track effects", [] (MainComponent& m) -> juce::Button& { return Access::tiles (m)[1]->getFxButton(); }, holds<TrackEffectsPopupContent> },
        { "drum machine effects", [] (MainComponent& m) -> juce::Button& { return Access::groovePanel (m).fxButton; },
          holds<TrackEffectsPopupContent> },
    };

    for (const auto& c : cases)
    {
        ShownMain shown;
        auto& button = c.button (*shown.h);
        // A hidden button would still run its onClick, so this makes sure that a user could reach
        // it.
        ASSERT_TRUE (button.isShowing()) << c.name;

        button.onClick();
        pumpMessagesUntil ([] { return ! openCallOuts().empty(); });

        const auto boxes = openCallOuts();
        ASSERT_EQ (boxes.size(), 1u) << c.name;
        auto& box = *boxes.front();
        EXPECT_TRUE (c.holdsContent (box)) << c.name;
        EXPECT_TRUE (box.isCurrentlyModal (false)) << c.name;

        // The arrow points at the button: the box lies beside it, touching its expanded area.
        const auto anchor = button.getScreenBounds();
        // Either side of the button will do, since a call-out box chooses its place by the room
        // around the button. The margin of 40 leaves space for the arrow and border.
        EXPECT_TRUE (box.getScreenBounds().intersects (anchor.expanded (40))) << c.name << ": box " << box.getScreenBounds().toString()
                                                                              << ", button " << anchor.toString();

        // The key goes straight to the box, so the test does not depend on which window the
        // desktop gives the focus.
        box.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        pumpMessagesUntil ([] { return openCallOuts().empty(); });
        EXPECT_TRUE (openCallOuts().empty()) << c.name;
    }
}

TEST (MainComponentPopupsOnDisplay, PopupsCloseWhenTheProjectIsReplacedOrATrackGoes)
{
    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "call-out boxes need an X server";

    struct Case
    {
        const char* name;
        std::function<void (MainComponent&)> replace;
    };

    // Deleting the second track removes the one whose effects are open. The tempo box belongs to
    // no track but has to close as well.
    const Case cases[] = {
        { "a track deleted", [] (MainComponent& m) { Access::deleteEmptyTrack (m, 1); } },
        { "a new project", [] (MainComponent& m) { Access::startNewProject (m); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ShownMain shown;
        auto& main = *shown.h;
        Access::tiles (main)[1]->getFxButton().onClick();
        // Waits for the first box before asking for the second, so the two do not get mixed up.
        // Calling onClick directly also keeps the first one open, where a real click outside it
        // would dismiss it.
        pumpMessagesUntil ([] { return openCallOuts().size() == 1; });
        Access::tempoButton (main).onClick();
        pumpMessagesUntil ([] { return openCallOuts().size() == 2; });
        ASSERT_EQ (openCallOuts().size(), 2u);

        c.replace (main);
        pumpMessagesUntil ([] { return openCallOuts().empty(); });
        EXPECT_TRUE (openCallOuts().empty());
    }
}

TEST (MainComponentPopupsOnDisplay, ApplyClosesOnlyTheBarsCallOut)
{
    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "call-out boxes need an X server";

    ShownMain shown;
    auto& main = *shown.h;

    Access::tempoButton (main).onClick();
    pumpMessagesUntil ([] { return openCallOuts().size() == 1; });
    Access::tiles (main)[0]->getBarsBadge().onClick();
    pumpMessagesUntil ([] { return openCallOuts().size() == 2; });

    auto boxes = openCallOuts();
    ASSERT_EQ (boxes.size(), 2u);
    // The order of the desktop's windows is not relied on, so the boxes are told apart by their
    // content.
    auto* barsBox = holds<BarsPopupContent> (*boxes[0]) ? boxes[0] : boxes[1];
    auto* tempoBox = barsBox == boxes[0] ? boxes[1] : boxes[0];
    ASSERT_TRUE (holds<TempoPopupContent> (*tempoBox));

    // triggerClick posts the click, so it is handled in the message loop below, much as a user's
    // click would be.
    dynamic_cast<BarsPopupContent*> (barsBox->getChildComponent (0))->applyButton.triggerClick();
    pumpMessagesUntil ([] { return openCallOuts().size() == 1; });

    // The bars box is gone by now, so the list is fetched again and its old pointer is not used.
    boxes = openCallOuts();
    ASSERT_EQ (boxes.size(), 1u);
    EXPECT_EQ (boxes.front(), tempoBox);
    EXPECT_TRUE (tempoBox->isCurrentlyModal (false));
    // The sliders were left at their opening values, one bar of four beats, so Apply tags four.
    EXPECT_EQ (shown.h.engine.getTrackBeats (0), 4);
}
