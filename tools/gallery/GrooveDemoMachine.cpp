/*
 * Imitates a drum machine by keeping a GroovePanel::State that the panel reads through getState
 * and changes through its callbacks. One timer tick is one beat of a four-beat bar. A start goes
 * from stopped to startPending to running, and section changes settle when the beat wraps to 0.
 */
#include "GrooveDemoMachine.h"

#include "drums/GrooveStyle.h"

namespace
{
using Section = bramble::GrooveSection;
} // namespace

GrooveDemoMachine::GrooveDemoMachine (GroovePanel& p, bool noTempo, bool startRunning) : panel (p)
{
    state.noTempo = noTempo;
    // Comes before the timer is started below, because it sets the bpm that the interval is worked
    // out from.
    chooseStyle (0);

    panel.getState = [this] { return state; };
    panel.onStyleChosen = [this] (int index) { chooseStyle (index); };
    panel.onStartStop = [this] { startOrStop(); };
    panel.onSection = [this] (Section section) { state.mainSection = (int) section; };
    panel.onFill = [this] {
        if (state.running)
            state.playingSection = (int) Section::Fill;
    };
    panel.onEnding = [this] {
        if (state.running)
            state.playingSection = (int) Section::Ending;
    };
    panel.onLevelChanged = [this] (float level) { state.level = level; };
    panel.onEffects = [this] { state.effectsOn = ! state.effectsOn; };

    if (startRunning)
    {
        state.running = true;
        startTimer (juce::roundToInt (60000.0 / state.bpm));
    }
}

GrooveDemoMachine::~GrooveDemoMachine()
{
    // The callback captures this. In GrooveGalleryPage::Face the machine is destroyed before its
    // panel, so the panel must not keep it.
    panel.getState = nullptr;
}

void GrooveDemoMachine::chooseStyle (int index)
{
    const auto& styles = bramble::grooveStyles();
    state.styleIndex = juce::jlimit (0, (int) styles.size() - 1, index);
    const auto& style = styles[(size_t) state.styleIndex];
    state.styleName = style.name;
    state.bpm = style.bpm;

    // A running timer keeps its old interval until restarted; 120 bpm gives 500 ms.
    if (isTimerRunning())
        startTimer (juce::roundToInt (60000.0 / state.bpm));
}

void GrooveDemoMachine::startOrStop()
{
    // A press during the waiting beat cancels the start.
    if (state.running || state.startPending)
    {
        state.running = state.startPending = false;
        state.beat = 0;
        stopTimer();
        return;
    }

    state.resumeOnPlayAll = false;
    state.startPending = true;
    startTimer (juce::roundToInt (60000.0 / state.bpm));
}

void GrooveDemoMachine::timerCallback()
{
    if (state.startPending)
    {
        // This tick only begins the intro at beat 0. Returning here leaves the intro its full bar:
        // three ticks reach beat 3 and the fourth wraps.
        state.startPending = false;
        state.running = true;
        state.beat = 0;
        state.playingSection = (int) Section::Intro;
        return;
    }

    // A fill asked for on beat 2 therefore lasts two ticks, through 3 and back to 0.
    state.beat = (state.beat + 1) % 4;

    if (state.beat != 0)
        return;

    // A bar is over: one-bar sections hand over to the main groove, or end the playing.
    if (state.playingSection == (int) Section::Ending)
    {
        state.running = false;
        state.playingSection = state.mainSection;
        stopTimer();
    }
    else
    {
        state.playingSection = state.mainSection;
    }
}
