#pragma once

#include "controls/MidiTrigger.h"

#include <map>

//==============================================================================
/**
    The MIDI bindings: an ordered map from action id to at most one MidiTrigger.

    Ids are ordered by code point, case-sensitive ("pad.10.hit" before "pad.2.hit"); every
    listing and every JSON form follows that order. A plain value without locks: the dispatcher
    guards its own copy.
*/
class MidiMappings
{
public:
    /** Binds the trigger, replacing the action's earlier one; an empty id changes nothing. */
    void set (const juce::String& actionId, const MidiTrigger& trigger);

    void clear (const juce::String& actionId);
    void clearAll();

    /** The bound trigger or null; valid until the map next changes. */
    const MidiTrigger* find (const juce::String& actionId) const;

    int getCount() const;

    /** The bound action ids in map order. */
    juce::StringArray getActionIds() const;

    /** Every action whose trigger matches the message, in map order. */
    juce::StringArray findMatching (const juce::MidiMessage& message, const juce::String& deviceIdentifier, const juce::String& deviceName) const;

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

    bool operator== (const MidiMappings&) const = default;

private:
    std::map<juce::String, MidiTrigger> bindings;
};
