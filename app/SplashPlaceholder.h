#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    What the main window shows while the main component is built, until the splash of the UI
    kit is merged: the window's background and the program's name, 760 x 560.

    Message thread.
*/
class SplashPlaceholder : public juce::Component
{
public:
    SplashPlaceholder();

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SplashPlaceholder)
};
