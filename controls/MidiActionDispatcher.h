#pragma once

#include "controls/KeyboardMappings.h"
#include "controls/MidiMappings.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <map>
#include <memory>

//==============================================================================
/**
    The registry of bindable actions: handlers by action id, their MIDI and key bindings and
    learn mode.

    MIDI arrives on the MIDI input threads through handleIncomingMidiMessage, which only looks
    up and copies under the lock and posts the handlers to the message thread; everything else
    is called on the message thread. No handler or callback ever runs while the lock is held,
    and the lock is never held across a disk write, so an incoming message never waits for one.
*/
class MidiActionDispatcher
{
public:
    /** The registered handler of one action. */
    struct HandlerSlot
    {
        /** 0 trigger, 1 continuous, 2 velocity trigger. */
        int kind = 0;

        /** Called for kind 0. */
        std::function<void()> triggerHandler;

        /** Called with the value for kinds 1 and 2. */
        std::function<void (float)> valueHandler;
    };

    /** The highest track number of the "track.<n>." actions that can exist. */
    static constexpr int kMaxTrackNumber = 64;

    MidiActionDispatcher();

    //==============================================================================
    /** Message thread. An empty id is ignored; a new registration replaces the id's old one. */
    void registerTrigger (const juce::String& actionId, std::function<void()> handler);
    void registerContinuous (const juce::String& actionId, std::function<void (float)> handler);
    void registerVelocityTrigger (const juce::String& actionId, std::function<void (float)> handler);

    /** Message thread. Removes the handler; the action's bindings stay. */
    void unregister (const juce::String& actionId);

    /** Message thread. Removes every handler; calls posted before then do nothing when they run. */
    void clearRegistrations();

    /** The registered ids in map order. */
    juce::StringArray getRegisteredActions() const;

    /** How many of the ids name no action that can exist: an id is known when it is registered,
        or when it is an action of another track ("track.<n>." up to kMaxTrackNumber) that the
        registered tracks have, since tracks come and go while bindings stay. Message thread.
    */
    int countUnknownActions (const juce::StringArray& actionIds) const;

    //==============================================================================
    /** MIDI input thread. Binds the message in learn mode, else posts every matching action to
        the message thread. Returns without touching the lock for messages that can neither bind
        nor match (note-offs, clock, active sensing, pitch bend ...); never waits for a handler.
    */
    void handleIncomingMidiMessage (const juce::MidiMessage& message, const juce::String& deviceIdentifier, const juce::String& deviceName);

    /** Message thread. keyCode and modifiers as in KeyTrigger, already normalised. Binds the key
        in learn mode, else fires every matching action at once with 1.0. True when the key was
        bound or matched a binding.
    */
    bool handleKeyPress (int keyCode, int modifiers);

    /** Any thread. Posts the action's handler to the message thread; an id without a handler posts nothing. */
    void fireOnMessageThread (const juce::String& actionId, float value);

    /** Message thread. Runs the action's handler before returning. */
    void fireActionNow (const juce::String& actionId, float value);

    //==============================================================================
    /** The next bindable MIDI message or key press binds to actionId; an empty id disarms. */
    void armLearn (const juce::String& actionId);
    juce::String getArmedLearnAction() const;

    /** A note-on above velocity 0 or a controller. */
    bool isBindableMessage (const juce::MidiMessage& message) const;

    /** The trigger that learning from this message binds: its device, channel and number. */
    MidiTrigger buildTriggerFromMessage (const juce::MidiMessage& message, const juce::String& deviceIdentifier, const juce::String& deviceName) const;

    //==============================================================================
    /** Run on the message thread after a MIDI learn bind. */
    void setOnBind (std::function<void (juce::String, MidiTrigger)> callback);

    /** Run inside handleKeyPress after a key learn bind. */
    void setOnKeyBind (std::function<void (juce::String, KeyTrigger)> callback);

    /** Run on the message thread after every fired action that has a handler. */
    void setOnActionFired (std::function<void (juce::String const&)> callback);

    //==============================================================================
    /** The MIDI map, under the lock: any thread. */
    MidiMappings getMappingsSnapshot() const;
    int getMappingCount() const;
    void clearMapping (const juce::String& actionId);
    void clearAllMappings();

    /** Replaces the MIDI map from its JSON form (see MidiMappings::fromVar). */
    bramble::ControlsJson::ReadReport setMappingsFromVar (const juce::var& value);

    //==============================================================================
    /** Message thread. Stores the MIDI map as one-line JSON under key and saves the file. The
        map is copied under the lock; the JSON and the write happen after it is released.
    */
    void persistTo (juce::PropertiesFile& file, const juce::String& key) const;

    /** Message thread. Replaces the MIDI map from the JSON text under key. A missing or empty
        value changes nothing; a value that cannot be read safely changes nothing and is logged.
    */
    void restoreFrom (juce::PropertiesFile& file, const juce::String& key);

    /** The same for keyboardMappings. */
    void persistKeyboardTo (juce::PropertiesFile& file, const juce::String& key) const;
    void restoreKeyboardFrom (juce::PropertiesFile& file, const juce::String& key);

private:
    mutable juce::CriticalSection lock;
    std::map<juce::String, HandlerSlot> handlers;
    std::shared_ptr<bool> alive;
    MidiMappings mappings;

public:
    /** The key bindings, used directly on the message thread only (seeding, the controls window). */
    KeyboardMappings keyboardMappings;

private:
    juce::String armedAction;
    std::function<void (juce::String, MidiTrigger)> onBind;
    std::function<void (juce::String, KeyTrigger)> onKeyBind;
    std::function<void (juce::String const&)> onActionFired;

    void registerSlot (const juce::String& actionId, HandlerSlot slot);

    static void runSlot (const HandlerSlot& slot, const std::function<void (juce::String const&)>& fired, const juce::String& actionId, float value);

    JUCE_DECLARE_NON_COPYABLE (MidiActionDispatcher)
};
