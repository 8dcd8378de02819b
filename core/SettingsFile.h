#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>

namespace bramble
{

//==============================================================================
/**
    The settings store's own file writing: every change is written through
    AtomicFileWriter (the framework's writer cannot say why it failed and replaces the file
    with whatever part of it reached the disk). A failed write is logged, one line each
    ("Settings: could not write <file>: <reason>"), and the store keeps needing to be saved,
    so the next change writes everything again and callers can ask needsToBeSaved().

    Thread rules as juce::PropertiesFile: each change is written under the store's lock, on
    the thread that made it.
*/
class SettingsFile : public juce::PropertiesFile
{
public:
    SettingsFile (const juce::File& fileToUse, const Options& optionsToUse);

    /** Writes every value now; the framework's XML properties form. */
    juce::Result writeToDisk();

    /** From now on changes stay in memory and nothing is written, not even at destruction.
        Any thread.
    */
    void makeReadOnly();

    bool isReadOnly() const noexcept { return readOnly.load(); }

protected:
    void propertyChanged() override;

private:
    std::atomic<bool> readOnly { false };
};

} // namespace bramble
