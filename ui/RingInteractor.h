#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

//==============================================================================
/**
    The invisible component over a track tile's ring: tells a tap from a vertical volume drag.
    A press that moves more than kDragThreshold px up or down becomes a drag; anything else,
    sideways slides included, is a tap on release. Draws nothing. Message thread.
*/
class RingInteractor : public juce::Component
{
public:
    static constexpr int kDragThreshold = 6;

    RingInteractor();

    std::function<void()> onTap;
    std::function<void()> onDragStart;
    /** The vertical distance from the press point in pixels, positive downwards. */
    std::function<void (int)> onDrag;
    std::function<void()> onDragEnd;

    bool isDragging() const noexcept { return dragging; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    int pressY = 0;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RingInteractor)
};
