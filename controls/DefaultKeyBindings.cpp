/*
 * Fills the key map with the first-run bindings and records in the settings that this was done.
 * The map is saved before the flag, so the flag never vouches for bindings that were not written.
 */
#include "controls/DefaultKeyBindings.h"

namespace bramble
{

bool DefaultKeyBindings::seedOnce (MidiActionDispatcher& dispatcher, juce::PropertiesFile& settings, int fullscreenKeyCode)
{
    if (settings.getBoolValue ("keyboardDefaultsSeeded", false))
        return false;

    auto& keys = dispatcher.keyboardMappings;
    keys.set ("global.playAll", { kSpaceKey, 0 });
    keys.set ("global.stopAll", { kBackspaceKey, 0 });
    keys.set ("global.toggleFullscreen", { fullscreenKeyCode, 0 });

    // The key codes are the digits' character codes: track 1 gets 49, track 9 gets 57.
    for (int n = 1; n <= 9; ++n)
        keys.set ("track." + juce::String (n) + ".tap", { '0' + n, 0 });

    const juce::String padKeys ("QWERASDFZXCV");

    // Pads count from 1, so Q at index 0 hits pad 1 and V at index 11 hits pad 12.
    for (int i = 0; i < padKeys.length(); ++i)
        keys.set ("pad." + juce::String (i + 1) + ".hit", { (int) padKeys[i], 0 });

    dispatcher.persistKeyboardTo (settings, "keyboardMappings");

    // Marked done only once the map is on the disk: a failed write seeds again next time.
    if (settings.needsToBeSaved())
        return true;

    settings.setValue ("keyboardDefaultsSeeded", true);
    settings.saveIfNeeded();
    return true;
}

} // namespace bramble
