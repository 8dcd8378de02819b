/*
 * Puts a fixed prefix before each message and passes it on.
 */
#include "screenshot/ScreenshotLog.h"

#include "core/DevLog.h"

namespace bramble::screenshot
{

void log (const juce::String& text)
{
    DevLog::write ("[screenshot] " + text);
}

} // namespace bramble::screenshot
