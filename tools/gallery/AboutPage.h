#pragma once

#include "GalleryPage.h"
#include "SectionTitle.h"

#include "settings/AboutPanel.h"
#include "settings/LicencesComponent.h"

//==============================================================================
/** The settings window's About page and, in its place, the open-source notices with a way
    back, as the settings window switches them; link clicks are logged instead of opened.
    open ("licences") shows the notices. Message thread. */
class AboutPage : public GalleryPage
{
public:
    AboutPage();

    bool open (const juce::String& what) override;
    void resized() override;

private:
    void showLicences (bool shouldShow);

    SectionTitle pageTitle { "About page" };
    AboutPanel aboutPanel;
    LicencesComponent licencesView;
    juce::TextButton backButton { "Back to About" };
    SectionTitle logTitle { "Links clicked" };
    juce::Label linkLog;
};
