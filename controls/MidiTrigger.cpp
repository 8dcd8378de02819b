/*
 * Tests MIDI messages against a stored binding, scales a message to a value between 0 and 1, and
 * turns a binding into display text or JSON and back. The kind is a plain integer, so it can hold
 * a value outside the two constants: matches and isInRange then return false and describe returns
 * an empty string. Reading does not check ranges, because fromVar never calls isInRange; a caller
 * that needs valid numbers must call it on the result.
 */
#include "controls/MidiTrigger.h"

namespace
{
constexpr int kNoteKind = 0;
constexpr int kControllerKind = 1;
} // namespace

//==============================================================================
bool MidiTrigger::matches (const juce::MidiMessage& message, const juce::String& deviceIdentifier, const juce::String& sourceName) const
{
    // The cheap integer tests first; the outcome is the same in any order.
    if (kind == kNoteKind)
    {
        // Passing false makes a note-on with velocity 0 count as a note-off, so releasing a key on
        // devices that send it that way does not match.
        if (! message.isNoteOn (false) || message.getNoteNumber() != dataByte)
            return false;
    }
    else if (kind == kControllerKind)
    {
        // Only the controller number is compared, so a value of 0, such as a button's release,
        // matches too.
        if (! message.isController() || message.getControllerNumber() != dataByte)
            return false;
    }
    else
    {
        return false;
    }

    const auto messageChannel = message.getChannel();

    // A binding on channel 3 rejects a message on channel 5, while one on channel 0 accepts both.
    if (channel != 0 && messageChannel != 0 && channel != messageChannel)
        return false;

    if (device.isEmpty())
        return true;

    // Without the isNotEmpty test, a binding that stores no name would match any source whose name
    // is empty. Two inputs that share the stored name both match.
    return device == deviceIdentifier || (deviceName.isNotEmpty() && deviceName == sourceName);
}

bool MidiTrigger::isInRange() const noexcept
{
    return channel >= 0 && channel <= 16 && (kind == kNoteKind || kind == kControllerKind) && dataByte >= 0 && dataByte <= 127;
}

float MidiTrigger::normalisedValue (const juce::MidiMessage& message)
{
    if (message.isController())
        return juce::jlimit (0.0f, 1.0f, (float) message.getControllerValue() / 127.0f);

    if (message.isNoteOn (false))
        return (float) message.getVelocity() / 127.0f;

    return 1.0f;
}

juce::String MidiTrigger::describe() const
{
    if (kind != kNoteKind && kind != kControllerKind)
        return {};

    const auto channelText = channel == 0 ? juce::String ("any") : juce::String (channel);
    const auto deviceText = deviceName.isNotEmpty() ? deviceName
                                                    : (device.isNotEmpty() ? "device " + device : juce::String ("any device"));

    return (kind == kNoteKind ? "Note " : "CC ") + juce::String (dataByte) + " ch " + channelText + " (" + deviceText + ")";
}

juce::var MidiTrigger::toVar() const
{
    // The var returned at the end takes shared ownership of this object, so nothing here deletes
    // it.
    auto* object = new juce::DynamicObject();
    object->setProperty ("device", device);

    if (deviceName.isNotEmpty())
        object->setProperty ("deviceName", deviceName);

    object->setProperty ("channel", channel);
    object->setProperty ("kind", kind == kControllerKind ? "cc" : "note");
    object->setProperty ("dataByte", dataByte);
    return juce::var (object);
}

MidiTrigger MidiTrigger::fromVar (const juce::var& value)
{
    bramble::ControlsJson::ReadReport ignored;
    return fromVar (value, ignored).value_or (MidiTrigger {});
}

std::optional<MidiTrigger> MidiTrigger::fromVar (const juce::var& value, bramble::ControlsJson::ReadReport& report)
{
    using bramble::ControlsJson;
    const auto* object = value.getDynamicObject();

    if (object == nullptr || ! ControlsJson::hasAnyMember (*object, { "device", "deviceName", "channel", "kind", "dataByte" }))
        return std::nullopt;

    const auto kindText = value["kind"].toString();
    const bool kindKnown = ! object->hasProperty ("kind") || (value["kind"].isString() && (kindText == "note" || kindText == "cc"));

    // Every type is checked before any number is read, so a binding with several wrong members
    // adds one to the count and no clamped numbers.
    if (! kindKnown || ! ControlsJson::isStringOrAbsent (*object, "device") || ! ControlsJson::isStringOrAbsent (*object, "deviceName")
        || ! ControlsJson::isNumberOrAbsent (*object, "channel") || ! ControlsJson::isNumberOrAbsent (*object, "dataByte"))
    {
        ++report.bindingsOfWrongType;
        return std::nullopt;
    }

    MidiTrigger trigger;
    trigger.device = value["device"].toString();
    trigger.deviceName = value["deviceName"].toString();
    trigger.channel = ControlsJson::readInt (value["channel"], report);
    // An absent "kind" leaves kindText empty and so becomes a note.
    trigger.kind = kindText == "cc" ? kControllerKind : kNoteKind;
    trigger.dataByte = ControlsJson::readInt (value["dataByte"], report);
    return trigger;
}
