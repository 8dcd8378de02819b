#pragma once

#include "GalleryPage.h"
#include "SectionTitle.h"

#include "ui/PadGridComponent.h"

//==============================================================================
/** The drum pad panel with a kit menu of made-up kits, beside a log of its hits and picks.
    Message thread. */
class PadsPage : public GalleryPage
{
public:
    PadsPage();

    /** Opens the kit menu ("kits"); false for another name. */
    bool open (const juce::String& what) override;

    void resized() override;

private:
    SectionTitle title { "Pad grid" };
    PadGridComponent pads;
    juce::TextButton flashButton { "Flash a pad" };
    juce::TextButton sizeButton { "Grid 4 x 4" };
    SectionTitle logTitle { "Hits" };
    juce::TextEditor log;
    juce::StringArray kits { "Dry 70s", "Jazz", "Hard trap", "Brushes" };
    int currentKit = 0;
    int nextFlash = 0;
    bool smallGrid = false;

    void pickKit (int index);
    void addLine (const juce::String& line);
};
