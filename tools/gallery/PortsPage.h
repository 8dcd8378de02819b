#pragma once

#include "GalleryPage.h"
#include "SectionTitle.h"

#include "settings/PortVisibilityPanel.h"

#include <map>

//==============================================================================
/** The Ports page's panel on stand-in devices, with a stand-in settings store: every change is
    merged into the stored hidden list as the program stores it, and the lists are shown. A
    switch of the input device shows that the other device's keys stay. Message thread. */
class PortsPage : public GalleryPage
{
public:
    PortsPage();

    /** "buttons" prints the screen centre of the audio block's "Hide all" for the window test. */
    bool open (const juce::String& what) override;

    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    void refill();
    void showStore();

    PortVisibilityPanel panel;
    SectionTitle deviceTitle { "Input device" };
    juce::TextButton deviceButton;
    bool secondDevice = false;
    SectionTitle storeTitle { "Stored hidden lists" };
    juce::TextEditor storeView;
    std::map<juce::String, juce::String> store;
};
