#pragma once

#include "controls/MidiActionDispatcher.h"

namespace bramble
{

//==============================================================================
/**
    The keys bound on the first run: space to play all, backspace to stop all, the fullscreen
    key, the digits 1 to 9 to the taps of tracks 1 to 9 and Q W E R A S D F Z X C V to pads 1 to
    12, all without modifiers.

    Message thread.
*/
class DefaultKeyBindings
{
public:
    DefaultKeyBindings() = delete;

    static constexpr int kSpaceKey = 32;
    static constexpr int kBackspaceKey = 8;

    /** Seeds the defaults into the dispatcher's key map while the setting
        "keyboardDefaultsSeeded" is false, saves the map under "keyboardMappings" and, once that
        reached the disk, sets the flag; later calls change nothing, so bindings the user
        cleared stay cleared. While the file cannot be written the flag stays unset.

        fullscreenKeyCode is the framework's F11 code (juce::KeyPress::F11Key), which only GUI
        code can name. Returns true when it seeded.
    */
    static bool seedOnce (MidiActionDispatcher& dispatcher, juce::PropertiesFile& settings, int fullscreenKeyCode);
};

} // namespace bramble
