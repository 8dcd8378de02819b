#pragma once

#include "GalleryPage.h"
#include "SectionTitle.h"

#include "ui/AddTrackPanel.h"
#include "ui/FpsOverlay.h"
#include "ui/LogoComponent.h"
#include "ui/SplashComponent.h"

//==============================================================================
/** The splash as it starts, the header logo in both modes, the add-track tile with a count of
    its clicks and the frame-rate overlay fed by a 30 Hz timer. Message thread. */
class SplashAndOverlaysPage : public GalleryPage, private juce::Timer
{
public:
    SplashAndOverlaysPage();
    ~SplashAndOverlaysPage() override;

    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    void timerCallback() override;

    SplashComponent splash;
    SectionTitle logoTitle { "Logo" };
    LogoComponent wideLogo;
    LogoComponent compactLogo;
    SectionTitle tileTitle { "Add-track tile" };
    AddTrackPanel addTrack;
    juce::Label clicksLabel;
    int clicks = 0;
    SectionTitle fpsTitle { "Frame-rate overlay" };
    FpsOverlay fpsOverlay;
};
