#include "controls/ControlsJson.h"

#include <cmath>
#include <limits>

namespace bramble
{

namespace
{

constexpr int kIntMin = std::numeric_limits<int>::min();
constexpr int kIntMax = std::numeric_limits<int>::max();

/** Walks the text as the parser will, outside strings, and refuses what would harm it. */
juce::Result checkBeforeParsing (const juce::String& text)
{
    int depth = 0;
    int digitRun = 0;
    juce::juce_wchar quote = 0;
    bool escaped = false;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (quote != 0)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == quote)
                quote = 0;

            continue;
        }

        if (c >= '0' && c <= '9')
        {
            if (++digitRun > ControlsJson::kMaxDigitRun)
                return juce::Result::fail ("A number has more than " + juce::String (ControlsJson::kMaxDigitRun) + " digits.");

            continue;
        }

        digitRun = 0;

        if (c == '"' || c == '\'')
        {
            quote = c;
        }
        else if (c == '{' || c == '[')
        {
            if (++depth > ControlsJson::kMaxDepth)
                return juce::Result::fail ("The JSON is nested deeper than " + juce::String (ControlsJson::kMaxDepth) + " levels.");
        }
        else if (c == '}' || c == ']')
        {
            --depth;
        }
    }

    return juce::Result::ok();
}

juce::String countText (int count, const char* singular, const char* plural)
{
    return juce::String (count) + " " + (count == 1 ? singular : plural);
}

} // namespace

//==============================================================================
ControlsJson::ReadReport& ControlsJson::ReadReport::operator+= (const ReadReport& other) noexcept
{
    membersNotObjects += other.membersNotObjects;
    numbersOutOfRange += other.numbersOutOfRange;
    return *this;
}

juce::String ControlsJson::ReadReport::describe() const
{
    juce::StringArray parts;

    if (membersNotObjects > 0)
        parts.add (countText (membersNotObjects, "binding is not an object.", "bindings are not objects."));

    if (numbersOutOfRange > 0)
        parts.add (countText (numbersOutOfRange, "number is out of range or not finite.", "numbers are out of range or not finite."));

    return parts.joinIntoString (" ");
}

//==============================================================================
juce::Result ControlsJson::parse (const juce::String& text, juce::var& result)
{
    if (const auto check = checkBeforeParsing (text); check.failed())
        return check;

    juce::var parsed;

    if (const auto parsing = juce::JSON::parse (text, parsed); parsing.failed())
        return juce::Result::fail ("The text is not valid JSON (" + parsing.getErrorMessage() + ").");

    if (parsed.isVoid())
        return juce::Result::fail ("The text is empty.");

    result = std::move (parsed);
    return juce::Result::ok();
}

int ControlsJson::readInt (const juce::var& value, ReadReport& report)
{
    if (value.isInt64())
    {
        const auto v = static_cast<juce::int64> (value);

        if (v >= kIntMin && v <= kIntMax)
            return static_cast<int> (v);

        ++report.numbersOutOfRange;
        return v < 0 ? kIntMin : kIntMax;
    }

    if (value.isDouble())
    {
        const auto d = static_cast<double> (value);

        // Inside these bounds truncation towards zero always fits.
        if (d > -2147483649.0 && d < 2147483648.0)
            return static_cast<int> (d);

        ++report.numbersOutOfRange;

        if (std::isnan (d))
            return 0;

        return d < 0 ? kIntMin : kIntMax;
    }

    return static_cast<int> (value);
}

} // namespace bramble
