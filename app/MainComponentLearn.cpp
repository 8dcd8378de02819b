/*
 * Runs learn mode and registers actions with the dispatcher under dotted ids. A tapped control
 * arms its action through armLearnFor(), the dispatcher waits for a key or a MIDI message, and
 * handleMidiBound() or handleKeyBound() saves the mapping and updates the banner. Learn mode stays
 * on after a binding, so further controls can follow, until the banner is tapped or track edit
 * mode starts.
 */
#include "app/MainComponent.h"

#include "core/AppSettings.h"

#include <utility>

namespace
{
constexpr juce::uint32 kBannerArmedColour = 0xff8e6324;
constexpr juce::uint32 kBannerBoundColour = 0xff257b4d;
constexpr juce::uint32 kBannerIdleColour = 0xff386ac1;

// Pointers to members let the same two lambdas serve all effects in the table. name becomes part
// of the action ids: "drive" gives "fx.driveToggle" and "fx.drive" after the prefix.
struct EffectAction
{
    const char* name;
    bool TrackEffects::Settings::*onSwitch;
    float TrackEffects::Settings::*level;
};

const EffectAction kEffectActions[] = {
    { "drive", &TrackEffects::Settings::driveOn, &TrackEffects::Settings::drive },
    { "filter", &TrackEffects::Settings::filterOn, &TrackEffects::Settings::filter },
    { "delay", &TrackEffects::Settings::delayOn, &TrackEffects::Settings::delayMix },
    { "reverb", &TrackEffects::Settings::reverbOn, &TrackEffects::Settings::reverbMix },
};

juce::String quoted (const juce::String& text)
{
    return "\"" + text + "\"";
}
} // namespace

//==============================================================================
void MainComponent::initLearnControls()
{
    learnBanner.setClickingTogglesState (false);
    learnBanner.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    learnBanner.onClick = [this] { setLearnModeActive (false); };
    addChildComponent (learnBanner);

    cogButton.onClick = [this] { showCogMenu(); };
}

// In learn mode a tap arms the action and does not run it, so learning Stop All stops nothing.
// fire may be empty; outside learn mode the tap then does nothing.
void MainComponent::armOrFire (const juce::String& actionId, const std::function<void()>& fire)
{
    if (armLearnFor (actionId))
        return;

    if (fire != nullptr)
        fire();
}

bool MainComponent::armLearnFor (const juce::String& actionId)
{
    if (! learnModeActive)
        return false;

    dispatcher.armLearn (actionId);
    setLearnBanner (juce::Colour (kBannerArmedColour),
                    "Listening for " + quoted (actionId) + ": press a key or send MIDI. Tap here to cancel.");
    appendLog ("Learn: armed " + actionId + ", press a key or send a MIDI message");
    return true;
}

// Gives a popup its access to learn mode. The callbacks hold a SafePointer, so after main is
// deleted they do nothing or return false. main may also be null from the start.
PopupLearn MainComponent::makePopupLearn (MainComponent* main, const juce::String& prefix)
{
    const juce::Component::SafePointer<MainComponent> safe (main);

    PopupLearn learn;
    // A snapshot taken now; it does not follow later changes of the mode.
    learn.learnModeOn = main != nullptr && main->learnModeActive;
    learn.setLearnMode = [safe] (bool on) {
        if (safe != nullptr)
            safe->setLearnModeActive (on);
    };
    // The popup knows just the end of the id: prefix "track.2." and tail "fx.drive" arm
    // "track.2.fx.drive".
    learn.armLearn = [safe, prefix] (const juce::String& tail) { return safe != nullptr && safe->armLearnFor (prefix + tail); };
    learn.forwardKey = [safe] (const juce::KeyPress& key) { return safe != nullptr && safe->keyPressed (key); };
    return learn;
}

void MainComponent::setLearnModeActive (bool on)
{
    if (on == learnModeActive)
        return;

    // Set before the calls below, because the resized() inside setTrackEditMode() already reads it
    // for the banner's band.
    learnModeActive = on;

    if (on)
    {
        setTrackEditMode (false);
        setLearnBanner (juce::Colour (kBannerIdleColour), "Learn mode: tap a control, then press a key or send MIDI. Tap here to finish.");
        appendLog ("Learn: tap a control to arm it, then press a key or send a MIDI message");
    }
    else
    {
        // An empty id disarms the dispatcher; keyPressed() then stops treating keys as candidates
        // for binding.
        dispatcher.armLearn ({});
        appendLog ("Learn off");
    }

    learnBanner.setVisible (learnModeActive);
    // Has the last word on the banner: it gives it a band under the header, or hides it again in
    // immersive mode.
    resized();
}

void MainComponent::reportUnboundKey()
{
    const auto armed = dispatcher.getArmedLearnAction();

    // exchange() stands first so that the flag is cleared whatever the other tests say.
    // keyPressed() clears it when the press does arrive, and of several queued calls only the
    // first can report.
    if (! std::exchange (keyDownUnpressed, false) || ! learnModeActive || armed.isEmpty())
        return;

    setLearnBanner (juce::Colour (kBannerArmedColour), "Listening for " + quoted (armed)
                                                           + ": that key types no key of its own (a dead key waits for the next one), so it cannot be bound."
                                                             " Press another key or send MIDI. Tap here to cancel.");
    appendLog ("Learn: a key went down without a key press; nothing bound to " + armed);
}

void MainComponent::setLearnBanner (juce::Colour colour, const juce::String& text)
{
    learnBanner.setColour (juce::TextButton::buttonColourId, colour);
    learnBanner.setButtonText (text);
}

void MainComponent::handleMidiBound (const juce::String& actionId, const MidiTrigger& trigger)
{
    // Saved and logged at once, even with learn mode off; the mode matters only for the banner.
    dispatcher.persistTo (AppSettings::get(), "midiMappings");
    appendLog ("MIDI bound: " + actionId + " -> " + trigger.describe());

    if (learnModeActive)
        setLearnBanner (juce::Colour (kBannerBoundColour),
                        "Bound " + quoted (actionId) + " to " + trigger.describe() + ". Tap another control, or tap here to finish.");
}

void MainComponent::handleKeyBound (const juce::String& actionId, const KeyTrigger& trigger)
{
    dispatcher.persistKeyboardTo (AppSettings::get(), "keyboardMappings");

    // A key code of 0 stands for an action that has no key any more.
    const auto description = trigger.keyCode == 0 ? juce::String ("(unbound)")
                                                  : juce::KeyPress (trigger.keyCode, juce::ModifierKeys (trigger.modifiers), 0).getTextDescription();
    appendLog ("Key bound: " + actionId + " -> " + description);

    if (learnModeActive)
        setLearnBanner (juce::Colour (kBannerBoundColour),
                        "Bound " + quoted (actionId) + " to key " + description + ". Tap another control, or tap here to finish.");
}

// flashControlForAction() compares against the first three of these ids as text, so a renamed id
// has to change there too.
void MainComponent::registerGlobalActions()
{
    dispatcher.registerTrigger ("global.stopAll", unlessDeviceLost ("Stop All", [this] { engine.requestStopAll(); }));
    dispatcher.registerTrigger ("global.playAll", unlessDeviceLost ("Play All", [this] { engine.requestPlayAll(); }));
    dispatcher.registerTrigger ("global.toggleFullscreen", [this] { setImmersiveMode (! immersiveMode); });
    dispatcher.registerTrigger ("global.toggleSyncRecord", [this] { toggleSyncRecord(); });
}

void MainComponent::registerPadActions()
{
    for (int n = 1; n <= 16; ++n)
        dispatcher.registerVelocityTrigger ("pad." + juce::String (n) + ".hit",
                                            [this, n] (float velocity) {
                                                // Ids count pads from 1 and the engine from 0:
                                                // "pad.1.hit" plays pad 0. A velocity of 0 starts
                                                // nothing.
                                                if (velocity > 0.0f)
                                                    engine.triggerPad (n - 1, velocity);
                                            });
}

// Registers a toggle and a level action for each effect. getEffects is called when an action
// fires, not here, so it can return null once its target is gone, and the action then does
// nothing.
void MainComponent::registerEffectActions (const juce::String& prefix, std::function<TrackEffects*()> getEffects, std::function<void()> onChanged)
{
    for (const auto& action : kEffectActions)
    {
        const juce::String name (action.name);
        const auto isFilter = name == "filter";

        dispatcher.registerTrigger (prefix + "fx." + name + "Toggle",
                                    [getEffects, onChanged, action] {
                                        auto* effects = getEffects();

                                        if (effects == nullptr)
                                            return;

                                        // Works on a copy and hands it back whole, so the other
                                        // effects keep their values. onChanged runs last and sees
                                        // the new state.
                                        auto settings = effects->getSettings();
                                        settings.*action.onSwitch = ! (settings.*action.onSwitch);
                                        effects->setSettings (settings);

                                        if (onChanged != nullptr)
                                            onChanged();
                                    });

        dispatcher.registerContinuous (prefix + "fx." + name,
                                       [getEffects, onChanged, action, isFilter] (float value) {
                                           auto* effects = getEffects();

                                           if (effects == nullptr)
                                               return;

                                           auto settings = effects->getSettings();
                                           // The incoming 0 to 1 is spread over -1 to 1 for the
                                           // filter, whose middle is 0: 0.25 becomes -0.5. The
                                           // other levels take the value as it is.
                                           settings.*action.level = isFilter ? 2.0f * value - 1.0f : value;
                                           // Moving a level also switches its effect on, even at
                                           // value 0.
                                           settings.*action.onSwitch = true;
                                           effects->setSettings (settings);

                                           if (onChanged != nullptr)
                                               onChanged();
                                       });
    }
}

// Needs the same prefix as the registration, since the ids are put together again from the table.
void MainComponent::unregisterEffectActions (const juce::String& prefix)
{
    for (const auto& action : kEffectActions)
    {
        dispatcher.unregister (prefix + "fx." + action.name + "Toggle");
        dispatcher.unregister (prefix + "fx." + action.name);
    }
}

void MainComponent::flashControlForAction (const juce::String& actionId)
{
    juce::StringArray parts;
    // "pad.3.hit" gives three parts. An id with more dots, such as "track.2.fx.drive", gives four
    // and flashes nothing.
    parts.addTokens (actionId, ".", {});

    if (parts.size() == 3 && parts[0] == "pad")
    {
        padGrid.flashPad (parts[1].getIntValue() - 1, 0.9f);
        return;
    }

    if (parts.size() == 3 && parts[0] == "track")
    {
        const auto k = parts[1].getIntValue();

        // Tracks count from 1 in ids. Text without a number reads as 0 and is turned away here,
        // like the number of a track that no longer exists.
        if (k >= 1 && k <= (int) trackControls.size())
            trackControls[(size_t) k - 1]->flashButtonForAction (parts[2]);

        return;
    }

    if (actionId == "global.playAll")
        playAllButton.flashPressed();
    else if (actionId == "global.stopAll")
        stopAllButton.flashPressed();
    else if (actionId == "global.toggleFullscreen")
        fullscreenButton.flashPressed();
}
