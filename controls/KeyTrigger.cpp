#include "controls/KeyTrigger.h"

juce::var KeyTrigger::toVar() const
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("keyCode", keyCode);
    object->setProperty ("modifiers", modifiers);
    return juce::var (object);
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

    if (! ControlsJson::isNumberOrAbsent (*object, "keyCode") || ! ControlsJson::isNumberOrAbsent (*object, "modifiers"))
    {
        ++report.bindingsOfWrongType;
        return std::nullopt;
    }

    return KeyTrigger { ControlsJson::readInt (value["keyCode"], report), ControlsJson::readInt (value["modifiers"], report) };
}
