/*
 * Looks up a compiled-in image by name and decodes it, logging the name and returning a null image
 * on failure.
 */
#include "ui/ResourceImage.h"

#include "core/DevLog.h"
#include "resources/BrambleResources.h"

namespace bramble
{

juce::Image loadResourceImage (const char* resourceName)
{
    // The substitute name keeps a null pointer out of the log messages below.
    const juce::String name (resourceName != nullptr ? resourceName : "(none)");
    int size = 0;
    const auto* data = resources::getNamedResource (resourceName, size);

    if (data == nullptr || size <= 0)
    {
        DevLog::write ("Image resource missing: " + name);
        return {};
    }

    auto image = juce::ImageCache::getFromMemory (data, size);

    if (! image.isValid())
        DevLog::write ("Image resource could not be decoded: " + name);

    return image;
}

} // namespace bramble
