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

    /** The process-wide store, created and loaded on the first call. */
    static juce::PropertiesFile& get();

    /** A new store with the program's options, owned by the caller.

        A settings file that exists but cannot be read is moved aside first (beside it, named
        with ".damaged-" and the time) and the move is logged, so that the next change does not
        overwrite what it held.
    */
    static std::unique_ptr<juce::PropertiesFile> createPropertiesFile();

    /** The options every store is made with. */
    static juce::PropertiesFile::Options getOptions();
};
