#pragma once

#include "SectionTitle.h"

#include <functional>
#include <memory>
#include <vector>

//==============================================================================
/** A column of buttons that each open a popup content in a real call-out box, with a log of
    what the contents report. Every log line is printed too ("gallery: " first) for the window
    tests, as is closedLine once the box has gone. Message thread. */
class CallOutOpeners : public juce::Component,
                       private juce::Timer
{
public:
    using MakeContent = std::function<std::unique_ptr<juce::Component>()>;

    CallOutOpeners (const juce::String& title, const juce::String& closedLine);

    void add (const juce::String& name, const juce::String& text, MakeContent makeContent);

    /** Opens the popup of that name as its button would; false when there is none. */
    bool open (const juce::String& name);

    void log (const juce::String& line);

    /** The box now open, if any. */
    juce::CallOutBox* getOpenBox() const { return openBox.getComponent(); }

    /** Called with each content just launched in its box. */
    std::function<void (juce::Component& content)> onLaunched;

    /** Puts the log beside the buttons rather than below them. */
    void setLogBeside (bool beside);

    void resized() override;

private:
    struct Opener
    {
        juce::String name;
        std::unique_ptr<juce::TextButton> button;
        MakeContent makeContent;
    };

    void launch (Opener& opener);
    void timerCallback() override;

    SectionTitle title;
    juce::String closedLine;
    std::vector<std::unique_ptr<Opener>> openers;
    SectionTitle logTitle { "Reported" };
    juce::TextEditor logView;
    juce::Component::SafePointer<juce::CallOutBox> openBox;
    bool logBeside = false;
};
