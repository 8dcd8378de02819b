#include "app/ScreenshotInvocation.h"

#include "core/DevLog.h"

namespace bramble::screenshot
{

bool isScreenshotInvocation (const juce::String& commandLine)
{
    juce::StringArray tokens;
    tokens.addTokens (commandLine, " ", "\"");

    return tokens.contains ("--screenshot");
}

int run (const juce::String&)
{
    DevLog::write ("Screenshot run: not built yet");
    return 1;
}

} // namespace bramble::screenshot
