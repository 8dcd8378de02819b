#include "PanelSection.h"

PanelSection::PanelSection()
{
    addAndMakeVisible (title);

    panels.add (std::make_unique<GalleryPanel> ("Plain", juce::Colours::transparentBlack, false));
    // The track tiles' tints are their state colour at alpha 0.055 (playing, recording) or
    // 0.03 (stopped); a strong tint shows every layer.
    const auto tinted = [this] (const char* caption, juce::uint32 colour, float alpha, bool cutOut) {
        panels.add (std::make_unique<GalleryPanel> (caption, juce::Colour (colour).withAlpha (alpha), cutOut));
    };

    tinted ("Tint: blue, 0.055", 0xff4a8cff, 0.055f, false);
    tinted ("Tint: red, 0.055", 0xffe5484d, 0.055f, false);
    tinted ("Tint: warm, 0.03", 0xffe3a55f, 0.03f, false);
    tinted ("Cut-out, green 0.4", 0xff3fb950, 0.4f, true);
    tinted ("Narrow", 0xff4a8cff, 0.055f, false);

    for (auto* p : panels)
        addAndMakeVisible (p);
}

void PanelSection::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::white.withAlpha (0.04f));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 10.0f);

    // Stripes behind the panels, so that the cut-out shows what lies behind it.
    g.setColour (juce::Colours::white.withAlpha (0.06f));

    for (int x = -getHeight(); x < getWidth(); x += 16)
        g.drawLine ((float) x, (float) getHeight(), (float) (x + getHeight()), 40.0f, 4.0f);
}

void PanelSection::resized()
{
    auto area = getLocalBounds().reduced (10);
    title.setBounds (area.removeFromTop (26));

    const auto width = area.getWidth() / 2;
    const auto height = juce::jmin (200, area.getHeight() / 3);

    for (int i = 0; i < 5; ++i)
        panels[i]->setBounds (area.getX() + (i % 2) * width, area.getY() + (i / 2) * height, width, height);

    panels[5]->setBounds (area.getX() + width, area.getY() + 2 * height, 50, height);
}
