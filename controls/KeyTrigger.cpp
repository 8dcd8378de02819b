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
    return fromVar (value, ignored);
}

KeyTrigger KeyTrigger::fromVar (const juce::var& value, bramble::ControlsJson::ReadReport& report)
{
    if (value.getDynamicObject() == nullptr)
        return {};

    return { bramble::ControlsJson::readInt (value["keyCode"], report),
             bramble::ControlsJson::readInt (value["modifiers"], report) };
}
