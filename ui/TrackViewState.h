#pragma once

#include "engine/LoopStateMachine.h"

#include <juce_core/juce_core.h>

//==============================================================================
/**
    What a track tile shows of one loop track, built by the UI loop on every tick and handed to
    TrackControlComponent::update. A plain record copied by value. Message thread.
*/
struct TrackViewState
{
    int trackIndex = 0;
    LoopStateMachine::State state = LoopStateMachine::State::Empty;
    juce::String statusText;
    float progress = 0.0f;
    float timeSeconds = 0.0f;
    juce::String countdownText;
    float outputLevel = 0.0f;
    float inputLevel = 0.0f;
    bool pending = false;
    float gain = 1.0f;
    bool muted = false;
    // The beats the loop holds, fractions included; 0 when it carries no beats tag.
    double loopBeats = 0.0;
    int beatsPerBar = 4;
    bool canUndo = false;
    bool undoIsRedo = false;
};
