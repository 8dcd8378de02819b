#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    A text button drawn with a down chevron at its right, for buttons whose click opens a menu
    (the pad panel's mode and kit buttons). Message thread.
*/
class ModeMenuButton : public juce::TextButton
{
public:
    using juce::TextButton::TextButton;

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
};
