#pragma once

#include <juce_core/juce_core.h>

namespace bramble::screenshot
{

/** True when the command line, split at blanks with double-quoted stretches kept together,
    holds the token "--screenshot" (case-sensitive).
*/
bool isScreenshotInvocation (const juce::String& commandLine);

/** The screenshot run on the message thread; returns the process exit code. Not built yet: it
    logs so and returns 1.
*/
int run (const juce::String& commandLine);

} // namespace bramble::screenshot
