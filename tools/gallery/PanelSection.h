#pragma once

#include "GalleryPanel.h"
#include "SectionTitle.h"

//==============================================================================
/** Rounded panels: plain, in three tints, with a cut-out and too narrow for a sheen, over a
    striped ground that shows through the cut-out. Message thread. */
class PanelSection : public juce::Component
{
public:
    PanelSection();

    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    SectionTitle title { "Panels" };
    juce::OwnedArray<GalleryPanel> panels;
};
