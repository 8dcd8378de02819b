/*
 * Drives a hosted main component through learn mode: a tap arms an action id, the next key or MIDI
 * message is bound to it, and later the same input fires the action and flashes its control. The
 * tests arm ids through taps or armLearnFor, send input, then read the dispatcher, the banner, the
 * settings and the log. Incoming MIDI takes effect through queued messages, so drainMessages has
 * to run before its results are checked, while a key press acts at once. The flash tests swap in a
 * manual clock first, so time moves only when they advance it.
 */
#include "MainComponentFixture.h"

#include "core/AppSettings.h"
#include "tests/ui/ManualUiClock.h"
#include "tests/ui/MessageWaits.h"
#include "tests/ui/Snapshot.h"
#include "ui/PadGridPad.h"

#include <gtest/gtest.h>

namespace
{

using Access = MainComponentTestAccess;
using bramble::test::HostedMain;
using bramble::test::LogMark;

constexpr juce::uint32 kIdle = 0xff386ac1, kArmed = 0xff8e6324, kBound = 0xff257b4d;

// findColour returns a colour set on the button itself before it asks the look-and-feel, so the
// state can be read without painting anything.
juce::Colour bannerColour (MainComponent& main)
{
    return Access::learnBanner (main).findColour (juce::TextButton::buttonColourId);
}

// Compared for equality with the banner's text, so a change of wording there has to be made here
// too.
juce::String armedText (const juce::String& id)
{
    return "Listening for \"" + id + "\": press a key or send MIDI. Tap here to cancel.";
}

void drainMessages()
{
    EXPECT_TRUE (bramble::test::runPendingMessages());
}

//==============================================================================
TEST (MainComponentLearn, TapsInLearnModeArmTheirIdsAndActOnNothing)
{
    struct Case
    {
        const char* control;
        juce::String firstId, secondId;
        std::function<void (MainComponent&, bool&fired)> tapFirst, tapSecond;
    };

    // In learn mode armOrFire has to arm the id and leave the action alone, so fired turning true
    // means that the tap leaked through. The id is copied into the returned lambda because the
    // string passed in is a temporary that is gone when the case runs.
    const auto viaArmOrFire = [] (const juce::String& id) {
        return [id] (MainComponent& main, bool& fired) { Access::armOrFire (main, id, [&fired] { fired = true; }); };
    };

    // Tiles count from 0 and ids from 1, so tile 0 arms track.1. The clear button acts through
    // onHold, not onClick.
    const std::vector<Case> cases {
        { "tile stop then tile clear", "track.1.stop", "track.2.clear",
          [] (MainComponent& main, bool&) { Access::tiles (main)[0]->getStopButton().onClick(); },
          [] (MainComponent& main, bool&) { Access::tiles (main)[1]->getClearButton().onHold(); } },
        { "Stop All then Play All", "global.stopAll", "global.playAll", viaArmOrFire ("global.stopAll"), viaArmOrFire ("global.playAll") },
        { "a pad then another", "pad.5.hit", "pad.16.hit", viaArmOrFire ("pad.5.hit"), viaArmOrFire ("pad.16.hit") },
    };

    for (const auto& c : cases)
    {
        HostedMain h;
        const LogMark mark;
        bool fired = false;

        Access::setLearnModeActive (*h, true);
        c.tapFirst (*h, fired);

        EXPECT_EQ (Access::dispatcher (*h).getArmedLearnAction(), c.firstId) << c.control;
        EXPECT_EQ (bannerColour (*h), juce::Colour (kArmed)) << c.control;
        EXPECT_EQ (Access::learnBanner (*h).getButtonText(), armedText (c.firstId)) << c.control;
        EXPECT_TRUE (mark.contains ("Learn: armed " + c.firstId + ", press a key or send a MIDI message")) << c.control;

        // No key was sent after the first tap, so this one moves the arming: one id is armed at a
        // time, and the key below must reach the second.
        c.tapSecond (*h, fired);
        EXPECT_EQ (Access::dispatcher (*h).getArmedLearnAction(), c.secondId) << c.control;
        EXPECT_EQ (Access::learnBanner (*h).getButtonText(), armedText (c.secondId)) << c.control;

        EXPECT_TRUE (h.main->keyPressed (juce::KeyPress ('k')));
        const auto& keys = Access::dispatcher (*h).keyboardMappings;
        EXPECT_EQ (keys.find (c.firstId), nullptr) << c.control << ": the first id stays unbound";
        ASSERT_NE (keys.find (c.secondId), nullptr) << c.control;
        // The key was sent as a lower-case k and the mapping holds the upper-case key code.
        EXPECT_EQ (keys.find (c.secondId)->keyCode, 'K');

        EXPECT_FALSE (fired) << c.control;

        // The tile taps have no callback that could set fired, so their row is judged by the
        // tracks' request flags. The test processes no audio block, which would otherwise be free
        // to consume a request before it is seen.
        for (int t = 0; t < h.engine.getNumTracks(); ++t)
        {
            const auto& track = *h.engine.getTrack (t);
            EXPECT_FALSE (track.stopRequest.load() || track.clearRequest.load() || track.pressRequest.load()) << c.control;
        }
    }
}

TEST (MainComponentLearn, AnArmedKeyOrControllerIsBoundPersistedAndShownAndFiresNothing)
{
    const auto controller = juce::MidiMessage::controllerEvent (3, 20, 100);

    struct Case
    {
        const char* path;
        std::function<void (MainComponent&)> send;
        juce::String settingsKey, description, bannerMiddle;
    };

    // A separate instance supplies the trigger's wording, so this test checks that log and banner
    // repeat it. The exact wording is pinned by the banner test below.
    HostedMain probe;
    const auto describe = Access::dispatcher (*probe).buildTriggerFromMessage (controller, "dev", "Device").describe();

    const std::vector<Case> cases {
        { "key", [] (MainComponent& main) { EXPECT_TRUE (main.keyPressed (juce::KeyPress ('p'))); }, "keyboardMappings", "Key bound: global.stopAll -> P", " to key P" },
        { "MIDI",
          [controller] (MainComponent& main) {
              Access::dispatcher (main).handleIncomingMidiMessage (controller, "dev", "Device");
              drainMessages();
          },
          "midiMappings",
          "MIDI bound: global.stopAll -> " + describe,
          " to " + describe },
    };

    for (const auto& c : cases)
    {
        HostedMain h;
        const LogMark mark;
        Access::setLearnModeActive (*h, true);
        Access::armLearnFor (*h, "global.stopAll");

        // While an id is armed the input is used up by the binding. The same call further down,
        // with nothing armed, goes through the new mapping instead.
        c.send (*h);

        EXPECT_TRUE (mark.contains (c.description)) << c.path;
        EXPECT_EQ (bannerColour (*h), juce::Colour (kBound)) << c.path;
        EXPECT_EQ (Access::learnBanner (*h).getButtonText(), "Bound \"global.stopAll\"" + c.bannerMiddle + ". Tap another control, or tap here to finish.") << c.path;
        // Reads the file's text back from disk, because getValue on the next line would be content
        // with a value held in memory.
        EXPECT_TRUE (AppSettings::get().getFile().loadFileAsString().contains ("global.stopAll")) << c.path << ": on disk at once";
        EXPECT_TRUE (AppSettings::get().getValue (c.settingsKey).contains ("global.stopAll")) << c.path;
        EXPECT_TRUE (Access::dispatcher (*h).getArmedLearnAction().isEmpty()) << c.path;
        EXPECT_TRUE (Access::learnModeActive (*h)) << c.path << ": learn mode stays on";
        EXPECT_EQ (Access::stopAllButton (*h).getState(), juce::Button::buttonNormal) << c.path << ": the binding fired nothing";

        // Nothing is armed now, so the same input fires its new action (and flashes Stop All).
        c.send (*h);
        EXPECT_EQ (Access::stopAllButton (*h).getState(), juce::Button::buttonDown) << c.path;
    }
}

TEST (MainComponentLearn, TheBannerShowsEachStateInItsColour)
{
    // Declared before the components so that it outlives them and is in force when the banner is
    // painted.
    const bramble::test::ScopedBrambleLookAndFeel lookAndFeel;

    struct Case
    {
        const char* state;
        std::function<void (MainComponent&)> enter;
        juce::uint32 colour;
        juce::String text;
    };

    // Idle needs no step of its own, since switching learn mode on already shows it. In the bound
    // texts a key is introduced by the word key, while a MIDI trigger stands by its description
    // alone.
    const std::vector<Case> cases {
        { "idle", [] (MainComponent&) {}, kIdle, "Learn mode: tap a control, then press a key or send MIDI. Tap here to finish." },
        { "armed", [] (MainComponent& m) { Access::armLearnFor (m, "track.1.tap"); }, kArmed, armedText ("track.1.tap") },
        { "midi-bound", [] (MainComponent& m) {
              Access::armLearnFor (m, "track.1.tap");
              Access::dispatcher (m).handleIncomingMidiMessage (juce::MidiMessage::noteOn (1, 60, 0.5f), "dev", "Device");
              drainMessages(); },
          kBound, "Bound \"track.1.tap\" to Note 60 ch 1 (Device). Tap another control, or tap here to finish." },
        { "key-bound", [] (MainComponent& m) {
              Access::armLearnFor (m, "track.1.tap");
              m.keyPressed (juce::KeyPress (juce::KeyPress::F5Key, juce::ModifierKeys::shiftModifier, 0)); },
          kBound, "Bound \"track.1.tap\" to key shift + F5. Tap another control, or tap here to finish." },
    };

    for (const auto& c : cases)
    {
        HostedMain h;
        auto& banner = Access::learnBanner (*h);
        EXPECT_FALSE (banner.isVisible());

        Access::setLearnModeActive (*h, true);
        c.enter (*h);

        EXPECT_TRUE (banner.isVisible()) << c.state;
        EXPECT_EQ (bannerColour (*h), juce::Colour (c.colour)) << c.state;

        EXPECT_EQ (banner.getButtonText(), c.text) << c.state;

        // A fixed size makes the probe point known: (4, 18) lies 4 pixels in from the left edge at
        // half of the 36 pixel height, on the background and not on the label.
        banner.setBounds (0, 0, 640, 36);
        const auto image = bramble::test::snapshotAndSave (banner, "learn-banner-" + juce::String (c.state));
        EXPECT_TRUE (bramble::test::pixelIs (image, 4, 18, juce::Colour (c.colour))) << c.state;
    }
}

TEST (MainComponentLearn, LearnOnLeavesEditModeAndLearnOffLeavesNothingArmed)
{
    HostedMain h;
    const LogMark mark;

    Access::setTrackEditModeFlag (*h, true);
    Access::setLearnModeActive (*h, true);

    EXPECT_FALSE (Access::isTrackEditMode (*h));
    EXPECT_FALSE (Access::trackEditOverlay (*h).isVisible());
    EXPECT_TRUE (mark.contains ("Learn: tap a control to arm it, then press a key or send a MIDI message"));

    Access::armLearnFor (*h, "track.2.undo");
    // With an id armed, a tap on the banner ends learn mode altogether and drops the id. It does
    // not fall back to the idle state.
    Access::learnBanner (*h).onClick();

    EXPECT_FALSE (Access::learnModeActive (*h));
    EXPECT_FALSE (Access::learnBanner (*h).isVisible());
    EXPECT_TRUE (Access::dispatcher (*h).getArmedLearnAction().isEmpty());
    EXPECT_TRUE (mark.contains ("Learn off"));

    // Out of learn mode nothing arms, and a tap on the hidden banner changes nothing.
    EXPECT_FALSE (Access::armLearnFor (*h, "track.2.undo"));
    EXPECT_TRUE (Access::dispatcher (*h).getArmedLearnAction().isEmpty());
    Access::learnBanner (*h).onClick();
    // First and last position being equal means that the line was logged once. Both would also be
    // equal at -1 if it were missing, which the earlier contains check rules out.
    EXPECT_EQ (mark.lines().joinIntoString ("\n").indexOf ("Learn off"), mark.lines().joinIntoString ("\n").lastIndexOf ("Learn off"));
}

TEST (MainComponentLearn, EffectActionsFromABoundControllerAndAToggleFiredTwice)
{
    HostedMain h;
    auto& dispatcher = Access::dispatcher (*h);
    const auto& effects = h.engine.getTrack (0)->effects;

    // Arms the dispatcher directly, so this works without the component being in learn mode.
    dispatcher.armLearn ("track.1.fx.filter");
    dispatcher.handleIncomingMidiMessage (juce::MidiMessage::controllerEvent (1, 74, 90), "dev", "Device");
    drainMessages();
    ASSERT_EQ (dispatcher.getMappingCount(), 1);
    EXPECT_FALSE (effects.getSettings().filterOn) << "the learnt message fires nothing";

    // Spread over -1 to 1, controller value 0 gives -1 and 64 gives 2 * 64 / 127 - 1, about 0.008.
    // No controller value hits the centre exactly, hence the tolerance of 0.02. The filter stays
    // switched on at the centre as well.
    for (const auto& [value, filter] : { std::pair (0, -1.0f), std::pair (64, 0.0f) })
    {
        dispatcher.handleIncomingMidiMessage (juce::MidiMessage::controllerEvent (1, 74, value), "dev", "Device");
        drainMessages();
        EXPECT_TRUE (effects.getSettings().filterOn) << value;
        EXPECT_NEAR (effects.getSettings().filter, filter, 0.02f) << value;
    }

    // A fresh instance starts with an unchanged project. Two toggles bring reverbOn back to where
    // it was, which would also hold if they did nothing; the star in the project label shows that
    // they acted, and that returning to the old value does not undo the change mark.
    HostedMain fresh;
    const auto before = fresh.engine.getTrack (0)->effects.getSettings().reverbOn;
    Access::dispatcher (*fresh).fireActionNow ("track.1.fx.reverbToggle", 1.0f);
    Access::dispatcher (*fresh).fireActionNow ("track.1.fx.reverbToggle", 1.0f);
    EXPECT_EQ (fresh.engine.getTrack (0)->effects.getSettings().reverbOn, before);
    EXPECT_EQ (Access::projectLabel (*fresh).getText(), "Unsaved loop *");
}

//==============================================================================
/** What shows a flash: the buttons held down and the pads glowing, by name. */
juce::StringArray litControls (MainComponent& main)
{
    // Names go in as global buttons, then tiles, then pads, and the flash test compares the lists
    // in order.
    juce::StringArray lit;
    const auto check = [&lit] (juce::Button& button, const juce::String& name) {
        if (button.getState() == juce::Button::buttonDown)
            lit.add (name);
    };

    check (Access::playAllButton (main), "playAll");
    check (Access::stopAllButton (main), "stopAll");
    check (Access::fullscreenButton (main), "fullscreen");

    for (size_t i = 0; i < Access::tiles (main).size(); ++i)
    {
        auto& tile = *Access::tiles (main)[i];
        const auto n = juce::String (i + 1);
        check (tile.getStopButton(), n + ".stop");
        check (tile.getClearButton(), n + ".clear");
        check (tile.getMuteButton(), n + ".mute");
        check (tile.getUndoButton(), n + ".undo");
    }

    auto& pads = Access::padGrid (main);

    for (int p = 0; p < pads.getNumPads(); ++p)
        if (pads.getPad (p)->getGlow() > 0.0f)
            lit.add ("pad" + juce::String (p + 1) + "@" + juce::String (pads.getPad (p)->getGlow(), 2));

    return lit;
}

// Reaches only the tiles that exist at the time of the call, so tiles have to be added first, and
// it has to run before the flash whose end is to be timed.
void useClock (MainComponent& main, bramble::UiClock& clock)
{
    for (auto* button : { &Access::playAllButton (main), &Access::stopAllButton (main), &Access::fullscreenButton (main) })
        button->setClock (clock);

    for (auto& tile : Access::tiles (main))
        for (auto* button : std::initializer_list<IconButton*> { &tile->getStopButton(), &tile->getMuteButton(), &tile->getUndoButton(), &tile->getClearButton() })
            button->setClock (clock);

    Access::padGrid (main).setClock (clock);
}

TEST (MainComponentLearn, AFiredActionFlashesTheControlItDrivesFor120Ms)
{
    struct Case
    {
        juce::String id;
        juce::StringArray lit;
        // False for a pad, whose glow follows its own course after the hit; its end is not checked
        // here. For rows that light nothing, true means that they stay dark.
        bool endsAfter120Ms;
    };

    // Well-formed ids may still light nothing: track.9 has no tile among the four, and pad.0 and
    // pad.99 lie outside the pads. Ids with a part too many or no number must be ignored without
    // an error.
    const std::vector<Case> cases {
        { "track.3.stop", { "3.stop" }, true },
        { "track.3.undo", { "3.undo" }, true },
        { "track.3.tap", {}, true },
        { "pad.5.hit", { "pad5@0.90" }, false },
        { "track.9.stop", {}, true },
        { "global.playAll", { "playAll" }, true },
        { "global.stopAll", { "stopAll" }, true },
        { "global.toggleFullscreen", { "fullscreen" }, true },
        { "global.toggleSyncRecord", {}, true },
        { "drum.fx.reverbToggle", {}, true },
        // Ids of other shapes.
        { "track.x.stop", {}, true },
        { "pad.99.hit", {}, true },
        { "pad.0.hit", {}, true },
        { "track.3.stop.extra", {}, true },
        { "", {}, true },
    };

    for (const auto& c : cases)
    {
        // Declared before the window so that it is destroyed after the controls that were given
        // it.
        bramble::test::ManualUiClock clock;
        HostedMain h;
        while (Access::tiles (*h).size() < 4)
            Access::addTrackTile (*h).onClick();

        ASSERT_EQ (Access::tiles (*h).size(), 4u);
        useClock (*h, clock);

        Access::flash (*h, c.id);
        EXPECT_EQ (litControls (*h), c.lit) << c.id;

        clock.advance (119);
        // Compares the count and not the names, because a pad's name contains its glow, which may
        // have changed by now. The steps of 119 and 1 pin the end of a button flash to exactly 120
        // ms.
        EXPECT_EQ (litControls (*h).size(), c.lit.size()) << c.id << " at 119 ms";

        clock.advance (1);

        if (c.endsAfter120Ms)
        {
            EXPECT_TRUE (litControls (*h).isEmpty()) << c.id << " at 120 ms";
        }
    }
}

TEST (MainComponentLearn, AFlashEndingAfterTheWindowWentTouchesNothing)
{
    bramble::test::ManualUiClock clock;
    HostedMain h;
    useClock (*h, clock);

    Access::flash (*h, "global.playAll");
    Access::flash (*h, "track.1.stop");
    EXPECT_EQ (clock.pendingCalls(), 2);

    // Both flash ends are still due when the buttons are destroyed. Advancing by 200 ms passes
    // their time, and the clock must be left with nothing pending.
    h.main = nullptr;
    clock.advance (200);
    EXPECT_EQ (clock.pendingCalls(), 0);
}

//==============================================================================
TEST (MainComponentLearn, PopupLearnHooksReachTheWindowOnlyWhileItLives)
{
    HostedMain h;
    // learnModeOn is a value taken when the hooks are made, so a second set is made below to see
    // it true. The functions look at the window when called, and put the prefix in front of the
    // id: fx.driveToggle becomes track.2.fx.driveToggle.
    const auto off = Access::makePopupLearn (h.main.get(), "track.2.");

    EXPECT_FALSE (off.learnModeOn);
    EXPECT_FALSE (off.armLearn ("fx.driveToggle")) << "nothing arms outside learn mode";
    EXPECT_TRUE (Access::dispatcher (*h).getArmedLearnAction().isEmpty());

    off.setLearnMode (true);
    EXPECT_TRUE (Access::learnModeActive (*h));

    const auto on = Access::makePopupLearn (h.main.get(), "track.2.");
    EXPECT_TRUE (on.learnModeOn);
    EXPECT_TRUE (on.armLearn ("fx.driveToggle"));
    EXPECT_EQ (Access::dispatcher (*h).getArmedLearnAction(), "track.2.fx.driveToggle");
    EXPECT_EQ (Access::learnBanner (*h).getButtonText(), armedText ("track.2.fx.driveToggle"));

    // The result tells whether the key was used. The first key is taken by the binding; the next
    // finds nothing armed and no mapping.
    EXPECT_TRUE (on.forwardKey (juce::KeyPress ('g')));
    ASSERT_NE (Access::dispatcher (*h).keyboardMappings.find ("track.2.fx.driveToggle"), nullptr);
    EXPECT_FALSE (on.forwardKey (juce::KeyPress ('u'))) << "an unbound key is not used";

    on.setLearnMode (false);
    EXPECT_FALSE (Access::learnModeActive (*h));

    h.main = nullptr;
    // Marked after the window is gone, so lines logged while it closed do not count.
    const LogMark mark;
    on.setLearnMode (true);
    EXPECT_FALSE (on.armLearn ("fx.driveToggle"));
    EXPECT_FALSE (on.forwardKey (juce::KeyPress ('g')));
    EXPECT_TRUE (mark.lines().isEmpty());

    const auto none = Access::makePopupLearn (nullptr, "drum.");
    EXPECT_FALSE (none.learnModeOn);
    EXPECT_FALSE (none.armLearn ("fx.delay"));
}

} // namespace
