#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

//==============================================================================
/**
    The draggable bar between the track grid and the pad panel. It draws a small grip and
    reports where it is dragged to, in its parent's coordinates; the owner does the arithmetic,
    sets vertical and the matching resize cursor. Message thread only.
*/
class SplitterBar : public juce::Component
{
public:
    SplitterBar();

    static constexpr float kGripLength = 36.0f;
    static constexpr float kGripThickness = 3.0f;

    /** The grip's rectangle for a bar of size bounds, centred on the bar. */
    static juce::Rectangle<float> getGripBounds (juce::Rectangle<int> bounds, bool vertical);

    /** The grip's colour at rest or while the mouse is over or dragging the bar. */
    static juce::Colour getGripColour (bool active);

    void paint (juce::Graphics& g) override;
    void mouseDrag (const juce::MouseEvent& e) override;

    /** Draws the grip as paint does, lit or not; paint passes whether the mouse is over it. */
    void paintGrip (juce::Graphics& g, bool active) const;

    /** Called on every drag with the mouse position in the parent's coordinates. */
    std::function<void (juce::Point<int>)> onDrag;

    /** False: the bar lies across, dividing top from bottom; true: it stands upright. */
    bool vertical = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SplitterBar)
};
