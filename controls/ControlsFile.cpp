#include "controls/ControlsFile.h"

#include <algorithm>

namespace bramble
{

namespace
{

constexpr int kWriteBufferBytes = 16384;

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
    return juce::JSON::toString (juce::var (object), true, 15);
}

juce::Result ControlsFile::write (const juce::File& file, const MidiMappings& midi, const KeyboardMappings& keyboard)
{
    const auto text = toJson (midi, keyboard);

    juce::FileOutputStream out (file, kWriteBufferBytes);

    if (! out.openedOk())
        return out.getStatus();

    out.setPosition (0);

    if (const auto truncated = out.truncate(); truncated.failed())
        return truncated;

    // The stream buffers: only the flush reaches the disk, and only the status tells.
    const bool written = out.writeText (text, false, false, nullptr);
    out.flush();

    if (out.getStatus().failed())
        return out.getStatus();

    // A short write leaves the status clean: compare what reached the file.
    if (! written || file.getSize() != (juce::int64) text.getNumBytesAsUTF8())
        return juce::Result::fail ("Only part of the file could be written.");

    return juce::Result::ok();
}

juce::Result ControlsFile::read (const juce::File& file, Contents& contents)
{
    if (file.isDirectory())
        return juce::Result::fail ("It is a folder.");

    juce::FileInputStream in (file);

    if (! in.openedOk())
        return juce::Result::fail ("The file cannot be opened.");

    // Read one byte past the limit: a device or pipe reports no size of its own.
    const auto tooLarge = juce::Result::fail ("The file is larger than 1 MiB.");

    if (in.getTotalLength() > kMaxFileBytes)
        return tooLarge;

    juce::MemoryBlock bytes;
    in.readIntoMemoryBlock (bytes, (ssize_t) kMaxFileBytes + 1);

    if ((juce::int64) bytes.getSize() > kMaxFileBytes)
        return tooLarge;

    juce::MemoryInputStream text (bytes, false);
    return parse (text.readEntireStreamAsString(), contents);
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

        if (std::none_of (members.begin(), members.end(), [] (const auto& m) { return looksLikeMidiTrigger (m.value); }))
            return juce::Result::fail ("The file holds neither \"midi\" nor \"keyboard\" bindings.");

        report += result.midi.fromVar (parsed);
    }

    if (! report.isClean())
        return juce::Result::fail (report.describe());

    contents = std::move (result);
    return juce::Result::ok();
}

} // namespace bramble
