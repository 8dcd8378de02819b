#pragma once

#include "ManualUiClock.h"
#include "SyntheticMouse.h"

#include "ui/PadGridComponent.h"
#include "ui/PadGridPad.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace bramble::test
{

/** A mouse event on component at position, carrying pressure (the framework's default pressure
    counts as not valid). */
inline juce::MouseEvent padEvent (juce::Component& component, juce::Point<float> position,
                                  float pressure = juce::MouseInputSource::defaultPressure)
{
    return mouseEvent (component, position, position, pressure);
}

/** A 4 x 4 grid 424 x 330 px on a hand-stepped clock. */
struct PadGridFixture
{
    PadGridFixture()
    {
        grid.setClock (clock);
        grid.setBounds (0, 0, 424, 330);
    }

    /** One 30 Hz fade tick. */
    void step (int ticks = 1) { clock.advance (ticks * PadGridComponent::kFadeIntervalMs); }

    PadGridComponent::Pad& pad (int index) { return *grid.getPad (index); }

    ManualUiClock clock;
    PadGridComponent grid;
};

} // namespace bramble::test
