#pragma once

#include <juce_core/juce_core.h>

namespace bramble
{

//==============================================================================
/**
    Turns bytes from outside the program into text that the framework's parsers can take: a
    file is read only when it is a regular file of at most a given size, and the bytes must be
    valid UTF-8 without a zero byte. The readers of untrusted XML and JSON start here.

    Stateless; any thread. Every failure is a sentence for the user.
*/
class UntrustedText
{
public:
    UntrustedText() = delete;

    /** The most characters of a name or id taken from outside (a device's id or name) that is
        kept; longer ones are refused, so that no such text can swell what is stored.
    */
    static constexpr int kMaxNameLength = 256;

    /** Reads a file of at most maxBytes into bytes as they are. Refuses folders and anything
        that is not a regular file (a named pipe, a device, a link to one) at once, without
        waiting for a writer; bytes are left empty on failure.
    */
    static juce::Result readBytes (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& bytes);

    /** Fails, as readBytes does, for anything but a regular file, before a reader of the
        framework opens it and would wait on a named pipe or read a device without end.
    */
    static juce::Result checkRegularFile (const juce::File& file);

    /** readBytes, checked and made text as decode does. */
    static juce::Result readFile (const juce::File& file, juce::int64 maxBytes, juce::String& text);

    /** Checks that the bytes are valid UTF-8 with no zero byte and makes them text. A leading
        byte-order mark is dropped.
    */
    static juce::Result decode (const void* data, size_t numBytes, juce::String& text);

    /** True for well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF. */
    static bool isValidUtf8 (const void* data, size_t numBytes) noexcept;

    /** "1 MiB", "256 KiB" or "100 bytes", for messages about a size limit. */
    static juce::String describeSize (juce::int64 bytes);
};

} // namespace bramble
