#pragma once

#include "controls/KeyboardMappings.h"
#include "controls/MidiMappings.h"

namespace bramble
{

//==============================================================================
/**
    The controls file: one line of JSON, UTF-8 without a byte-order mark, holding the object
    {"midi": <MIDI map>, "keyboard": <key map>}. An object with neither member is read as a
    bare MIDI map.

    Stateless; any thread, though the controls window uses it on the message thread.
*/
class ControlsFile
{
public:
    ControlsFile() = delete;

    /** Larger files are refused before they are parsed. */
    static constexpr juce::int64 kMaxFileBytes = 1024 * 1024;

    /** What a file holds once it was read without a fault. */
    struct Contents
    {
        MidiMappings midi;
        KeyboardMappings keyboard;

        /** False for a bare MIDI map: the key bindings are then left as they are. */
        bool replacesKeyboard = false;

        /** Why bindings with values out of their ranges were left out; empty when none was. */
        juce::String leftOut;
    };

    /** The file's text. */
    static juce::String toJson (const MidiMappings& midi, const KeyboardMappings& keyboard);

    /** Replaces the file's content with toJson through a temporary file renamed into place,
        so a failure (a full disk included) leaves the old file whole. Fails with the reason.
    */
    static juce::Result write (const juce::File& file, const MidiMappings& midi, const KeyboardMappings& keyboard);

    /** Reads a regular file of at most kMaxFileBytes of UTF-8 (bramble::UntrustedText), a named
        pipe refused at once. Fails with a sentence for the user and leaves contents alone for
        anything but a clean controls file; a binding naming a device in more than
        UntrustedText::kMaxNameLength characters makes it unclean. Bindings whose values are
        out of their ranges are only left out, and contents says so in leftOut.
    */
    static juce::Result read (const juce::File& file, Contents& contents);

    /** read, from text. */
    static juce::Result parse (const juce::String& text, Contents& contents);
};

} // namespace bramble
