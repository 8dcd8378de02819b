#pragma once

#include <juce_core/juce_core.h>

namespace bramble::screenshot
{

/** True when the command line, split at blanks with double-quoted stretches kept together,
    holds the token "--screenshot" (case-sensitive).
*/
bool isScreenshotInvocation (const juce::String& commandLine);

/** The screenshot run of the main window's preset scenes for the program's arguments (the
    argument vector without the program's name, as the shell split it); returns the process exit
    code. Makes the settings read-only for the rest of the process. Message thread.
*/
int run (const juce::StringArray& arguments);

} // namespace bramble::screenshot
