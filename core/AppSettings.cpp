#include "core/AppSettings.h"

#include "core/DevLog.h"

namespace
{

/** Renames an unreadable settings file so that it survives; the store then starts empty. */
void moveDamagedFileAside (const juce::File& file)
{
    const auto stamp = juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S");
    const auto target = file.getSiblingFile (file.getFileName() + ".damaged-" + stamp)
                            .getNonexistentSibling (false);

    if (file.moveFileTo (target))
        DevLog::write ("Settings file could not be read, moved aside to " + target.getFullPathName());
    else
        DevLog::write ("Settings file could not be read and could not be moved aside: " + file.getFullPathName());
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
    auto store = std::make_unique<juce::PropertiesFile> (options);

    if (! store->isValidFile() && store->getFile().existsAsFile())
    {
        moveDamagedFileAside (store->getFile());
        store = std::make_unique<juce::PropertiesFile> (options);
    }

    return store;
}

juce::PropertiesFile& AppSettings::get()
{
    static const std::unique_ptr<juce::PropertiesFile> store = createPropertiesFile();
    return *store;
}
