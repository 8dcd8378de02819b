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

    /** Writes every value now; the framework's XML properties form. A file that
        AppSettings::checkText would refuse is never written: the values that make it so are
        left out of the file (they stay in the store) and logged by name whenever those names
        change ("Settings: left out of <file> so that it can be read back: <names>"): first
        values beyond AppSettings::kMaxValues, then any that could not be read even alone,
        then the largest until the file fits AppSettings::kMaxFileBytes. Each step leaves out
        values from outside the program first, then the program's own, and the user's key
        and MIDI bindings, devices and consent only when nothing else is left.
    */
    juce::Result writeToDisk();

    /** Sets every value of changes (names to values as setValue stores them) and writes the
        file once when any differed: a change of many values costs one write, not one each.
        Any thread, as setValue.
    */
    void setValues (const juce::StringPairArray& changes);

    /** Where a value stands when the writer must leave some out: the lower goes first. */
    enum class Standing
    {
        fromOutside,
        program,
        kept
    };

    static Standing standingOf (const juce::String& name);

    /** The names the last write left out; empty when it wrote every value. Any thread. */
    juce::StringArray getLeftOut() const;

    /** Counts the writes whose left-out names differed from the write before: a window that
        shows them reads getLeftOut() when this moves. Any thread, without a lock.
    */
    int getLeftOutChanges() const noexcept { return leftOutChanges.load(); }

    /** From now on changes stay in memory and nothing is written, not even at destruction.
        Any thread.
    */
    void makeReadOnly();

    bool isReadOnly() const noexcept { return readOnly.load(); }

protected:
    void propertyChanged() override;

private:
    std::atomic<bool> readOnly { false };
    std::atomic<int> leftOutChanges { 0 };

    /** The names the last write left out, under the store's lock. */
    juce::StringArray lastLeftOut;

    /** Removes from xml the values that keep AppSettings::checkText from taking it; their names. */
    static juce::StringArray leaveOutUnreadableValues (juce::XmlElement& xml);
};

} // namespace bramble
