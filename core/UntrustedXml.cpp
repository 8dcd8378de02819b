/*
 * Checks XML byte by byte with a recursive descent that builds nothing, then lets
 * juce::XmlDocument build the tree from text that passed. The order matters: UTF-8 validity comes
 * first, because the checker takes the length of a character from its lead byte alone. One
 * position moves forward through the text, and each step returns false on failure after storing
 * its message in a shared result. That false travels up through the nested calls to check(), which
 * hands the message out.
 */
#include "core/UntrustedXml.h"

#include "core/UntrustedText.h"

#include <cstring>

namespace bramble
{

namespace
{

// The gap between 0xd7ff and 0xe000 keeps surrogates out, and the stop at 0xfffd excludes U+FFFE
// and U+FFFF. It serves both raw ASCII bytes and the numbers of character references.
bool isXmlChar (juce::uint32 c) noexcept
{
    return c == 0x9 || c == 0xa || c == 0xd || (c >= 0x20 && c <= 0xd7ff) || (c >= 0xe000 && c <= 0xfffd)
           || (c >= 0x10000 && c <= 0x10ffff);
}

// Bytes of multi-byte characters fail here whether char is signed or not, so names stay ASCII and
// can be compared byte by byte.
bool isNameStart (char c) noexcept
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
}

bool isNameChar (char c) noexcept
{
    return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

//==============================================================================
/** Walks valid UTF-8 text along the accepted subset of XML without building anything. */
class XmlChecker
{
public:
    // Keeps pointers into the caller's bytes and copies nothing, so the text must outlive the
    // checker.
    XmlChecker (const char* text, size_t numBytes) : start (text), pos (text), end (text + numBytes) {}

    juce::Result check()
    {
        skipWhiteSpace();

        if (pos == end)
            return juce::Result::fail ("The text is empty.");

        if (! declaration() || ! miscellany())
            return error;

        // The end must be ruled out before *pos is read below, since a text of comments alone gets
        // this far.
        if (pos == end)
            return syntaxError ("there is no element");

        if (*pos != '<')
            return syntaxError ("text comes before the element");

        // The outermost element counts as level 1, so 32 nested elements pass and the 33rd is
        // refused.
        if (! element (1) || ! miscellany())
            return error;

        if (pos != end)
            return syntaxError ("text follows the end of the element");

        return juce::Result::ok();
    }

private:
    const char* const start;
    const char* pos;
    const char* const end;
    // Stays ok until a step fails. skipPast's callers also read it to tell a bad character from a
    // missing terminator.
    juce::Result error = juce::Result::ok();

    // Counts bytes from 1, not characters: a failure at the very start is reported at byte 1, and
    // an earlier two-byte character shifts the number by two.
    juce::Result syntaxError (const juce::String& what) const
    {
        return juce::Result::fail ("The text is not valid XML (" + what + " at byte " + juce::String ((juce::int64) (pos - start) + 1) + ").");
    }

    // Returns false so that a caller can store the message and leave in one statement.
    bool fail (const juce::String& message)
    {
        error = juce::Result::fail (message);
        return false;
    }

    bool failSyntax (const juce::String& what)
    {
        error = syntaxError (what);
        return false;
    }

    // Comparing the remaining length first keeps memcmp from reading past the end, so callers may
    // test near the end of the text without a check of their own.
    bool startsWith (const char* text) const noexcept
    {
        const auto length = std::strlen (text);
        return (size_t) (end - pos) >= length && std::memcmp (pos, text, length) == 0;
    }

    /** Moves past the first occurrence of terminator; false when there is none. */
    bool skipPast (const char* terminator)
    {
        // False has two causes: character() met something forbidden and has set error, or the text
        // ran out and error is still ok. The caller adds its own message only in the second case.
        while (pos != end && ! startsWith (terminator))
            if (! character())
                return false;

        if (pos == end)
            return false;

        pos += std::strlen (terminator);
        return true;
    }

    bool skipWhiteSpace() noexcept
    {
        const auto before = pos;

        while (pos != end && (*pos == ' ' || *pos == '\t' || *pos == '\n' || *pos == '\r'))
            ++pos;

        // Tells whether anything was skipped, which is how tags and the declaration insist on
        // space between items.
        return pos != before;
    }

    /** Moves past one character that XML allows. */
    bool character()
    {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and would
        // pass for ASCII.
        const auto lead = (unsigned char) *pos;

        if (lead < 0x80)
        {
            if (! isXmlChar (lead))
                return failSyntax ("a control character");

            ++pos;
            return true;
        }

        // The text is valid UTF-8: the lead byte gives the length.
        const int length = lead >= 0xf0 ? 4 : (lead >= 0xe0 ? 3 : 2);

        // Valid UTF-8 already excludes surrogates and values above U+10FFFF, so these two
        // three-byte sequences are the only multi-byte characters isXmlChar would refuse that
        // still need a test.
        if (startsWith ("\xef\xbf\xbe") || startsWith ("\xef\xbf\xbf"))
            return failSyntax ("the character U+FFFE or U+FFFF");

        pos += length;
        return true;
    }

    bool name (const char** nameStart)
    {
        *nameStart = pos;

        if (pos == end || ! isNameStart (*pos))
            return failSyntax ("a name is missing or holds characters other than ASCII letters, digits and _:.-");

        while (pos != end && isNameChar (*pos))
            ++pos;

        return true;
    }

    /** The XML declaration in the form the framework writes and checks: double quotes,
        version, UTF-8 as the only encoding, standalone.
    */
    bool declaration()
    {
        // A longer target such as "<?xml-stylesheet" is not a declaration. Returning true without
        // moving leaves it to miscellany(), which refuses it as a processing instruction.
        if (! startsWith ("<?xml") || (end - pos > 5 && ! juce::CharacterFunctions::isWhitespace ((juce::juce_wchar) pos[5]) && pos[5] != '?'))
            return true;

        pos += 5;

        for (;;)
        {
            // Remembered before the test for "?>", because the closing mark may directly follow a
            // value while another item may not.
            const bool spaced = skipWhiteSpace();

            if (startsWith ("?>"))
            {
                pos += 2;
                return true;
            }

            if (pos == end)
                return failSyntax ("the XML declaration is not closed");

            const char* keyStart = nullptr;

            if (! spaced)
                return failSyntax ("white space is missing in the XML declaration");

            if (! name (&keyStart))
                return false;

            const juce::String key (keyStart, (size_t) (pos - keyStart));
            skipWhiteSpace();

            if (pos == end || *pos != '=')
                return failSyntax ("'=' is missing in the XML declaration");

            ++pos;
            skipWhiteSpace();

            if (pos == end || *pos != '"')
                return failSyntax ("a value of the XML declaration is not in double quotes");

            const auto valueStart = ++pos;

            while (pos != end && *pos != '"')
                if (! character())
                    return false;

            if (pos == end)
                return failSyntax ("the XML declaration is not closed");

            const auto value = juce::String::fromUTF8 (valueStart, (int) (pos - valueStart));
            ++pos;

            // Tested ahead of the list of known items so that a foreign encoding gets its own
            // message. The value ignores case, so "utf-8" passes, but the key must be lower case.
            if (key == "encoding" && ! value.equalsIgnoreCase ("UTF-8"))
                return fail ("The XML declares an encoding other than UTF-8.");

            // An encoding item that reaches this line is already known to be UTF-8, so its key is
            // enough.
            const bool known = (key == "version" && value.isNotEmpty() && value.containsOnly ("0123456789."))
                               || key == "encoding" || (key == "standalone" && (value == "yes" || value == "no"));

            if (! known)
                return failSyntax ("an unknown item in the XML declaration");
        }
    }

    /** White space and comments; processing instructions and declarations are refused. */
    bool miscellany()
    {
        for (;;)
        {
            skipWhiteSpace();

            // The comment opener must be tested before "<!", which is a prefix of it; otherwise
            // comments would be refused as declarations.
            if (startsWith ("<!--"))
            {
                if (! comment())
                    return false;
            }
            else if (startsWith ("<?"))
            {
                return fail ("The XML holds a processing instruction.");
            }
            else if (startsWith ("<!"))
            {
                return fail ("The XML holds a document type or other declaration.");
            }
            else
            {
                return true;
            }
        }
    }

    bool comment()
    {
        // Stepping over the four opening bytes first keeps their dashes from counting towards the
        // end mark, so "<!-->" does not close itself.
        pos += 4;
        return skipPast ("-->") || (error.failed() ? false : failSyntax ("a comment is not closed"));
    }

    // Expects the position on '&' and leaves it after the ';'. The value is checked but not kept,
    // as the framework decodes it later.
    bool reference()
    {
        ++pos;

        if (pos != end && *pos == '#')
        {
            ++pos;
            // Only a lower-case x selects hexadecimal; in "&#X41;" the X is read as a decimal
            // digit and refused.
            const bool hex = pos != end && *pos == 'x';

            if (hex)
                ++pos;

            juce::uint32 value = 0;
            int digits = 0;

            for (; pos != end && *pos != ';'; ++pos)
            {
                const int digit = hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) *pos)
                                      : (*pos >= '0' && *pos <= '9' ? *pos - '0' : -1);

                // The digit limits keep value from overflowing: six hex digits reach 0xffffff and
                // seven decimal ones 9999999, both enough for 0x10ffff (1114111). Leading zeros
                // count towards the limit.
                if (digit < 0 || ++digits > (hex ? 6 : 7))
                    return failSyntax ("a malformed character reference");

                // For "&#x41;" value becomes 4, then 4 * 16 + 5 - 4 = 65, the letter A.
                value = value * (hex ? 16u : 10u) + (juce::uint32) digit;
            }

            if (pos == end || digits == 0)
                return failSyntax ("a malformed character reference");

            ++pos;
            // Well-formed digits can still name a forbidden character: "&#0;" and "&#xD800;" are
            // refused here.
            return isXmlChar (value) || failSyntax ("a reference to a character XML does not allow");
        }

        // Each entry includes its semicolon, so "&amp" without one is refused.
        for (const auto* entity : { "amp;", "lt;", "gt;", "quot;", "apos;" })
        {
            if (startsWith (entity))
            {
                pos += std::strlen (entity);
                return true;
            }
        }

        return failSyntax ("an unknown entity");
    }

    bool attribute()
    {
        const char* attributeName = nullptr;

        if (! name (&attributeName))
            return false;

        skipWhiteSpace();

        if (pos == end || *pos != '=')
            return failSyntax ("'=' is missing after an attribute name");

        ++pos;
        skipWhiteSpace();

        if (pos == end || (*pos != '"' && *pos != '\''))
            return failSyntax ("an attribute value is not quoted");

        // Only the same quote character ends the value; the other kind may stand inside it.
        const auto quote = *pos++;

        while (pos != end && *pos != quote)
        {
            if (*pos == '<')
                return failSyntax ("'<' inside an attribute value");

            if (! (*pos == '&' ? reference() : character()))
                return false;
        }

        if (pos == end)
            return failSyntax ("an attribute value is not closed");

        ++pos;
        return true;
    }

    // Calls itself for each child, so the depth limit also bounds the stack this checker uses.
    // Expects the position on '<'.
    bool element (int depth)
    {
        if (depth > UntrustedXml::kMaxDepth)
            return fail ("The XML is nested deeper than " + juce::String (UntrustedXml::kMaxDepth) + " levels.");

        ++pos;
        const char* tagName = nullptr;

        if (! name (&tagName))
            return false;

        // The name stays a pointer and length into the text, so matching the end tag needs no
        // copy.
        const auto tagLength = (size_t) (pos - tagName);

        for (;;)
        {
            const bool spaced = skipWhiteSpace();

            if (startsWith ("/>"))
            {
                pos += 2;
                return true;
            }

            if (pos != end && *pos == '>')
            {
                ++pos;
                break;
            }

            if (pos == end)
                return failSyntax ("a start tag is not closed");

            // Refuses attributes that touch, as in a="1"b="2".
            if (! spaced)
                return failSyntax ("white space is missing before an attribute");

            if (! attribute())
                return false;
        }

        for (;;)
        {
            // Repeated for every item of content, because the tests below read *pos.
            if (pos == end)
                return failSyntax ("an element is not closed");

            if (startsWith ("</"))
            {
                pos += 2;
                const char* endName = nullptr;

                if (! name (&endName))
                    return false;

                // Lengths are compared first, so memcmp reads no further than either name and
                // "</ab>" cannot close "<a>" on a shared prefix.
                if ((size_t) (pos - endName) != tagLength || std::memcmp (endName, tagName, tagLength) != 0)
                    return failSyntax ("an end tag does not match its start tag");

                skipWhiteSpace();

                if (pos == end || *pos != '>')
                    return failSyntax ("an end tag is not closed");

                ++pos;
                return true;
            }

            bool ok = true;

            // Longer openers come before their prefixes: comments and CDATA before "<!", and all
            // of these before a plain '<', which starts a child. The CDATA branch steps over its
            // nine opening bytes first; inside it '<' and '&' are ordinary characters.
            if (startsWith ("<!--"))
                ok = comment();
            else if (startsWith ("<![CDATA["))
                ok = (pos += 9, skipPast ("]]>")) || (error.failed() ? false : failSyntax ("a CDATA section is not closed"));
            else if (startsWith ("<?"))
                ok = fail ("The XML holds a processing instruction.");
            else if (startsWith ("<!"))
                ok = fail ("The XML holds a document type or other declaration.");
            else if (*pos == '<')
                ok = element (depth + 1);
            else if (*pos == '&')
                ok = reference();
            else
                ok = character();

            if (! ok)
                return false;
        }
    }
};

} // namespace

//==============================================================================
juce::Result UntrustedXml::parse (const juce::String& text, std::unique_ptr<juce::XmlElement>& result)
{
    const auto* utf8 = text.toRawUTF8();
    const auto numBytes = text.getNumBytesAsUTF8();

    // Must precede the checker, which would otherwise step past the end on a truncated multi-byte
    // character.
    if (! UntrustedText::isValidUtf8 (utf8, numBytes))
        return juce::Result::fail ("The text is not valid UTF-8.");

    if (const auto checked = XmlChecker (utf8, numBytes).check(); checked.failed())
        return checked;

    juce::XmlDocument document (text);
    auto parsed = document.getDocumentElement();

    // The framework has the last word even on text that passed the checker.
    if (parsed == nullptr)
        return juce::Result::fail ("The text is not valid XML (" + document.getLastParseError() + ").");

    // Assigned only on success, so after any failure the caller's result still holds what it held
    // before.
    result = std::move (parsed);
    return juce::Result::ok();
}

juce::Result UntrustedXml::readFile (const juce::File& file, juce::int64 maxBytes, std::unique_ptr<juce::XmlElement>& result)
{
    juce::String text;

    if (const auto read = UntrustedText::readFile (file, maxBytes, text); read.failed())
        return read;

    return parse (text, result);
}

} // namespace bramble
