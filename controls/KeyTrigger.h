#pragma once

#include "controls/ControlsJson.h"

//==============================================================================
/**
    A key binding: the framework's key code and the modifier keys held with it.

    A plain value without locks. Letters are stored upper-case (65 to 90): whoever builds a
    trigger from a key press maps 97 to 122 down first.
*/
struct KeyTrigger
{
    /** The framework's key code; 0 means unbound. */
    int keyCode = 0;

    /** 1 shift, 2 ctrl, 4 alt (the framework's modifier flags masked with 7). */
    int modifiers = 0;

    /** The JSON form: "keyCode", then "modifiers". */
    juce::var toVar() const;

    /** Reads the JSON form; a value that is not an object gives {0, 0}. */
    static KeyTrigger fromVar (const juce::var& value);

    /** As fromVar, counting numbers that had to be clamped into report. */
    static KeyTrigger fromVar (const juce::var& value, bramble::ControlsJson::ReadReport& report);

    bool operator== (const KeyTrigger&) const = default;
};
