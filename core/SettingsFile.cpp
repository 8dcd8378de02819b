#include "core/SettingsFile.h"

#include "core/AppSettings.h"
#include "core/AtomicFileWriter.h"
#include "core/DevLog.h"

#include <tuple>

namespace bramble
{

SettingsFile::SettingsFile (const juce::File& fileToUse, const Options& optionsToUse)
    : juce::PropertiesFile (fileToUse, optionsToUse)
{
}

juce::Result SettingsFile::writeToDisk()
{
    const juce::ScopedLock sl (getLock());

    if (const auto folder = getFile().getParentDirectory().createDirectory(); folder.failed())
        return folder;

    // Values go into attributes only: the framework would parse each value as XML to embed it.
    const auto xml = createXml ("PROPERTIES");
    auto text = xml->toString();

    juce::StringArray leftOut;

    if (AppSettings::checkText (text).failed())
    {
        leftOut = leaveOutUnreadableValues (*xml);
        text = xml->toString();

        if (const auto check = AppSettings::checkText (text); check.failed())
            return check;

        // They stay in memory for this run; each change would leave them out again.
        if (leftOut != lastLeftOut)
            DevLog::write ("Settings: left out of " + getFile().getFullPathName() + " so that it can be read back: "
                           + leftOut.joinIntoString (", "));
    }

    if (leftOut != lastLeftOut)
        leftOutChanges.fetch_add (1);

    lastLeftOut = leftOut;
    return AtomicFileWriter::replaceWithText (getFile(), text);
}

SettingsFile::Standing SettingsFile::standingOf (const juce::String& name)
{
    // The user's bindings, devices and consent: what a lost value would cost them most.
    static const char* const kKept[] = { "keyboardMappings", "midiMappings", "keyboardDefaultsSeeded", "audioDriver", "inputDevice", "outputDevice",
                                         "bufferSize", "hiddenAudioInputs", "hiddenMidiInputs", "harmonizerInput", "harmonizerMidiDevice",
                                         "clickOutputPair", "analyticsConsentChosen", "analyticsEnabled", "analyticsInstallId" };
    static const char* const kKeptPrefixes[] = { "trackMidiIn_", "trackMidiOut_", "trackMidiInChannel_", "trackMidiOutChannel_", "latencyCalMs_" };

    // Values taken from outside the program: the news service's item ids.
    static const char* const kFromOutside[] = { "seenAnnouncements" };

    for (const auto* kept : kKept)
        if (name == kept)
            return Standing::kept;

    for (const auto* prefix : kKeptPrefixes)
        if (name.startsWith (prefix))
            return Standing::kept;

    // "track3Source": which input a track records.
    if (name.startsWith ("track") && name.endsWith ("Source") && name.length() > 11
        && name.substring (5, name.length() - 6).containsOnly ("0123456789"))
        return Standing::kept;

    for (const auto* outside : kFromOutside)
        if (name == outside)
            return Standing::fromOutside;

    return Standing::program;
}

juce::StringArray SettingsFile::leaveOutUnreadableValues (juce::XmlElement& xml)
{
    juce::StringArray leftOut;

    const auto leaveOut = [&] (juce::XmlElement* value) {
        leftOut.add (value->getStringAttribute ("name"));
        xml.removeChildElement (value, true);
    };

    const auto standing = [] (const juce::XmlElement* value) { return standingOf (value->getStringAttribute ("name")); };

    // Beyond the count the reader takes: values from outside first, then the program's newest,
    // the user's bindings, devices and consent last.
    for (const auto tier : { Standing::fromOutside, Standing::program, Standing::kept })
        for (auto i = xml.getNumChildElements(); --i >= 0 && xml.getNumChildElements() > AppSettings::kMaxValues;)
            if (auto* value = xml.getChildElement (i); standing (value) == tier)
                leaveOut (value);

    // Values that a file of their own could not hold: too large, or characters XML refuses.
    std::vector<std::tuple<Standing, size_t, juce::XmlElement*>> sizes;

    for (auto* value = xml.getFirstChildElement(); value != nullptr;)
    {
        auto* next = value->getNextElement();
        juce::XmlElement alone ("PROPERTIES");
        alone.addChildElement (new juce::XmlElement (*value));

        if (AppSettings::checkText (alone.toString()).failed())
            leaveOut (value);
        else
            sizes.emplace_back (standing (value), value->toString (juce::XmlElement::TextFormat().withoutHeader()).getNumBytesAsUTF8(), value);

        value = next;
    }

    // Then values from outside, the program's own and last the kept ones, the largest of each
    // first, until the rest fits.
    std::stable_sort (sizes.begin(), sizes.end(), [] (const auto& a, const auto& b) {
        return std::get<0> (a) != std::get<0> (b) ? std::get<0> (a) < std::get<0> (b) : std::get<1> (a) > std::get<1> (b);
    });

    // Serialising is costly: count down from the real size by each value's size alone, and
    // measure again only once that count nearly fits (a value in the file also takes its line
    // end and indents, a few bytes more than alone).
    constexpr juce::int64 kLineBytes = 16;
    auto size = (juce::int64) xml.toString().getNumBytesAsUTF8();
    juce::int64 slack = 0;

    for (const auto& [valueStanding, valueSize, value] : sizes)
    {
        if (size <= AppSettings::kMaxFileBytes + slack)
        {
            size = (juce::int64) xml.toString().getNumBytesAsUTF8();
            slack = 0;

            if (size <= AppSettings::kMaxFileBytes)
                break;
        }

        leaveOut (value);
        size -= (juce::int64) valueSize;
        slack += kLineBytes;
    }

    return leftOut;
}

juce::StringArray SettingsFile::getLeftOut() const
{
    const juce::ScopedLock sl (getLock());
    return lastLeftOut;
}

void SettingsFile::makeReadOnly()
{
    const juce::ScopedLock sl (getLock());
    readOnly.store (true);
    setNeedsToBeSaved (false);
}

void SettingsFile::setValues (const juce::StringPairArray& changes)
{
    auto changed = false;

    {
        const juce::ScopedLock sl (getLock());
        auto& values = getAllProperties();

        for (int i = 0; i < changes.size(); ++i)
        {
            const auto& key = changes.getAllKeys()[i];
            const auto& value = changes.getAllValues()[i];

            if (! values.containsKey (key) || values[key] != value)
            {
                values.set (key, value);
                changed = true;
            }
        }
    }

    if (changed)
        propertyChanged();
}

void SettingsFile::propertyChanged()
{
    sendChangeMessage();

    const juce::ScopedLock sl (getLock());

    if (readOnly.load())
        return;

    const auto written = writeToDisk();
    setNeedsToBeSaved (written.failed());

    if (written.failed())
        DevLog::write ("Settings: could not write " + getFile().getFullPathName() + ": " + written.getErrorMessage());
}

} // namespace bramble
