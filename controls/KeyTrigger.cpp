/*
 * Converts a key binding to and from its JSON object and checks whether its values may be bound.
 * Reading checks types only; the range check is a separate call, which bindingsFromVar makes after
 * each read.
 */
#include "controls/KeyTrigger.h"

juce::var KeyTrigger::toVar() const
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("keyCode", keyCode);
    object->setProperty ("modifiers", modifiers);
    return juce::var (object);
}

namespace
{
// The framework's key codes on X11: a character, a key symbol (29 bits, the special keys'
// flag among them), or one of the media keys, which are negative.
constexpr int kLastKeySymbol = 0x1fffffff;
// As signed ints the media keys run from -1114368 to -1114365, hence a range of their own.
constexpr int kFirstMediaKey = (int) 0xffeeff00;
constexpr int kLastMediaKey = (int) 0xffeeff03;
} // namespace

bool KeyTrigger::isInRange() const noexcept
{
    const auto knownKey = (keyCode >= 0 && keyCode <= kLastKeySymbol) || (keyCode >= kFirstMediaKey && keyCode <= kLastMediaKey);
    // Any bit outside the mask fails: modifiers 5 (shift and alt) passes, 8 does not.
    return knownKey && (modifiers & ~kModifierMask) == 0;
}

KeyTrigger KeyTrigger::fromVar (const juce::var& value)
{
    bramble::ControlsJson::ReadReport ignored;
    return fromVar (value, ignored).value_or (KeyTrigger {});
}

std::optional<KeyTrigger> KeyTrigger::fromVar (const juce::var& value, bramble::ControlsJson::ReadReport& report)
{
    using bramble::ControlsJson;
    const auto* object = value.getDynamicObject();

    if (object == nullptr || ! ControlsJson::hasAnyMember (*object, { "keyCode", "modifiers" }))
        return std::nullopt;

    // Types are checked before readInt, which would otherwise pass a string on to the framework's
    // own conversion.
    if (! ControlsJson::isNumberOrAbsent (*object, "keyCode") || ! ControlsJson::isNumberOrAbsent (*object, "modifiers"))
    {
        ++report.bindingsOfWrongType;
        return std::nullopt;
    }

    return KeyTrigger { ControlsJson::readInt (value["keyCode"], report), ControlsJson::readInt (value["modifiers"], report) };
}
