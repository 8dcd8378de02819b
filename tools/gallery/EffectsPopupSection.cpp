/*
 * Offers four ready-made effects popups and logs what they report back. The constructor turns a
 * title, a prefix and a settings record into a factory and hands it to openers, which runs it when
 * its button is pressed or open() names it. The callbacks given to the popup lead back to log().
 * Two of them work through learnMode: the learn switch sets it and the arming callback reads it.
 */
#include "EffectsPopupSection.h"

#include "panels/TrackEffectsPopupContent.h"

#include <limits>

namespace
{
juce::String describe (const TrackEffects::Settings& s)
{
    // Levels get two decimals, so a drive of 0.35 that is on reads "drive on 0.35".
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
        // The factory runs long after the constructor has returned, so it holds its arguments by
        // value. Capturing this is fine here because openers, a member, owns the factory.
        return [this, titleText, prefix, settings, forTrack, learning]() -> std::unique_ptr<juce::Component> {
            // Set afresh for this popup, so the learn state left by an earlier one does not carry
            // over.
            learnMode = learning;
            // The box owns the popup and may outlive this section, so the popup's callbacks go
            // through a SafePointer and do nothing once it is null.
            juce::Component::SafePointer<EffectsPopupSection> self (this);

            PopupLearn learn { learning,
                               [self] (bool on) {
                                   if (self == nullptr)
                                       return;

                                   self->learnMode = on;
                                   self->log (juce::String ("effects: learn mode ") + (on ? "on" : "off"));
                               },
                               [self, prefix] (const juce::String& tail) {
                                   // Outside learn mode the request is turned down with false.
                                   // Otherwise the prefix is put before the tail, so a tail of "x"
                                   // from the track popup is logged as "track.3.x".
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

            // Stays empty for the drum machine, whose popup therefore gets no live-input callback.
            std::function<void (bool)> onLiveInput;

            if (forTrack)
                onLiveInput = [self] (bool on) {
                    if (self != nullptr)
                        self->log (juce::String ("effects: live input ") + (on ? "on" : "off"));
                };

            // Reports are logged but not stored, so opening the popup again starts from the same
            // canned settings.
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
    // NaN compares false with <, > and ==, so it exercises a different path from the merely large
    // values around it.
    damaged.filter = std::numeric_limits<float>::quiet_NaN();
    damaged.delayFeedback = 2.0f;
    damaged.delayTime = 12;

    // The first column holds the names open() accepts. The two track rows share their settings and
    // differ in learn mode.
    const std::tuple<const char*, const char*, std::function<std::unique_ptr<juce::Component>()>> entries[] = {
        { "track-effects", "Track 03: drive and delay on", effects ("Track 03 effects", "track.3.", track, true, false) },
        { "track-effects-learning", "Track 03, learn mode on",
          effects ("Track 03 effects", "track.3.", track, true, true) },
        { "drum-effects", "Drum machine: all off", effects ("Drum machine effects", "drum.", {}, false, false) },
        { "drum-effects-clamped", "Drum machine: values out of range",
          effects ("Drum machine effects", "drum.", damaged, false, false) },
    };

    for (const auto& [name, text, make] : entries)
        openers.add (name, text, make);

    addAndMakeVisible (openers);
}

bool EffectsPopupSection::open (const juce::String& what)
{
    return openers.open (what);
}

void EffectsPopupSection::resized()
{
    openers.setBounds (getLocalBounds());
}
