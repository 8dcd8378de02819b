/*
 * Drives a real main component on top of an engine and a recording backend, and checks how it is
 * built, used and torn down. HostedMain owns all three; resetting its main pointer destroys the
 * component while engine and backend stay, which is how the teardown tests look at what is left
 * behind. Actions go in through the dispatcher, a key press or a tile, and come out as request
 * flags on the engine's tracks, label texts, log lines and stored settings. AppSettings is one
 * shared object, so tests that depend on stored keys clear or set them before the component is
 * built, because it reads them while being constructed.
 */
#include "MainComponentFixture.h"

#include "core/AppSettings.h"
#include "ui/MessageWaits.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{

using Access = MainComponentTestAccess;
using bramble::test::HostedMain;
using bramble::test::LogMark;

// Pass the prefix with its closing dot: "track.1." leaves out the actions of a track 10, which
// "track.1" would count too.
int countRegistered (MainComponent& main, const juce::String& prefix)
{
    int count = 0;

    for (const auto& id : Access::dispatcher (main).getRegisteredActions())
        count += id.startsWith (prefix) ? 1 : 0;

    return count;
}

//==============================================================================
TEST (MainComponentLifecycle, TeardownStopsTheCallbackThenTheInputsThenTheDevice)
{
    // Both rounds expect the same three calls, so teardown must not depend on audio ever having
    // been started.
    for (const bool opened : { true, false })
    {
        HostedMain h;

        if (opened)
            h.main->startAudioInitialisation ({});

        const LogMark mark;
        // Drops the calls made by construction and start-up, so that the list compared below holds
        // teardown alone.
        h.backend.calls.clear();
        h.main = nullptr;

        EXPECT_EQ (h.backend.calls, juce::StringArray ({ "unregisterCallback", "teardownMidiInputs", "closeDevice" })) << "opened " << opened;
        EXPECT_TRUE (mark.contains ("Shutting down audio device"));
        // The backend outlives the component here. A hook still set would call into a destroyed
        // object, so both must be empty again.
        EXPECT_EQ (h.backend.onLog, nullptr);
        EXPECT_EQ (h.backend.calibratedLatencySamples, nullptr);
    }
}

TEST (MainComponentLifecycle, AMidiActionQueuedBeforeDestructionDoesNothingAfterIt)
{
    HostedMain h;
    auto& dispatcher = Access::dispatcher (*h);
    const auto note = juce::MidiMessage::noteOn (1, 60, 0.8f);

    // Arming makes the next note bind itself to the tap instead of firing it. The mapping has to
    // exist before the real check, otherwise the later note would do nothing for the wrong reason;
    // hence the ASSERT on the count.
    dispatcher.armLearn ("track.1.tap");
    dispatcher.handleIncomingMidiMessage (note, "dev", "Device");
    EXPECT_TRUE (bramble::test::runPendingMessages());
    ASSERT_EQ (dispatcher.getMappingCount(), 1);

    // Through the engine, as a MIDI input delivers it: the tap is posted, then the window goes.
    h.engine.consumeMidiInputMessage (note, "dev", "Device");
    // The message loop has not run since the note came in, so the tap is still queued when the
    // component goes. Running the loop afterwards delivers it with no component left to act on.
    h.main = nullptr;
    EXPECT_TRUE (bramble::test::runPendingMessages());

    EXPECT_FALSE (h.engine.getTrack (0)->pressRequest.load());

    // The engine no longer reaches a dispatcher at all.
    h.engine.consumeMidiInputMessage (note, "dev", "Device");
    EXPECT_TRUE (bramble::test::runPendingMessages());
    EXPECT_FALSE (h.engine.getTrack (0)->pressRequest.load());
}

TEST (MainComponentLifecycle, ASecondComponentOnTheSameEngineKeepsItsTracks)
{
    HostedMain h;
    EXPECT_EQ (h.engine.getNumTracks(), 2);
    EXPECT_EQ (Access::tiles (*h).size(), 2u);

    h.main = nullptr;
    // Added straight to the engine while no component exists, so the third tile and its actions
    // can only come from the new component reading the engine. Had it added its own two starting
    // tracks again, the count would be 5 rather than 3.
    h.engine.addTrack();
    h.make();

    EXPECT_EQ (h.engine.getNumTracks(), 3);
    EXPECT_EQ (Access::tiles (*h).size(), 3u);
    EXPECT_EQ (countRegistered (*h, "track.3."), 14);
}

TEST (MainComponentLifecycle, OnlyANormalStartTicksAndSeedsTheDefaultKeys)
{
    struct Case
    {
        // ticks is whether the component's timer runs after construction, seeded whether the
        // default keys were written to the settings.
        bool screenshotMode, ticks, seeded;
    };

    for (const auto& c : { Case { true, false, false }, Case { false, true, true } })
    {
        // The settings outlive each round. Without this, keys seeded by one start could be taken
        // for the work of the next.
        AppSettings::get().clear();
        HostedMain h (c.screenshotMode);

        EXPECT_EQ (Access::isTicking (*h), c.ticks) << "screenshot " << c.screenshotMode;
        EXPECT_EQ (AppSettings::get().getBoolValue ("keyboardDefaultsSeeded"), c.seeded);
        EXPECT_EQ (AppSettings::get().containsKey ("keyboardMappings"), c.seeded);
        EXPECT_EQ (h.main->getWidth(), 980);
        EXPECT_EQ (h.main->getHeight(), 760);
    }
}

TEST (MainComponentLifecycle, TwoTilesEachRegisterSixTrackAndEightEffectActions)
{
    const LogMark mark;
    HostedMain h;

    // Construction logs one line per starting track before its own closing line, so the tracks are
    // in place by the time it reports itself created.
    EXPECT_TRUE (mark.containsInOrder ({ "Added loop track 1", "Added loop track 2", "Main component created" }));

    const juce::StringArray trackIds { "track.2.tap", "track.2.stop", "track.2.clear", "track.2.muteToggle", "track.2.undo", "track.2.gain" };
    const auto registered = Access::dispatcher (*h).getRegisteredActions();

    for (const auto& id : trackIds)
        EXPECT_TRUE (registered.contains (id)) << id;

    // Each effect brings two actions, its amount and its toggle: 4 x 2 = 8, and with the six track
    // actions above that makes the 14 counted per track below.
    for (const auto* effect : { "drive", "filter", "delay", "reverb" })
    {
        EXPECT_TRUE (registered.contains ("track.2.fx." + juce::String (effect)));
        EXPECT_TRUE (registered.contains ("track.2.fx." + juce::String (effect) + "Toggle"));
    }

    EXPECT_EQ (countRegistered (*h, "track.1."), 14);
    EXPECT_EQ (countRegistered (*h, "track.2."), 14);

    // Removing a tile has to take its 14 actions out of the dispatcher as well, since they would
    // otherwise still lead to a control that is gone. Track 1 must keep its own.
    Access::removeLastTrackControl (*h);
    EXPECT_EQ (countRegistered (*h, "track.2."), 0);
    EXPECT_EQ (countRegistered (*h, "track.1."), 14);
    EXPECT_EQ (Access::tiles (*h).size(), 1u);
    EXPECT_EQ (Access::grid (*h).getNumChildComponents(), 3) << "the remaining tile, the hidden overlay and the add-track tile";
}

TEST (MainComponentLifecycle, TileActionsReachTheirTrackAndMarkTheProjectAsTheyShould)
{
    struct Case
    {
        const char* id;
        float value;
        std::function<bool (LoopTrack&)> done;
        // Whether the action counts as a change to the project, which shows as the star after the
        // name. Of these actions stop is the exception: it asks the track to halt and leaves the
        // project as it was.
        bool marksDirty;
    };

    // Values arrive as 0 to 1 and are scaled by the action. Gain doubles them, so 0.5 gives 1.0
    // and 1.0 gives 2.0; the filter runs from -1, so 0.0 gives -1.0, and moving it also switches
    // the filter on.
    const std::vector<Case> cases {
        { "track.2.tap", 1.0f, [] (LoopTrack& t) { return t.pressRequest.load(); }, true },
        { "track.2.stop", 1.0f, [] (LoopTrack& t) { return t.stopRequest.load(); }, false },
        { "track.2.clear", 1.0f, [] (LoopTrack& t) { return t.clearRequest.load(); }, true },
        { "track.2.undo", 1.0f, [] (LoopTrack& t) { return t.undoRequest.load(); }, true },
        { "track.2.muteToggle", 1.0f, [] (LoopTrack& t) { return t.muted.load(); }, true },
        { "track.2.gain", 0.5f, [] (LoopTrack& t) { return t.gain.load() == 1.0f; }, true },
        { "track.2.gain", 1.0f, [] (LoopTrack& t) { return t.gain.load() == 2.0f; }, true },
        { "track.2.fx.filter", 0.0f, [] (LoopTrack& t) { return t.effects.getSettings().filterOn && t.effects.getSettings().filter == -1.0f; }, true },
        { "track.2.fx.reverbToggle", 1.0f, [] (LoopTrack& t) { return t.effects.getSettings().reverbOn; }, true },
    };

    for (const auto& c : cases)
    {
        // A fresh component for each case: a star or a request flag left by an earlier action
        // would make the next check pass by itself.
        HostedMain h;
        Access::dispatcher (*h).fireActionNow (c.id, c.value);

        // Action ids count tracks from 1 and the engine from 0, so "track.2" is getTrack (1). No
        // message loop runs in between, as fireActionNow acts before it returns.
        EXPECT_TRUE (c.done (*h.engine.getTrack (1))) << c.id << " " << c.value;
        EXPECT_FALSE (h.engine.getTrack (0)->pressRequest.load());
        EXPECT_EQ (Access::projectLabel (*h).getText(), c.marksDirty ? "Unsaved loop *" : "Unsaved loop") << c.id;
    }
}

TEST (MainComponentLifecycle, AddingATrackScrollsOnlyAsFarAsTheNewTileAllows)
{
    struct Case
    {
        // adds is the number of taps on the add-track tile, on top of the two starting tracks;
        // expectedTop is the scroll position in pixels afterwards.
        int height, adds, expectedTop;
    };

    // Rows are 400 px (8 px apart) with four cells each; the add-track tile takes the cell
    // after the last track.
    for (const auto& c : { Case { 1200, 3, 0 }, Case { 300, 2, 0 }, Case { 300, 3, 408 } })
    {
        HostedMain h;
        const LogMark mark;
        h.main->setSize (980, c.height);

        for (int i = 0; i < c.adds; ++i)
            Access::addTrackTile (*h).onClick();

        EXPECT_EQ (h.engine.getNumTracks(), 2 + c.adds);
        EXPECT_EQ (Access::tiles (*h).size(), (size_t) (2 + c.adds));
        EXPECT_TRUE (mark.contains ("Added loop track " + juce::String (2 + c.adds)));
        // With 2 adds the fourth track fills the last cell of the first row and only the add-track
        // tile moves to the second, so the view stays at 0. With 3 adds the fifth track opens the
        // second row, whose top is 400 + 8 = 408. At a height of 1200 the same five tracks need no
        // scrolling.
        EXPECT_EQ (Access::viewport (*h).getViewPositionY(), c.expectedTop) << c.height << " " << c.adds;
        EXPECT_EQ (Access::projectLabel (*h).getText(), "Unsaved loop *");
    }
}

//==============================================================================
TEST (MainComponentBindings, StoredKeysAreRestoredThenTheDefaultsSeededOnce)
{
    for (const bool seededBefore : { false, true })
    {
        auto& settings = AppSettings::get();
        settings.clear();
        // Key code 77 is M and 80 is P. One entry is for a pad the defaults leave alone, the other
        // for an action that has a default key of its own.
        settings.setValue ("keyboardMappings", R"({"pad.13.hit":{"keyCode":77,"modifiers":0},"global.playAll":{"keyCode":80,"modifiers":0}})");
        settings.setValue ("keyboardDefaultsSeeded", seededBefore);

        HostedMain h (false);
        const auto& keys = Access::dispatcher (*h).keyboardMappings;

        ASSERT_NE (keys.find ("pad.13.hit"), nullptr) << "seeded before " << seededBefore;
        EXPECT_EQ (keys.find ("pad.13.hit")->keyCode, 'M');
        // The first seeding wins over a stored key for the same action, so P gives way to space.
        // Once the flag is set, the stored P stands.
        EXPECT_EQ (keys.find ("global.playAll")->keyCode, seededBefore ? 'P' : ' ');
        // Seeding leaves the stored pad.13 entry and 24 others, among them global.playAll, which
        // was replaced and not added. Without seeding just the two stored entries remain.
        EXPECT_EQ (keys.getCount(), seededBefore ? 2 : 25);
    }
}

TEST (MainComponentBindings, TheDefaultKeysDriveTheirActions)
{
    struct Case
    {
        juce::KeyPress key;
        const char* actionId;
    };

    const std::vector<Case> cases {
        { juce::KeyPress (juce::KeyPress::spaceKey), "global.playAll" },
        { juce::KeyPress (juce::KeyPress::backspaceKey), "global.stopAll" },
        { juce::KeyPress (juce::KeyPress::F11Key), "global.toggleFullscreen" },
        { juce::KeyPress ('1'), "track.1.tap" },
        { juce::KeyPress ('9'), "track.9.tap" },
        { juce::KeyPress ('q'), "pad.1.hit" },
        { juce::KeyPress ('v'), "pad.12.hit" },
    };

    AppSettings::get().clear();
    HostedMain h (false);
    auto& keys = Access::dispatcher (*h).keyboardMappings;

    for (const auto& c : cases)
    {
        auto code = c.key.getKeyCode();
        // The mappings hold letters as capitals, while a KeyPress made from 'q' carries the small
        // letter's code: 113 - 97 + 65 = 81, which is 'Q'. Digits and special keys pass unchanged.
        code = code >= 'a' && code <= 'z' ? code - 'a' + 'A' : code;
        // Comparing the whole list also shows that no second action shares the key.
        EXPECT_EQ (keys.findMatching (code, 0), juce::StringArray (c.actionId)) << c.actionId;
    }

    EXPECT_TRUE (h.main->keyPressed (juce::KeyPress ('1')));
    EXPECT_TRUE (h.engine.getTrack (0)->pressRequest.load());

    EXPECT_TRUE (h.main->keyPressed (juce::KeyPress (juce::KeyPress::F11Key)));
    EXPECT_TRUE (Access::immersiveMode (*h));

    // A false return tells JUCE the key was not used. The modifiers are part of the match, so the
    // plain 1 binding must not answer to Shift+1.
    EXPECT_FALSE (h.main->keyPressed (juce::KeyPress ('1', juce::ModifierKeys::shiftModifier, 0))) << "nothing bound to Shift+1";
}

TEST (MainComponentBindings, ALearntKeyIsStoredLoggedAndShownOnTheBanner)
{
    HostedMain h;
    const LogMark mark;
    bool fired = false;

    Access::setLearnModeActive (*h, true);
    // In learn mode the control is armed for binding and its callback is held back; outside it, at
    // the end of this test, the same call runs the callback.
    Access::armOrFire (*h, "track.2.stop", [&fired] { fired = true; });

    EXPECT_FALSE (fired);
    EXPECT_TRUE (mark.contains ("Learn: armed track.2.stop, press a key or send a MIDI message"));
    EXPECT_EQ (Access::learnBanner (*h).getButtonText(), "Listening for \"track.2.stop\": press a key or send MIDI. Tap here to cancel.");

    EXPECT_TRUE (h.main->keyPressed (juce::KeyPress ('j')));
    EXPECT_FALSE (h.engine.getTrack (1)->stopRequest.load()) << "the bound key fires nothing";
    EXPECT_TRUE (mark.contains ("Key bound: track.2.stop -> J"));
    EXPECT_EQ (Access::learnBanner (*h).getButtonText(), "Bound \"track.2.stop\" to key J. Tap another control, or tap here to finish.");
    EXPECT_TRUE (AppSettings::get().getValue ("keyboardMappings").contains ("\"track.2.stop\""));

    // Outside learn mode a bind still persists and logs, and leaves the banner alone.
    Access::setLearnModeActive (*h, false);
    // A trigger with key code 0 stands for no key and is logged as "(unbound)".
    Access::keyBound (*h, "track.1.undo", KeyTrigger { 0, 0 });
    EXPECT_TRUE (mark.contains ("Key bound: track.1.undo -> (unbound)"));
    EXPECT_TRUE (mark.contains ("Learn off"));
    EXPECT_EQ (Access::learnBanner (*h).getButtonText(), "Bound \"track.2.stop\" to key J. Tap another control, or tap here to finish.");

    // Learn mode off: the same control only runs its action.
    Access::armOrFire (*h, "track.2.stop", [&fired] { fired = true; });
    EXPECT_TRUE (fired);
}

TEST (MainComponentBindings, SyncRecordByActionUpdatesToggleEngineAndSettings)
{
    // Set before the component exists, because it takes the starting state of the toggle and of
    // the engine from the settings.
    AppSettings::get().setValue ("syncRecord", false);
    HostedMain h;
    const LogMark mark;

    EXPECT_FALSE (Access::syncRecordToggle (*h).getToggleState());
    EXPECT_FALSE (h.engine.syncRecord.load());

    for (const bool expected : { true, false })
    {
        Access::dispatcher (*h).fireActionNow ("global.toggleSyncRecord", 1.0f);
        EXPECT_EQ (Access::syncRecordToggle (*h).getToggleState(), expected);
        EXPECT_EQ (h.engine.syncRecord.load(), expected);
        // The fallback is the opposite of the expected value, so a missing key fails in both
        // rounds instead of passing by default.
        EXPECT_EQ (AppSettings::get().getBoolValue ("syncRecord", ! expected), expected);
    }

    EXPECT_TRUE (mark.containsInOrder ({ "Sync record on", "Sync record off" }));
}

TEST (MainComponentBindings, BrokenStoredMappingsBindNothingAndKeepTheirText)
{
    // 5000 open brackets with no end: invalid like the other text, but nested deeply enough to
    // strain a parser that calls itself for each level.
    const juce::String deep = juce::String::repeatedString ("[", 5000);

    for (const auto& text : { juce::String ("{not json"), deep })
    {
        auto& settings = AppSettings::get();
        settings.clear();
        settings.setValue ("midiMappings", text);
        settings.setValue ("keyboardMappings", text);
        // Marks the defaults as already seeded. Otherwise a seeding start would fill
        // keyboardMappings and hide whether the broken text survived.
        settings.setValue ("keyboardDefaultsSeeded", true);

        HostedMain h;

        EXPECT_EQ (Access::dispatcher (*h).getMappingCount(), 0);
        EXPECT_EQ (Access::dispatcher (*h).keyboardMappings.getCount(), 0);
        EXPECT_EQ (settings.getValue ("midiMappings"), text);
        EXPECT_EQ (settings.getValue ("keyboardMappings"), text);
    }
}

TEST (MainComponentBindings, ABackendLineAfterDeletionIsDropped)
{
    HostedMain h;
    // A copy, as a backend thread might still hold one. Teardown empties the backend's own hook,
    // so only a copy can be called afterwards.
    auto sink = h.backend.onLog;

    // Joining first means the line has been handed over before the mark is set. Finding it after
    // the mark shows that it is logged when the message loop runs and not on the calling thread.
    std::thread ([sink] { sink ("line while alive"); }).join();
    const LogMark mark;
    EXPECT_TRUE (bramble::test::runPendingMessages());
    EXPECT_TRUE (mark.contains ("line while alive"));

    // Handed over while the component is alive but delivered after it is gone, so the check for a
    // live component has to happen on delivery.
    std::thread ([sink] { sink ("line after deletion"); }).join();
    h.main = nullptr;
    EXPECT_TRUE (bramble::test::runPendingMessages());
    EXPECT_FALSE (mark.contains ("line after deletion"));

    // Here the call itself comes after the deletion and on the message thread, so nothing is
    // pumped before the check.
    sink ("on the message thread after deletion");
    EXPECT_FALSE (mark.contains ("on the message thread after deletion"));
}

} // namespace
