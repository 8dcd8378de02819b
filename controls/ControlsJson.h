#pragma once

#include "core/UntrustedJson.h"

#include <initializer_list>
#include <map>
#include <optional>

namespace bramble
{

//==============================================================================
/**
    Safe reading of the JSON that bindings are stored in: the settings values and the controls
    file both come from outside the program.

    Stateless; any thread.
*/
class ControlsJson
{
public:
    ControlsJson() = delete;

    /** What reading a map skipped or corrected. */
    struct ReadReport
    {
        /** Members whose value is not an object; they bind nothing. */
        int membersNotObjects = 0;

        /** Numbers outside the 32-bit range or not finite; they were clamped. */
        int numbersOutOfRange = 0;

        /** Bindings with a value outside its range (Trigger::isInRange) or a number that had to
            be clamped; they bind nothing.
        */
        int valuesOutOfRange = 0;

        /** Bindings with a member of the wrong type or an unknown kind; they bind nothing. */
        int bindingsOfWrongType = 0;

        /** Imported bindings naming a device in more than UntrustedText::kMaxNameLength
            characters (counted by ControlsFile); they bind nothing.
        */
        int namesTooLong = 0;

        bool isClean() const noexcept { return hasOnlyValuesOutOfRange() && valuesOutOfRange == 0 && numbersOutOfRange == 0; }

        /** True when nothing but values out of range was found: the other bindings stand. */
        bool hasOnlyValuesOutOfRange() const noexcept { return membersNotObjects == 0 && bindingsOfWrongType == 0 && namesTooLong == 0; }

        ReadReport& operator+= (const ReadReport& other) noexcept;

        /** A sentence for the user, such as "2 bindings are not objects."; empty when clean. */
        juce::String describe() const;
    };

    /** Parses text as untrusted JSON (bramble::UntrustedJson): fails for text the framework's
        parser cannot take safely, for text that does not parse and for empty text.
    */
    static juce::Result parse (const juce::String& text, juce::var& result);

    /** True when the object has at least one of the names. */
    static bool hasAnyMember (const juce::DynamicObject& object, std::initializer_list<const char*> names);

    /** True when the member is absent or a number (not a string, boolean, null, array or object). */
    static bool isNumberOrAbsent (const juce::DynamicObject& object, const char* name);

    /** True when the member is absent or a string. */
    static bool isStringOrAbsent (const juce::DynamicObject& object, const char* name);

    /** The value as a 32-bit integer, like the framework's conversion, except that a number that
        is not finite or does not fit is clamped (NaN gives 0) and counted in report.
    */
    static int readInt (const juce::var& value, ReadReport& report);

    /** One member per binding: the action id, holding the trigger's own object. */
    template <typename Trigger>
    static juce::var bindingsToVar (const std::map<juce::String, Trigger>& bindings)
    {
        auto* object = new juce::DynamicObject();

        for (const auto& [actionId, trigger] : bindings)
            object->setProperty (actionId, trigger.toVar());

        return juce::var (object);
    }

    /** Replaces bindings with the members of value; a member that is not an object binds
        nothing and is counted, and so does one that Trigger::fromVar does not read or whose
        values are out of range.
    */
    template <typename Trigger>
    static ReadReport bindingsFromVar (const juce::var& value, std::map<juce::String, Trigger>& bindings)
    {
        ReadReport report;
        bindings.clear();

        if (auto* object = value.getDynamicObject())
        {
            for (const auto& member : object->getProperties())
            {
                if (member.value.getDynamicObject() == nullptr)
                {
                    ++report.membersNotObjects;
                    continue;
                }

                const auto clampedBefore = report.numbersOutOfRange;

                if (auto trigger = Trigger::fromVar (member.value, report))
                {
                    if (report.numbersOutOfRange != clampedBefore || ! trigger->isInRange())
                        ++report.valuesOutOfRange;
                    else
                        bindings[member.name.toString()] = *trigger;
                }
            }
        }

        return report;
    }
};

} // namespace bramble
