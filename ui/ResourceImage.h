#pragma once

#include <juce_graphics/juce_graphics.h>

namespace bramble
{

/** The compiled-in image called resourceName ("brambletunelogo_png"), decoded through the
    framework's image cache. A resource that is missing or cannot be decoded gives a null image
    and one line in the log, so that its users draw nothing instead of logging on every paint.
    Message thread.
*/
juce::Image loadResourceImage (const char* resourceName);

} // namespace bramble
