#include "EffectsPopupSection.h"

#include "panels/TrackEffectsPopupContent.h"

#include <iostream>
#include <limits>

namespace
{
constexpr int kLogLines = 200;

juce::String describe (const TrackEffects::Settings& s)
{
    const auto effect = [] (const char* name, bool on, float level) {
        return juce::String (name) + (on ? " on " : " off ") + juce::String (level, 2);
    };

    return effect ("drive", s.driveOn, s.drive) + ", " + effect ("filter", s.filterOn, s.filter) + ", "
           + effect ("delay", s.delayOn, s.delayMix) + " repeats " + juce::String (s.delayFeedback, 2) + " time "
           + juce::String (s.delayTime) + ", " + effect ("reverb", s.reverbOn, s.reverbMix) + " room "
           + juce::String (s.reverbSize, 2);
}
} // namespace

EffectsPopupSection::EffectsPopupSection()
{
    const auto effects = [this] (juce::String titleText, juce::String prefix, TrackEffects::Settings settings,
                                 bool forTrack, bool learning) {
        return [this, titleText, prefix, settings, forTrack, learning]() -> std::unique_ptr<juce::Component> {
            learnMode = learning;
            juce::Component::SafePointer<EffectsPopupSection> self (this);

            PopupLearn learn { learning,
                               [self] (bool on) {
                                   if (self == nullptr)
                                       return;

                                   self->learnMode = on;
                                   self->log (juce::String ("effects: learn mode ") + (on ? "on" : "off"));
                               },
                               [self, prefix] (const juce::String& tail) {
                                   if (self == nullptr || ! self->learnMode)
                                       return false;

                                   self->log ("effects: armed " + prefix + tail);
                                   return true;
                               },
                               [self] (const juce::KeyPress& key) {
                                   if (self == nullptr)
                                       return false;

                                   self->log ("effects: key " + key.getTextDescription() + " forwarded");
                                   return true;
                               } };

            std::function<void (bool)> onLiveInput;

            if (forTrack)
                onLiveInput = [self] (bool on) {
                    if (self != nullptr)
                        self->log (juce::String ("effects: live input ") + (on ? "on" : "off"));
                };

            return std::make_unique<TrackEffectsPopupContent> (
                titleText, settings,
                [self] (const TrackEffects::Settings& s) {
                    if (self != nullptr)
                        self->log ("effects: " + describe (s));
                },
                true, std::move (onLiveInput), std::move (learn));
        };
    };

    TrackEffects::Settings track;
    track.driveOn = true;
    track.drive = 0.35f;
    track.delayOn = true;

    TrackEffects::Settings damaged;
    damaged.drive = 4.0f;
    damaged.filter = std::numeric_limits<float>::quiet_NaN();
    damaged.delayFeedback = 2.0f;
    damaged.delayTime = 12;

    const std::tuple<const char*, const char*, std::function<std::unique_ptr<juce::Component>()>> entries[] = {
        { "track-effects", "Track 03: drive and delay on", effects ("Track 03 effects", "track.3.", track, true, false) },
        { "track-effects-learning", "Track 03, learn mode on",
          effects ("Track 03 effects", "track.3.", track, true, true) },
        { "drum-effects", "Drum machine: all off", effects ("Drum machine effects", "drum.", {}, false, false) },
        { "drum-effects-clamped", "Drum machine: values out of range",
          effects ("Drum machine effects", "drum.", damaged, false, false) },
    };

    addAndMakeVisible (title);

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
    addAndMakeVisible (logView);
}

bool EffectsPopupSection::open (const juce::String& what)
{
    for (auto& opener : openers)
        if (opener.name == what)
        {
            launch (opener);
            return true;
        }

    return false;
}

void EffectsPopupSection::launch (Opener& opener)
{
    openBox = &juce::CallOutBox::launchAsynchronously (opener.makeContent(), opener.button->getScreenBounds(), nullptr);
    log ("launched " + opener.name);
    startTimerHz (10);
}

void EffectsPopupSection::timerCallback()
{
    if (openBox == nullptr)
    {
        stopTimer();
        log ("effects box closed");
    }
}

void EffectsPopupSection::log (const juce::String& line)
{
    std::cout << "gallery: " << line << std::endl;

    auto lines = juce::StringArray::fromLines (logView.getText());
    lines.removeEmptyStrings();
    lines.add (line);
    lines.removeRange (0, lines.size() - kLogLines);
    logView.setText (lines.joinIntoString ("\n"), false);
    logView.moveCaretToEnd();
}

void EffectsPopupSection::resized()
{
    auto area = getLocalBounds();
    title.setBounds (area.removeFromTop (28));

    for (auto& opener : openers)
    {
        opener.button->setBounds (area.removeFromTop (36));
        area.removeFromTop (8);
    }

    logView.setBounds (area);
}
