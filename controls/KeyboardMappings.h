#pragma once

#include "controls/KeyTrigger.h"

#include <map>

//==============================================================================
/**
    The key bindings: an ordered map from action id to at most one KeyTrigger, in the order of
    MidiMappings.

    A plain value without locks; the dispatcher's own map is used on the message thread only.
*/
class KeyboardMappings
{
public:
    /** Binds the trigger, replacing the action's earlier one; an empty id changes nothing. */
    void set (const juce::String& actionId, const KeyTrigger& trigger);

    void clear (const juce::String& actionId);
    void clearAll();

    /** The bound trigger or null; valid until the map next changes. */
    const KeyTrigger* find (const juce::String& actionId) const;

    int getCount() const;

    /** The bound action ids in map order. */
    juce::StringArray getActionIds() const;

    /** Every action bound to exactly this non-zero key code and these modifiers, in map order. */
    juce::StringArray findMatching (int keyCode, int modifiers) const;

    /** One object with a member per binding, named after the action. */
    juce::var toVar() const;

    /** toVar as one-line JSON text. */
    juce::String toJson() const;

    /** Replaces the whole content. Members whose value is not an object are skipped and
        numbers that do not fit are clamped; the report counts both. A value that is not an
        object leaves the map empty.
    */
    bramble::ControlsJson::ReadReport fromVar (const juce::var& value);

    /** Replaces the whole content from JSON text; text that does not parse safely returns false
        and leaves the map as it was.
    */
    bool fromJson (const juce::String& text);

    bool operator== (const KeyboardMappings&) const = default;

private:
    std::map<juce::String, KeyTrigger> bindings;
};
