#include "core/SettingsFile.h"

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
    return AtomicFileWriter::replaceWithText (getFile(), xml->toString());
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
