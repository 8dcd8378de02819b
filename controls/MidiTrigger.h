#pragma once

#include "controls/ControlsJson.h"

#include <juce_audio_basics/juce_audio_basics.h>

//==============================================================================
/**
    A MIDI binding: a note or a controller, optionally tied to one input device and channel.

    A plain value without locks; whoever owns it says which thread may use it.
*/
struct MidiTrigger
{
    /** Identifier of the input device as the framework lists it; empty means any device. */
    juce::String device;

    /** Display name of the device; also recognises the device when its identifier changed. */
    juce::String deviceName;

    /** MIDI channel 1 to 16; 0 means any channel. */
    int channel = 0;

    /** 0 note, 1 controller; any other value never matches. */
    int kind = 0;

    /** Note number (kind 0) or controller number (kind 1). */
    int dataByte = 0;

    /** True when a message from the given input should fire the bound action. */
    bool matches (const juce::MidiMessage& message, const juce::String& deviceIdentifier, const juce::String& sourceName) const;

    /** The value handed to a handler: a controller's value / 127, a note-on's velocity / 127, else 1. */
    static float normalisedValue (const juce::MidiMessage& message);

    /** Display text, such as "Note 60 ch 1 (Pads)"; empty for an unknown kind. */
    juce::String describe() const;

    /** The JSON form: "device", "deviceName" (only when set), "channel", "kind", "dataByte". */
    juce::var toVar() const;

    /** Reads the JSON form; a value that fromVar with a report does not read gives the default trigger. */
    static MidiTrigger fromVar (const juce::var& value);

    /** Reads the JSON form; absent members keep their defaults. Nothing for a value that is not
        an object or has none of the members; nothing, counted in report as of the wrong type,
        when a member has the wrong type ("device" and "deviceName" strings, "channel" and
        "dataByte" numbers, "kind" "note" or "cc"). Numbers that had to be clamped are counted.
    */
    static std::optional<MidiTrigger> fromVar (const juce::var& value, bramble::ControlsJson::ReadReport& report);

    /** True for a channel of 0 to 16, a known kind and a data byte of 0 to 127: what a file
        from outside may bind.
    */
    bool isInRange() const noexcept;

    bool operator== (const MidiTrigger&) const = default;
};
