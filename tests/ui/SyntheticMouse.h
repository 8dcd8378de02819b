#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace bramble::test
{

//==============================================================================
/** A left-button mouse event on component at position, pressed at downPosition (both in the
    component's coordinates), for calling its mouse handlers directly. */
inline juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<int> position,
                                      juce::Point<int> downPosition)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             position.toFloat(),
             juce::ModifierKeys::leftButtonModifier,
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &component,
             &component,
             now,
             downPosition.toFloat(),
             now,
             1,
             false };
}

/** The same, pressed where it is. */
inline juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<int> position)
{
    return mouseEventAt (component, position, position);
}

} // namespace bramble::test
