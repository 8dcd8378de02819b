#pragma once

#include "panels/GroovePanel.h"

#include <juce_events/juce_events.h>

//==============================================================================
/**
    A stand-in drum machine for the gallery: it answers a GroovePanel's actions and plays the
    beat on a timer at the style's tempo (a start waits one beat, then the intro plays a bar;
    a fill or the ending lasts to the end of the bar). Message thread.
*/
class GrooveDemoMachine : private juce::Timer
{
public:
    /** Wires panel's callbacks to this machine; noTempo stands for loops without a tempo. */
    GrooveDemoMachine (GroovePanel& panel, bool noTempo, bool startRunning);
    ~GrooveDemoMachine() override;

private:
    void timerCallback() override;
    void chooseStyle (int index);
    void startOrStop();

    GroovePanel& panel;
    GroovePanel::State state;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GrooveDemoMachine)
};
