#pragma once

#include "GalleryPage.h"

#include "ui/ShaderBackground.h"

//==============================================================================
/** The animated background behind four ring halos in the track states' colours, redrawn ten
    times a second as the main window does. Message thread. */
class BackgroundPage : public GalleryPage,
                       private juce::Timer
{
public:
    BackgroundPage();
    ~BackgroundPage() override;

    void resized() override;

private:
    void timerCallback() override;

    juce::OwnedArray<juce::Label> captions;
    ShaderBackground background;
};
