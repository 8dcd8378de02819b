#pragma once

#include "GalleryPage.h"
#include "SectionTitle.h"

//==============================================================================
/** Buttons that open the bars popup and the grid layout popup in real call-out boxes with
    canned inputs; every reported value is logged on the page and printed. Message thread. */
class BarsAndLayoutPage : public GalleryPage,
                          private juce::Timer
{
public:
    BarsAndLayoutPage();

    /** Opens "bars", "bars-clamped", "layout" or "layout-clamped" (for the window tests). */
    bool open (const juce::String& what) override;

    void resized() override;

private:
    struct Opener
    {
        juce::String name;
        std::unique_ptr<juce::TextButton> button;
        std::function<std::unique_ptr<juce::Component>()> makeContent;
    };

    void launch (Opener& opener);
    void log (const juce::String& line);
    void timerCallback() override;

    SectionTitle openTitle { "Open" };
    std::vector<Opener> openers;
    SectionTitle logTitle { "Reported" };
    juce::TextEditor logView;
    juce::Component::SafePointer<juce::CallOutBox> openBox;
};
