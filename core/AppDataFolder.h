#pragma once

#include <juce_core/juce_core.h>

namespace bramble
{

//==============================================================================
/**
    The folder "Brambletune" in the user's configuration folder: $XDG_CONFIG_HOME when it is
    set to an absolute path, else the framework's application-data folder (~/.config). It
    holds the log file, the project library and the scratch and recovery folders.

    Resolved afresh at each call; any thread.
*/
class AppDataFolder
{
public:
    AppDataFolder() = delete;

    static juce::File get();
};

} // namespace bramble
