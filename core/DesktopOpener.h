#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace bramble
{
//==============================================================================
/**
    Opens an address or a folder with the desktop's handler: "xdg-open" started as a child process
    with an argument vector, so no shell ever reads the text. The child is reaped on a background
    thread. Message thread (tests may replace the launcher from any thread before use).
*/
class DesktopOpener
{
public:
    /** Starts "xdg-open" with target as its one argument. Returns false, with one log line, when
        the program cannot be started (or target is empty).
    */
    static bool open (const juce::String& target);

    /** Replaces what open runs; an empty function restores "xdg-open". For tests. */
    static void setLauncherForTesting (std::function<bool (const juce::StringArray&)> launcher);

    static constexpr int kReapTimeoutMs = 60000;
};

} // namespace bramble
