/*
 * Checks how a track tile turns a TrackViewState record into texts, colours, button states and
 * repaints. Most tests build a Tile fixture, hand a record to update() and read the result back
 * through the tile's getters. Repaint tests clear a probe first and then compare the recorded area
 * with one the tile itself reports, so they hold for whatever layout the tile has. Tests of the
 * cached chrome paint a snapshot before reading the build count. Roles, MIDI activity, effects and
 * the shader cutout reach the tile through setters of their own, and several tests check how these
 * combine with the last record.
 */
#include "resources/BrambleResources.h"
#include "ui/RepaintProbe.h"
#include "ui/Snapshot.h"
#include "ui/TrackControlComponent.h"

#include <gtest/gtest.h>

#include <limits>

using bramble::test::RepaintProbe;
using State = LoopStateMachine::State;

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Both characters are built from their code points, so the expected badge texts do not depend on
// the encoding of the source file.
const juce::String kDot = juce::String::charToString ((juce::juce_wchar) 0x25cf);
const juce::String kTimes = juce::String::charToString ((juce::juce_wchar) 0xd7);

// A button exposes the byte size of its SVG but not its name, so the tests recognise an icon by
// comparing sizes. This tells two icons apart as long as their files differ in length.
int resourceSize (const char* name)
{
    int size = 0;
    bramble::resources::getNamedResource (name, size);
    return size;
}

juce::String dots (int n)
{
    return juce::String::repeatedString (kDot, n);
}

struct Tile
{
    Tile()
    {
        // Sizing comes before the probe is installed, so the repaint it causes is not recorded.
        tile.setBounds (0, 0, 300, 420);
        probe = &RepaintProbe::install (tile);
    }

    /** Applies view, returning the union of what it repainted. */
    juce::Rectangle<int> apply (const TrackViewState& view)
    {
        // Clearing first leaves only the repaints of this one update, whatever the test did
        // before.
        probe->clear();
        tile.update (view);
        return probe->unionArea();
    }

    TrackControlComponent tile { 0, {}, {}, {}, {}, {}, {}, {} };
    RepaintProbe* probe = nullptr;
};

// The baseline record. Its progress and levels lie well inside 0 to 1, so a test can move them
// either way without meeting a clamp, and the fields not set here keep the defaults of
// TrackViewState.
TrackViewState playing()
{
    TrackViewState view;
    view.trackIndex = 2;
    view.state = State::Playing;
    view.progress = 0.25f;
    view.timeSeconds = 3.0f;
    view.outputLevel = 0.5f;
    view.inputLevel = 0.2f;
    view.loopBeats = 8;
    return view;
}
} // namespace

//==============================================================================
TEST (TrackViewStateDisplay, ANewTileShowsAnEmptyTrack)
{
    // No record is applied here, so these are the values the tile holds from construction.
    Tile t;
    auto& tile = t.tile;

    EXPECT_EQ (tile.getStateText(), "EMPTY");
    EXPECT_EQ (tile.getStateColour(), juce::Colour (0xff566070));
    EXPECT_TRUE (tile.getTimeText().isEmpty());
    EXPECT_EQ (tile.getGain(), 1.0f);
    EXPECT_FALSE (tile.isMuted());
    EXPECT_FALSE (tile.getUndoButton().isEnabled());
    // This text is not seen at this point, because the badge is hidden while the track is empty.
    EXPECT_EQ (tile.getBarsBadge().getButtonText(), "tag");
    EXPECT_FALSE (tile.getBarsBadge().isVisible());
    EXPECT_TRUE (tile.getChromeCutoutDisc().isEmpty());
    EXPECT_EQ (tile.getPanelTintColour(), juce::Colour (0xff566070).withAlpha (0.012f));
}

TEST (TrackViewStateDisplay, StateNamesColoursAndTints)
{
    const struct
    {
        // A plain int lets the table hold 9 and -1, which name no state. Those rows expect the
        // grey of Empty but the 0.055 tint, so the weak 0.012 tint must be chosen by the state
        // itself and not by its colour.
        int state;
        const char* name;
        juce::uint32 colour;
        float tintAlpha;
    } cases[] = {
        { 0, "Empty", 0xff566070, 0.012f },
        { 1, "Armed", 0xffb28cff, 0.055f },
        { 2, "Recording", 0xffff7b9b, 0.055f },
        { 3, "Overdub", 0xffffb36b, 0.055f },
        { 4, "Playing", 0xff8de6b1, 0.055f },
        { 5, "Stopped", 0xff9fb7ff, 0.03f },
        { 9, "Unknown", 0xff566070, 0.055f },
        { -1, "Unknown", 0xff566070, 0.055f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.state);
        const auto state = static_cast<State> (c.state);
        EXPECT_EQ (TrackControlComponent::stateName (state), c.name);
        EXPECT_EQ (TrackControlComponent::colourForState (state), juce::Colour (c.colour));

        // A new tile for each row makes the result depend on this one record and not on a change
        // from the row before.
        Tile t;
        TrackViewState view;
        view.state = state;
        t.tile.update (view);
        EXPECT_EQ (t.tile.getStateText(), juce::String (c.name).toUpperCase());
        EXPECT_EQ (t.tile.getPanelTintColour(), juce::Colour (c.colour).withAlpha (c.tintAlpha));
    }
}

TEST (TrackViewStateDisplay, StateTextWhilePending)
{
    const struct
    {
        State state;
        // Pending changes the text of just two of the states listed: Recording becomes FINISHING
        // and Stopped becomes QUEUED. Playing and Armed keep their names, which is why a pending
        // flag on a playing track needs no repaint later on.
        bool pending;
        const char* text;
    } cases[] = {
        { State::Recording, true, "FINISHING" },
        { State::Recording, false, "RECORDING" },
        { State::Stopped, true, "QUEUED" },
        { State::Stopped, false, "STOPPED" },
        { State::Playing, true, "PLAYING" },
        { State::Armed, true, "ARMED" },
    };

    for (const auto& c : cases)
    {
        Tile t;
        TrackViewState view;
        view.state = c.state;
        view.pending = c.pending;
        t.tile.update (view);
        EXPECT_EQ (t.tile.getStateText(), c.text);
    }
}

TEST (TrackViewStateDisplay, TimeText)
{
    const struct
    {
        // Seconds are rounded to the nearest whole before they are split into minutes: 75.4 gives
        // 75 and "1:15", while 59.5 gives 60 and "1:00", not "0:60". The upper limit is 86400
        // seconds, so 1.0e9 reads "1440:00". Infinity does not take that limit but counts as zero,
        // as NaN does.
        float seconds;
        // Progress decides between a blank and a zero time. At zero seconds the text is empty
        // while progress is 0 and "0:00" once it is above, so a loop that has just started does
        // show its time.
        float progress;
        // A countdown that is not empty replaces the time, even where there is a time to show, as
        // in the row with 3 seconds.
        const char* countdown;
        const char* text;
    } cases[] = {
        { 75.4f, 0.0f, "", "1:15" },
        { 59.5f, 0.0f, "", "1:00" },
        { 0.0f, 0.0f, "", "" },
        { 0.0f, 0.3f, "", "0:00" },
        { 3.0f, 0.0f, "Starts in 2 bars", "Starts in 2 bars" },
        { 0.0f, 0.0f, "Starts in 3", "Starts in 3" },
        // Negative, huge and non-finite times never read "0:-1" or overflow.
        { -1.0f, 0.0f, "", "" },
        { -1.0f, 0.5f, "", "0:00" },
        { -0.4f, 0.5f, "", "0:00" },
        { 1.0e9f, 0.0f, "", "1440:00" },
        { kInf, 0.5f, "", "0:00" },
        { kNaN, 0.5f, "", "0:00" },
        { kNaN, 0.0f, "", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.seconds) + " " + juce::String (c.progress));
        Tile t;
        TrackViewState view;
        view.state = State::Playing;
        view.timeSeconds = c.seconds;
        view.progress = c.progress;
        view.countdownText = c.countdown;
        t.tile.update (view);
        EXPECT_EQ (t.tile.getTimeText(), c.text);
    }
}

TEST (TrackViewStateDisplay, FieldsAreClampedAndNonFiniteValuesReadAsRest)
{
    const struct
    {
        float value;
        // Levels and progress are limited to 0 to 1 and gain to 0 to 2, so 2.5 gives 1.0 and 2.0.
        // A non-finite value is not limited but replaced by the resting value, which is 0 for a
        // level and 1 for gain. Infinity therefore gives a gain of 1, not 2.
        float level;
        float gain;
    } cases[] = {
        { 0.5f, 0.5f, 0.5f },
        { 2.5f, 1.0f, 2.0f },
        { -0.3f, 0.0f, 0.0f },
        { kNaN, 0.0f, 1.0f },
        { kInf, 0.0f, 1.0f },
        { -kInf, 0.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        Tile t;
        auto view = playing();
        // One value goes into all four fields, so a row checks both ranges at once.
        view.progress = view.outputLevel = view.inputLevel = view.gain = c.value;
        t.tile.update (view);
        // NaN does not compare equal to itself, so comparing raw records would find a change on
        // every update and repaint without end. The repeated update below holds only if the
        // comparison is made on cleaned values.
        EXPECT_EQ (t.tile.getProgress(), c.level);
        EXPECT_EQ (t.tile.getOutputLevel(), c.level);
        EXPECT_EQ (t.tile.getInputLevel(), c.level);
        EXPECT_EQ (t.tile.getGain(), c.gain);

        // A second equal record, non-finite fields included, repaints nothing.
        EXPECT_TRUE (t.apply (view).isEmpty());
    }
}

TEST (TrackViewStateDisplay, RepaintsOnlyWhatChanged)
{
    // One tile serves all the rows. The areas are read from it once, as updates do not move its
    // layout.
    Tile t;
    const auto ring = t.tile.getRingRepaintArea();
    const auto out = t.tile.getOutputMeterArea();
    const auto in = t.tile.getInputMeterArea();
    const auto whole = t.tile.getLocalBounds();
    // A moved head with a new gain text repaints its glow past the ring too, where it was and
    // where it is; a moved head alone repaints only the stretch it swept, a new time only its line.
    const auto movedHead = ring.getUnion (t.tile.getHeadGlowArea (playing().progress)).getUnion (t.tile.getHeadGlowArea (0.3f));
    const auto swept = t.tile.getHeadSweepArea (playing().progress, 0.3f);
    const auto timeLine = t.tile.getTimeLineRepaintArea();
    // These assertions check the premises of the table. If the time line or the swept stretch were
    // nearly as large as the ring, or an area were empty, the rows could pass without showing that
    // repaints are kept small.
    ASSERT_FALSE (ring.isEmpty());
    ASSERT_TRUE (ring.contains (timeLine));
    ASSERT_LT (timeLine.getHeight(), ring.getHeight() / 2);
    ASSERT_FALSE (out.isEmpty());
    ASSERT_TRUE (movedHead.contains (swept));
    ASSERT_LT (swept.getWidth() * swept.getHeight(), ring.getWidth() * ring.getHeight() / 2);
    // The meter repaints by lit segments and not by raw level. The rows below need 0.5 and 0.49 to
    // light the same number and 0.1 a different one, so a change in the number of segments may
    // call for new levels here.
    ASSERT_EQ (TrackControlComponent::litSegments (0.5f, out), TrackControlComponent::litSegments (0.49f, out));
    ASSERT_NE (TrackControlComponent::litSegments (0.5f, out), TrackControlComponent::litSegments (0.1f, out));

    const struct
    {
        const char* name;
        // Edits a copy of the baseline. Several rows change a field without changing what is
        // shown: 3.2 seconds still rounds to 3, a gain of 1.02 leaves the gain text as it was, and
        // a playing track has no pending text.
        std::function<void (TrackViewState&)> change;
        // The exact area expected, where an empty rectangle means no repaint. For two separate
        // parts it is the rectangle enclosing both, because getUnion() returns a single rectangle.
        juce::Rectangle<int> area;
    } cases[] = {
        { "nothing", [] (TrackViewState&) {}, {} },
        { "status text only", [] (TrackViewState& v) { v.statusText = "Loop 3: Playing"; }, {} },
        { "output level", [] (TrackViewState& v) { v.outputLevel = 0.7f; }, out },
        { "input level", [] (TrackViewState& v) { v.inputLevel = 0.7f; }, in },
        { "output level within its segment", [] (TrackViewState& v) { v.outputLevel = 0.49f; }, {} },
        { "progress", [] (TrackViewState& v) { v.progress = 0.3f; }, swept },
        { "progress and time", [] (TrackViewState& v) { v.progress = 0.3f; v.timeSeconds = 4.0f; }, swept.getUnion (timeLine) },
        { "progress and gain", [] (TrackViewState& v) { v.progress = 0.3f; v.gain = 1.5f; }, movedHead },
        { "time", [] (TrackViewState& v) { v.timeSeconds = 4.0f; }, timeLine },
        { "time within its second", [] (TrackViewState& v) { v.timeSeconds = 3.2f; }, {} },
        { "countdown", [] (TrackViewState& v) { v.countdownText = "Starts in 2 bars"; }, timeLine },
        { "gain", [] (TrackViewState& v) { v.gain = 1.5f; }, ring },
        { "gain within its text", [] (TrackViewState& v) { v.gain = 1.02f; }, {} },
        { "pending text", [] (TrackViewState& v) { v.state = State::Playing; v.pending = true; }, {} },
        { "ring and output", [] (TrackViewState& v) { v.progress = 0.3f; v.outputLevel = 0.1f; },
          swept.getUnion (out) },
        { "muted", [] (TrackViewState& v) { v.muted = true; }, whole },
        { "state", [] (TrackViewState& v) { v.state = State::Overdub; }, whole },
        { "number", [] (TrackViewState& v) { v.trackIndex = 5; }, whole },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto base = playing();
        // Returns the tile to the baseline after the previous row. What this repaints is not
        // counted, since apply() clears the probe before its own update.
        t.tile.update (base);

        auto changed = base;
        c.change (changed);
        // Equality catches an area that is too large as well as one that is too small, so a
        // needless full repaint fails here too.
        EXPECT_EQ (t.apply (changed), c.area);
    }
}

TEST (TrackViewStateDisplay, ChromeIsRebuiltOnlyOnAChangeOfState)
{
    Tile t;
    auto& tile = t.tile;
    tile.update (playing());
    // The tile is painted after every update in this test before the count is read, so a rebuild
    // put off until painting is counted as well.
    bramble::test::snapshot (tile);
    // Later counts are compared with this one, so it does not matter how many builds the first
    // paint took.
    const auto builds = tile.getChromeBuildCount();

    auto view = playing();
    // Four fields change together and none may cause a rebuild. Muting and a new track number do
    // repaint the whole tile, so a full repaint must be able to reuse the chrome.
    view.trackIndex = 7;
    view.muted = true;
    view.outputLevel = 0.9f;
    view.progress = 0.9f;
    tile.update (view);
    bramble::test::snapshot (tile);
    EXPECT_EQ (tile.getChromeBuildCount(), builds);

    view.state = State::Stopped;
    tile.update (view);
    bramble::test::snapshot (tile);
    EXPECT_EQ (tile.getChromeBuildCount(), builds + 1);
}

TEST (TrackViewStateDisplay, ButtonTintsAndIconsChangeOnlyWhenTheyDiffer)
{
    Tile t;
    auto& tile = t.tile;
    auto view = playing();
    view.canUndo = true;
    tile.update (view);

    EXPECT_TRUE (tile.getUndoButton().isEnabled());
    EXPECT_EQ (tile.getUndoButton().getTooltip(), "Undo overdub");
    EXPECT_EQ (tile.getStopButton().tint, juce::Colour (0xffd7d8e2));
    EXPECT_EQ (tile.getClearButton().tint, juce::Colour (0xffd7d8e2));
    EXPECT_EQ (tile.getMuteButton().tint, juce::Colour (0xff737d91));

    // The addresses identify the icon objects: a different address means the icon was created
    // anew. They are compared and not followed, so it does not matter that a replaced icon may be
    // gone.
    const auto* undoIcon = tile.getUndoButton().icon.get();
    const auto* stopIcon = tile.getStopButton().icon.get();
    const auto* clearIcon = tile.getClearButton().icon.get();
    const auto* muteIcon = tile.getMuteButton().icon.get();
    // With no icon at all, the equality checks below would pass by comparing null with null.
    ASSERT_NE (muteIcon, nullptr);

    // An equal record parses no icon again.
    tile.update (view);
    EXPECT_EQ (tile.getUndoButton().icon.get(), undoIcon);
    EXPECT_EQ (tile.getMuteButton().icon.get(), muteIcon);

    // Muting swaps the mute icon only.
    view.muted = true;
    tile.update (view);
    EXPECT_NE (tile.getMuteButton().icon.get(), muteIcon);
    EXPECT_EQ (tile.getMuteButton().svgSize, resourceSize ("speaker_muted_svg"));
    // A muted track shows its mute icon in the colour of its state, and an unmuted one in a fixed
    // grey. That is why a change of state matters to this icon only while the track is muted.
    EXPECT_EQ (tile.getMuteButton().tint, TrackControlComponent::colourForState (State::Playing));
    EXPECT_EQ (tile.getUndoButton().icon.get(), undoIcon);
    EXPECT_EQ (tile.getStopButton().icon.get(), stopIcon);
    EXPECT_EQ (tile.getClearButton().icon.get(), clearIcon);

    // A muted track changing state retints the mute icon; overdub disables undo; the stop
    // button stays lit.
    muteIcon = tile.getMuteButton().icon.get();
    view.state = State::Overdub;
    view.undoIsRedo = true;
    tile.update (view);
    EXPECT_NE (tile.getMuteButton().icon.get(), muteIcon);
    EXPECT_EQ (tile.getMuteButton().svgSize, resourceSize ("speaker_muted_svg"));
    EXPECT_EQ (tile.getMuteButton().tint, TrackControlComponent::colourForState (State::Overdub));
    // canUndo is still true here, so that flag alone is not enough to enable the button.
    EXPECT_FALSE (tile.getUndoButton().isEnabled());
    // Tint and tooltip follow undoIsRedo even while the button is disabled.
    EXPECT_EQ (tile.getUndoButton().tint, juce::Colour (0xffffa040));
    EXPECT_EQ (tile.getUndoButton().getTooltip(), "Redo overdub");
    EXPECT_EQ (tile.getStopButton().icon.get(), stopIcon);

    // Empty dims stop and clear; unmuting brings the plain speaker back.
    view.state = State::Empty;
    view.muted = false;
    tile.update (view);
    // Stop and clear keep their colour and drop to 0.3 alpha, so the expected tint is derived from
    // the lit one.
    EXPECT_EQ (tile.getStopButton().tint, juce::Colour (0xffd7d8e2).withAlpha (0.3f));
    EXPECT_EQ (tile.getClearButton().tint, juce::Colour (0xffd7d8e2).withAlpha (0.3f));
    EXPECT_EQ (tile.getMuteButton().svgSize, resourceSize ("speaker_svg"));
    EXPECT_EQ (tile.getMuteButton().tint, juce::Colour (0xff737d91));
}

TEST (TrackViewStateDisplay, BarsBadge)
{
    const struct
    {
        // The figure is loopBeats divided by beatsPerBar, with at most three decimals and no
        // trailing zeros: 6 / 4 gives 1.5, 1 / 3 gives 0.333, and 7.9999 / 4 is 1.999975, which
        // rounds to 2. The largest int must appear in full, without an exponent.
        double loopBeats;
        // Gives the number of dots, up to 16. Zero or a negative value here, or a zero, negative
        // or NaN loop length, leaves no usable ratio and gives the fixed text instead.
        int beatsPerBar;
        juce::String text;
    } cases[] = {
        { 8, 4, "[" + dots (4) + "] " + kTimes + " 2" },
        { 6, 4, "[" + dots (4) + "] " + kTimes + " 1.5" },
        { 3, 4, "[" + dots (4) + "] " + kTimes + " 0.75" },
        { 2.5, 4, "[" + dots (4) + "] " + kTimes + " 0.625" },
        { 5, 4, "[" + dots (4) + "] " + kTimes + " 1.25" },
        { 1, 3, "[" + dots (3) + "] " + kTimes + " 0.333" },
        { 0.5, 4, "[" + dots (4) + "] " + kTimes + " 0.125" },
        { 7.9999, 4, "[" + dots (4) + "] " + kTimes + " 2" },
        { 9, 3, "[" + dots (3) + "] " + kTimes + " 3" },
        { 4, 0, "bars / beats" },
        { 0, 4, "bars / beats" },
        { std::numeric_limits<double>::quiet_NaN(), 4, "bars / beats" },
        { -8, 4, "bars / beats" },
        { 8, -4, "bars / beats" },
        // A damaged project's huge bar shows at most 16 dots; the bars figure stays true.
        { 64, 32, "[" + dots (16) + "] " + kTimes + " 2" },
        { 2000000, 1000000, "[" + dots (16) + "] " + kTimes + " 2" },
        { std::numeric_limits<int>::max(), 1, "[" + dots (1) + "] " + kTimes + " 2147483647" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.loopBeats) + " / " + juce::String (c.beatsPerBar));
        Tile t;
        auto view = playing();
        view.loopBeats = c.loopBeats;
        view.beatsPerBar = c.beatsPerBar;
        t.tile.update (view);
        EXPECT_EQ (t.tile.getBarsBadge().getButtonText(), c.text);
        // The badge stays visible with the fixed text too. An unusable length does not hide it.
        EXPECT_TRUE (t.tile.getBarsBadge().isVisible());
    }
}

TEST (TrackViewStateDisplay, BadgeHiddenWhenEmptyOrFollower)
{
    Tile t;
    auto& tile = t.tile;
    auto view = playing();
    view.state = State::Empty;
    tile.update (view);
    EXPECT_FALSE (tile.getBarsBadge().isVisible());

    view.state = State::Playing;
    tile.update (view);
    EXPECT_TRUE (tile.getBarsBadge().isVisible());

    // The role hides the badge at once, without waiting for the next record.
    tile.setHarmonyRole (TrackControlComponent::HarmonyRole::follower, 1);
    EXPECT_FALSE (tile.getBarsBadge().isVisible());
    // Recording is not Empty, so the state alone would allow the badge. The update must take the
    // role into account and not bring it back.
    view.state = State::Recording;
    tile.update (view);
    EXPECT_FALSE (tile.getBarsBadge().isVisible());
}

TEST (TrackViewStateDisplay, HarmonyRoleSetsVisibility)
{
    using Role = TrackControlComponent::HarmonyRole;
    // The order of the rows matters. Setting the role a tile already has repaints nothing, so each
    // row must differ from the role left by the one before, or the check for a whole repaint
    // fails.
    const struct
    {
        Role role;
        bool source, midi, buttons;
    } cases[] = {
        { Role::leader, true, false, true },
        { Role::follower, false, false, false },
        { Role::none, true, true, true },
    };

    Tile t;
    auto& tile = t.tile;
    tile.update (playing());

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.role);
        t.probe->clear();
        tile.setHarmonyRole (c.role, 3);
        EXPECT_EQ (t.probe->unionArea(), tile.getLocalBounds());
        EXPECT_EQ (tile.getSourceBox().isVisible(), c.source);
        EXPECT_EQ (tile.getMidiInBox().isVisible(), c.midi);
        EXPECT_EQ (tile.getMidiOutBox().isVisible(), c.midi);
        EXPECT_EQ (tile.getUndoButton().isVisible(), c.buttons);
        EXPECT_EQ (tile.getStopButton().isVisible(), c.buttons);
        EXPECT_EQ (tile.getClearButton().isVisible(), c.buttons);
        // Mute is the one button that stays for a follower, which loses undo, stop and clear.
        EXPECT_TRUE (tile.getMuteButton().isVisible());

        // The same role again does nothing.
        t.probe->clear();
        tile.setHarmonyRole (c.role, 3);
        EXPECT_TRUE (t.probe->isEmpty());
    }
}

TEST (TrackViewStateDisplay, SettersRepaintOnlyTheirPart)
{
    Tile t;
    auto& tile = t.tile;
    tile.update (playing());

    t.probe->clear();
    // The two flags are compared separately. This call changes the input flag and the next one the
    // output flag, so each repaints a single dot although both values are passed every time.
    tile.setMidiActivity (true, false);
    EXPECT_EQ (t.probe->unionArea(), tile.getMidiInDotArea());
    t.probe->clear();
    tile.setMidiActivity (true, true);
    EXPECT_EQ (t.probe->unionArea(), tile.getMidiOutDotArea());
    t.probe->clear();
    tile.setMidiActivity (true, true);
    EXPECT_TRUE (t.probe->isEmpty());

    t.probe->clear();
    tile.setFxActive (true);
    // Changing the button's text colour must repaint the button and nothing around it.
    EXPECT_EQ (t.probe->unionArea(), tile.getFxButton().getBounds());
    EXPECT_EQ (tile.getFxButton().findColour (juce::TextButton::textColourOffId), juce::Colour (0xffffb86b));
    t.probe->clear();
    tile.setFxActive (true);
    EXPECT_TRUE (t.probe->isEmpty());
    tile.setFxActive (false);
    EXPECT_EQ (tile.getFxButton().findColour (juce::TextButton::textColourOffId), juce::Colour (0xff9aa4b8));

    tile.setNoInputWarning (true);
    EXPECT_EQ (tile.getSourceBox().findColour (juce::ComboBox::textColourId), juce::Colour (0xffff6b6b));
    tile.setNoInputWarning (false);
    // Switching the warning off removes the override instead of setting an ordinary colour, so the
    // box takes its colour from the look and feel again.
    EXPECT_FALSE (tile.getSourceBox().isColourSpecified (juce::ComboBox::textColourId));
}

TEST (TrackViewStateDisplay, ShaderCutoutFollowsTheFlagAndTheState)
{
    Tile t;
    auto& tile = t.tile;
    bramble::test::snapshot (tile);
    // The expected count is raised in step with each rebuild the test allows, so every check below
    // permits exactly one more.
    auto builds = tile.getChromeBuildCount();

    tile.setShaderCutout (true);
    EXPECT_TRUE (tile.getChromeCutoutDisc().isEmpty()); // still Empty
    bramble::test::snapshot (tile);
    // The flag alone causes a rebuild, even though the disc is still empty in this state.
    EXPECT_EQ (tile.getChromeBuildCount(), ++builds);

    tile.update (playing());
    // The disc is already right before any painting, as soon as the record with a non-empty state
    // arrives.
    EXPECT_EQ (tile.getChromeCutoutDisc(), tile.getRingArea());

    // The flag is already set, so this must not add a rebuild to the one the new state causes.
    tile.setShaderCutout (true);
    bramble::test::snapshot (tile);
    EXPECT_EQ (tile.getChromeBuildCount(), ++builds); // the state change only

    tile.setShaderCutout (false);
    EXPECT_TRUE (tile.getChromeCutoutDisc().isEmpty());
}
