/*
 * Shows a stack of buttons, each tied to a factory whose content goes into a new call-out box, and
 * logs what becomes of the box. Button clicks and open() both end in launch(), which keeps the box
 * in openBox and starts a timer. The timer then watches for the box to vanish, since nothing here
 * is told of it directly.
 */
#include "CallOutOpeners.h"

#include <iostream>

namespace
{
constexpr int kLogLines = 200;
} // namespace

CallOutOpeners::CallOutOpeners (const juce::String& titleText, const juce::String& closed)
    : title (titleText), closedLine (closed)
{
    logView.setMultiLine (true);
    logView.setReadOnly (true);
    logView.setCaretVisible (false);
    addAndMakeVisible (title);
    addAndMakeVisible (logTitle);
    addAndMakeVisible (logView);
}

void CallOutOpeners::add (const juce::String& name, const juce::String& text, MakeContent makeContent)
{
    // Each Opener lives on the heap, so the reference captured by onClick stays good when the
    // vector grows.
    auto& opener = *openers.emplace_back (
        std::make_unique<Opener> (Opener { name, std::make_unique<juce::TextButton> (text), std::move (makeContent) }));
    opener.button->onClick = [this, &opener] { launch (opener); };
    addAndMakeVisible (*opener.button);
    resized();
}

bool CallOutOpeners::open (const juce::String& name)
{
    for (auto& opener : openers)
        if (opener->name == name)
        {
            launch (*opener);
            return true;
        }

    return false;
}

void CallOutOpeners::launch (Opener& opener)
{
    auto content = opener.makeContent();
    // Taken before the move below leaves content null, as onLaunched still needs it.
    auto* launched = content.get();
    openBox = &juce::CallOutBox::launchAsynchronously (std::move (content), opener.button->getScreenBounds(), nullptr);
    log ("launched " + opener.name);

    if (onLaunched != nullptr && launched != nullptr)
        onLaunched (*launched);

    startTimerHz (10);
}

void CallOutOpeners::timerCallback()
{
    // The SafePointer turns null by itself once the box has been deleted.
    if (openBox == nullptr)
    {
        stopTimer();
        log (closedLine);
    }
}

void CallOutOpeners::log (const juce::String& line)
{
    std::cout << "gallery: " << line << std::endl;

    auto lines = juce::StringArray::fromLines (logView.getText());
    lines.removeEmptyStrings();
    lines.add (line);
    // With 201 lines the oldest one goes; a count of zero or less removes nothing.
    lines.removeRange (0, lines.size() - kLogLines);
    logView.setText (lines.joinIntoString ("\n"), false);
    logView.moveCaretToEnd();
}

void CallOutOpeners::setLogBeside (bool beside)
{
    logBeside = beside;
    resized();
}

void CallOutOpeners::resized()
{
    auto area = getLocalBounds();
    // With the log beside it, the column takes 420 px or half the width if that is less: 700 px
    // gives 350.
    auto column = logBeside ? area.removeFromLeft (juce::jmin (420, area.getWidth() / 2)) : area;

    if (logBeside)
        area.removeFromLeft (12);

    title.setBounds (column.removeFromTop (28));

    for (auto& opener : openers)
    {
        opener->button->setBounds (column.removeFromTop (36));
        column.removeFromTop (8);
    }

    if (! logBeside)
        area = column;

    logTitle.setBounds (area.removeFromTop (28));
    logView.setBounds (area);
}
