/*
 * Supplies the caption, tint and cut-out that BramblePanel's overrides ask for, from values fixed
 * at construction.
 */
#include "GalleryPanel.h"

GalleryPanel::GalleryPanel (const juce::String& captionToShow, juce::Colour tintColour, bool withCutOut)
    : caption (captionToShow),
      tint (tintColour),
      cutOut (withCutOut)
{
}

void GalleryPanel::paintPanelContents (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xffd7d8e2));
    g.setFont (14.0f);
    g.drawFittedText (caption, getPanelInnerBounds().reduced (10), juce::Justification::bottomLeft, 2);
}

juce::Rectangle<int> GalleryPanel::getChromeCutoutDisc() const
{
    if (! cutOut)
        return {};

    const auto inner = getPanelInnerBounds();
    // The disc sits 10 px above the middle: an inner area of 200 by 120 at the origin puts its top
    // left at (72, 22).
    return juce::Rectangle<int> (56, 56).withCentre (inner.getCentre().translated (0, -10));
}

juce::Colour GalleryPanel::getPanelTintColour() const
{
    return tint;
}
