#pragma once

#include "ui/DrawnText.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

//==============================================================================
/**
    The dashed "Add Track" tile after the last track tile. A release inside after a press on
    the tile, without a drag, runs onClick. Message thread.
*/
class AddTrackPanel : public juce::Component
{
public:
    AddTrackPanel();

    /** Runs on a click; empty until the owner sets it. */
    std::function<void()> onClick;

    bool isHovered() const noexcept { return hovered; }
    /** The "Add Track" line under the plus, as paint draws it. */
    DrawnText getLabelText() const;

    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    juce::Rectangle<int> innerBounds() const;

    bool hovered = false;
    bool pressed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AddTrackPanel)
};
