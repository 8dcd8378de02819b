#include "core/SettingsFile.h"

#include "core/AppSettings.h"
#include "core/AtomicFileWriter.h"
#include "core/DevLog.h"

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

    lastLeftOut = leftOut;
    return AtomicFileWriter::replaceWithText (getFile(), text);
}

juce::StringArray SettingsFile::leaveOutUnreadableValues (juce::XmlElement& xml)
{
    juce::StringArray leftOut;

    const auto leaveOut = [&] (juce::XmlElement* value) {
        leftOut.add (value->getStringAttribute ("name"));
        xml.removeChildElement (value, true);
    };

    // The newest values beyond the count the reader takes.
    while (xml.getNumChildElements() > AppSettings::kMaxValues)
        leaveOut (xml.getChildElement (xml.getNumChildElements() - 1));

    // Values that a file of their own could not hold: too large, or characters XML refuses.
    std::vector<std::pair<size_t, juce::XmlElement*>> sizes;

    for (auto* value = xml.getFirstChildElement(); value != nullptr;)
    {
        auto* next = value->getNextElement();
        juce::XmlElement alone ("PROPERTIES");
        alone.addChildElement (new juce::XmlElement (*value));

        if (AppSettings::checkText (alone.toString()).failed())
            leaveOut (value);
        else
            sizes.emplace_back (value->toString (juce::XmlElement::TextFormat().withoutHeader()).getNumBytesAsUTF8(), value);

        value = next;
    }

    // Then the largest, until the rest fits.
    std::stable_sort (sizes.begin(), sizes.end(), [] (const auto& a, const auto& b) { return a.first > b.first; });

    // Serialising is costly: count down from the real size by each value's size alone, and
    // measure again only once that count nearly fits (a value in the file also takes its line
    // end and indents, a few bytes more than alone).
    constexpr juce::int64 kLineBytes = 16;
    auto size = (juce::int64) xml.toString().getNumBytesAsUTF8();
    juce::int64 slack = 0;

    for (const auto& [valueSize, value] : sizes)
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

void SettingsFile::makeReadOnly()
{
    const juce::ScopedLock sl (getLock());
    readOnly.store (true);
    setNeedsToBeSaved (false);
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
