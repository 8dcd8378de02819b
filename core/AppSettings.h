#pragma once

#include <juce_data_structures/juce_data_structures.h>

//==============================================================================
/**
    The program's one settings store: an XML properties file "Brambletune.settings" in the
    folder "Brambletune" of the user's home folder, written at every change.

    get() may be called from any thread; the property set locks each get and set itself. The
    program reads and writes settings on the message thread; the audio thread never does.
*/
class AppSettings
{
public:
    AppSettings() = delete;

    /** Larger settings files are refused before they are parsed. */
    static constexpr juce::int64 kMaxFileBytes = 256 * 1024;

    /** Settings files with more values are refused before the framework loads them. */
    static constexpr int kMaxValues = 1024;

    /** Whether the reader takes this text as a settings file: the checks of
        createPropertiesFile, the size included. Any thread.
    */
    static juce::Result checkText (const juce::String& text);

    /** The process-wide store, created and loaded on the first call. */
    static juce::PropertiesFile& get();

    /** A new store with the program's options, owned by the caller.

        The file is read as untrusted XML (bramble::UntrustedXml, at most kMaxFileBytes, root
        element PROPERTIES, at most kMaxValues values) before the framework parses it. A file
        that exists but fails that check or cannot be read is moved aside first (beside it,
        named with ".damaged-" and the time, then "-2", "-3" for more in the same second) and
        the move is logged with the reason, so that the next change does not overwrite what it
        held.

        Changes are written as bramble::SettingsFile writes them: a failed write is logged.
    */
    static std::unique_ptr<juce::PropertiesFile> createPropertiesFile();

    /** Makes the process-wide store read-only for the rest of the process: changes stay in
        memory and the file is never written. For runs that are not a person using the program
        (the screenshot run). Any thread.
    */
    static void makeReadOnly();

    /** Sets many values of the process-wide store with one write of its file. Any thread. */
    static void setValues (const juce::StringPairArray& changes);

    /** What the process-wide store's last write left out to stay readable (empty when
        nothing), and a count that moves whenever that changes. Any thread.
    */
    static juce::StringArray getValuesLeftOut();
    static int getLeftOutChanges();

    /** The options every store is made with. */
    static juce::PropertiesFile::Options getOptions();
};
