/*
 * Holds the checks and conversions that the binding readers share, and the report they count their
 * findings in. A reader first tests the types of an object's members, then converts them with
 * readInt, which clamps what does not fit. Reports from several maps are added up and then turned
 * into text for the user.
 */
#include "controls/ControlsJson.h"

#include "core/UntrustedText.h"

#include <cmath>
#include <limits>

namespace bramble
{

namespace
{

constexpr int kIntMin = std::numeric_limits<int>::min();
constexpr int kIntMax = std::numeric_limits<int>::max();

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
    bindingsOfWrongType += other.bindingsOfWrongType;
    namesTooLong += other.namesTooLong;
    valuesOutOfRange += other.valuesOutOfRange;
    return *this;
}

// Gives one sentence per kind of finding, in a fixed order, joined by spaces. With one clamped
// number in one dropped binding both sentences appear: "1 number is out of range or not finite. 1
// binding has a value outside its range and was left out."
juce::String ControlsJson::ReadReport::describe() const
{
    juce::StringArray parts;

    if (membersNotObjects > 0)
        parts.add (countText (membersNotObjects, "binding is not an object.", "bindings are not objects."));

    if (numbersOutOfRange > 0)
        parts.add (countText (numbersOutOfRange, "number is out of range or not finite.", "numbers are out of range or not finite."));

    if (bindingsOfWrongType > 0)
        parts.add (countText (bindingsOfWrongType, "binding has a value of the wrong type.", "bindings have values of the wrong type."));

    if (valuesOutOfRange > 0)
        parts.add (countText (valuesOutOfRange, "binding has a value outside its range and was left out.",
                              "bindings have values outside their ranges and were left out."));

    if (namesTooLong > 0)
        parts.add (countText (namesTooLong, "binding names", "bindings name") + " a device in more than "
                   + juce::String (UntrustedText::kMaxNameLength) + " characters.");

    return parts.joinIntoString (" ");
}

//==============================================================================
juce::Result ControlsJson::parse (const juce::String& text, juce::var& result)
{
    return UntrustedJson::parse (text, result);
}

bool ControlsJson::hasAnyMember (const juce::DynamicObject& object, std::initializer_list<const char*> names)
{
    for (const auto* name : names)
        if (object.hasProperty (name))
            return true;

    return false;
}

bool ControlsJson::isNumberOrAbsent (const juce::DynamicObject& object, const char* name)
{
    // Asked first because a member that is present but null must fail, while an absent one passes.
    if (! object.hasProperty (name))
        return true;

    const auto& value = object.getProperty (name);
    return value.isInt() || value.isInt64() || value.isDouble();
}

bool ControlsJson::isStringOrAbsent (const juce::DynamicObject& object, const char* name)
{
    return ! object.hasProperty (name) || object.getProperty (name).isString();
}

// Callers must look at the report as well as the result: NaN comes back as 0, which may be a valid
// value. bindingsFromVar compares numbersOutOfRange before and after each binding for this reason.
int ControlsJson::readInt (const juce::var& value, ReadReport& report)
{
    if (value.isInt64())
    {
        const auto v = static_cast<juce::int64> (value);

        if (v >= kIntMin && v <= kIntMax)
            return static_cast<int> (v);

        // For example, 3000000000 is counted and becomes 2147483647.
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

    // Plain ints end up here, and so does the void value of an absent member, which gives 0.
    return static_cast<int> (value);
}

} // namespace bramble
