#pragma once

#include <juce_core/juce_core.h>

namespace bramble::screenshot
{

/** Logs "[screenshot] " and text through DevLog, which also hands it to the framework's
    logger. Any thread.
*/
void log (const juce::String& text);

} // namespace bramble::screenshot
