#include "core/AppSettings.h"

#include "core/DevLog.h"
#include "core/SettingsFile.h"
#include "core/UntrustedText.h"
#include "core/UntrustedXml.h"

#include <cstring>

namespace
{

// The framework first looks for the element's name in the file's first 8 KiB alone, and reads
// past the end of that buffer when it cuts a character in two; 3 bytes spare for a byte-order mark.
constexpr size_t kFrameworkPeekBytes = 8192 - 3;

/** Where the start tag of a checked document's element ends, in bytes. Only white space, the
    declaration and comments can come before it.
*/
size_t endOfFirstStartTag (const juce::String& text)
{
    const auto* start = text.toRawUTF8();
    const auto* p = start;

    for (;;)
    {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')
            ++p;

        if (std::strncmp (p, "<?", 2) == 0)
            p = std::strstr (p, "?>") + 2;
        else if (std::strncmp (p, "<!--", 4) == 0)
            p = std::strstr (p + 4, "-->") + 3;
        else
            break;
    }

    return (size_t) (std::strchr (p, '>') - start) + 1;
}

/** Checks the file as untrusted XML before the framework reads it. */
juce::Result checkSettingsFile (const juce::File& file)
{
    juce::String text;

    if (const auto read = bramble::UntrustedText::readFile (file, AppSettings::kMaxFileBytes, text); read.failed())
        return read;

    return AppSettings::checkText (text);
}

/** The first free name of "<name>.damaged-<time>", then "-2", "-3" and so on. */
juce::File damagedCopyName (const juce::File& file)
{
    const auto stamp = juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S");
    const auto base = file.getFileName() + ".damaged-" + stamp;
    auto target = file.getSiblingFile (base);

    for (int n = 2; target.exists(); ++n)
        target = file.getSiblingFile (base + "-" + juce::String (n));

    return target;
}

/** Renames an unreadable settings file so that it survives; the store then starts empty. */
void moveDamagedFileAside (const juce::File& file, const juce::String& reason)
{
    const auto target = damagedCopyName (file);

    if (file.moveFileTo (target))
        DevLog::write ("Settings file could not be read, moved aside to " + target.getFullPathName() + ": " + reason);
    else
        DevLog::write ("Settings file could not be read and could not be moved aside: " + file.getFullPathName() + ": " + reason);
}

} // namespace

//==============================================================================
juce::Result AppSettings::checkText (const juce::String& text)
{
    if ((juce::int64) text.getNumBytesAsUTF8() > kMaxFileBytes)
        return juce::Result::fail ("The file is larger than " + bramble::UntrustedText::describeSize (kMaxFileBytes) + ".");

    std::unique_ptr<juce::XmlElement> xml;

    if (const auto parsed = bramble::UntrustedXml::parse (text, xml); parsed.failed())
        return parsed;

    if (! xml->hasTagName ("PROPERTIES") || xml->getNumAttributes() > 0)
        return juce::Result::fail ("Its element is not PROPERTIES without attributes.");

    if (endOfFirstStartTag (text) > kFrameworkPeekBytes)
        return juce::Result::fail ("Its element does not start within the first 8 KiB.");

    // The framework looks each key up in a list while it loads: thousands take seconds.
    if (xml->getNumChildElements() > kMaxValues)
        return juce::Result::fail ("It holds more than " + juce::String (kMaxValues) + " values.");

    return juce::Result::ok();
}

juce::PropertiesFile::Options AppSettings::getOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Brambletune";
    options.filenameSuffix = ".settings";
    options.folderName = "Brambletune";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 0;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

std::unique_ptr<juce::PropertiesFile> AppSettings::createPropertiesFile()
{
    const auto options = getOptions();
    const auto file = options.getDefaultFile();

    // A folder in the file's place is left alone: it is nothing to read, and writes report it.
    if (file.exists() && ! file.isDirectory())
        if (const auto check = checkSettingsFile (file); check.failed())
            moveDamagedFileAside (file, check.getErrorMessage());

    auto store = std::make_unique<bramble::SettingsFile> (file, options);

    if (! store->isValidFile() && file.existsAsFile())
    {
        moveDamagedFileAside (file, "The framework could not read it.");
        store = std::make_unique<bramble::SettingsFile> (file, options);
    }

    return store;
}

juce::PropertiesFile& AppSettings::get()
{
    static const std::unique_ptr<juce::PropertiesFile> store = createPropertiesFile();
    return *store;
}

void AppSettings::makeReadOnly()
{
    // createPropertiesFile makes every store a SettingsFile.
    static_cast<bramble::SettingsFile&> (get()).makeReadOnly();
}

void AppSettings::setValues (const juce::StringPairArray& changes)
{
    static_cast<bramble::SettingsFile&> (get()).setValues (changes);
}

juce::StringArray AppSettings::getValuesLeftOut()
{
    return static_cast<bramble::SettingsFile&> (get()).getLeftOut();
}

int AppSettings::getLeftOutChanges()
{
    return static_cast<bramble::SettingsFile&> (get()).getLeftOutChanges();
}
