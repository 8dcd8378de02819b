#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace bramble::screenshot
{

//==============================================================================
/** The demo state of one loop track in a scene: plain values, any thread. */
struct TrackRecipe
{
    /** A LoopStateMachine::State: 0 Empty, 1 Armed, 2 Recording, 3 Overdub, 4 Playing, 5 Stopped. */
    int state = 0;
    /** 0..1: the share of the loop played, or of the track's first capacity recorded. */
    float position = 0.0f;
    float playLevel = 0.0f;
    float inputLevel = 0.0f;
    float gain = 1.0f;
    bool muted = false;
    int beats = 0;
    double seconds = 0.0;
    juce::String midiIn;
    int midiInChannel = 0;
    juce::String midiOut;
    int midiOutChannel = 0;
};

//==============================================================================
/** A preset scene of the main window: image size and scale, tracks and their layout, the pad
    panel and the background time. Plain values, any thread.
*/
struct SceneConfig
{
    juce::String name = "shot";
    juce::String title;
    int width = 1920;
    int height = 1080;
    float scale = 1.0f;
    int numTracks = 4;
    /** 0 keeps the component's own value. */
    int tracksPerRow = 0;
    /** 0 keeps the component's own value. */
    int rowHeight = 0;
    bool showPads = true;
    int padPanelMode = 0;
    int padSplitOrientation = 0;
    float padSplitFraction = 0.4f;
    bool immersive = false;
    float time = 2.3f;
    /** Empty: the default demo tracks. */
    std::vector<TrackRecipe> tracks;
};

} // namespace bramble::screenshot
