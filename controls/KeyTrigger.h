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

    /** Reads the JSON form; a value that fromVar with a report does not read gives {0, 0}. */
    static KeyTrigger fromVar (const juce::var& value);

    /** Reads the JSON form; an absent member reads as 0. Nothing for a value that is not an
        object or has neither member; nothing, counted in report as of the wrong type, when a
        member is not a number. Numbers that had to be clamped are counted.
    */
    static std::optional<KeyTrigger> fromVar (const juce::var& value, bramble::ControlsJson::ReadReport& report);

    /** True for a key code the framework gives a key press (or 0) and no modifier bits but
        shift, ctrl and alt: what a file from outside may bind.
    */
    bool isInRange() const noexcept;

    static constexpr int kModifierMask = 7;

    bool operator== (const KeyTrigger&) const = default;
};
