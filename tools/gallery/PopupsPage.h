#pragma once

#include "GalleryPage.h"

#include <memory>
#include <vector>

//==============================================================================
/** The page of the call-out popups: one section per popup, side by side, each with buttons that
    open its content in a real call-out box and a log of what the content reports. Message thread. */
class PopupsPage : public GalleryPage
{
public:
    PopupsPage();

    /** Asks each section in turn to open the popup called what. */
    bool open (const juce::String& what) override;

    void resized() override;

private:
    std::vector<std::unique_ptr<GalleryPage>> sections;
};
