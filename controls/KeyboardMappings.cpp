/*
 * Keeps one trigger per action in a sorted map and answers the reverse question, from key to
 * actions, by scanning it. The JSON methods hand the map to bramble::ControlsJson; text is parsed
 * into a separate value first, so a failed parse never touches the bindings.
 */
#include "controls/KeyboardMappings.h"

void KeyboardMappings::set (const juce::String& actionId, const KeyTrigger& trigger)
{
    if (actionId.isNotEmpty())
        bindings[actionId] = trigger;
}

void KeyboardMappings::clear (const juce::String& actionId)
{
    bindings.erase (actionId);
}

void KeyboardMappings::clearAll()
{
    bindings.clear();
}

const KeyTrigger* KeyboardMappings::find (const juce::String& actionId) const
{
    const auto it = bindings.find (actionId);
    return it != bindings.end() ? &it->second : nullptr;
}

int KeyboardMappings::getCount() const
{
    return (int) bindings.size();
}

juce::StringArray KeyboardMappings::getActionIds() const
{
    juce::StringArray ids;

    for (const auto& entry : bindings)
        ids.add (entry.first);

    return ids;
}

juce::StringArray KeyboardMappings::findMatching (int keyCode, int modifiers) const
{
    juce::StringArray matched;

    // Code 0 means no key, so a stored trigger with code 0 can stay in the map without matching
    // anything.
    if (keyCode == 0)
        return matched;

    for (const auto& [actionId, trigger] : bindings)
        if (trigger.keyCode == keyCode && trigger.modifiers == modifiers)
            matched.add (actionId);

    return matched;
}

juce::var KeyboardMappings::toVar() const
{
    return bramble::ControlsJson::bindingsToVar (bindings);
}

juce::String KeyboardMappings::toJson() const
{
    return juce::JSON::toString (toVar(), true, 15);
}

bramble::ControlsJson::ReadReport KeyboardMappings::fromVar (const juce::var& value)
{
    return bramble::ControlsJson::bindingsFromVar (value, bindings);
}

bool KeyboardMappings::fromJson (const juce::String& text)
{
    juce::var parsed;

    if (bramble::ControlsJson::parse (text, parsed).failed())
        return false;

    // The report is dropped here: true says that the text parsed, not that every member was taken
    // over.
    fromVar (parsed);
    return true;
}
