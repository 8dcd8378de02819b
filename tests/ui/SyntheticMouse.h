#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace bramble::test
{

//==============================================================================
/** A left-button mouse event of the main mouse source on component at position, pressed at
    downPosition (both in the component's coordinates), for calling its mouse handlers directly.
    The framework's default pressure counts as not valid. */
inline juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position,
                                    juce::Point<float> downPosition,
                                    float pressure = juce::MouseInputSource::defaultPressure, bool dragged = false)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             position,
             juce::ModifierKeys::leftButtonModifier,
             pressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &component,
             &component,
             now,
             downPosition,
             now,
             1,
             dragged };
}

/** A mouse event in whole pixels, pressed at downPosition. */
inline juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<int> position,
                                      juce::Point<int> downPosition)
{
    return mouseEvent (component, position.toFloat(), downPosition.toFloat());
}

/** The same, pressed where it is. */
inline juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<int> position)
{
    return mouseEventAt (component, position, position);
}

/** A mouse event at the centre of component, pressed there. */
inline juce::MouseEvent mouseEventOn (juce::Component& component)
{
    const auto centre = component.getLocalBounds().toFloat().getCentre();
    return mouseEvent (component, centre, centre);
}

} // namespace bramble::test
