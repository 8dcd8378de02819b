#include "core/AppDataFolder.h"

#include <cstdlib>

namespace bramble
{

juce::File AppDataFolder::get()
{
    const juce::String configHome (juce::CharPointer_UTF8 (std::getenv ("XDG_CONFIG_HOME")));

    // The framework reads only ~/.config/user-dirs.dirs; the environment comes first.
    const auto base = juce::File::isAbsolutePath (configHome)
                          ? juce::File (configHome)
                          : juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);

    return base.getChildFile ("Brambletune");
}

} // namespace bramble
