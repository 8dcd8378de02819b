/*
 * Turns the MIDI and key maps into one JSON text and back. Reading goes from the file to text, to
 * a parsed value, to a local result, with each map's findings added to one report. That report
 * decides the outcome: values out of range only drop their bindings, any other fault refuses the
 * whole file. The caller's contents are assigned last, so each failure leaves them as they were.
 */
#include "controls/ControlsFile.h"

#include "core/AtomicFileWriter.h"
#include "core/UntrustedText.h"

#include <algorithm>

namespace bramble
{

namespace
{

// One of these in a member's value is enough for an object without "midi" and "keyboard" to be
// taken as a bare MIDI map.
const char* const kTriggerMembers[] = { "device", "deviceName", "channel", "kind", "dataByte" };

/** True for an object with at least one member of a MIDI trigger's JSON form. */
bool looksLikeMidiTrigger (const juce::var& value)
{
    if (auto* object = value.getDynamicObject())
        for (const auto* name : kTriggerMembers)
            if (object->hasProperty (name))
                return true;

    return false;
}

juce::Result checkMapMember (const juce::var& value, const char* name)
{
    // An absent member arrives here as a void value and passes, so a file may hold just one of the
    // maps. An array, a string or a number fails.
    if (value.isVoid() || value.getDynamicObject() != nullptr)
        return juce::Result::ok();

    return juce::Result::fail ("\"" + juce::String (name) + "\" is not an object.");
}

} // namespace

//==============================================================================
juce::String ControlsFile::toJson (const MidiMappings& midi, const KeyboardMappings& keyboard)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("midi", midi.toVar());
    object->setProperty ("keyboard", keyboard.toVar());
    // The var takes over the reference-counted object, so nothing has to be deleted here. True
    // puts the whole text on one line.
    return juce::JSON::toString (juce::var (object), true, 15);
}

juce::Result ControlsFile::write (const juce::File& file, const MidiMappings& midi, const KeyboardMappings& keyboard)
{
    return AtomicFileWriter::replaceWithText (file, toJson (midi, keyboard));
}

juce::Result ControlsFile::read (const juce::File& file, Contents& contents)
{
    juce::String text;

    if (const auto read = UntrustedText::readFile (file, kMaxFileBytes, text); read.failed())
        return read;

    return parse (text, contents);
}

juce::Result ControlsFile::parse (const juce::String& text, Contents& contents)
{
    juce::var parsed;

    if (const auto parsing = ControlsJson::parse (text, parsed); parsing.failed())
        return parsing;

    auto* object = parsed.getDynamicObject();

    if (object == nullptr)
        return juce::Result::fail ("The file does not hold a JSON object.");

    Contents result;
    ControlsJson::ReadReport report;

    // Either member selects this form. A file with only "midi" still sets replacesKeyboard, with
    // the key map read from a void value.
    if (object->hasProperty ("midi") || object->hasProperty ("keyboard"))
    {
        const auto midi = object->getProperty ("midi");
        const auto keyboard = object->getProperty ("keyboard");

        for (const auto& check : { checkMapMember (midi, "midi"), checkMapMember (keyboard, "keyboard") })
            if (check.failed())
                return check;

        report += result.midi.fromVar (midi);
        report += result.keyboard.fromVar (keyboard);
        result.replacesKeyboard = true;
    }
    else
    {
        const auto& members = object->getProperties();

        // One member that looks like a trigger is enough; the others are judged while the map is
        // read. An empty object has none and fails here.
        if (std::none_of (members.begin(), members.end(), [] (const auto& m) { return looksLikeMidiTrigger (m.value); }))
            return juce::Result::fail ("The file holds neither \"midi\" nor \"keyboard\" bindings.");

        report += result.midi.fromVar (parsed);
    }

    // Names from outside are bounded here; the settings hold only what was once imported.
    for (const auto& actionId : result.midi.getActionIds())
        if (const auto* trigger = result.midi.find (actionId);
            trigger->device.length() > UntrustedText::kMaxNameLength || trigger->deviceName.length() > UntrustedText::kMaxNameLength)
            ++report.namesTooLong;

    if (! report.hasOnlyValuesOutOfRange())
        return juce::Result::fail (report.describe());

    // Bindings out of range are left out; the others stand.
    result.leftOut = report.describe();
    contents = std::move (result);
    return juce::Result::ok();
}

} // namespace bramble
