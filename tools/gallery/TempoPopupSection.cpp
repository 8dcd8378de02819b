#include "TempoPopupSection.h"

#include "panels/TempoPopupContent.h"

#include <iostream>

namespace
{
constexpr int kLogLines = 200;

juce::String describe (const bramble::TempoSettings& s)
{
    return juce::String ("tempo: ") + (s.tempoOn ? "on " : "off ") + juce::String (s.bpm) + " BPM, "
           + juce::String (s.beatsPerBar) + " beats/bar, loop bars " + juce::String (s.loopBars) + ", click "
           + (s.clickOn ? "on" : "off") + ", count-in " + (s.countIn ? "on" : "off") + ", volume "
           + juce::String (s.clickVolume, 2) + ", pair " + juce::String (s.clickOutputPair);
}

bramble::TempoSettings cannedSettings (bool tempoOn)
{
    bramble::TempoSettings s;
    s.tempoOn = tempoOn;
    s.bpm = 120.0;
    s.beatsPerBar = 4;
    s.loopBars = 4;
    s.clickOn = true;
    s.countIn = false;
    s.clickVolume = 0.5f;
    s.clickOutputPair = 0;
    return s;
}
} // namespace

TempoPopupSection::TempoPopupSection()
{
    const auto tempo = [this] (bramble::TempoSettings settings, bool loops, bool fromLoops, int pairs) {
        return [this, settings, loops, fromLoops, pairs]() -> std::unique_ptr<juce::Component> {
            return std::make_unique<TempoPopupContent> (settings, loops, fromLoops, pairs,
                                                        [this] (const bramble::TempoSettings& s) { log (describe (s)); });
        };
    };

    auto damaged = cannedSettings (true);
    damaged.bpm = 300.0;
    damaged.beatsPerBar = 0;
    damaged.clickOutputPair = 1000000;

    const std::tuple<const char*, const char*, std::function<std::unique_ptr<juce::Component>()>> entries[] = {
        { "tempo", "No loops: 120 BPM, 4 bars", tempo (cannedSettings (true), false, false, 1) },
        { "tempo-off", "No loops, no tempo, 2 output pairs", tempo (cannedSettings (false), false, false, 2) },
        { "tempo-loops", "Loops: tempo from their bars", tempo (cannedSettings (false), true, true, 1) },
        { "tempo-loops-set", "Loops: tempo set", tempo (cannedSettings (true), true, false, 1) },
        { "tempo-damaged", "300 BPM, 0 beats/bar, pair 1000000", tempo (damaged, false, false, 1) },
    };

    addAndMakeVisible (openTitle);

    for (const auto& [name, text, make] : entries)
    {
        openers.push_back ({ name, std::make_unique<juce::TextButton> (text), make });
        addAndMakeVisible (*openers.back().button);
    }

    for (auto& opener : openers)
        opener.button->onClick = [this, &opener] { launch (opener); };

    logView.setMultiLine (true);
    logView.setReadOnly (true);
    logView.setCaretVisible (false);
    addAndMakeVisible (logTitle);
    addAndMakeVisible (logView);
}

bool TempoPopupSection::open (const juce::String& what)
{
    for (auto& opener : openers)
        if (opener.name == what)
        {
            launch (opener);
            return true;
        }

    return false;
}

void TempoPopupSection::launch (Opener& opener)
{
    auto content = opener.makeContent();
    auto* tempo = dynamic_cast<TempoPopupContent*> (content.get());
    openBox = &juce::CallOutBox::launchAsynchronously (std::move (content), opener.button->getScreenBounds(), nullptr);
    log ("launched " + opener.name);

    if (tempo != nullptr)
    {
        const auto centre = tempo->clickToggle.getScreenBounds().getCentre();
        std::cout << "gallery: click toggle at " << centre.x << " " << centre.y << std::endl;
    }

    startTimerHz (10);
}

void TempoPopupSection::timerCallback()
{
    if (openBox == nullptr)
    {
        stopTimer();
        log ("box closed");
    }
}

void TempoPopupSection::log (const juce::String& line)
{
    std::cout << "gallery: " << line << std::endl;

    auto lines = juce::StringArray::fromLines (logView.getText());
    lines.removeEmptyStrings();
    lines.add (line);
    lines.removeRange (0, lines.size() - kLogLines);
    logView.setText (lines.joinIntoString ("\n"), false);
    logView.moveCaretToEnd();
}

void TempoPopupSection::resized()
{
    auto area = getLocalBounds();

    openTitle.setBounds (area.removeFromTop (28));

    for (auto& opener : openers)
    {
        opener.button->setBounds (area.removeFromTop (36));
        area.removeFromTop (8);
    }

    logTitle.setBounds (area.removeFromTop (28));
    logView.setBounds (area);
}
