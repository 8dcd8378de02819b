/*
 * Styles a label as a bold heading in muted grey.
 */
#include "SectionTitle.h"

SectionTitle::SectionTitle (const juce::String& text)
    : juce::Label ({}, text)
{
    setFont (juce::Font (16.0f, juce::Font::bold));
    setColour (textColourId, juce::Colour (0xff8d96a7));
}
