#pragma once

#include "GalleryPage.h"
#include "SectionTitle.h"

#include <functional>
#include <memory>
#include <vector>

//==============================================================================
/** The tempo popup's section of the popups page: buttons that open the content in a real
    call-out box with canned settings, with and without loops; every reported record is logged
    on the section and printed. Message thread. */
class TempoPopupSection : public GalleryPage,
                          private juce::Timer
{
public:
    TempoPopupSection();

    /** Opens "tempo", "tempo-off", "tempo-loops", "tempo-loops-set" or "tempo-damaged". */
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

    SectionTitle openTitle { "Tempo and click" };
    std::vector<Opener> openers;
    SectionTitle logTitle { "Reported" };
    juce::TextEditor logView;
    juce::Component::SafePointer<juce::CallOutBox> openBox;
};
