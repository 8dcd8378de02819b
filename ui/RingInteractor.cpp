/*
 * Sorts each press into a tap or a vertical drag: mouseDown resets the state, mouseDrag decides,
 * and mouseUp ends the drag or reports the tap.
 */
#include "ui/RingInteractor.h"

#include <cstdlib>

//==============================================================================
RingInteractor::RingInteractor()
{
    setInterceptsMouseClicks (true, false);
    // A volume drag must never scroll the track grid around it.
    setViewportIgnoreDragFlag (true);
}

void RingInteractor::mouseDown (const juce::MouseEvent& e)
{
    pressY = e.getPosition().y;
    dragging = false;
}

void RingInteractor::mouseDrag (const juce::MouseEvent& e)
{
    const auto dy = e.getPosition().y - pressY;

    if (! dragging)
    {
        // At 6 px this is still a tap; 7 px starts a drag whose first onDrag gets the full 7.
        // Moving back afterwards does not undo it.
        if (std::abs (dy) <= kDragThreshold)
            return;

        dragging = true;

        if (onDragStart != nullptr)
            onDragStart();
    }

    if (onDrag != nullptr)
        onDrag (dy);
}

void RingInteractor::mouseUp (const juce::MouseEvent&)
{
    if (dragging)
    {
        if (onDragEnd != nullptr)
            onDragEnd();
    }
    else if (onTap != nullptr)
    {
        onTap();
    }
}
