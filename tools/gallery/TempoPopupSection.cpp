/*
 * Offers tempo popups with five canned sets of settings and logs what they report. Each entry
 * pairs a name and a button text with a factory, and both the buttons and open() go through the
 * openers. A record reported by a popup is turned into one line by describe() and passed to log().
 * Once a popup is launched, the position of its click toggle is printed.
 */
#include "TempoPopupSection.h"

#include "panels/TempoPopupContent.h"

#include <iostream>

namespace
{
juce::String describe (const bramble::TempoSettings& s)
{
    return juce::String ("tempo: ") + (s.tempoOn ? "on " : "off ") + juce::String (s.bpm) + " BPM, "
           + juce::String (s.beatsPerBar) + " beats/bar, loop bars " + juce::String (s.loopBars) + ", click "
           + (s.clickOn ? "on" : "off") + ", count-in " + (s.countIn ? "on" : "off") + ", volume "
           + juce::String (s.clickVolume, 2) + ", pair " + juce::String (s.clickOutputPair);
}

// With tempoOn false the other fields keep the same values, so the canned records differ in the
// switch alone.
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
    // Works in two stages: the outer call fixes the arguments, the inner one builds a new popup at
    // each opening, which therefore starts from the canned settings and not from earlier edits.
    // The arguments are captured by value because the factories outlive this constructor; the
    // section itself is captured by pointer and must outlive the popups.
    const auto tempo = [this] (bramble::TempoSettings settings, bool loops, bool fromLoops, int pairs) {
        return [this, settings, loops, fromLoops, pairs]() -> std::unique_ptr<juce::Component> {
            return std::make_unique<TempoPopupContent> (settings, loops, fromLoops, pairs,
                                                        [this] (const bramble::TempoSettings& s) { log (describe (s)); });
        };
    };

    // Starts from the ordinary record, so just the three fields set below differ from it.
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

    for (const auto& [name, text, make] : entries)
        openers.add (name, text, make);

    // Where the window tests click.
    openers.onLaunched = [] (juce::Component& content) {
        // The hook receives a plain component; content of another type prints nothing.
        if (auto* popup = dynamic_cast<TempoPopupContent*> (&content))
        {
            const auto centre = popup->clickToggle.getScreenBounds().getCentre();
            std::cout << "gallery: click toggle at " << centre.x << " " << centre.y << std::endl;
        }
    };

    addAndMakeVisible (openers);
}

bool TempoPopupSection::open (const juce::String& what)
{
    return openers.open (what);
}

void TempoPopupSection::resized()
{
    openers.setBounds (getLocalBounds());
}
