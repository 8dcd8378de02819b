/*
 * Connects the pad panel's three faces, the pads, the harmony keys and the drum machine, to the
 * engine, the settings and the action dispatcher. Buttons go through armOrFire, while the
 * registered dispatcher actions call the same methods directly. The panel does not keep drum
 * machine state of its own here: makeGrooveState gathers it from the engine whenever the panel
 * asks. The last part builds the menu that switches the face and picks the side the panel sits on.
 * initPadPanelControls sets up the callbacks, and on a backend without device controls it stops
 * after the pads.
 */
#include "app/MainComponent.h"

#include "core/AppSettings.h"
#include "resources/BrambleResources.h"
#include "ui/TouchStrength.h"

namespace
{
constexpr int kNumKits = 4;
// Works as a wrap-around only while kNumKits is a power of two; with 4 kits the mask is 3. Another
// count needs a real modulo in stepDrumKit.
constexpr int kKitMask = kNumKits - 1;
constexpr int kNumPads = 16;
// The filter setting runs to both sides of zero; closer to zero than this it counts as off in
// makeGrooveState.
constexpr float kFilterAudibleFrom = 0.02f;
} // namespace

//==============================================================================
void MainComponent::initPadPanelControls()
{
    padGrid.setKitSwitcherEnabled (true);
    padGrid.onPadHit = [this] (int pad, float velocity) {
        // Pads count from 0 in the engine and from 1 in action ids, so pad 0 fires "pad.1.hit".
        armOrFire ("pad." + juce::String (pad + 1) + ".hit", [this, pad, velocity] { engine.triggerPad (pad, velocity); });
    };
    padGrid.onVelocityModeChanged = [] (PadGridComponent::VelocityMode mode) { AppSettings::get().setValue ("padVelocityMode", (int) mode); };
    padGrid.rawTouchProvider = [this] {
        bramble::watchTouchStrength (*this);
        return bramble::lastTouchStrength();
    };
    padGrid.getKitNames = [] {
        juce::StringArray names;

        for (int kit = 0; kit < kNumKits; ++kit)
            names.add (DrumSampler::kitName (kit));

        return names;
    };
    padGrid.getCurrentKit = [this] { return engine.getDrumSampler().getKit(); };
    // Turns an absolute choice into a step, so that choosing and stepping share stepDrumKit. From
    // kit 1, choosing kit 3 steps by 2. onKitStep is looked up at the time of the call, so it may
    // be assigned after this callback.
    padGrid.onKitChosen = [this] (int kit) {
        if (padGrid.onKitStep != nullptr)
            padGrid.onKitStep (kit - engine.getDrumSampler().getKit());
    };
    padGrid.onKitStep = [this] (int delta) { stepDrumKit (delta); };

    int verticalSize = 0, sideBySideSize = 0;
    const auto* vertical = bramble::resources::getNamedResource ("splitv_svg", verticalSize);
    const auto* sideBySide = bramble::resources::getNamedResource ("splith_svg", sideBySideSize);
    padGrid.setSplitIcons (vertical, verticalSize, sideBySide, sideBySideSize);

    // From here on everything needs device controls. Without them the keys and drum machine
    // callbacks stay unset, and the actions below are not registered.
    if (! backend.hasDeviceControls())
        return;

    // The harmony keyboard.
    harmonyKeys.onNoteOn = [this] (int note) { engine.harmonizerNoteOn (note); };
    harmonyKeys.onNoteOff = [this] (int note) { engine.harmonizerNoteOff (note); };
    harmonyKeys.onRangeChanged = [] (int low, int high) {
        auto& settings = AppSettings::get();
        settings.setValue ("harmonyKeysLowNote", low);
        settings.setValue ("harmonyKeysHighNote", high);
    };
    harmonyKeys.onHarmonizerToggled = [this] (bool on) {
        // Starts from the current settings and changes one field, so the others pass through
        // applyHarmonizerSettings as they were. The harmonizer actions below do the same.
        auto s = currentHarmonizerSettings();
        s.on = on;
        applyHarmonizerSettings (s);
    };
    harmonyKeys.onModeMenu = [this] { showPadPanelModeMenu (harmonyKeys.modeButton); };
    padGrid.onModeMenu = [this] { showPadPanelModeMenu (padGrid.modeButton); };
    padGrid.setKeysButtonVisible (true);

    // The drum machine: its buttons arm learning in learn mode, the actions always act.
    groovePanel.getState = [this] { return makeGrooveState(); };
    groovePanel.onModeMenu = [this] { showPadPanelModeMenu (groovePanel.modeButton); };
    groovePanel.onStyleChosen = [this] (int style) { chooseGrooveStyle (style); };
    groovePanel.onStartStop = [this] { armOrFire ("drum.startStop", [this] { grooveStartStop(); }); };
    groovePanel.onSection = [this] (bramble::GrooveSection section) {
        // Any section other than B and Lite is reported under the id of A.
        const auto* id = section == bramble::GrooveSection::B ? "drum.b" : section == bramble::GrooveSection::Lite ? "drum.lite"
                                                                                                                   : "drum.a";
        armOrFire (id, [this, section] { grooveSection (section); });
    };
    groovePanel.onFill = [this] { armOrFire ("drum.fill", [this] { engine.grooveMachine.sequencer.requestFill(); }); };
    groovePanel.onEnding = [this] { armOrFire ("drum.ending", [this] { engine.grooveMachine.sequencer.requestEnding(); }); };
    groovePanel.onLevelChanged = [this] (float level) { setGrooveLevel (level); };

    // These ids are the ones the buttons above hand to armOrFire. The two must stay equal for
    // something learned on a button to reach its action.
    dispatcher.registerTrigger ("drum.startStop", [this] { grooveStartStop(); });
    dispatcher.registerTrigger ("drum.fill", [this] { engine.grooveMachine.sequencer.requestFill(); });
    dispatcher.registerTrigger ("drum.ending", [this] { engine.grooveMachine.sequencer.requestEnding(); });

    // section is captured by an initialiser because a structured binding cannot be captured by
    // name before C++20. The copy also keeps the value once the temporary list is gone.
    for (const auto& [id, section] : { std::pair { "drum.a", bramble::GrooveSection::A }, std::pair { "drum.b", bramble::GrooveSection::B },
                                       std::pair { "drum.lite", bramble::GrooveSection::Lite } })
        dispatcher.registerTrigger (id, [this, section = section] { grooveSection (section); });

    // Scales the controller's range to the level's: 1 gives kMaxLevel and 0.5 gives half of it.
    dispatcher.registerContinuous ("drum.level", [this] (float v) { setGrooveLevel (GrooveMachine::kMaxLevel * v); });
    registerEffectActions (
        "drum.", [this] { return &engine.drumMachineEffects; }, [this] { saveGrooveEffects(); });

    // The harmonizer: a controller reaches levels 0..1 of its 0..2.
    dispatcher.registerTrigger ("harmonizer.toggle", [this] {
        auto s = currentHarmonizerSettings();
        s.on = ! s.on;
        applyHarmonizerSettings (s);
    });
    dispatcher.registerContinuous ("harmonizer.level", [this] (float v) {
        auto s = currentHarmonizerSettings();
        s.level = v;
        applyHarmonizerSettings (s);
    });
    dispatcher.registerContinuous ("harmonizer.natural", [this] (float v) {
        auto s = currentHarmonizerSettings();
        s.natural = v;
        applyHarmonizerSettings (s);
    });
}

//==============================================================================
void MainComponent::stepDrumKit (int delta)
{
    // Wraps over the four kits; adding delta's low bits keeps a huge delta from overflowing.
    auto& sampler = engine.getDrumSampler();
    // With 4 kits, kit 3 and delta 1 give 4 & 3 = 0, and kit 0 and delta -1 give 0 + 3 = 3. The
    // result is a valid kit as long as the sampler's own one is. A delta of 0 requests the same
    // kit again and refreshes the labels.
    const auto kit = (sampler.getKit() + (delta & kKitMask)) & kKitMask;
    sampler.requestKit (kit);
    AppSettings::get().setValue ("drumKit2", kit);
    padGrid.setKitName (DrumSampler::kitName (sampler.getKit()));

    juce::StringArray labels;

    for (int pad = 0; pad < kNumPads; ++pad)
        labels.add (sampler.labelForPad (pad));

    padGrid.setPadLabels (labels);
    appendLog ("Drum kit: " + DrumSampler::kitName (kit));
}

//==============================================================================
GroovePanel::State MainComponent::makeGrooveState() const
{
    const auto& groove = engine.grooveMachine;
    const auto& sequencer = groove.sequencer;
    const auto style = groove.getStyleIndex();
    const auto projectBpm = engine.getProjectBpm();
    // Read once and used for both running and startPending, so a start that lands in between
    // cannot make the panel show both. The other values are loaded one by one and may be a moment
    // apart.
    const auto playing = sequencer.playing.load();
    const auto fx = engine.drumMachineEffects.getSettings();

    GroovePanel::State state;
    state.styleName = GrooveMachine::styleName (style);
    state.styleIndex = style;
    // A project without a tempo shows the style's own tempo, so the panel has a number to display
    // before anything is recorded.
    state.bpm = projectBpm > 0.0 ? projectBpm : GrooveMachine::styleBpm (style);
    state.running = playing;
    // Covers a start under way and one still waiting. A negative pendingStart means none is
    // waiting, so 0 already counts.
    state.startPending = ! playing && (sequencer.starting.load() || sequencer.pendingStart.load() >= 0);
    state.playingSection = sequencer.playingSection.load();
    state.mainSection = sequencer.mainSection.load();
    state.beat = sequencer.beatInBar.load();
    state.level = groove.level.load();
    // The same condition under which grooveStartStop declines to start. It is written as a negated
    // comparison so that a NaN tempo counts as none too.
    state.noTempo = engine.hasRecordedLoops() && ! (projectBpm > 0.0);
    state.resumeOnPlayAll = engine.grooveStartPending.load();
    // An effect counts when it is switched on and its amount would be heard. A filter at 0.01 does
    // not count, one at -0.05 does, and a delay that is on with a mix of 0 does not.
    state.effectsOn = (fx.driveOn && fx.drive > 0.0f) || (fx.filterOn && std::abs (fx.filter) >= kFilterAudibleFrom)
                      || (fx.delayOn && fx.delayMix > 0.0f) || (fx.reverbOn && fx.reverbMix > 0.0f);
    return state;
}

void MainComponent::chooseGrooveStyle (int style)
{
    // A style out of range is dropped before anything is requested, saved or marked as changed.
    if (style < 0 || style >= GrooveMachine::getNumStyles())
        return;

    auto& groove = engine.grooveMachine;
    groove.requestStyle (style);

    // A tempo that has been set stays in charge. Otherwise the drum machine's own tempo follows
    // the one the project yields, and only without that the style's: a style of 90 BPM gives 90 in
    // an empty project, but 120 if the loops yield 120.
    if (! (engine.tempoBpm.load() > 0.0))
    {
        const auto projectBpm = engine.getProjectBpm();
        groove.ownBpm.exchange (projectBpm > 0.0 ? projectBpm : GrooveMachine::styleBpm (style));
    }

    AppSettings::get().setValue ("grooveStyle", style);
    markProjectDirty();
    appendLog ("Drum machine style: " + GrooveMachine::styleName (style));
}

void MainComponent::grooveStartStop()
{
    // Stopping comes first, so a running drum machine can be stopped even when the tempo check
    // below would refuse a start.
    if (engine.grooveMachine.isActive())
    {
        engine.stopGroove();
        return;
    }

    // Without a tempo the drum machine cannot follow recorded loops.
    if (engine.hasRecordedLoops() && ! (engine.getProjectBpm() > 0.0))
        return;

    startGroove (bramble::GrooveSection::Intro);
}

void MainComponent::grooveSection (bramble::GrooveSection section)
{
    // While active, the sequencer is asked to change section. When idle, the chosen section is
    // passed to startGroove, where grooveStartStop passes Intro.
    if (engine.grooveMachine.isActive())
        engine.grooveMachine.sequencer.requestSection (section);
    else
        startGroove (section);
}

void MainComponent::setGrooveLevel (float level)
{
    engine.grooveMachine.level.exchange (juce::jlimit (0.0f, GrooveMachine::kMaxLevel, level));
    AppSettings::get().setValue ("grooveLevel", (double) level);
}

//==============================================================================
namespace
{
// The first three ids are the PadPanelMode values plus one, because JUCE reports 0 for a menu
// closed without a choice. handleResult casts back by subtracting 1, so both enums must keep the
// same order.
enum PadPanelModeItem
{
    kPadsItem = 1,
    kKeysItem = 2,
    kDrumMachineItem = 3,
    // Lies outside 1 to 3, so handleResult ignores it; the position picker reports through
    // handlePick instead.
    kPositionItem = 10
};

using Side = PanelPositionMenuItem::Side;

/** The pad panel side of each cell of the position picker; the hidden cell keeps the side. */
constexpr MainComponent::PadSplit kSplitForCell[] = { MainComponent::PadSplit::Bottom, MainComponent::PadSplit::Left,
                                                      MainComponent::PadSplit::Top, MainComponent::PadSplit::Bottom,
                                                      MainComponent::PadSplit::Right };

// The reverse of kSplitForCell, used to mark the current side in the picker. Bottom leaves the
// switch and shares the final return, so every value of split yields a cell. A new side needs an
// entry in both.
Side cellForSplit (MainComponent::PadSplit split)
{
    switch (split)
    {
        case MainComponent::PadSplit::Right:
            return Side::right;
        case MainComponent::PadSplit::Top:
            return Side::top;
        case MainComponent::PadSplit::Left:
            return Side::left;
        case MainComponent::PadSplit::Bottom:
            break;
    }

    return Side::bottom;
}
} // namespace

MainComponent::PadPanelModeMenu MainComponent::buildPadPanelModeMenu()
{
    const juce::Component::SafePointer<MainComponent> safe (this);

    PadPanelModeMenu mode;
    mode.handleResult = [safe] (int result) {
        // Filters out 0, the result of a dismissed menu, and the picker's id, so the cast below
        // sees 0 to 2 only.
        if (safe == nullptr || result < kPadsItem || result > kDrumMachineItem)
            return;

        safe->setPadPanelMode ((PadPanelMode) (result - 1));
    };
    mode.handlePick = [safe] (Side cell) {
        if (safe == nullptr)
            return;

        // Hiding returns before padSplit is touched, so the panel comes back on the side it had.
        if (cell == Side::hidden)
        {
            safe->setPadGridVisible (false);
            return;
        }

        // Clamped to the picker's cells before it is used as an index. The table follows the order
        // hidden, left, top, bottom, right, so it has to change together with Side.
        const auto index = juce::jlimit (0, PanelPositionMenuItem::kCellCount - 1, (int) cell);
        safe->padSplit = kSplitForCell[index];
        safe->finishPadSideChange();
    };

    mode.menu.addItem (kPadsItem, "One-shot Pads", true, padPanelMode == PadPanelMode::Pads);
    mode.menu.addItem (kKeysItem, "Harmonizer Keys", true, padPanelMode == PadPanelMode::HarmonyKeys);
    mode.menu.addItem (kDrumMachineItem, "Drum Machine", true, padPanelMode == PadPanelMode::DrumMachine);
    mode.menu.addSeparator();
    // handlePick must be assigned before this line, since the picker is given the handler as it
    // stands here.
    mode.menu.addCustomItem (kPositionItem, std::make_unique<PanelPositionMenuItem> (cellForSplit (padSplit), mode.handlePick), nullptr,
                             "Panel position");
    return mode;
}

void MainComponent::showPadPanelModeMenu (juce::Component& anchor)
{
    auto mode = buildPadPanelModeMenu();
    // The call returns before a choice is made, so the handler is moved into it and not referred
    // to in the local mode.
    mode.menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&anchor), std::move (mode.handleResult));
}
