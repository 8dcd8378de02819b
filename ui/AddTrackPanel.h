#pragma once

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

    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    bool hovered = false;
    bool pressed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AddTrackPanel)
};
