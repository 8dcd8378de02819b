#pragma once

#include "tests/ui/MessageWaits.h"
#include "ui/SyntheticMouse.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace bramble::test
{
/** A left-button mouse event of the main mouse source at position on component. */
inline juce::MouseEvent mouseEventAtPosition (juce::Component& component, juce::Point<float> position)
{
    return mouseEvent (component, position, position);
}

/** Clicks a button as the mouse would and delivers the posted click. */
inline void click (juce::Button& button)
{
    bramble::test::clickAndWait (button);
}

/** The text box of a slider, where typed text goes. */
inline juce::Label* sliderTextBox (juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;

    return nullptr;
}

/** Types text into slider's text box and commits it, as pressing return does. */
inline void typeInto (juce::Slider& slider, const juce::String& text)
{
    if (auto* box = sliderTextBox (slider))
        box->setText (text, juce::sendNotificationSync);
}
} // namespace bramble::test
