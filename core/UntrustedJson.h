#pragma once

#include <juce_core/juce_core.h>

namespace bramble
{

//==============================================================================
/**
    The reader of JSON from outside the program (the controls file, bindings kept in the
    settings). The text is checked against the strict JSON grammar first, with limits on
    nesting and on the length of numbers, and only then handed to juce::JSON, whose parser
    recurses per level, overflows on long numbers and accepts what follows the first value.

    Stateless; any thread. Every failure is a sentence for the user.
*/
class UntrustedJson
{
public:
    UntrustedJson() = delete;

    /** Deeper nesting of objects and arrays is refused. */
    static constexpr int kMaxDepth = 32;

    /** Longer runs of digits in a number's whole or fractional part are refused: the parser
        gathers them in a 64-bit integer.
    */
    static constexpr int kMaxDigits = 18;

    /** Longer exponents are refused: the parser gathers them in an int. */
    static constexpr int kMaxExponentDigits = 4;

    /** Parses one object or array, with nothing but white space after it. Fails for empty
        text, which the framework itself reads as a void value.
    */
    static juce::Result parse (const juce::String& text, juce::var& result);

    /** parse, for a regular file of at most maxBytes of UTF-8 (see UntrustedText::readFile). */
    static juce::Result readFile (const juce::File& file, juce::int64 maxBytes, juce::var& result);
};

} // namespace bramble
