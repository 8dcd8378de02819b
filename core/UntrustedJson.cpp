/*
 * Decides in one forward pass whether text is acceptable JSON before the framework builds values
 * from it. A recursive checker moves a single cursor over the bytes: each grammar method starts on
 * the first byte of its construct and, on success, leaves the cursor just past it. The first
 * failure is kept in one shared field while false travels back up the calls. The bytes are proven
 * to be valid UTF-8 beforehand, and the caller's result changes only once all stages have
 * succeeded.
 */
#include "core/UntrustedJson.h"

#include "core/UntrustedText.h"

namespace bramble
{

namespace
{

//==============================================================================
/** Walks UTF-8 text along the JSON grammar (RFC 8259) without building anything. */
class JsonChecker
{
public:
    JsonChecker (const char* text, size_t numBytes) : start (text), pos (text), end (text + numBytes) {}

    juce::Result check()
    {
        skipWhiteSpace();

        if (pos == end)
            return juce::Result::fail ("The text is empty.");

        // The framework's parser takes only an object or an array at the top.
        if (*pos != '{' && *pos != '[')
            return syntaxError ("it does not start with '{' or '['");

        if (! value (0))
            return error;

        skipWhiteSpace();

        if (pos != end)
            return syntaxError ("text follows the end of the value");

        return juce::Result::ok();
    }

private:
    // Kept only to turn the cursor into a byte position for messages.
    const char* const start;
    const char* pos;
    const char* const end;
    // Has a meaning only after a grammar method has returned false.
    juce::Result error = juce::Result::ok();

    bool fail (const juce::String& message)
    {
        error = juce::Result::fail (message);
        return false;
    }

    // Positions count from 1: in {"a" 1} the cursor stops at offset 5, where ':' should be, and
    // the message says byte 6.
    juce::Result syntaxError (const juce::String& what)
    {
        return juce::Result::fail ("The text is not valid JSON (" + what + " at byte " + juce::String ((juce::int64) (pos - start) + 1) + ").");
    }

    bool failSyntax (const juce::String& what)
    {
        error = syntaxError (what);
        return false;
    }

    bool atDigit() const noexcept { return pos != end && *pos >= '0' && *pos <= '9'; }

    void skipWhiteSpace() noexcept
    {
        while (pos != end && (*pos == ' ' || *pos == '\t' || *pos == '\n' || *pos == '\r'))
            ++pos;
    }

    // Moves the cursor even when the word differs, so the error names the first wrong byte. It
    // does not look past the word: "truex" matches here, and the enclosing container then refuses
    // the x.
    bool match (const char* word) noexcept
    {
        for (auto* w = word; *w != 0; ++w, ++pos)
            if (pos == end || *pos != *w)
                return false;

        return true;
    }

    // The first byte alone decides which construct follows; depth is the number of containers
    // already open around it.
    bool value (int depth)
    {
        if (pos == end)
            return failSyntax ("the text ends where a value belongs");

        switch (*pos)
        {
            case '{': return container (depth, '}');
            case '[': return container (depth, ']');
            case '"': return string();
            case 't': return match ("true") || failSyntax ("unknown word");
            case 'f': return match ("false") || failSyntax ("unknown word");
            case 'n': return match ("null") || failSyntax ("unknown word");
            default: break;
        }

        if (*pos == '-' || atDigit())
            return number();

        return failSyntax ("a value is missing");
    }

    bool container (int depth, char close)
    {
        // Checked before going deeper, which bounds the recursion of this checker and of the
        // framework's parser after it. The 32nd nested container arrives with depth 31 and passes;
        // the 33rd arrives with 32 and is refused.
        if (depth + 1 > UntrustedJson::kMaxDepth)
            return fail ("The JSON is nested deeper than " + juce::String (UntrustedJson::kMaxDepth) + " levels.");

        const bool isObject = close == '}';
        ++pos;
        skipWhiteSpace();

        // An empty container is accepted only here. Inside the loop a comma must be followed by
        // another element, so "[1,]" fails because value() finds ']'.
        if (pos != end && *pos == close)
        {
            ++pos;
            return true;
        }

        for (;;)
        {
            skipWhiteSpace();

            if (isObject)
            {
                if (pos == end || *pos != '"')
                    return failSyntax ("a member name in double quotes is missing");

                // The framework asserts on an empty name before it refuses it.
                if (pos + 1 != end && pos[1] == '"')
                    return failSyntax ("an empty member name");

                if (! string())
                    return false;

                skipWhiteSpace();

                if (pos == end || *pos != ':')
                    return failSyntax ("':' is missing");

                ++pos;
                skipWhiteSpace();
            }

            if (! value (depth + 1))
                return false;

            skipWhiteSpace();

            if (pos != end && *pos == ',')
            {
                ++pos;
                continue;
            }

            if (pos != end && *pos == close)
            {
                ++pos;
                return true;
            }

            return failSyntax (isObject ? "',' or '}' is missing" : "',' or ']' is missing");
        }
    }

    bool string()
    {
        ++pos;

        while (pos != end)
        {
            // Unsigned, because where char is signed the bytes of non-ASCII characters would be
            // negative and be taken for control characters below.
            const auto c = (unsigned char) *pos;

            if (c == '"')
            {
                ++pos;
                return true;
            }

            if (c < 0x20)
                return failSyntax ("a control character inside a string");

            ++pos;

            if (c != '\\')
                continue;

            // A backslash as the last byte leaves the loop and is reported as an unclosed string.
            if (pos == end)
                break;

            const auto escaped = *pos++;

            // Inside this switch, continue goes on with the next byte of the string, while break
            // leaves only the switch and reaches the hex digits below.
            switch (escaped)
            {
                // The framework writes \a itself, so it reads back.
                case '"':
                case '\\':
                case '/':
                case 'a':
                case 'b':
                case 'f':
                case 'n':
                case 'r':
                case 't':
                    continue;

                case 'u':
                    break;

                default:
                    return failSyntax ("an unknown escape in a string");
            }

            int value = 0;

            for (int i = 0; i < 4; ++i, ++pos)
            {
                // The end of the text counts as a bad digit, so a cut-off escape fails without a
                // read past the end.
                const auto digit = pos != end ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) *pos) : -1;

                if (digit < 0)
                    return failSyntax ("a \\u escape without four hex digits");

                value = value * 16 + digit;
            }

            // A juce::String ends at its first zero character, so this escape would cut the value
            // short.
            if (value == 0)
                return failSyntax ("a \\u0000 escape");
        }

        return failSyntax ("a string is not closed");
    }

    /** A run of digits; false when there is none or it is longer than limit. */
    bool digits (int limit, const juce::String& tooLong)
    {
        if (! atDigit())
            return failSyntax ("a digit is missing in a number");

        int count = 0;

        while (atDigit())
        {
            // Eighteen nines, 999999999999999999, still fit below the 64-bit maximum of
            // 9223372036854775807. Leading zeros of a fraction count towards the limit too.
            if (++count > limit)
                return fail (tooLong);

            ++pos;
        }

        return true;
    }

    // Takes an optional minus, the whole part, then an optional fraction and exponent. The whole
    // part and the fraction each have the digit limit to themselves. A lone "-" fails in digits().
    bool number()
    {
        const auto tooManyDigits = "A number has more than " + juce::String (UntrustedJson::kMaxDigits) + " digits.";

        if (*pos == '-')
            ++pos;

        // A zero must be the entire whole part: "0.5" passes and "05" does not.
        if (pos != end && *pos == '0')
        {
            ++pos;

            if (atDigit())
                return failSyntax ("a number with a leading zero");
        }
        else if (! digits (UntrustedJson::kMaxDigits, tooManyDigits))
        {
            return false;
        }

        if (pos != end && *pos == '.')
        {
            ++pos;

            if (! digits (UntrustedJson::kMaxDigits, tooManyDigits))
                return false;
        }

        if (pos != end && (*pos == 'e' || *pos == 'E'))
        {
            ++pos;

            if (pos != end && (*pos == '+' || *pos == '-'))
                ++pos;

            // Leading zeros are allowed here, so "1e05" passes; they count towards the four
            // digits.
            if (! digits (UntrustedJson::kMaxExponentDigits,
                          "A number's exponent has more than " + juce::String (UntrustedJson::kMaxExponentDigits) + " digits."))
                return false;
        }

        return true;
    }
};

} // namespace

//==============================================================================
juce::Result UntrustedJson::parse (const juce::String& text, juce::var& result)
{
    const auto* utf8 = text.toRawUTF8();
    const auto numBytes = text.getNumBytesAsUTF8();

    // Must come first: the checker looks at single bytes and lets everything from 0x80 up through
    // inside strings.
    if (! UntrustedText::isValidUtf8 (utf8, numBytes))
        return juce::Result::fail ("The text is not valid UTF-8.");

    if (const auto checked = JsonChecker (utf8, numBytes).check(); checked.failed())
        return checked;

    juce::var parsed;

    // The framework still has the last word; a refusal here is reported in the same form as the
    // checker's own.
    if (const auto parsing = juce::JSON::parse (text, parsed); parsing.failed())
        return juce::Result::fail ("The text is not valid JSON (" + parsing.getErrorMessage() + ").");

    // Reached only on success, so after a failure the caller's earlier value is untouched.
    result = std::move (parsed);
    return juce::Result::ok();
}

juce::Result UntrustedJson::readFile (const juce::File& file, juce::int64 maxBytes, juce::var& result)
{
    juce::String text;

    if (const auto read = UntrustedText::readFile (file, maxBytes, text); read.failed())
        return read;

    return parse (text, result);
}

} // namespace bramble
