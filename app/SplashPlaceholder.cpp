/*
 * A fixed-size component that paints centred bold text over the look-and-feel's window background
 * and holds no state of its own.
 */
#include "app/SplashPlaceholder.h"

SplashPlaceholder::SplashPlaceholder()
{
    setSize (760, 560);
}

void SplashPlaceholder::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (40.0f, juce::Font::bold));
    g.drawText ("Brambletune", getLocalBounds(), juce::Justification::centred);
}
