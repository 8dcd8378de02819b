/*
 * Opens the harmonizer popup on made-up inputs and devices and logs each settings record it
 * reports. The button and open() share launch(), which builds the content, hands it to a call-out
 * box and starts a timer that notices when the box is gone. Reports are stored in settings, so the
 * next popup starts where the last one left off.
 */
#include "HarmonizerPopupSection.h"

#include "panels/HarmonizerPopupContent.h"

#include <iostream>

namespace
{
constexpr int kLogLines = 200;

juce::String describe (const bramble::HarmonizerSettings& s)
{
    return juce::String (s.on ? "on" : "off") + ", voice " + juce::String (s.voiceInput) + ", keyboard \""
           + s.midiDevice + "\", level " + juce::String (s.level, 2) + ", attack " + juce::String (s.attackMs, 0)
           + " ms, release " + juce::String (s.releaseMs, 0) + " ms, natural " + juce::String (s.natural, 2)
           + ", reach " + juce::String (s.reach);
}
} // namespace

HarmonizerPopupSection::HarmonizerPopupSection()
{
    settings.voiceInput = 1;
    openButton.onClick = [this] { launch(); };
    logView.setMultiLine (true);
    logView.setReadOnly (true);
    logView.setCaretVisible (false);
    addAndMakeVisible (title);
    addAndMakeVisible (openButton);
    addAndMakeVisible (logView);
}

bool HarmonizerPopupSection::open (const juce::String& what)
{
    if (what != "harmonizer")
        return false;

    launch();
    return true;
}

void HarmonizerPopupSection::launch()
{
    const juce::StringArray inputs { "Input 1", "Input 2", "Input 3", "Input 4" };
    const juce::StringArray midiNames { "USB Keyboard", "Pad Controller" };
    // Runs parallel to midiNames: the same index means the same device.
    const juce::StringArray midiIds { "usb-keyboard-1", "pad-controller-2" };
    // The box owns the popup, which may outlive this section, so the callbacks test this pointer
    // first.
    auto safeThis = juce::Component::SafePointer<HarmonizerPopupSection> (this);

    auto content = std::make_unique<HarmonizerPopupContent> (
        settings, inputs, juce::StringArray(), midiNames, midiIds,
        [safeThis] (const bramble::HarmonizerSettings& s) {
            if (safeThis == nullptr)
                return;

            safeThis->settings = s;
            safeThis->log ("harmonizer: " + describe (s));
        },
        [safeThis] {
            // Reads the stored settings, so the text follows the last reported record. Both
            // returns are spelled as juce::String because the lambda's return type is deduced and
            // they must agree.
            if (safeThis == nullptr || ! safeThis->settings.on)
                return juce::String ("Off");

            return juce::String ("Voice: A4, no keys held");
        });

    // Read before the move below, after which content is null.
    const auto toggleCentre = content->harmonizerToggle.getBounds().getCentre();
    openBox = &juce::CallOutBox::launchAsynchronously (std::move (content), openButton.getScreenBounds(), nullptr);
    log ("launched harmonizer");

    // The box's first child is the content just launched. It has its place on the screen by now,
    // so the toggle's centre can be turned into screen coordinates and printed.
    if (auto* shown = openBox->getChildComponent (0))
    {
        const auto centre = shown->localPointToGlobal (toggleCentre);
        std::cout << "gallery: harmonizer toggle at " << centre.x << " " << centre.y << std::endl;
    }

    startTimerHz (10);
}

void HarmonizerPopupSection::timerCallback()
{
    // The pointer clears itself when the box is deleted. Stopping the timer keeps the closing line
    // from being logged again on the next tick.
    if (openBox == nullptr)
    {
        stopTimer();
        log ("box closed");
    }
}

void HarmonizerPopupSection::log (const juce::String& line)
{
    std::cout << "gallery: " << line << std::endl;

    auto lines = juce::StringArray::fromLines (logView.getText());
    lines.removeEmptyStrings();
    lines.add (line);
    // Keeps the newest 200 lines: at 205 the first five go, and below 200 the negative count
    // removes nothing.
    lines.removeRange (0, lines.size() - kLogLines);
    logView.setText (lines.joinIntoString ("\n"), false);
    logView.moveCaretToEnd();
}

void HarmonizerPopupSection::resized()
{
    auto area = getLocalBounds();
    title.setBounds (area.removeFromTop (28));
    openButton.setBounds (area.removeFromTop (36));
    area.removeFromTop (8);
    logView.setBounds (area);
}
