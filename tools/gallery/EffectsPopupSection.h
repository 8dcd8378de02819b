#pragma once

#include "GalleryPage.h"
#include "SectionTitle.h"

#include <functional>
#include <memory>
#include <vector>

//==============================================================================
/** Buttons that open the effects popup of a track and of the drum machine in real call-out
    boxes with canned settings; every reported record, learn request and forwarded key is
    logged on the section and printed. Message thread. */
class EffectsPopupSection : public GalleryPage,
                            private juce::Timer
{
public:
    EffectsPopupSection();

    /** Opens "track-effects", "track-effects-learning", "drum-effects" or "drum-effects-clamped". */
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

    SectionTitle title { "Effects" };
    std::vector<Opener> openers;
    juce::TextEditor logView;
    juce::Component::SafePointer<juce::CallOutBox> openBox;
    bool learnMode = false;
};
