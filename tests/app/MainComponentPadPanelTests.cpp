/*
 * Drives the pad area of a main component, where pads, harmonizer keys and drum machine share one
 * panel, and checks what reaches the engine, the settings file and the log. Input comes in through
 * the callbacks of the controls or as actions fired on the dispatcher, and the menu tests hand
 * result ids and picks straight to the menu's handlers without showing it. Most results can be
 * read from the engine's atomics as soon as the call returns; a pending start or a stop-all
 * request takes effect only once audio blocks are processed. The settings file is shared by the
 * tests, so the PadPanel fixture empties it before and after its use.
 */
#include "MainComponentFixture.h"
#include "MenuLines.h"

#include "core/AppSettings.h"
#include "ui/PadGridPad.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{

using Access = MainComponentTestAccess;
using PadSplit = Access::PadSplit;
using PadPanelMode = Access::PadPanelMode;
using Section = bramble::GrooveSection;
using Side = PanelPositionMenuItem::Side;
using bramble::test::HostedMain;
using bramble::test::LogMark;
using bramble::test::MenuLine;
using bramble::test::menuLines;

// Low, so that preparing the drum samples is quick.
constexpr double kRate = 1000.0;

/** A main component that stores what the user changes, over an empty settings file. */
struct PadPanel
{
    // The members are built before this body runs, so the clear also drops whatever the component
    // stored while it started. A key found later was written by the test's own steps.
    PadPanel() { AppSettings::get().clear(); }
    ~PadPanel() { AppSettings::get().clear(); }

    // The 64 frames and 2 channels match what processBlock passes.
    void prepare() { h.engine.prepare (kRate, 64, 2); }

    /** A two-second loop on track 0, tagged with beats when above 0. */
    void recordLoop (int beats)
    {
        // Sets the track's atomics directly, with no audio recorded. The length is 2000 frames,
        // which is two seconds at kRate; with 4 beats that makes 120 bpm, and with 0 the loop has
        // no tempo to offer.
        auto& t = *h.engine.getTrack (0);
        t.length.store ((int) (2.0 * kRate));
        t.beats.store (beats);
        t.state.store (LoopStateMachine::State::Playing);
    }

    void processBlock()
    {
        // No inputs, and outputs that are thrown away: the call is made for its effect on the
        // sequencer. One block of 64 frames is 64 ms at kRate.
        float left[64] {}, right[64] {};
        float* outputs[] = { left, right };
        h.engine.processAudioBlock (nullptr, 0, outputs, 2, 64);
    }

    GroovePanel& groove() { return Access::groovePanel (*h); }
    bramble::GrooveSequencer& sequencer() { return h.engine.grooveMachine.sequencer; }
    juce::PropertiesFile& file() { return AppSettings::get(); }

    HostedMain h { false };
    // Declared after the component, so lines logged while it was being built come before the mark.
    LogMark mark;
};

//==============================================================================
TEST (MainComponentPadPanel, LearnModeTapsArmTheirActionAndPlayNothing)
{
    struct Tap
    {
        const char* actionId;
        std::function<void (PadPanel&)> tap;
    };

    // Pad index 2 arms pad.3.hit, as ids count from 1. Intro and A share the action drum.a, so
    // either button arms the same id.
    const Tap taps[] = {
        { "pad.3.hit", [] (PadPanel& p) { Access::padGrid (*p.h).onPadHit (2, 0.8f); } },
        { "drum.startStop", [] (PadPanel& p) { p.groove().onStartStop(); } },
        { "drum.a", [] (PadPanel& p) { p.groove().onSection (Section::A); } },
        { "drum.a", [] (PadPanel& p) { p.groove().onSection (Section::Intro); } },
        { "drum.b", [] (PadPanel& p) { p.groove().onSection (Section::B); } },
        { "drum.lite", [] (PadPanel& p) { p.groove().onSection (Section::Lite); } },
        { "drum.fill", [] (PadPanel& p) { p.groove().onFill(); } },
        { "drum.ending", [] (PadPanel& p) { p.groove().onEnding(); } },
    };

    for (const auto& t : taps)
    {
        SCOPED_TRACE (t.actionId);
        PadPanel p;
        Access::setLearnModeActive (*p.h, true);
        t.tap (p);

        EXPECT_EQ (Access::dispatcher (*p.h).getArmedLearnAction(), t.actionId);
        // Checks the engine and not just the armed id: a tap that armed and also acted would start
        // the machine, leave a request behind or set a tempo.
        EXPECT_FALSE (p.h.engine.grooveMachine.isActive());
        EXPECT_FALSE (p.sequencer().fillRequested.load() || p.sequencer().endingRequested.load());
        EXPECT_EQ (p.h.engine.tempoBpm.load(), 0.0);
    }

    // Out of learn mode the same buttons act.
    PadPanel p;
    // Fill and ending are plain requests that are set even though the machine has not been started
    // yet.
    p.groove().onFill();
    p.groove().onEnding();
    EXPECT_TRUE (p.sequencer().fillRequested.load() && p.sequencer().endingRequested.load());
    p.groove().onStartStop();
    EXPECT_TRUE (p.h.engine.grooveMachine.isActive());
}

TEST (MainComponentPadPanel, TheKitStepsWrapsAndIsChosen)
{
    struct Case
    {
        int from;
        bool choose;
        int value;
        int kit;
    };

    // A step wraps over the four kits in both directions. From 0, -1 gives 3, where a bare % would
    // leave -1; from 1, -1001 gives -1000 and so kit 0. The largest int starts from 0 to give 3,
    // and would overflow if it were added to a higher kit before wrapping. A choice sets the kit
    // as given.
    for (const auto& c : { Case { 0, false, -1, 3 }, Case { 3, false, 1, 0 }, Case { 3, true, 2, 2 }, Case { 1, true, 1, 1 },
                           Case { 2, false, 1000, 2 }, Case { 1, false, -1001, 0 }, Case { 0, false, std::numeric_limits<int>::max(), 3 } })
    {
        SCOPED_TRACE (juce::String (c.from) + (c.choose ? " choose " : " step ") + juce::String (c.value));
        PadPanel p;
        auto& grid = Access::padGrid (*p.h);
        auto& sampler = p.h.engine.getDrumSampler();
        sampler.setKit (c.from);
        // The kit was set on the sampler directly, so the grid has to ask the sampler and not keep
        // a number of its own.
        EXPECT_EQ (grid.getCurrentKit(), c.from);

        (c.choose ? grid.onKitChosen : grid.onKitStep) (c.value);

        EXPECT_EQ (sampler.getKit(), c.kit);
        // The default of -1 keeps a missing key from passing as kit 0.
        EXPECT_EQ (p.file().getIntValue ("drumKit2", -1), c.kit);
        EXPECT_EQ (grid.getKitName(), DrumSampler::kitName (c.kit));
        EXPECT_TRUE (p.mark.contains ("Drum kit: " + DrumSampler::kitName (c.kit)));
        EXPECT_EQ (grid.getPad (0)->getLabel(), sampler.labelForPad (0));
    }

    PadPanel p;
    const auto names = Access::padGrid (*p.h).getKitNames();
    ASSERT_EQ (names.size(), 4);

    for (int kit = 0; kit < 4; ++kit)
        EXPECT_EQ (names[kit], DrumSampler::kitName (kit));
}

TEST (MainComponentPadPanel, ASplitterDragOverAZeroAreaChangesNothing)
{
    PadPanel p;
    Access::setPadPanel (*p.h, true, PadSplit::Bottom, 0.4f);

    // A window of any size is laid out at least at its minimum, so the empty area is set here.
    p.h.main->setSize (0, 0);
    // Has to come after setSize, whose layout would fill the area again.
    Access::padPanelArea (*p.h) = {};

    // The fraction is a position relative to the area, and with no width or height there is
    // nothing to divide by. The old 0.4 has to survive exactly, and nothing may be stored.
    Access::padSplitter (*p.h).onDrag ({ 10, 10 });
    EXPECT_EQ (Access::padSplitFraction (*p.h), 0.4f);
    EXPECT_FALSE (p.file().containsKey ("padSplitFraction"));
}

//==============================================================================
TEST (MainComponentPadPanel, StartStopAndSectionRules)
{
    enum class Project
    {
        empty,
        untaggedLoop,
        taggedLoop
    };

    struct Case
    {
        const char* what;
        Project project;
        bool running;
        std::function<void (PadPanel&)> press;
        bool activeAfter;
        // This and requestedSection hold a section's number, or -1 for none.
        int pendingStart;
        int requestedSection;
    };

    const auto startStop = [] (PadPanel& p) { Access::dispatcher (*p.h).fireActionNow ("drum.startStop", 1.0f); };
    const auto section = [] (const char* id) { return [id] (PadPanel& p) { Access::dispatcher (*p.h).fireActionNow (id, 1.0f); }; };

    // An untagged loop blocks the start because the machine has no tempo to follow. A section
    // button starts a stopped machine in that section, but on an active one it leaves a request
    // and does not touch the pending start.
    const Case cases[] = {
        { "start on an empty project plays the intro", Project::empty, false, startStop, true, (int) Section::Intro, -1 },
        { "start with an untagged loop does nothing", Project::untaggedLoop, false, startStop, false, -1, -1 },
        { "start with a tagged loop plays the intro", Project::taggedLoop, false, startStop, true, (int) Section::Intro, -1 },
        { "start-stop while running stops", Project::empty, true, startStop, false, -1, -1 },
        { "a section while stopped starts in it", Project::empty, false, section ("drum.b"), true, (int) Section::B, -1 },
        { "lite while stopped starts in it", Project::empty, false, section ("drum.lite"), true, (int) Section::Lite, -1 },
        { "a section while running only asks for it", Project::empty, true, section ("drum.lite"), true, (int) Section::A, (int) Section::Lite },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PadPanel p;

        // A tagged loop gives a tempo only at a sample rate.
        if (c.project == Project::taggedLoop)
            p.prepare();

        // A tag of 4 beats over two seconds gives 120 bpm, while 0 leaves the loop untagged.
        if (c.project != Project::empty)
            p.recordLoop (c.project == Project::taggedLoop ? 4 : 0);

        // No audio block runs in this test, so running here means active with its start still
        // pending. That is why the last case finds A in pendingStart and Lite in requestedSection.
        if (c.running)
            p.sequencer().start (Section::A);

        c.press (p);

        EXPECT_EQ (p.h.engine.grooveMachine.isActive(), c.activeAfter);
        EXPECT_EQ (p.sequencer().pendingStart.load(), c.pendingStart);
        EXPECT_EQ (p.sequencer().requestedSection.load(), c.requestedSection);
    }

    // Fill and ending reach the sequencer through their actions too.
    PadPanel p;
    Access::dispatcher (*p.h).fireActionNow ("drum.fill", 1.0f);
    Access::dispatcher (*p.h).fireActionNow ("drum.ending", 1.0f);
    EXPECT_TRUE (p.sequencer().fillRequested.load() && p.sequencer().endingRequested.load());
}

TEST (MainComponentPadPanel, TheStyleChoiceTakesOnlyAValidIndex)
{
    PadPanel p;
    auto& groove = p.h.engine.grooveMachine;

    // Tries both edges: -1, and the count itself, which is one past the last style. Unlike a kit
    // step, a style index does not wrap.
    for (const auto invalid : { -1, GrooveMachine::getNumStyles() })
        p.groove().onStyleChosen (invalid);

    // A refused index leaves no trace: the style stays at 0, no key is written and the project is
    // not marked as changed.
    EXPECT_EQ (groove.getStyleIndex(), 0);
    EXPECT_FALSE (p.file().containsKey ("grooveStyle"));
    EXPECT_FALSE (Access::projectDirty (*p.h));

    p.groove().onStyleChosen (3);
    EXPECT_EQ (groove.getStyleIndex(), 3);
    EXPECT_EQ (p.file().getIntValue ("grooveStyle"), 3);
    EXPECT_EQ (groove.ownBpm.load(), GrooveMachine::styleBpm (3));
    EXPECT_TRUE (Access::projectDirty (*p.h));
    EXPECT_TRUE (p.mark.contains ("Drum machine style: " + GrooveMachine::styleName (3)));
}

TEST (MainComponentPadPanel, TheDrumMachineStateFieldByField)
{
    PadPanel p;
    // Needed for the audio blocks further down and for the length of the recorded loop to count as
    // two seconds.
    p.prepare();
    auto& groove = p.h.engine.grooveMachine;
    groove.setStyle (3);
    groove.level.store (1.2f);

    auto s = p.groove().getState();
    EXPECT_EQ (s.styleName, GrooveMachine::styleName (3));
    EXPECT_EQ (s.styleIndex, 3);
    // With no loops and no tempo set, the panel shows the style's own tempo.
    EXPECT_EQ (s.bpm, GrooveMachine::styleBpm (3));
    EXPECT_FALSE (s.running || s.startPending || s.noTempo || s.resumeOnPlayAll || s.effectsOn);
    EXPECT_FLOAT_EQ (s.level, 1.2f);

    // Written by hand to see that the panel's state mirrors them. A fill plays over a main
    // section, so the two are reported separately: Fill is playing while B remains the main one.
    p.sequencer().playingSection.store ((int) Section::Fill);
    p.sequencer().mainSection.store ((int) Section::B);
    p.sequencer().beatInBar.store (2);
    s = p.groove().getState();
    EXPECT_EQ (s.playingSection, (int) Section::Fill);
    EXPECT_EQ (s.mainSection, (int) Section::B);
    EXPECT_EQ (s.beat, 2);

    // Loops without a tempo, then a tempo.
    p.recordLoop (0);
    EXPECT_TRUE (p.groove().getState().noTempo);
    // A tempo set on the engine settles the question for the untagged loop and takes the place of
    // the style's own.
    p.h.engine.setTempoBpm (100.0);
    s = p.groove().getState();
    EXPECT_FALSE (s.noTempo);
    EXPECT_NEAR (s.bpm, 100.0, 1.0e-9);

    // Started: pending until the sequencer plays; a stop-all while it runs asks for a resume,
    // which the next start clears.
    p.groove().onStartStop();
    s = p.groove().getState();
    EXPECT_TRUE (s.startPending);
    EXPECT_FALSE (s.running);

    // Runs until the sequencer takes up the pending start. The limit of 200 blocks is 12.8 seconds
    // at kRate, so a start that does not come fails the checks below and does not hang the test.
    for (int i = 0; i < 200 && ! p.sequencer().playing.load(); ++i)
        p.processBlock();

    s = p.groove().getState();
    EXPECT_TRUE (s.running);
    EXPECT_FALSE (s.startPending);

    p.h.engine.requestStopAll();
    // The stop is a request as well, and needs one block to be carried out.
    p.processBlock();
    s = p.groove().getState();
    EXPECT_FALSE (s.running);
    EXPECT_TRUE (s.resumeOnPlayAll);

    p.groove().onStartStop();
    EXPECT_FALSE (p.groove().getState().resumeOnPlayAll);

    struct Fx
    {
        const char* what;
        std::function<void (TrackEffects::Settings&)> set;
        bool on;
    };

    // An effect counts as on when its switch is set and its amount can be heard. Rows that set
    // just a switch rely on the default amounts being above zero. For the filter the limit lies
    // between 0.01 and 0.02 on either side of the centre, so -0.02 counts and 0.01 does not.
    const Fx effects[] = {
        { "values but no switch", [] (TrackEffects::Settings&) {}, false },
        { "drive on at 0", [] (TrackEffects::Settings& fx) { fx.driveOn = true, fx.drive = 0.0f; }, false },
        { "drive on", [] (TrackEffects::Settings& fx) { fx.driveOn = true; }, true },
        { "filter near 0", [] (TrackEffects::Settings& fx) { fx.filterOn = true, fx.filter = 0.01f; }, false },
        { "filter at -0.02", [] (TrackEffects::Settings& fx) { fx.filterOn = true, fx.filter = -0.02f; }, true },
        { "delay without mix", [] (TrackEffects::Settings& fx) { fx.delayOn = true, fx.delayMix = 0.0f; }, false },
        { "delay", [] (TrackEffects::Settings& fx) { fx.delayOn = true; }, true },
        { "reverb without mix", [] (TrackEffects::Settings& fx) { fx.reverbOn = true, fx.reverbMix = 0.0f; }, false },
        { "reverb", [] (TrackEffects::Settings& fx) { fx.reverbOn = true; }, true },
    };

    for (const auto& fx : effects)
    {
        // Fresh settings for each row, so a switch set by an earlier one cannot carry over.
        TrackEffects::Settings settings;
        fx.set (settings);
        p.h.engine.drumMachineEffects.setSettings (settings);
        EXPECT_EQ (p.groove().getState().effectsOn, fx.on) << fx.what;
    }
}

TEST (MainComponentPadPanel, LevelsFromTheSliderAndFromControllers)
{
    struct Case
    {
        const char* what;
        std::function<void (PadPanel&)> move;
        float level;
        double stored;
    };

    // A controller value from 0 to 1 is spread over the level's range up to 1.5, so 0.5 becomes
    // 0.75. The slider hands over the level itself, and the engine holds it at 1.5 at most.
    const Case cases[] = {
        { "drum.level at full", [] (PadPanel& p) { Access::dispatcher (*p.h).fireActionNow ("drum.level", 1.0f); }, 1.5f, 1.5 },
        { "drum.level at half", [] (PadPanel& p) { Access::dispatcher (*p.h).fireActionNow ("drum.level", 0.5f); }, 0.75f, 0.75 },
        { "the slider at 1.5", [] (PadPanel& p) { p.groove().onLevelChanged (1.5f); }, 1.5f, 1.5 },
        { "the slider beyond", [] (PadPanel& p) { p.groove().onLevelChanged (2.0f); }, 1.5f, 2.0 },
    };

    for (const auto& c : cases)
    {
        PadPanel p;
        c.move (p);
        EXPECT_FLOAT_EQ (p.h.engine.grooveMachine.level.load(), c.level) << c.what;
        EXPECT_DOUBLE_EQ (p.file().getDoubleValue ("grooveLevel"), c.stored) << c.what;
    }

    PadPanel p;
    auto& dispatcher = Access::dispatcher (*p.h);
    // The harmonizer's values are taken as they come, without the drum level's factor of 1.5.
    dispatcher.fireActionNow ("harmonizer.level", 1.0f);
    EXPECT_FLOAT_EQ (p.h.engine.harmonizerLevel.load(), 1.0f);
    dispatcher.fireActionNow ("harmonizer.natural", 0.25f);
    EXPECT_FLOAT_EQ (p.h.engine.harmonizerNatural.load(), 0.25f);

    // The drum machine's effect actions save the bus at once.
    dispatcher.fireActionNow ("drum.fx.reverbToggle", 1.0f);
    EXPECT_TRUE (p.h.engine.drumMachineEffects.getSettings().reverbOn);
    EXPECT_TRUE (p.file().getBoolValue ("grooveFxReverbOn"));
}

TEST (MainComponentPadPanel, TheHarmonizerSwitchesKeepEveryOtherSetting)
{
    PadPanel p;
    // Starts from the current settings and gives the fields other than the switch values of their
    // own, so a switch that rebuilt the settings from defaults would show up.
    auto s = Access::currentHarmonizerSettings (*p.h);
    s.voiceInput = 3;
    s.midiDevice = "keys-device";
    s.level = 0.7f;
    s.attackMs = 50.0f;
    s.releaseMs = 300.0f;
    s.natural = 0.2f;
    s.reach = 7;
    Access::applyHarmonizerSettings (*p.h, s);

    // Takes a copy of s with just the switch changed, and compares field by field so that a
    // failure names the field. The floats are compared exactly because a switch has no reason to
    // recompute them.
    const auto expectKept = [&] (bool on, const char* what) {
        auto expected = s;
        expected.on = on;
        const auto now = Access::currentHarmonizerSettings (*p.h);
        EXPECT_EQ (now.on, expected.on) << what;
        EXPECT_EQ (now.voiceInput, expected.voiceInput) << what;
        EXPECT_EQ (now.midiDevice, expected.midiDevice) << what;
        EXPECT_EQ (now.level, expected.level) << what;
        EXPECT_EQ (now.attackMs, expected.attackMs) << what;
        EXPECT_EQ (now.releaseMs, expected.releaseMs) << what;
        EXPECT_EQ (now.natural, expected.natural) << what;
        EXPECT_EQ (now.reach, expected.reach) << what;
    };

    Access::harmonyKeys (*p.h).onHarmonizerToggled (true);
    expectKept (true, "the keyboard's switch");
    // The action flips the present state, whatever its value: 1.0 turns the harmonizer off here
    // because the keyboard's switch has just turned it on.
    Access::dispatcher (*p.h).fireActionNow ("harmonizer.toggle", 1.0f);
    expectKept (false, "harmonizer.toggle");
}

// Finds the row with id 10 and returns null when it is missing or holds another kind of component.
// The component belongs to the menu's item, so the caller has to keep the menu in a variable for
// as long as it uses the pointer.
const PanelPositionMenuItem* positionItem (const juce::PopupMenu& menu)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().itemID == 10)
            return dynamic_cast<const PanelPositionMenuItem*> (it.getItem().customComponent.get());

    return nullptr;
}

TEST (MainComponentPadPanelModeMenu, TicksAndResults)
{
    PadPanel p;

    for (const auto mode : { PadPanelMode::Pads, PadPanelMode::HarmonyKeys, PadPanelMode::DrumMachine })
    {
        Access::setPadPanel (*p.h, true, PadSplit::Bottom, 0.4f, mode);
        // The tick follows the mode; the position row has none, whatever side the panel is on.
        const std::vector<MenuLine> expected { { "One-shot Pads", mode == PadPanelMode::Pads },
                                               { "Harmonizer Keys", mode == PadPanelMode::HarmonyKeys },
                                               { "Drum Machine", mode == PadPanelMode::DrumMachine },
                                               { "---", false },
                                               { "Panel position", false } };
        EXPECT_EQ (menuLines (Access::padPanelModeMenu (*p.h).menu), expected);
    }

    // Dismissal and the position row's own id change nothing.
    p.h.main->setSize (980, 760);
    // Emptied so that containsKey answers for the results handled from here on. The loop above
    // ended on the drum machine, which is the mode expected to stay.
    p.file().clear();

    // A popup menu gives 0 when it is dismissed, and 10 is the id of the row with the position
    // cells, which report through handlePick instead.
    for (const auto result : { 0, 10 })
        Access::padPanelModeMenu (*p.h).handleResult (result);

    EXPECT_FALSE (p.file().containsKey ("padPanelMode"));
    EXPECT_EQ (Access::padPanelMode (*p.h), PadPanelMode::DrumMachine);

    // Result ids are one above the stored mode, since 0 is taken by dismissal: 3 stores 2 and 1
    // stores 0. Choosing the drum machine while it is already shown still writes the key.
    Access::padPanelModeMenu (*p.h).handleResult (3);
    EXPECT_EQ (p.file().getIntValue ("padPanelMode", -1), 2);
    Access::padPanelModeMenu (*p.h).handleResult (1);
    EXPECT_EQ (Access::padPanelMode (*p.h), PadPanelMode::Pads);
    EXPECT_EQ (p.file().getIntValue ("padPanelMode", -1), 0);
    EXPECT_TRUE (Access::padGrid (*p.h).isVisible());
    EXPECT_FALSE (Access::groovePanel (*p.h).isVisible());
}

TEST (MainComponentPadPanelModeMenu, ThePositionCellAndItsPicks)
{
    struct Shown
    {
        PadSplit split;
        Side cell;
    };

    // The cells have an enum of their own, so the sides are matched pair by pair and not by
    // number.
    for (const auto& s : { Shown { PadSplit::Bottom, Side::bottom }, Shown { PadSplit::Right, Side::right }, Shown { PadSplit::Top, Side::top },
                           Shown { PadSplit::Left, Side::left } })
    {
        PadPanel p;
        Access::setPadPanel (*p.h, true, s.split, 0.4f);
        const auto menu = Access::padPanelModeMenu (*p.h).menu;
        const auto* item = positionItem (menu);
        ASSERT_NE (item, nullptr);
        EXPECT_EQ (item->currentSide, s.cell) << Access::padSplitName (s.split);
    }

    struct Pick
    {
        Side cell;
        PadSplit split;
    };

    for (const auto& pick : { Pick { Side::left, PadSplit::Left }, Pick { Side::top, PadSplit::Top }, Pick { Side::bottom, PadSplit::Bottom },
                              Pick { Side::right, PadSplit::Right } })
    {
        PadPanel p;
        p.h.main->setSize (980, 760);
        Access::setPadGridVisible (*p.h, true);
        Access::padPanelModeMenu (*p.h).handlePick (pick.cell);
        EXPECT_EQ (Access::padSplit (*p.h), pick.split);
        // The orientation is stored as the number of the PadSplit, not of the picked cell, and -1
        // marks a missing key.
        EXPECT_EQ (p.file().getIntValue ("padSplitOrientation", -1), (int) pick.split);
        EXPECT_TRUE (p.mark.contains ("Pads: " + Access::padSplitName (pick.split)));
        EXPECT_TRUE (Access::padGridVisible (*p.h));
    }

    // The hidden cell hides the panel and keeps its side.
    PadPanel p;
    p.h.main->setSize (980, 760);
    Access::setPadPanel (*p.h, false, PadSplit::Right, 0.4f);
    Access::setPadGridVisible (*p.h, true);
    Access::padPanelModeMenu (*p.h).handlePick (Side::hidden);
    EXPECT_FALSE (Access::padGridVisible (*p.h));
    // The default is true, so this fails if hiding the panel did not store anything.
    EXPECT_FALSE (p.file().getBoolValue ("padGridVisible", true));
    EXPECT_EQ (Access::padSplit (*p.h), PadSplit::Right);
    // Picking the hidden cell leaves the side alone, in the component and in the file; setPadPanel
    // above applied Right without storing it.
    EXPECT_FALSE (p.file().containsKey ("padSplitOrientation"));
}

TEST (MainComponentPadPanelModeMenu, CallbacksDoNothingOnceTheComponentIsGone)
{
    PadPanel p;
    // The menu and its handlers are taken while the component lives and are called after it is
    // gone, as happens when a window closes under an open menu.
    auto menu = Access::padPanelModeMenu (*p.h);
    p.h.main.reset();
    // Comes after the reset, so anything stored while the component was destroyed is dropped and
    // the final count of 0 speaks for the handlers alone.
    p.file().clear();

    menu.handleResult (3);
    menu.handlePick (Side::top);
    menu.handlePick (Side::hidden);
    EXPECT_EQ (p.file().getAllProperties().size(), 0);
}

} // namespace
