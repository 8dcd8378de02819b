/*
 * Shows track tiles in fixed example states beside one tile that walks through a timed recording
 * cycle. The examples are filled once in the constructor. The walked tile, the input strip and the
 * printed positions are driven by timerCallback(), which derives them from the time since startMs.
 * The walk's position is that time plus cycleOffsetMs, so the tile's callbacks move the walk by
 * changing the offset alone. The MIDI ports are simulated from the same clock in isPortActive().
 */
#include "TrackTilesPage.h"

#include "ui/MidiActivityMenuItem.h"

#include <array>
#include <cmath>
#include <iostream>

namespace
{
using State = LoopStateMachine::State;

constexpr int kTickHz = 30;
constexpr int kStateTileWidth = 228;
constexpr int kStateTileHeight = 350;
constexpr int kCaptionHeight = 20;
constexpr int kStateColumns = 3;
constexpr int kCycleTileWidth = 300;
constexpr int kCycleTileHeight = 420;
constexpr int kInputs = 8;
// How long a port counts as active after a note. It is longer than the 100 ms between the keys'
// notes, so their burst shows as one steady light.
constexpr double kActivityMs = 140.0;
// Length of the walked tile's loop. The tile reports 8 beats for it, which makes 500 ms a beat.
constexpr double kLoopMs = 4000.0;

// Parallel lists: index 0 is the keys and index 1 the pads in both, and isPortActive() relies on
// that order.
const juce::StringArray kPortNames { "Gallery Keys", "Gallery Pads" };
const juce::StringArray kPortIds { "gallery-keys", "gallery-pads" };

// One step of the walk: what the tile shows and for how many milliseconds. cycleRecord() refers to
// steps 2, 3 and 6 by index, so a step added or moved in the table changes those numbers too.
struct Phase
{
    State state;
    bool pending;
    double ms;
};

// The walked tile's cycle: arm, record, finish on the beat, play, overdub, stop, queue a start.
constexpr std::array<Phase, 10> kCycle { {
    { State::Empty, false, 1500.0 },
    { State::Armed, false, 1500.0 },
    { State::Recording, false, 4000.0 },
    { State::Recording, true, 700.0 },
    { State::Playing, false, 8000.0 },
    { State::Overdub, false, 4000.0 },
    { State::Playing, false, 4000.0 },
    { State::Stopped, false, 1500.0 },
    { State::Stopped, true, 700.0 },
    { State::Playing, false, 4000.0 },
} };

// The present steps add up to 29900 ms, after which the walk begins again.
double cycleLength()
{
    double total = 0.0;

    for (const auto& phase : kCycle)
        total += phase.ms;

    return total;
}

struct StateExample
{
    const char* caption;
    State state;
    bool pending;
    bool muted;
    TrackControlComponent::HarmonyRole role;
    // The other end of the link, counted from 1 in the table below: the leader is the tenth row
    // and names 11, the follower is the eleventh and names 10. Rows without a role use 0.
    int linked;
};

// The row at index 5 is also picked out by number, for its gain and undo in exampleRecord() and
// its effects light in the constructor, so rows put in before it shift those extras to another
// tile.
const StateExample kExamples[] = {
    { "Empty", State::Empty, false, false, TrackControlComponent::HarmonyRole::none, 0 },
    { "Armed", State::Armed, false, false, TrackControlComponent::HarmonyRole::none, 0 },
    { "Recording", State::Recording, false, false, TrackControlComponent::HarmonyRole::none, 0 },
    { "Finishing", State::Recording, true, false, TrackControlComponent::HarmonyRole::none, 0 },
    { "Overdub", State::Overdub, false, false, TrackControlComponent::HarmonyRole::none, 0 },
    { "Playing", State::Playing, false, false, TrackControlComponent::HarmonyRole::none, 0 },
    { "Stopped", State::Stopped, false, false, TrackControlComponent::HarmonyRole::none, 0 },
    { "Queued", State::Stopped, true, false, TrackControlComponent::HarmonyRole::none, 0 },
    { "Muted", State::Playing, false, true, TrackControlComponent::HarmonyRole::none, 0 },
    { "Harmonies leader", State::Playing, false, false, TrackControlComponent::HarmonyRole::leader, 11 },
    { "Harmonies follower", State::Playing, false, false, TrackControlComponent::HarmonyRole::follower, 10 },
};

// Makes a still picture of a state: levels, progress and times are fixed numbers picked by the
// state, with the index used for the track number and the extras of row 5.
TrackViewState exampleRecord (const StateExample& example, int index)
{
    TrackViewState view;
    view.trackIndex = index;
    view.state = example.state;
    view.pending = example.pending;
    view.muted = example.muted;
    view.countdownText = example.state == State::Armed ? "Starts in 2 beats" : "";
    // Stopped is left out: its tile gets no progress, time or output level, but still has its 16
    // beats below.
    const auto hasLoop = example.state == State::Playing || example.state == State::Overdub;
    view.progress = hasLoop ? 0.62f : example.state == State::Recording ? 0.3f
                                                                        : 0.0f;
    view.timeSeconds = hasLoop ? 5.0f : example.state == State::Recording ? 9.4f
                                                                          : 0.0f;
    view.outputLevel = hasLoop ? 0.55f : 0.0f;
    view.inputLevel = example.state == State::Recording || example.state == State::Overdub ? 0.4f : 0.0f;
    view.loopBeats = example.state == State::Empty || example.state == State::Armed ? 0 : 16;
    view.canUndo = example.state == State::Overdub || index == 5;
    view.gain = index == 5 ? 0.5f : 1.0f;
    return view;
}

/** Every MIDI In row of the menus now showing, with the screen point of its dot's centre. */
void findShowingRows (juce::Component& component, std::vector<MidiActivityMenuItem*>& rows)
{
    // isShowing() also looks at the parents, so rows of a closed or hidden menu are passed over.
    // The search goes on below a match.
    if (auto* row = dynamic_cast<MidiActivityMenuItem*> (&component); row != nullptr && row->isShowing())
        rows.push_back (row);

    for (auto* child : component.getChildren())
        findShowingRows (*child, rows);
}
} // namespace

//==============================================================================
TrackTilesPage::TrackTilesPage()
{
    addAndMakeVisible (statesTitle);
    addAndMakeVisible (cycleTitle);
    addAndMakeVisible (stripTitle);

    for (int i = 0; i < (int) std::size (kExamples); ++i)
    {
        const auto& example = kExamples[i];
        // Caption and tile are added in the same pass, so one index fits both arrays; resized()
        // depends on that. The arrays own the components, and the grid only refers to them.
        auto* caption = stateCaptions.add (std::make_unique<juce::Label> (juce::String(), example.caption));
        caption->setFont (13.0f);
        caption->setColour (juce::Label::textColourId, juce::Colour (0xff8d96a7));
        statesGrid.addAndMakeVisible (caption);

        // No callbacks are given, as these tiles only display. They are updated once below and the
        // timer leaves them alone.
        auto* tile = stateTiles.add (std::make_unique<TrackControlComponent> (i, nullptr, nullptr, nullptr, nullptr,
                                                                              nullptr, nullptr, nullptr));
        tile->setShaderCutout (true);
        tile->setHarmonyRole (example.role, example.linked);
        fillMidiBoxes (*tile);
        tile->update (exampleRecord (example, i));
        statesGrid.addAndMakeVisible (tile);
    }

    stateTiles[5]->setFxActive (true);
    // The false keeps ownership here: the grid is a member and must not be deleted by the
    // viewport.
    statesView.setViewedComponent (&statesGrid, false);
    statesView.setScrollBarsShown (true, false);
    addAndMakeVisible (statesView);

    // The callbacks change the offset, the gain and the mute flag, and the next tick shows the
    // result. The clear callback takes the position within the cycle off the offset, so the sum
    // lands on a whole number of cycles: at 3500 ms with no offset it becomes -3500 and the walk
    // is back at 0.
    cycleTile = std::make_unique<TrackControlComponent> (
        0,
        [this] {
            // A tap moves the walk on to its next phase.
            auto t = std::fmod (juce::Time::getMillisecondCounterHiRes() - startMs + cycleOffsetMs, cycleLength());

            // Finds the step that holds t and adds what is left of it. At 3500 ms the first two
            // steps take off 3000, leaving 500 in a step of 4000, so the offset grows by 3500 and
            // the walk stands at 7000, the start of the next step.
            for (const auto& phase : kCycle)
            {
                if (t < phase.ms)
                {
                    cycleOffsetMs += phase.ms - t;
                    break;
                }

                t -= phase.ms;
            }
        },
        nullptr,
        [this] {
            // A held clear starts the walk again from Empty.
            cycleOffsetMs -= std::fmod (juce::Time::getMillisecondCounterHiRes() - startMs + cycleOffsetMs,
                                        cycleLength());
        },
        nullptr, [this] (float newGain) { gain = newGain; },
        [this] { muted = ! muted; }, nullptr);
    cycleTile->setShaderCutout (true);
    fillMidiBoxes (*cycleTile);
    // Channel 0 matches either port in isPortActive(), whichever channel its notes are on.
    cycleTile->setSelectedMidiInDevice (kPortIds[0], 0);
    cycleTile->setSelectedMidiOutDevice (kPortIds[1], 10);
    addAndMakeVisible (*cycleTile);

    addAndMakeVisible (strip);

    // Set before the first timerCallback() and before the timer runs, as the times are counted
    // from here.
    startMs = juce::Time::getMillisecondCounterHiRes();
    timerCallback();
    startTimerHz (kTickHz);
}

TrackTilesPage::~TrackTilesPage()
{
    // The ticks use cycleTile and strip, which are destroyed before the Timer base, so they have
    // to end first.
    stopTimer();
}

void TrackTilesPage::fillMidiBoxes (TrackControlComponent& tile)
{
    // The tile asks through this callback, which holds a pointer to the page; the tiles are
    // members and go with it.
    tile.isMidiInputActive = [this] (const juce::String& identifier, int channel) {
        return isPortActive (identifier, channel);
    };
    tile.setMidiInDevices (kPortNames, kPortIds);
    tile.setMidiOutDevices (kPortNames, kPortIds);
}

bool TrackTilesPage::isPortActive (const juce::String& identifier, int channel) const
{
    const auto now = juce::Time::getMillisecondCounterHiRes() - startMs;

    // The keys play a note every 100 ms for 600 ms of each second on channel 1; the pads one
    // note every 500 ms on channel 10.
    if (identifier == kPortIds[0] && (channel == 0 || channel == 1))
    {
        // The latest note is the last full 100 ms, up to the one at 500. At 250 ms it is 200, 50
        // ms ago, so the port is active; at 620 it is 500, 120 ms ago, still active; from 640 on
        // it is quiet until the next second.
        const auto inSecond = std::fmod (now, 1000.0);
        const auto lastNote = inSecond < 600.0 ? std::floor (inSecond / 100.0) * 100.0 : 500.0;
        return inSecond - lastNote < kActivityMs;
    }

    if (identifier == kPortIds[1] && (channel == 0 || channel == 10))
        return std::fmod (now, 500.0) < kActivityMs;

    return false;
}

// Turns a time into the tile's record: first the step and the time t within it, then the fields
// that the step's state needs. The rest keep the defaults of TrackViewState.
TrackViewState TrackTilesPage::cycleRecord (double ms) const
{
    auto t = std::fmod (ms, cycleLength());
    size_t index = 0;

    // Takes off whole steps until t lies inside one: 7200 becomes 200 in the step at index 3. The
    // test on index ends the search at the last step, so the index stays within the table.
    while (index + 1 < kCycle.size() && t >= kCycle[index].ms)
        t -= kCycle[index++].ms;

    const auto& phase = kCycle[index];
    // Swings between 0 and 1 about once every 1.07 seconds and moves the level meters.
    const auto wave = (float) (0.5 + 0.5 * std::sin (ms / 170.0));

    TrackViewState view;
    view.trackIndex = 0;
    view.state = phase.state;
    view.pending = phase.pending;
    view.gain = gain;
    view.muted = muted;
    view.beatsPerBar = 4;

    switch (phase.state)
    {
        case State::Armed:
            // The count shows 2 for the first half of the step and 1 for the second.
            view.countdownText = "Starts in " + juce::String (t < phase.ms / 2.0 ? 2 : 1) + " beats";
            break;
        case State::Recording:
        {
            // The pending step at index 3 carries on the recording of step 2, so its time is
            // added: 200 ms into it, 4200 ms are recorded. Without that the ring would jump back
            // to the start.
            const auto recorded = index == 3 ? kCycle[2].ms + t : t;
            // Progress is measured against four loop lengths, 16 seconds, so the full 4700 ms
            // reach about 0.29.
            view.progress = (float) (recorded / (4.0 * kLoopMs));
            view.timeSeconds = (float) (recorded / 1000.0);
            view.inputLevel = 0.2f + 0.6f * wave;
            break;
        }
        case State::Playing:
        case State::Overdub:
        {
            // The position restarts with each step. The steps with a loop last whole multiples of
            // 4 seconds, so the change from playing to overdub and back shows no jump.
            const auto position = std::fmod (t, kLoopMs);
            view.progress = (float) (position / kLoopMs);
            view.timeSeconds = (float) (position / 1000.0);
            // A gain above 1 does not raise the meter further, so the level stays at 0.85 or
            // below.
            view.outputLevel = muted ? 0.0f : (0.25f + 0.6f * wave) * juce::jmin (gain, 1.0f);
            // Runs against the wave, so in overdub the input rises while the output falls.
            view.inputLevel = phase.state == State::Overdub ? 0.3f + 0.5f * (1.0f - wave) : 0.0f;
            view.loopBeats = 8;
            // Undo appears from step 6 on, the first one after the overdub.
            view.canUndo = index >= 6;
            break;
        }
        case State::Stopped:
            view.loopBeats = 8;
            view.canUndo = true;
            break;
        case State::Empty:
            break;
    }

    return view;
}

void TrackTilesPage::timerCallback()
{
    // Nothing is drawn or printed while the page is hidden, but the clock runs on, so the walk has
    // moved on when the page returns.
    if (! isShowing())
        return;

    const auto now = juce::Time::getMillisecondCounterHiRes() - startMs;
    cycleTile->update (cycleRecord (now + cycleOffsetMs));
    // The second flag has a rhythm of its own: on for the first 140 ms of each 700.
    cycleTile->setMidiActivity (isPortActive (kPortIds[0], 0), std::fmod (now, 700.0) < kActivityMs);

    std::array<float, kInputs> peaks {};

    for (int i = 0; i < kInputs; ++i)
    {
        // Each input sweeps from silence (-70 dB) up to clipping (+2 dB) at its own pace.
        const auto sweep = 0.5 + 0.5 * std::sin (now / (400.0 + 130.0 * i) + i);
        // Turns decibels into a linear peak: sweep 0 gives about 0.0003 and sweep 1 about 1.26.
        // The first input takes about 2.5 seconds for a full swing and the last about 8.2.
        peaks[(size_t) i] = (float) std::pow (10.0, (-70.0 + 72.0 * sweep) / 20.0);
    }

    strip.setLevels (peaks.data(), kInputs);
    reportPositions();
}

// Prints the box once in the page's life and the menu rows once per opening. It runs on the tick,
// so it sees a menu however it was opened.
void TrackTilesPage::reportPositions()
{
    // Waits for a tick on which the page is showing, since screen positions mean nothing before
    // that.
    if (! boxReported)
    {
        const auto centre = cycleTile->getMidiInBox().getScreenBounds().getCentre();
        std::cout << "midi in box at " << centre.x << " " << centre.y << std::endl;
        boxReported = true;
    }

    std::vector<MidiActivityMenuItem*> rows;
    auto& desktop = juce::Desktop::getInstance();

    // Menus open in desktop windows of their own, so the page's window is skipped and the others
    // are searched.
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i); window != nullptr && window != getTopLevelComponent())
            findShowingRows (*window, rows);

    // With no rows showing the flag is cleared, which readies it for the next opening; with rows
    // already printed it stays set. Only the first tick that finds rows goes on to print.
    if (rows.empty() || menuReported)
    {
        menuReported = ! rows.empty();
        return;
    }

    menuReported = true;

    for (auto* row : rows)
    {
        const auto bounds = row->getScreenBounds();
        const auto dot = juce::Point<int> (bounds.getRight() - 15, bounds.getCentreY());

        // A row can reach beyond its menu's window, as in a list that scrolls; a point out there
        // could not be seen, so it is not printed.
        if (row->getTopLevelComponent()->getScreenBounds().contains (dot))
            std::cout << "midi row dot at " << dot.x << " " << dot.y << ": " << row->getText() << std::endl;
    }
}

bool TrackTilesPage::open (const juce::String& what)
{
    if (what != "midi")
        return false;

    // Only opens the menu; the rows are printed by a later tick.
    cycleTile->getMidiInBox().showPopup();
    return true;
}

void TrackTilesPage::resized()
{
    auto area = getLocalBounds().reduced (12);
    auto right = area.removeFromRight (kCycleTileWidth + 20);
    area.removeFromRight (12);

    statesTitle.setBounds (area.removeFromTop (24));
    statesView.setBounds (area);

    // Rounds up so that a part-filled row counts: 11 examples in 3 columns give 4 rows.
    const auto rows = ((int) std::size (kExamples) + kStateColumns - 1) / kStateColumns;
    // The grid has its full size whatever the viewport's, and the viewport scrolls over it.
    statesGrid.setSize (kStateColumns * kStateTileWidth, rows * (kCaptionHeight + kStateTileHeight));

    for (int i = 0; i < stateTiles.size(); ++i)
    {
        // Fills row by row: index 4 goes to column 1 of row 1, at x 228 and y 370, with its
        // caption above the tile.
        const auto x = (i % kStateColumns) * kStateTileWidth;
        const auto y = (i / kStateColumns) * (kCaptionHeight + kStateTileHeight);
        stateCaptions[i]->setBounds (x + 8, y, kStateTileWidth - 16, kCaptionHeight);
        stateTiles[i]->setBounds (x, y + kCaptionHeight, kStateTileWidth, kStateTileHeight);
    }

    cycleTitle.setBounds (right.removeFromTop (24));
    cycleTile->setBounds (right.removeFromTop (kCycleTileHeight).withWidth (kCycleTileWidth));
    right.removeFromTop (8);
    stripTitle.setBounds (right.removeFromTop (24));
    strip.setBounds (right.removeFromTop (InputActivityStrip::kCellHeight).withWidth (kInputs * InputActivityStrip::kCellWidth));
}
