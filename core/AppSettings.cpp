#include "core/AppSettings.h"

#include "core/DevLog.h"
#include "core/SettingsFile.h"
#include "core/UntrustedXml.h"

namespace
{

/** Checks the file as untrusted XML before the framework reads it. */
juce::Result checkSettingsFile (const juce::File& file)
{
    std::unique_ptr<juce::XmlElement> xml;

    if (const auto read = bramble::UntrustedXml::readFile (file, AppSettings::kMaxFileBytes, xml); read.failed())
        return read;

    if (! xml->hasTagName ("PROPERTIES"))
        return juce::Result::fail ("Its element is not PROPERTIES.");

    // The framework looks each key up in a list while it loads: thousands take seconds.
    if (xml->getNumChildElements() > AppSettings::kMaxValues)
        return juce::Result::fail ("It holds more than " + juce::String (AppSettings::kMaxValues) + " values.");

    return juce::Result::ok();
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
