#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Paints the rounded background that the pad grid, the harmony keyboard and the drum-machine
    panel share: the look-and-feel's panel background (a plain dark fill under another look), a
    warm wash fading out 70 px below the top and a warm outline. Message thread. */
void paintPadPanelBackground (juce::Graphics& g, juce::Rectangle<float> bounds, const juce::LookAndFeel& lookAndFeel);
