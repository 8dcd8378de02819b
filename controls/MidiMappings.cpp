/*
 * Keeps one MIDI trigger per action in a sorted map and finds the actions for a message by asking
 * each trigger in turn. The JSON methods leave the format to bramble::ControlsJson, with text
 * parsed before the map is touched. Nothing here locks, so an object shared between threads needs
 * a lock around each call.
 */
#include "controls/MidiMappings.h"

void MidiMappings::set (const juce::String& actionId, const MidiTrigger& trigger)
{
    if (actionId.isNotEmpty())
        bindings[actionId] = trigger;
}

void MidiMappings::clear (const juce::String& actionId)
{
    bindings.erase (actionId);
}

void MidiMappings::clearAll()
{
    bindings.clear();
}

const MidiTrigger* MidiMappings::find (const juce::String& actionId) const
{
    const auto it = bindings.find (actionId);
    return it != bindings.end() ? &it->second : nullptr;
}

int MidiMappings::getCount() const
{
    return (int) bindings.size();
}

juce::StringArray MidiMappings::getActionIds() const
{
    juce::StringArray ids;

    for (const auto& entry : bindings)
        ids.add (entry.first);

    return ids;
}

juce::StringArray MidiMappings::findMatching (const juce::MidiMessage& message, const juce::String& deviceIdentifier, const juce::String& deviceName) const
{
    juce::StringArray matched;

    // Does not stop at the first hit: several actions may share one trigger, and all of them are
    // returned.
    for (const auto& [actionId, trigger] : bindings)
        if (trigger.matches (message, deviceIdentifier, deviceName))
            matched.add (actionId);

    return matched;
}

juce::var MidiMappings::toVar() const
{
    return bramble::ControlsJson::bindingsToVar (bindings);
}

juce::String MidiMappings::toJson() const
{
    return juce::JSON::toString (toVar(), true, 15);
}

bramble::ControlsJson::ReadReport MidiMappings::fromVar (const juce::var& value)
{
    return bramble::ControlsJson::bindingsFromVar (value, bindings);
}

bool MidiMappings::fromJson (const juce::String& text)
{
    juce::var parsed;

    if (bramble::ControlsJson::parse (text, parsed).failed())
        return false;

    // The report is dropped; callers that need to know about skipped members have to parse and
    // call fromVar themselves.
    fromVar (parsed);
    return true;
}
