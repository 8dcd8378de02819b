#pragma once

#include <juce_core/juce_core.h>

namespace bramble
{

//==============================================================================
/**
    The reader of XML from outside the program (the settings file, project files). The text
    is checked against a strict subset of XML first and only then handed to
    juce::XmlDocument, which loops for ever on a processing instruction followed by text,
    recurses per level, reads past the end of malformed UTF-8 and follows document type
    declarations.

    Accepted: an optional XML declaration (UTF-8 only), comments and white space around one
    element; elements with ASCII names, quoted attributes, text, CDATA sections and comments;
    the five predefined entities and character references to characters XML allows. Refused:
    processing instructions, document type declarations, end tags that do not match, nesting
    deeper than kMaxDepth and anything after the element.

    Stateless; any thread. Every failure is a sentence for the user.
*/
class UntrustedXml
{
public:
    UntrustedXml() = delete;

    /** Deeper nesting of elements is refused. */
    static constexpr int kMaxDepth = 32;

    /** Parses the text's one element into result. */
    static juce::Result parse (const juce::String& text, std::unique_ptr<juce::XmlElement>& result);

    /** parse, for a regular file of at most maxBytes of UTF-8 (see UntrustedText::readFile). */
    static juce::Result readFile (const juce::File& file, juce::int64 maxBytes, std::unique_ptr<juce::XmlElement>& result);
};

} // namespace bramble
