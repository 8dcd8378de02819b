#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The loop menu button: drawn like a combo box under the current loop's name, with no text of
    its own; a click opens the loop menu (the owner's onClick). Message thread.
*/
class ProjectPanel : public juce::Button
{
public:
    ProjectPanel();

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
};
