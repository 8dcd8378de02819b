#pragma once

#include <juce_core/juce_core.h>

#include <map>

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

    /** Deeper nesting is refused before parsing: the framework's parser recurses per level. */
    static constexpr int kMaxDepth = 32;

    /** Longer digit runs are refused before parsing: the parser gathers them in a 64-bit integer. */
    static constexpr int kMaxDigitRun = 18;

    /** What reading a map skipped or corrected. */
    struct ReadReport
    {
        /** Members whose value is not an object; they bind nothing. */
        int membersNotObjects = 0;

        /** Numbers outside the 32-bit range or not finite; they were clamped. */
        int numbersOutOfRange = 0;

        bool isClean() const noexcept { return membersNotObjects == 0 && numbersOutOfRange == 0; }

        ReadReport& operator+= (const ReadReport& other) noexcept;

        /** A sentence for the user, such as "2 bindings are not objects."; empty when clean. */
        juce::String describe() const;
    };

    /** Parses text with juce::JSON::parse after checking its depth and digit runs.

        Fails for text the parser cannot take safely, for text that does not parse and for
        empty text (which the parser itself accepts as a void value).
    */
    static juce::Result parse (const juce::String& text, juce::var& result);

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
        nothing and is counted.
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

                bindings[member.name.toString()] = Trigger::fromVar (member.value, report);
            }
        }

        return report;
    }
};

} // namespace bramble
